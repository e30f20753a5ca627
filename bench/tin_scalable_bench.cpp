// The scalable TIN engine against CGAL's Delaunay_triangulation_2 (exact predicates,
// inexact constructions) on the same points: 1,000,000 and 10,000,000 random points and a
// 1000 x 1000 grid, ours on the default threads and on one; and the whole construct job (the
// workbench's batch mode as a process, from its start to the triangle file written) against
// CGAL triangulating the points in memory. The rounds run the contenders one after another;
// printed are the best times, their ratio, the median of the rounds' own ratios and the peak
// memory per point. ZEL_BENCH_100M=1 adds the construct job on 100,000,000 random points
// (time and peak memory, no peer; about 3.6 GB of node file in the temporary folder).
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

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

// n random points over a 1000 m square (the same first points for every n).
std::vector<Cp_dbl2> RandomSet(size_t n)
{
    std::vector<Cp_dbl2> pts;
    pts.reserve(n);
    std::mt19937_64 rng(20261221);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    for (size_t i = 0; i < n; ++i) {
        const double x = u(rng);
        pts.emplace_back(static_cast<int>(i + 1), 500000.0 + x, 4000000.0 + u(rng));
    }
    return pts;
}

size_t PointCount(const std::string& kind)
{
    if (kind == "random10m") return 10000000;
    if (kind == "random100m") return 100000000;
    return 1000000;
}

const std::vector<Cp_dbl2>& Points(const std::string& kind)
{
    static std::map<std::string, std::vector<Cp_dbl2>> sets;
    auto& pts = sets[kind];
    if (pts.empty()) {
        if (kind == "grid") {
            for (int j = 0; j < 1000; ++j)
                for (int i = 0; i < 1000; ++i) pts.emplace_back(j * 1000 + i + 1, 20000.0 + i * 0.5, 30000.0 + j * 0.5);
        } else {
            pts = RandomSet(PointCount(kind));
        }
    }
    return pts;
}

std::map<std::string, double> g_best;  // best seconds per contender and case
std::map<std::string, double> g_peak_per_point;

std::map<std::string, std::vector<double>> g_rounds;  // every time, in run order

void Record(const std::string& name, double seconds)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second) g_best[name] = seconds;
    g_rounds[name].push_back(seconds);
}

// Threads for ours: 0 = the engine's default.
void UseThreads(int threads)
{
    if (threads > 0)
        setenv("ZEL_TIN_THREADS", std::to_string(threads).c_str(), 1);
    else
        unsetenv("ZEL_TIN_THREADS");
}

// Ours on the points once; records the time and the peak heap use per point.
size_t RunOurs(const std::vector<Cp_dbl2>& pts, bool hull, int threads, const std::string& name,
               benchmark::State& state)
{
    UseThreads(threads);
    zel_scalable::Tin tin;
    const long long before = g_current.load();
    g_peak.store(before);
    const auto t0 = std::chrono::steady_clock::now();
    const zel_scalable::Outcome r = zel_scalable::Triangulate(pts, hull, &tin, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    UseThreads(0);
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

// Ours (default threads and, in plain mode, one thread) and CGAL in turn on the same points,
// so that all see the same machine: a shared machine's load changes from second to second.
void BM_SideBySide(benchmark::State& state, const std::string& kind, bool hull)
{
    WarmUp();
    const std::vector<Cp_dbl2>& pts = Points(kind);
    const std::vector<K::Point_2> cp = CgalPoints(pts);
    const std::string name = kind + (hull ? "/hull" : "");
    for (auto _ : state) {
        state.counters["triangles"] = static_cast<double>(RunOurs(pts, hull, 0, "ours/" + name, state));
        if (!hull) RunOurs(pts, hull, 1, "ours1/" + name, state);
        state.counters["cgal_faces"] = static_cast<double>(RunCgal(cp, "cgal/" + name));
    }
}

#ifdef ZEL_QUARNEL_PROGRAM
// `quarnel construct FILE.nod` as a process, started from a fresh image of this program: the
// peak resident memory that the kernel reports for a child counts what its parent held when it
// forked, and this one holds the point sets. Prints "seconds peak-bytes" and exits.
[[noreturn]] void MeasureChild(const char* nod)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        const char* const argv[] = {"quarnel", "construct", nod, nullptr};
        ::execv(ZEL_QUARNEL_PROGRAM, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    struct rusage use {};
    if (pid < 0 || ::wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.6f %.0f\n", seconds, static_cast<double>(use.ru_maxrss) * 1024.0);
    std::fflush(stdout);
    _exit(0);
}

const char* g_self = nullptr;  // this program, for MeasureChild

// The seconds of the construct job on nod and its peak memory in bytes; false when it failed.
bool RunConstructProcess(const std::string& nod, double* seconds, double* peak_bytes)
{
    const std::string command = std::string("'") + g_self + "' --measure-construct '" + nod + "'";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return false;
    const bool read = std::fscanf(out, "%lf %lf", seconds, peak_bytes) == 2;
    return ::pclose(out) == 0 && read;
}

// The whole construct job on a node file of the points, in turn with CGAL's triangulation of
// the same points in memory (none for 100,000,000 points: time and memory only).
void BM_ConstructJob(benchmark::State& state, const std::string& kind)
{
    const zel_test::TempDir dir("tin_scalable_bench");
    const std::string nod = dir.file("points.nod");
    const size_t n = PointCount(kind);
    std::vector<K::Point_2> cp;
    {
        std::vector<Cp_dbl2> pts = kind == "random100m" ? RandomSet(n) : Points(kind);
        if (!bSaveNodeFile_TRI(nod.c_str(), pts)) state.SkipWithError("cannot write the node file");
        if (kind != "random100m") cp = CgalPoints(pts);
    }
    const std::string name = "job/" + kind;
    for (auto _ : state) {
        double seconds = 0, peak = 0;
        if (!RunConstructProcess(nod, &seconds, &peak)) state.SkipWithError("quarnel construct failed");
        Record("ours/" + name, seconds);
        g_peak_per_point["ours/" + name] = std::max(g_peak_per_point["ours/" + name], peak / static_cast<double>(n));
        if (!cp.empty()) RunCgal(cp, "cgal/" + name);
    }
}
#endif

BENCHMARK_CAPTURE(BM_SideBySide, random, std::string("random"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SideBySide, grid, std::string("grid"), false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SideBySide, random_hull, std::string("random"), true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_SideBySide, random10m, std::string("random10m"), false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#ifdef ZEL_QUARNEL_PROGRAM
BENCHMARK_CAPTURE(BM_ConstructJob, random, std::string("random"))->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ConstructJob, random10m, std::string("random10m"))->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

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
#ifdef ZEL_QUARNEL_PROGRAM
    if (argc == 3 && std::string(argv[1]) == "--measure-construct") MeasureChild(argv[2]);
    g_self = "/proc/self/exe";
    static std::string self;
    {
        char buf[4096];
        const ssize_t len = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (len > 0) self.assign(buf, static_cast<size_t>(len));
        if (!self.empty()) g_self = self.c_str();
    }
#endif
    benchmark::Initialize(&argc, argv);
#ifdef ZEL_QUARNEL_PROGRAM
    if (const char* big = std::getenv("ZEL_BENCH_100M"); big && std::string(big) == "1")
        benchmark::RegisterBenchmark("BM_ConstructJob/random100m",
                                     [](benchmark::State& st) { BM_ConstructJob(st, "random100m"); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Two views of each ratio: of the best times, and the median of the rounds' own ratios
    // (each round runs the contenders back to back, so it sees one load of the machine).
    std::printf("\n%-44s %8s %8s %8s %10s %10s %10s %10s %11s\n", "best of runs (seconds)", "ours", "ours 1t", "CGAL",
                "ours/CGAL", "median", "1t/CGAL", "median", "peak B/pt");
    const struct {
        const char* name;
        const char* label;
    } rows[] = {{"random", "random 1,000,000 points"},
                {"grid", "grid 1000 x 1000"},
                {"random/hull", "random 1,000,000, convex-hull mode"},
                {"random10m", "random 10,000,000 points"},
                {"job/random", "construct job (process), 1,000,000 points"},
                {"job/random10m", "construct job (process), 10,000,000 points"},
                {"job/random100m", "construct job (process), 100,000,000 points"}};
    for (const auto& row : rows) {
        const std::string o = std::string("ours/") + row.name, o1 = std::string("ours1/") + row.name,
                          c = std::string("cgal/") + row.name;
        if (!g_best.count(o)) continue;
        const bool peer = g_best.count(c) > 0, single = g_best.count(o1) > 0;
        std::printf("%-44s %8.3f ", row.label, g_best[o]);
        single ? std::printf("%8.3f ", g_best[o1]) : std::printf("%8s ", "-");
        peer ? std::printf("%8.3f %10.2f %10.2f ", g_best[c], g_best[o] / g_best[c],
                           MedianRatio(g_rounds[o], g_rounds[c]))
             : std::printf("%8s %10s %10s ", "-", "-", "-");
        if (single && peer)
            std::printf("%10.2f %10.2f ", g_best[o1] / g_best[c], MedianRatio(g_rounds[o1], g_rounds[c]));
        else
            std::printf("%10s %10s ", "-", "-");
        std::printf("%11.1f\n", g_peak_per_point.count(o) ? g_peak_per_point[o] : 0.0);
    }
    std::printf("(peak B/pt: heap and mappings of the engine in this process; of the whole process for the jobs)\n");
    return 0;
}
