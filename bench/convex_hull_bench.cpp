// Convex hull of a million scattered terrain points: ours (which keeps collinear boundary
// points) against CGAL's Akl-Toussaint hull on the plain double kernel, in the same run.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <CGAL/Simple_cartesian.h>
#include <CGAL/convex_hull_2.h>
#include <benchmark/benchmark.h>

#include "zelcommon/point_set.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;

// Times two hull routines on one shared, fixed set of random points. Points() builds the set on
// first use; BM_Ours reads it directly and BM_Cgal converts it to CGAL points before its loop,
// outside the timing. Each leaves the seconds of its last iteration in g_ours or g_peer, from
// which main prints the ratio.
constexpr int kPoints = 1000000;

const std::vector<Cp_dbl2>& Points()
{
    static const std::vector<Cp_dbl2> pts = [] {
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> e(500000.0, 510000.0), n(4000000.0, 4010000.0);
        std::vector<Cp_dbl2> v;
        v.reserve(kPoints);
        // The index becomes the point's id, so ids run from 0 to 999,999 in vector order.
        for (int i = 0; i < kPoints; ++i) v.emplace_back(i, e(rng), n(rng));
        return v;
    }();
    return pts;
}

double g_ours = 0.0, g_peer = 0.0;

void BM_Ours(benchmark::State& state)
{
    const std::vector<Cp_dbl2>& pts = Points();
    std::vector<int> hull;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CreateConvexHull(&pts, &hull));
        // Overwritten in each iteration, so the printed figure is the last of the five, not their
        // mean.
        g_ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}

void BM_Cgal(benchmark::State& state)
{
    std::vector<Kernel::Point_2> in;
    for (const Cp_dbl2& p : Points()) in.emplace_back(p.x, p.y);
    std::vector<Kernel::Point_2> out;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Emptied inside the timing but keeps its capacity, so later iterations need not grow it
        // again.
        out.clear();
        CGAL::convex_hull_2(in.begin(), in.end(), std::back_inserter(out), Kernel());
        benchmark::DoNotOptimize(out.data());
        g_peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Cgal)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio prints as 0 when the CGAL benchmark was filtered out and g_peer is still 0.
    std::printf("convex hull of %d points: ours %.1f ms, CGAL %.1f ms, ratio ours/CGAL %.2f\n", kPoints, g_ours * 1e3,
                g_peer * 1e3, g_peer > 0 ? g_ours / g_peer : 0.0);
    return 0;
}
