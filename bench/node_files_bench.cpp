// Node files: our reader and writer against a plain fscanf / fprintf loop on a 1,000,000-line
// file, in the same run. Prints both times, their ratios, and checks that the outputs agree.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "zelcommon/node_files.h"

namespace {

constexpr int kLines = 1000000;

std::string g_dir;
std::vector<Cp_dbl3> g_points;

std::string file(const char* name) { return g_dir + "/" + name; }

void make_points()
{
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> ux(-20000.0, 80000.0), uy(-50000.0, 150000.0), uz(-50.0, 3800.0);
    g_points.reserve(kLines);
    for (int i = 0; i < kLines; ++i) g_points.emplace_back(i, ux(rng), uy(rng), uz(rng));
}

// Returns true whenever the file opens. Parsing ends at the first place that does not give three
// numbers, be it the end of the file or a malformed line, and the points read so far are kept.
bool fscanf_read(const char* path, std::vector<Cp_dbl3>* out)
{
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    // Emptying first makes the ids count from 0, as each takes the size before its point is added.
    // The capacity stays, so later passes into the same vector need not grow it again.
    out->clear();
    double x, y, z;
    while (std::fscanf(f, "%lf,%lf,%lf", &x, &y, &z) == 3) out->emplace_back(static_cast<int>(out->size()), x, y, z);
    std::fclose(f);
    return true;
}

// %f keeps six decimals, so 12.3456789 is written as 12.345679. Points read back need not equal
// g_points, which is why main compares one reader with the other.
bool fprintf_write(const char* path, const std::vector<Cp_dbl3>& pts)
{
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    for (const Cp_dbl3& p : pts) std::fprintf(f, "%f,%f,%f\n", p.x, p.y, p.z);
    // fclose flushes what is still buffered, so a write that fails at that late moment is reported
    // too.
    return std::fclose(f) == 0;
}

void BM_ReadOurs(benchmark::State& state)
{
    const std::string in = file("peer.nod");
    std::vector<Cp_dbl3> pts;
    for (auto _ : state) {
        if (!bLoadNodeFile_TRI(in.c_str(), &pts)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_ReadFscanf(benchmark::State& state)
{
    const std::string in = file("peer.nod");
    std::vector<Cp_dbl3> pts;
    for (auto _ : state) {
        if (!fscanf_read(in.c_str(), &pts)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_WriteOurs(benchmark::State& state)
{
    const std::string out = file("ours.nod");
    for (auto _ : state)
        if (!bSaveNodeFile_TRI(out.c_str(), g_points)) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_WriteFprintf(benchmark::State& state)
{
    const std::string out = file("peer.nod");
    for (auto _ : state)
        if (!fprintf_write(out.c_str(), g_points)) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Registered in this order: the fprintf writer also makes the file both readers read.
BENCHMARK(BM_WriteFprintf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadFscanf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the bare function name, in the unit the benchmark asked for. With repetitions the
    // mean arrives after the single runs and overwrites them.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string slurp(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    const zel_test::TempDir dir("node_files_bench");
    g_dir = dir.path();
    make_points();
    // The readers need this file even when a benchmark filter leaves the fprintf writer out.
    if (!fprintf_write(file("peer.nod").c_str(), g_points)) return 1;

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Same bytes from both writers, same points from both readers.
    bSaveNodeFile_TRI(file("ours.nod").c_str(), g_points);
    fprintf_write(file("peer.nod").c_str(), g_points);
    const bool same_bytes = slurp(file("ours.nod")) == slurp(file("peer.nod"));
    std::vector<Cp_dbl3> a, b;
    bLoadNodeFile_TRI(file("peer.nod").c_str(), &a);
    fscanf_read(file("peer.nod").c_str(), &b);
    // Equal sizes alone would also hold for two empty results, hence the test against kLines.
    bool same_points = a.size() == b.size() && a.size() == static_cast<size_t>(kLines);
    for (size_t i = 0; same_points && i < a.size(); ++i)
        same_points = a[i].id == b[i].id && a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z;

    auto& t = reporter.ms;
    std::printf("\nnode file of %d lines\n", kLines);
    // count comes first because operator[] would insert a zero for a benchmark that was filtered
    // out. The ratio is peer time over ours: 300 ms against 75 ms prints 4.00x.
    if (t.count("BM_ReadOurs") && t.count("BM_ReadFscanf"))
        std::printf("  read:  ours %8.1f ms   fscanf  %8.1f ms   ratio %.2fx (target >= 3x)\n", t["BM_ReadOurs"],
                    t["BM_ReadFscanf"], t["BM_ReadFscanf"] / t["BM_ReadOurs"]);
    if (t.count("BM_WriteOurs") && t.count("BM_WriteFprintf"))
        std::printf("  write: ours %8.1f ms   fprintf %8.1f ms   ratio %.2fx (target >= 2x)\n", t["BM_WriteOurs"],
                    t["BM_WriteFprintf"], t["BM_WriteFprintf"] / t["BM_WriteOurs"]);
    std::printf("  output byte-identical to fprintf: %s\n", same_bytes ? "yes" : "NO");
    std::printf("  points read identical to fscanf:  %s\n", same_points ? "yes" : "NO");
    return same_bytes && same_points ? 0 : 1;
}
