// Point in polygon: 100,000 points against a 1,000-vertex star polygon on map coordinates. Ours
// (the extent given, as the point lists keep it) against GEOSCovers_r, in turn, with
// GEOSPreparedCovers_r (an indexed polygon) printed too, after checking that all three agree.
// Prints the throughputs and the ratios (GEOS time / ours: how many times ours gets through).
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "zelcommon/segments_polygons.h"

namespace {

// Puts the same points through three containment tests in each round and compares the three answer
// arrays. All three are timed in turn inside one benchmark, so a round's times are taken close
// together and give a ratio of their own. The times collect in file-level vectors, from which main
// prints best-round throughputs and median ratios. The GEOS geometries are built before the rounds
// and freed after them, outside the clocks.
constexpr int kPoints = 100000;
constexpr int kVertices = 1000;

// min and max are the polygon's extent, worked out once because our test takes it with each call.
struct Scene {
    std::vector<Cp_dbl2> polygon, points;
    Cp_dbl2 min, max;
};

const Scene& TheScene()
{
    static const Scene scene = [] {
        Scene s;
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> radius(600.0, 1000.0), u(-1000.0, 1000.0);
        // The angle grows steadily, k = 250 being a quarter turn, while the radius jumps between
        // 600 and 1000. The outline is therefore jagged but does not cross itself.
        for (int k = 0; k < kVertices; ++k) {
            const double a = 2.0 * 3.14159265358979323846 * k / kVertices, r = radius(rng);
            s.polygon.emplace_back(k, 530000.0 + r * std::cos(a), 4100000.0 + r * std::sin(a));
        }
        // The points fill a square of side 2000 about the same centre, so roughly half fall
        // inside: pi * 800^2 / 2000^2 is about 0.50.
        for (int i = 0; i < kPoints; ++i) s.points.emplace_back(i, 530000.0 + u(rng), 4100000.0 + u(rng));
        // Starting from a real vertex matters: a start at 0 would stretch the extent to the
        // coordinate origin.
        s.min = s.max = s.polygon[0];
        for (const Cp_dbl2& p : s.polygon) {
            s.min.x = std::min(s.min.x, p.x), s.min.y = std::min(s.min.y, p.y);
            s.max.x = std::max(s.max.x, p.x), s.max.y = std::max(s.max.y, p.y);
        }
        return s;
    }();
    return scene;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Entry i of each vector belongs to the same round, which MedianRatio relies on.
std::vector<double> g_ours, g_geos, g_prepared;
int g_inside = 0;
bool g_agree = true;

void BM_SideBySide(benchmark::State& state)
{
    const Scene& s = TheScene();
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, kVertices + 1, 2);
    // GEOS wants a ring closed, so the last index, 1000, wraps to vertex 0 and repeats it.
    for (int i = 0; i <= kVertices; ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, s.polygon[i % kVertices].x, s.polygon[i % kVertices].y);
    // The ring takes over the sequence and the polygon takes over the ring, so destroying poly
    // later frees all three.
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, poly);
    std::vector<GEOSGeometry*> pts;
    for (const Cp_dbl2& p : s.points) pts.push_back(GEOSGeom_createPointFromXY_r(h, p.x, p.y));
    std::vector<char> ours(kPoints), geos(kPoints), geos_prepared(kPoints);

    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPoints; ++i)
            ours[i] = static_cast<char>(ZelPointInPolygon2(kVertices, s.polygon.data(), &s.points[i], &s.min, &s.max));
        g_ours.push_back(Seconds(t0));
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPoints; ++i) geos[i] = GEOSCovers_r(h, poly, pts[i]);
        g_geos.push_back(Seconds(t0));
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPoints; ++i) geos_prepared[i] = GEOSPreparedCovers_r(h, prepared, pts[i]);
        g_prepared.push_back(Seconds(t0));
        // Once false this stays false, so one differing round is enough to fail the run. GEOS
        // returns 2 on an exception, which differs from an answer of 0 or 1.
        g_agree = g_agree && ours == geos && ours == geos_prepared;
        g_inside = static_cast<int>(std::count(ours.begin(), ours.end(), 1));
    }
    for (GEOSGeometry* p : pts) GEOSGeom_destroy_r(h, p);
    // The prepared geometry refers to poly and so goes first; the context goes last because the
    // other calls need it.
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, poly);
    GEOS_finish_r(h);
}

BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(3);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count this is the upper of the middle two: 1, 2, 3, 4 gives 3.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double MedianRatio(const std::vector<double>& peer, const std::vector<double>& ours)
{
    std::vector<double> r;
    // Dividing within a round first lets a slowdown that hits both sides alike cancel out.
    for (std::size_t i = 0; i < ours.size(); ++i) r.push_back(peer[i] / ours[i]);
    return Median(r);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter can leave no rounds, and the minimum of an empty vector must not be dereferenced.
    if (g_ours.empty()) return 0;
    const double ours = *std::min_element(g_ours.begin(), g_ours.end());
    const double geos = *std::min_element(g_geos.begin(), g_geos.end());
    const double prep = *std::min_element(g_prepared.begin(), g_prepared.end());
    std::printf("%d points against a %d-vertex polygon (%d inside), all three agree: %s\n", kPoints, kVertices,
                g_inside, g_agree ? "yes" : "NO");
    std::printf("best of %zu rounds, points per second: ours %.3g, GEOSCovers_r %.3g, GEOSPreparedCovers_r %.3g\n",
                g_ours.size(), kPoints / ours, kPoints / geos, kPoints / prep);
    std::printf(
        "ours / GEOSCovers_r throughput %.1f (median of rounds %.1f); ours / GEOSPreparedCovers_r %.2f (%.2f)\n",
        geos / ours, MedianRatio(g_geos, g_ours), prep / ours, MedianRatio(g_prepared, g_ours));
    return g_agree ? 0 : 1;
}
