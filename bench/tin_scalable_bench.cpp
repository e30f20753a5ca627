// The scalable TIN engine against CGAL's Delaunay_triangulation_2 (exact predicates,
// inexact constructions) on the same 1,000,000 random points and a 1000 x 1000 grid.
// Prints both times (best of the runs, which alternate between the two, after unmeasured
// warm-up runs), the ratio, and the peak memory use of ours per point.
#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "test_files.h"
#include "tin/scalable/scalable_engine.h"
#include "zelcommon/node_files.h"
#include "zelcommon/tin_driver.h"

// Memory accounting: current and peak bytes of everything allocated through operator new,
// and of anonymous mappings (below).
namespace {
std::atomic<long long> g_current{0}, g_peak{0};
void Account(long long delta)
{
    const long long now = g_current.fetch_add(delta) + delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}
}  // namespace

// The engine maps its largest arrays itself (for huge pages); anonymous mappings made
// through mmap count as well, tracked by range so that partial unmappings and the
// mappings of others balance. The engine is linked into this program (its entry is internal
// to the library), so these two take its calls.
namespace {
struct Range {
    uintptr_t begin, end;
};
std::mutex g_map_lock;
std::vector<Range>* g_ranges = nullptr;  // no static destructor: mappings may outlive main
}  // namespace

extern "C" __attribute__((visibility("default"))) void* mmap(void* addr, size_t len, int prot, int flags, int fd,
                                                             off_t off)
{
    void* p = reinterpret_cast<void*>(syscall(SYS_mmap, addr, len, prot, flags, fd, off));
    if (p == MAP_FAILED || !(flags & MAP_ANONYMOUS)) return p;
    const std::lock_guard<std::mutex> lock(g_map_lock);
    if (!g_ranges) g_ranges = new std::vector<Range>();
    const auto b = reinterpret_cast<uintptr_t>(p);
    g_ranges->push_back({b, b + len});
    Account(static_cast<long long>(len));
    return p;
}

extern "C" __attribute__((visibility("default"))) int munmap(void* addr, size_t len)
{
    const int rc = static_cast<int>(syscall(SYS_munmap, addr, len));
    if (rc != 0) return rc;
    const std::lock_guard<std::mutex> lock(g_map_lock);
    if (!g_ranges) return rc;
    const auto b = reinterpret_cast<uintptr_t>(addr), e = b + len;
    std::vector<Range> kept;
    for (const Range& r : *g_ranges) {
        const uintptr_t lo = std::max(r.begin, b), hi = std::min(r.end, e);
        if (lo >= hi) {
            kept.push_back(r);
            continue;
        }
        Account(-static_cast<long long>(hi - lo));
        if (r.begin < lo) kept.push_back({r.begin, lo});
        if (hi < r.end) kept.push_back({hi, r.end});
    }
    g_ranges->swap(kept);
    return rc;
}

void* operator new(std::size_t size)
{
    void* p = std::malloc(size + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    Account(static_cast<long long>(size));
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept
{
    if (!p) return;
    char* base = static_cast<char*>(p) - 16;
    Account(-static_cast<long long>(*reinterpret_cast<std::size_t*>(base)));
    std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Dt = CGAL::Delaunay_triangulation_2<K>;

const std::vector<Cp_dbl2>& Points(const std::string& kind)
{
    static std::map<std::string, std::vector<Cp_dbl2>> sets;
    auto& pts = sets[kind];
    if (pts.empty()) {
        if (kind == "random") {
            std::mt19937_64 rng(20261221);
            std::uniform_real_distribution<double> u(0.0, 1000.0);
            for (int i = 0; i < 1000000; ++i) {
                const double x = u(rng);
                pts.emplace_back(i + 1, 500000.0 + x, 4000000.0 + u(rng));
            }
        } else {
            for (int j = 0; j < 1000; ++j)
                for (int i = 0; i < 1000; ++i) pts.emplace_back(j * 1000 + i + 1, 20000.0 + i * 0.5, 30000.0 + j * 0.5);
        }
    }
    return pts;
}

std::map<std::string, double> g_best;  // best seconds per benchmark name
std::map<std::string, double> g_peak_per_point;

std::map<std::string, std::vector<double>> g_rounds;  // every time, in run order

void Record(const std::string& name, double seconds)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second) g_best[name] = seconds;
    g_rounds[name].push_back(seconds);
}

// Ours on the points once; records the time and the peak heap use per point.
size_t RunOurs(const std::vector<Cp_dbl2>& pts, bool hull, const std::string& name, benchmark::State& state)
{
    zel_scalable::Tin tin;
    const long long before = g_current.load();
    g_peak.store(before);
    const auto t0 = std::chrono::steady_clock::now();
    const zel_scalable::Outcome r = zel_scalable::Triangulate(pts, hull, &tin, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    if (r != zel_scalable::Outcome::Built) state.SkipWithError("engine failed");
    benchmark::DoNotOptimize(tin.triangles.data());
    Record(name, std::chrono::duration<double>(t1 - t0).count());
    g_peak_per_point[name] = static_cast<double>(g_peak.load() - before) / static_cast<double>(pts.size());
    return tin.triangles.size();
}

// CGAL on the same points once; records the time.
size_t RunCgal(const std::vector<K::Point_2>& cp, const std::string& name)
{
    const auto t0 = std::chrono::steady_clock::now();
    Dt dt;
    dt.insert(cp.begin(), cp.end());
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(dt.number_of_faces());
    Record(name, std::chrono::duration<double>(t1 - t0).count());
    return dt.number_of_faces();
}

// The points as CGAL takes them.
std::vector<K::Point_2> CgalPoints(const std::vector<Cp_dbl2>& pts)
{
    std::vector<K::Point_2> cp;
    cp.reserve(pts.size());
    for (const Cp_dbl2& p : pts) cp.emplace_back(p.x, p.y);
    return cp;
}

// A fresh process runs both programs up to a third slower for its first seconds
// (measured here: the memory it takes first costs more), so both run a few times unmeasured
// before the first case.
void WarmUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    const std::vector<Cp_dbl2>& pts = Points("random");
    const std::vector<K::Point_2> cp = CgalPoints(pts);
    for (int k = 0; k < 4; ++k) {
        zel_scalable::Tin tin;
        zel_scalable::Triangulate(pts, false, &tin, nullptr);
        Dt dt;
        dt.insert(cp.begin(), cp.end());
    }
}

// Ours and CGAL in turn on the same points, so that both see the same machine: a shared
// machine's load changes from second to second. Each case keeps its own CGAL times.
void BM_SideBySide(benchmark::State& state, const std::string& kind, bool hull)
{
    WarmUp();
    const std::vector<Cp_dbl2>& pts = Points(kind);
    const std::vector<K::Point_2> cp = CgalPoints(pts);
    const std::string name = kind + (hull ? "/hull" : "");
    for (auto _ : state) {
        state.counters["triangles"] = static_cast<double>(RunOurs(pts, hull, "ours/" + name, state));
        state.counters["cgal_faces"] = static_cast<double>(RunCgal(cp, "cgal/" + name));
    }
}

// The whole construct job of the batch mode on a 1,000,000-point node file: read the file,
// remove duplicates, triangulate (scalable engine), check, renumber, write the triangle
// file; in turn with CGAL's triangulation of the same points.
void BM_EndToEnd(benchmark::State& state)
{
    const zel_test::TempDir dir("tin_scalable_bench");
    const std::string nod = dir.file("points.nod"), tri = dir.file("points.tri");
    if (!bSaveNodeFile_TRI(nod.c_str(), Points("random"))) state.SkipWithError("cannot write the node file");
    const std::vector<K::Point_2> cp = CgalPoints(Points("random"));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<Cp_dbl2> pts;
        std::vector<Cp_dtri> tris;
        ZelTinOptions o;
        o.engine = ZelTinEngine::Scalable;
        ZelTinReport rep;
        const bool ok = bLoadNodeFile_TRI(nod.c_str(), &pts) && bConstructTin_TRI(&pts, &tris, o, nullptr, &rep) &&
                        bSaveTriFile_TRI(tri.c_str(), &tris);
        const auto t1 = std::chrono::steady_clock::now();
        if (!ok) state.SkipWithError("construct failed");
        Record("ours/end-to-end", std::chrono::duration<double>(t1 - t0).count());
        state.counters["triangles"] = static_cast<double>(tris.size());
        RunCgal(cp, "cgal/end-to-end");
    }
}

BENCHMARK_CAPTURE(BM_SideBySide, random, std::string("random"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SideBySide, grid, std::string("grid"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SideBySide, random_hull, std::string("random"), true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_EndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The median over rounds of ours / CGAL.
double MedianRatio(const std::vector<double>& ours, const std::vector<double>& cgal)
{
    std::vector<double> r;
    for (size_t i = 0; i < std::min(ours.size(), cgal.size()); ++i) r.push_back(ours[i] / cgal[i]);
    if (r.empty()) return 0;
    std::sort(r.begin(), r.end());
    return r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Two views of the ratio: of the best times, and the median of the rounds' own ratios
    // (each round runs both back to back, so it sees one load of the machine).
    std::printf(
        "\nbest of runs (seconds)                   ours      CGAL   ours/CGAL   median of rounds   peak bytes/point "
        "(ours)\n");
    const struct {
        const char* name;
        const char* label;
    } rows[] = {{"random", "random 1,000,000 points"},
                {"grid", "grid 1000 x 1000"},
                {"random/hull", "random, convex-hull mode"},
                {"end-to-end", "construct job, 1,000,000-point node file"}};
    for (const auto& row : rows) {
        const std::string o = std::string("ours/") + row.name, c = std::string("cgal/") + row.name;
        if (!g_best.count(o) || !g_best.count(c)) continue;
        std::printf("%-40s %9.3f %9.3f %11.2f %18.2f", row.label, g_best[o], g_best[c], g_best[o] / g_best[c],
                    MedianRatio(g_rounds[o], g_rounds[c]));
        if (g_peak_per_point.count(o))
            std::printf(" %14.1f\n", g_peak_per_point[o]);
        else
            std::printf("   (read, duplicates, triangulate, check, write)\n");
    }
    return 0;
}
