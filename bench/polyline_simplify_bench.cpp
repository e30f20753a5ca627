// Polyline generalisation of a 1,000,000-vertex random walk: ours against GEOS's Douglas-Peucker
// (GEOSSimplify_r) on the same line, in turn, after checking that both keep the same vertices.
// Prints the best times, their ratio and the median of the rounds' own ratios.
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "zelcommon/segments_polygons.h"

namespace {

// Simplifies one long random line with both implementations, once untimed to compare the kept
// vertices and then in timed rounds, one after the other. Walk() gives both the same vertices, as
// an array for ours and as a line string for GEOS that is built before the clocks start. Each
// round adds one entry to both time vectors, which main reduces to best times and a median ratio.
constexpr int kVertices = 1000000;
constexpr double kTolerance = 5.0;

const std::vector<Cp_dbl2>& Walk()
{
    static const std::vector<Cp_dbl2> walk = [] {
        std::mt19937_64 rng(42);
        std::normal_distribution<double> step(0.0, 1.0);
        std::vector<Cp_dbl2> v;
        v.reserve(kVertices);
        double x = 530000.0, y = 4100000.0;
        // Vertex i is the start plus i random steps, so after a million steps of deviation 1 the
        // typical drift along an axis is about sqrt(1000000) = 1000.
        for (int i = 0; i < kVertices; ++i) {
            v.emplace_back(i, x, y);
            x += step(rng);
            y += step(rng);
        }
        return v;
    }();
    return walk;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<double> g_ours, g_geos;
int g_kept = 0;
// Starts false, so agreement has to be shown by the comparison and is not assumed.
bool g_same = false;

void BM_SideBySide(benchmark::State& state)
{
    const std::vector<Cp_dbl2>& walk = Walk();
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, kVertices, 2);
    for (int i = 0; i < kVertices; ++i) GEOSCoordSeq_setXY_r(h, seq, i, walk[i].x, walk[i].y);
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    // As long as the input, because a line may keep all its vertices.
    std::vector<Cp_dbl2> out(walk.size());

    // Same result first: the kept vertices of both, in order.
    g_kept = zel_generalize_polyline(kVertices, walk.data(), out.data(), kTolerance);
    GEOSGeometry* simple = GEOSSimplify_r(h, line, kTolerance);
    // This sequence belongs to simple, so it must be read before simple is destroyed.
    const GEOSCoordSequence* kept = GEOSGeom_getCoordSeq_r(h, simple);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, kept, &n);
    g_same = static_cast<int>(n) == g_kept;
    // Runs when the counts already agree, so out[i] lies within the kept part. Exact equality is
    // fair because Douglas-Peucker picks input vertices and computes no new ones.
    for (unsigned i = 0; g_same && i < n; ++i) {
        double x, y;
        GEOSCoordSeq_getXY_r(h, kept, i, &x, &y);
        g_same = x == out[i].x && y == out[i].y;
    }
    GEOSGeom_destroy_r(h, simple);

    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zel_generalize_polyline(kVertices, walk.data(), out.data(), kTolerance));
        g_ours.push_back(Seconds(t0));
        t0 = std::chrono::steady_clock::now();
        GEOSGeometry* s = GEOSSimplify_r(h, line, kTolerance);
        // The clock stops before the result is destroyed, so GEOS is charged for building its
        // output line but not for freeing it.
        g_geos.push_back(Seconds(t0));
        GEOSGeom_destroy_r(h, s);
    }
    GEOSGeom_destroy_r(h, line);
    GEOS_finish_r(h);
}

BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(7);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Seven rounds give index 3, the fourth smallest value.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ours.empty()) return 0;
    std::vector<double> ratios;
    // Ours over GEOS, so below 1 means ours is faster: 40 ms against 100 ms gives 0.40.
    for (std::size_t i = 0; i < g_ours.size(); ++i) ratios.push_back(g_ours[i] / g_geos[i]);
    const double ours = *std::min_element(g_ours.begin(), g_ours.end());
    const double geos = *std::min_element(g_geos.begin(), g_geos.end());
    std::printf("generalise a %d-vertex random walk, tolerance %g: %d kept, same as GEOS: %s\n", kVertices, kTolerance,
                g_kept, g_same ? "yes" : "NO");
    std::printf("best of %zu rounds: ours %.1f ms, GEOSSimplify_r %.1f ms, ours/GEOS %.2f (median of rounds %.2f)\n",
                g_ours.size(), ours * 1e3, geos * 1e3, ours / geos, Median(ratios));
    return g_same ? 0 : 1;
}
