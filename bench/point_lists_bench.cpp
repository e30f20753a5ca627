// A 3-D point list of 1,000,000 points and a triangle file of 2,000,000 triangles, written and read
// through the library, against fwrite and fread of the same bytes in the same run. Writes are also
// set against the durable floor (the same bytes fsynced and renamed into place, as the library's
// replacement does) and against the same bytes through that replacement itself, and a triangle
// read in place is timed at the start and at the end of its file.
// Prints every median and the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "durable_floor.h"
#include "test_files.h"
#include "zelcommon/control_points.h"
#include "zelcommon/terrain_files.h"

namespace {

// Times the library's reads and writes of two binary files beside plain C input and output of the
// same bytes. main writes both files once before the runs, which gives the readers something to
// open and supplies the byte images that the baseline writers copy out. The directory, the data
// and those images are globals, so they must be in place before a benchmark starts. The reporter
// stores one time per benchmark under its name, and print_ratios finds the partners again by name.
// A last read of both files decides the exit status.
constexpr int kPoints = 1000000;
constexpr int kTriangles = 2000000;

// Points to a local of main, so file() works from the moment main sets it until main returns.
zel_test::TempDir* g_dir;
Cp_list_dbl3 g_list;
std::vector<Cp_dtri> g_triangles;
std::string g_point_bytes, g_triangle_bytes;  // the files as the library writes them

std::string file(const char* name) { return g_dir->file(name); }

void make_data()
{
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> xy(-50000, 50000), z(0, 3000);
    for (int i = 0; i < kPoints; ++i) g_list.add(i, xy(rng), xy(rng), z(rng));
    std::strcpy(g_list.name, "survey nodes");
    // Both bounds are included, so node numbers run from 0 to 999,999 and each is the position of
    // an existing point, as the lookup in BM_NthTriinfo needs.
    std::uniform_int_distribution<int32_t> node(0, kPoints - 1);
    g_triangles.resize(kTriangles);
    for (int i = 0; i < kTriangles; ++i) g_triangles[i] = Cp_dtri(i, node(rng), node(rng), node(rng));
}

// ---- the 3-D point list ----

void BM_PointsWriteOurs(benchmark::State& state)
{
    for (auto _ : state)
        if (pp_write_dbl3_list(file("ours.nod").c_str(), &g_list) != 1) state.SkipWithError("write failed");
}

// The plain baseline: the bytes are ready in memory, so no time goes into building them from the
// list.
void BM_PointsWriteFwrite(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::fwrite_file(file("peer.nod"), g_point_bytes)) state.SkipWithError("fwrite failed");
}

// Uses the library's way of replacing a file but with ready-made bytes, so what ours takes beyond
// this is mainly the making of those bytes.
void BM_PointsWriteReplacement(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::replacement_fwrite_file(file("peer.nod"), g_point_bytes)) state.SkipWithError("write failed");
}

void BM_PointsWriteDurableFloor(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::durable_fwrite_file(file("peer.nod"), g_point_bytes)) state.SkipWithError("fwrite failed");
}

// A new list each time, as a reader that allocates gives it; the peer reads into a new buffer.
void BM_PointsReadOurs(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared inside the loop and released at its end, so each pass times the allocation and
        // the freeing along with the read.
        Cp_list_dbl3 l;
        if (pp_read_dbl3_list(file("ours.nod").c_str(), &l) != 1) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(l.points);
        l.release();
    }
}

void BM_PointsReadFread(benchmark::State& state)
{
    for (auto _ : state) {
        // The vector zero-fills its memory before fread overwrites it, so this baseline pays for
        // an allocation and a fill as well as the read.
        std::vector<char> buf(g_point_bytes.size());
        // Opens the library's own file rather than the peer's, so both readers are timed on the
        // same one.
        FILE* f = std::fopen(file("ours.nod").c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), f));
        std::fclose(f);
        benchmark::DoNotOptimize(buf.data());
    }
}

// ---- the triangle file, into the caller's array ----

void BM_TrianglesWriteOurs(benchmark::State& state)
{
    for (auto _ : state)
        if (WriteTriangles(file("ours.tri").c_str(), kTriangles, g_triangles.data()) != 1)
            state.SkipWithError("write failed");
}

void BM_TrianglesWriteFwrite(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::fwrite_file(file("peer.tri"), g_triangle_bytes)) state.SkipWithError("fwrite failed");
}

void BM_TrianglesWriteReplacement(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::replacement_fwrite_file(file("peer.tri"), g_triangle_bytes)) state.SkipWithError("write failed");
}

void BM_TrianglesWriteDurableFloor(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::durable_fwrite_file(file("peer.tri"), g_triangle_bytes)) state.SkipWithError("fwrite failed");
}

void BM_TrianglesReadOurs(benchmark::State& state)
{
    // Allocated once outside the loop, unlike the point list: the caller owns this array, so the
    // passes time reading alone. The fread baseline keeps its buffer outside the loop for the same
    // reason.
    std::vector<Cp_dtri> t(kTriangles);
    for (auto _ : state) {
        if (ReadTriangles(file("ours.tri").c_str(), t.data(), kTriangles) != 1) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(t.data());
    }
}

void BM_TrianglesReadFread(benchmark::State& state)
{
    std::vector<char> buf(g_triangle_bytes.size());
    for (auto _ : state) {
        FILE* f = std::fopen(file("ours.tri").c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), f));
        std::fclose(f);
        benchmark::DoNotOptimize(buf.data());
    }
}

// One triangle in place: the first, and the last of two million.
void BM_NthTriangle(benchmark::State& state)
{
    // Argument 0 picks position 0 and argument 1 picks position 1,999,999. Similar times for the
    // two show that the cost does not grow with the position.
    const int position = state.range(0) == 0 ? 0 : kTriangles - 1;
    Cp_dtri t;
    for (auto _ : state)
        if (pp_read_nth_triangle(file("ours.tri").c_str(), position, &t) != 1) state.SkipWithError("read failed");
}

void BM_NthTriinfo(benchmark::State& state)
{
    // Same choice of ends as in BM_NthTriangle, but the three corner points are fetched from the
    // point file too. Node numbers are random, so those points lie scattered through it.
    const int position = state.range(0) == 0 ? 0 : kTriangles - 1;
    Cp_dtri t;
    Cp_dbl3 a, b, c;
    for (auto _ : state)
        if (pp_read_nth_triinfo(file("ours.tri").c_str(), file("ours.nod").c_str(), position, &t, &a, &b, &c) != 1)
            state.SkipWithError("read failed");
}

void common(benchmark::internal::Benchmark* b)
{
    // Five repetitions of at least a second each, with the single runs held back, so the reporter
    // receives aggregates and can pick the median. Wall-clock time is used because file work may
    // wait without using the processor.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The readers do not depend on this order, since main has already written ours.nod and ours.tri; a
// filter may therefore pick any of them alone.
BENCHMARK(BM_PointsWriteFwrite)->Apply(common);
BENCHMARK(BM_PointsWriteDurableFloor)->Apply(common);
BENCHMARK(BM_PointsWriteReplacement)->Apply(common);
BENCHMARK(BM_PointsWriteOurs)->Apply(common);
BENCHMARK(BM_PointsReadFread)->Apply(common);
BENCHMARK(BM_PointsReadOurs)->Apply(common);
BENCHMARK(BM_TrianglesWriteFwrite)->Apply(common);
BENCHMARK(BM_TrianglesWriteDurableFloor)->Apply(common);
BENCHMARK(BM_TrianglesWriteReplacement)->Apply(common);
BENCHMARK(BM_TrianglesWriteOurs)->Apply(common);
BENCHMARK(BM_TrianglesReadFread)->Apply(common);
BENCHMARK(BM_TrianglesReadOurs)->Apply(common);
// Without repetitions there is no median, so the plain run is what gets recorded, and in
// microseconds.
BENCHMARK(BM_NthTriangle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_NthTriinfo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by function name plus argument, such as BM_NthTriangle/0 and BM_NthTriangle/1, which
    // would otherwise overwrite each other. Despite the name, a value is in its benchmark's own
    // unit: milliseconds for those set up by common, microseconds for the single-triangle ones.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                ms[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// Field by field: the bytes after a point's id are padding, whatever they hold.
bool same_point(const Cp_dbl3& a, const Cp_dbl3& b)
{
    // Compares the bits of the coordinates, so 0.0 and -0.0 count as different while identical
    // NaNs count as equal.
    return a.id == b.id && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

void print_ratios(std::map<std::string, double>& t, const char* what, const std::string& prefix, bool write)
{
    // Names are put together from parts: BM_Points with write set looks up BM_PointsWriteOurs and
    // BM_PointsWriteFwrite. A renamed benchmark silently drops out of the summary unless this
    // follows.
    const std::string ours = prefix + (write ? "WriteOurs" : "ReadOurs");
    const std::string peer = prefix + (write ? "WriteFwrite" : "ReadFread");
    // A missing partner skips the whole line, whereas the two further write columns below are left
    // out one by one. Testing with count avoids inserting zeros.
    if (!t.count(ours) || !t.count(peer)) return;
    // Ours over the peer, so smaller is better: 30 ms against 20 ms prints 1.50x.
    std::printf("  %-28s ours %8.1f ms   %s %8.1f ms   ratio %.2fx (target <= 1.5x)", what, t[ours],
                write ? "fwrite" : "fread ", t[peer], t[ours] / t[peer]);
    const std::string floor = prefix + "WriteDurableFloor";
    if (write && t.count(floor)) std::printf("   durable floor %8.1f ms   ratio %.2fx", t[floor], t[ours] / t[floor]);
    const std::string replacement = prefix + "WriteReplacement";
    if (write && t.count(replacement))
        std::printf("   the same bytes replaced %8.1f ms   ratio %.2fx", t[replacement], t[ours] / t[replacement]);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    zel_test::TempDir dir("point_lists_bench");
    g_dir = &dir;
    make_data();
    if (pp_write_dbl3_list(file("ours.nod").c_str(), &g_list) != 1 ||
        WriteTriangles(file("ours.tri").c_str(), kTriangles, g_triangles.data()) != 1)
        return 1;
    // Taken from the files just written, so the baselines move exactly as many bytes as the
    // library does.
    g_point_bytes = zel_test::slurp(file("ours.nod"));
    g_triangle_bytes = zel_test::slurp(file("ours.tri"));

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    Cp_list_dbl3 back;
    std::vector<Cp_dtri> tri(kTriangles);
    // The order matters: the last point is looked at after the read has succeeded with the full
    // count, so the index is in range. The check covers the count and the last point of the list,
    // and one node of the last triangle.
    const bool same = pp_read_dbl3_list(file("ours.nod").c_str(), &back) == 1 && back.count == kPoints &&
                      same_point(back.points[kPoints - 1], g_list.points[kPoints - 1]) &&
                      ReadTriangles(file("ours.tri").c_str(), tri.data(), kTriangles) == 1 &&
                      tri[kTriangles - 1].node3 == g_triangles[kTriangles - 1].node3;
    back.release();
    g_list.release();

    auto& t = reporter.ms;
    std::printf("\n3-D point list of %d points (%zu bytes), triangle file of %d triangles (%zu bytes); medians\n",
                kPoints, g_point_bytes.size(), kTriangles, g_triangle_bytes.size());
    print_ratios(t, "points write:", "BM_Points", true);
    print_ratios(t, "points read (new list):", "BM_Points", false);
    print_ratios(t, "triangles write:", "BM_Triangles", true);
    print_ratios(t, "triangles read (caller's):", "BM_Triangles", false);
    if (t.count("BM_NthTriangle/0") && t.count("BM_NthTriangle/1"))
        std::printf(
            "  one triangle in place: first %.1f us, last %.1f us; with its nodes: first %.1f us, last %.1f us\n",
            t["BM_NthTriangle/0"], t["BM_NthTriangle/1"], t["BM_NthTriinfo/0"], t["BM_NthTriinfo/1"]);
    std::printf("  files read back whole: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
