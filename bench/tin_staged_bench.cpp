// The staged TIN construction (quadratic: two N x N tables and a distance sort per point)
// on 1,000, 2,000 and 4,000 random points, so that its growth is on record, against CGAL's
// Delaunay triangulation (exact predicates kernel) of the same points in the same run.
// CGAL's exact fallback without GMP keeps this benchmark free of extra libraries.
#define CGAL_DISABLE_GMP 1
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include "zelcommon/tin_driver.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;

// The seed is n itself, so each call with the same n yields the same coordinates; this is how both
// benchmarks get identical input without sharing a vector. Ids run from 0 in generation order.
std::vector<Cp_dbl2> points(int n)
{
    std::mt19937_64 rng(static_cast<uint64_t>(n));
    std::uniform_real_distribution<double> e(500000.0, 505000.0), north(4000000.0, 4005000.0);
    std::vector<Cp_dbl2> v;
    for (int i = 0; i < n; ++i) v.emplace_back(i, e(rng), north(rng));
    return v;
}

// Best times in seconds and triangle counts, keyed by point count. The benchmarks fill them and
// main reads them after the run; the map's ascending order lets main compare each size with the
// next smaller one.
std::map<int, double> g_ours, g_peer;
std::map<int, size_t> g_triangles;

void BM_Staged(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<Cp_dbl2> input = points(n);
    ZelTinOptions options;
    options.engine = ZelTinEngine::Staged;
    double best = 1e30;
    for (auto _ : state) {
        // The construction takes its points through a non-const pointer, so every iteration starts
        // from a fresh copy, made before t0 to keep it out of the recorded best time.
        std::vector<Cp_dbl2> pts = input;
        std::vector<Cp_dtri> tris;
        const auto t0 = std::chrono::steady_clock::now();
        if (!bConstructTin_TRI(&pts, &tris, options, nullptr, nullptr)) state.SkipWithError("no TIN");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        g_triangles[n] = tris.size();
    }
    g_ours[n] = best;
}

void BM_Cgal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Kernel::Point_2> in;
    for (const Cp_dbl2& p : points(n)) in.emplace_back(p.x, p.y);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Delaunay dt(in.begin(), in.end());
        // Uses the result so that the compiler cannot drop the triangulation as dead work.
        benchmark::DoNotOptimize(dt.number_of_faces());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    g_peer[n] = best;
}

// Three fixed iterations, so the recorded figure is the minimum of three runs. Sizes double from
// one Arg to the next, which the growth line in main relies on.
BENCHMARK(BM_Staged)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cgal)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double previous = 0.0;
    for (const auto& [n, ours] : g_ours) {
        // Stays 0 when the CGAL run for this size was filtered out on the command line; the ratio
        // is then printed as 0 instead of dividing by zero.
        const double peer = g_peer.count(n) ? g_peer[n] : 0.0;
        std::printf("staged construction of %d points: %.1f ms (%zu triangles), CGAL %.2f ms, ratio ours/CGAL %.0f", n,
                    ours * 1e3, g_triangles[n], peer * 1e3, peer > 0 ? ours / peer : 0.0);
        // Quadratic growth shows as about x4: 50 ms followed by 200 ms prints x4.00. The smallest
        // size has no predecessor and prints none.
        if (previous > 0) std::printf(", growth x%.2f for twice the points", ours / previous);
        std::printf("\n");
        previous = ours;
    }
    return 0;
}
