// The geometry kernel against GEOS's C API, each pair in turn on the same data, after checking
// that both give the same answers:
// - generalisation of a 1,000,000-vertex random walk: ours against GEOSSimplify_r (Douglas-Peucker),
//   ratio of times ours / GEOS;
// - point in polygon, 100,000 points against a 1,000-vertex star polygon on map coordinates: ours
//   (the extent given, as the point lists keep it) against GEOSCovers_r, with GEOSPreparedCovers_r
//   (an indexed polygon) too, ratio of throughputs ours / GEOS (GEOS time / ours).
// Prints the best times, their ratios and the medians of the rounds' own ratios.
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "zelcommon/point_set.h"
#include "zelcommon/segments_polygons.h"

namespace {

// Times two geometry routines and their GEOS counterparts on seeded data and keeps the seconds of
// each round by name in g_rounds. Both benchmarks build their input and GEOS objects before the
// loop, run the competitors through Timed in each iteration, then compare the results outside the
// clock and fold the outcome into g_same. main runs the benchmarks first and only then reads the
// collected rounds, notes and g_same for its summary and exit code.
constexpr int kWalk = 1000000;
constexpr double kTolerance = 5.0;
constexpr int kPoints = 100000;
constexpr int kVertices = 1000;

// The names passed to Timed are the keys main reads back, so both must change together.
// Competitors append one entry per iteration, which lets MedianRatio pair them by index.
std::map<std::string, std::vector<double>> g_rounds;  // seconds per round, by name
bool g_same = true;
std::string g_notes;

template <typename F>
void Timed(const std::string& name, F work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    g_rounds[name].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

// Owns a GEOS context. It must outlive the geometries made with its handle, and must not be
// copied, since both destructors would finish the same handle.
struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~Geos() { GEOS_finish_r(h); }
    GEOSCoordSequence* Sequence(const std::vector<Cp_dbl2>& v, bool close) const
    {
        // Closing repeats the first vertex, as GEOS requires of a ring: 1,000 vertices give n =
        // 1,001, and index 1000 % 1000 reads vertex 0 again. With close set, v must not be empty.
        // The caller owns the sequence until a geometry constructor takes it over.
        const unsigned n = static_cast<unsigned>(v.size() + (close ? 1 : 0));
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n, 2);
        for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h, seq, i, v[i % v.size()].x, v[i % v.size()].y);
        return seq;
    }
};

std::vector<Cp_dbl2> RandomWalk()
{
    std::mt19937_64 rng(42);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<Cp_dbl2> v;
    v.reserve(kWalk);
    double x = 530000.0, y = 4100000.0;
    // The position is stored before the step is taken, so vertex 0 is exactly the start point.
    for (int i = 0; i < kWalk; ++i) {
        v.emplace_back(i, x, y);
        x += step(rng);
        y += step(rng);
    }
    return v;
}

void BM_Generalise(benchmark::State& state)
{
    const std::vector<Cp_dbl2> walk = RandomWalk();
    const Geos g;
    GEOSGeometry* line = GEOSGeom_createLineString_r(g.h, g.Sequence(walk, false));
    // Sized for the worst case, in which no vertex is dropped.
    std::vector<Cp_dbl2> out(walk.size());
    int kept = 0;
    for (auto _ : state) {
        Timed("ours/generalise", [&] { kept = zel_generalize_polyline(kWalk, walk.data(), out.data(), kTolerance); });
        GEOSGeometry* simple = nullptr;
        Timed("geos/generalise", [&] { simple = GEOSSimplify_r(g.h, line, kTolerance); });
        // The sequence belongs to simple, so it has to be read before simple is destroyed.
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.h, simple);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(g.h, seq, &n);
        // Counts are compared first: if they differ the loop does not run, so out is not read past
        // the kept vertices. Coordinates must then match exactly, because Douglas-Peucker selects
        // input vertices and computes no new ones.
        bool same = static_cast<int>(n) == kept;
        for (unsigned i = 0; same && i < n; ++i) {
            double x, y;
            GEOSCoordSeq_getXY_r(g.h, seq, i, &x, &y);
            same = x == out[i].x && y == out[i].y;
        }
        g_same = g_same && same;
        GEOSGeom_destroy_r(g.h, simple);
    }
    char note[160];
    std::snprintf(note, sizeof note,
                  "generalise a %d-vertex random walk (steps of 1), tolerance %g: %d vertices kept\n", kWalk,
                  kTolerance, kept);
    g_notes += note;
    GEOSGeom_destroy_r(g.h, line);
}

void BM_PointInPolygon(benchmark::State& state)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> radius(600.0, 1000.0), u(-1000.0, 1000.0);
    std::vector<Cp_dbl2> polygon, points;
    // The angle rises steadily with k while the radius varies between 600 and 1,000, so the
    // outline cannot cross itself. For example, k = 250 is a quarter turn and lies straight above
    // the centre.
    for (int k = 0; k < kVertices; ++k) {
        const double a = 2.0 * 3.14159265358979323846 * k / kVertices, r = radius(rng);
        polygon.emplace_back(k, 530000.0 + r * std::cos(a), 4100000.0 + r * std::sin(a));
    }
    for (int i = 0; i < kPoints; ++i) points.emplace_back(i, 530000.0 + u(rng), 4100000.0 + u(rng));
    Cp_dbl2 lo, hi;
    ZelMiniMax(kVertices, polygon.data(), &lo, &hi);

    const Geos g;
    // The polygon takes over the ring and the ring its sequence, so destroying poly frees all
    // three.
    GEOSGeometry* poly =
        GEOSGeom_createPolygon_r(g.h, GEOSGeom_createLinearRing_r(g.h, g.Sequence(polygon, true)), nullptr, 0);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, poly);
    std::vector<GEOSGeometry*> pts;
    for (const Cp_dbl2& p : points) pts.push_back(GEOSGeom_createPointFromXY_r(g.h, p.x, p.y));
    std::vector<char> ours(kPoints), covers(kPoints), prepared_covers(kPoints);
    for (auto _ : state) {
        Timed("ours/inside", [&] {
            for (int i = 0; i < kPoints; ++i)
                ours[i] = static_cast<char>(ZelPointInPolygon2(kVertices, polygon.data(), &points[i], &lo, &hi));
        });
        Timed("geos/inside", [&] {
            for (int i = 0; i < kPoints; ++i) covers[i] = GEOSCovers_r(g.h, poly, pts[i]);
        });
        Timed("prepared/inside", [&] {
            for (int i = 0; i < kPoints; ++i) prepared_covers[i] = GEOSPreparedCovers_r(g.h, prepared, pts[i]);
        });
        // The vectors must be equal byte for byte, so our result has to be the same 0 or 1 as
        // GEOS's. The 2 that GEOS returns for an exception differs from both.
        g_same = g_same && ours == covers && ours == prepared_covers;
    }
    g_notes += std::to_string(kPoints) + " points against a " + std::to_string(kVertices) + "-vertex polygon, " +
               std::to_string(std::count(ours.begin(), ours.end(), 1)) + " inside\n";
    for (GEOSGeometry* p : pts) GEOSGeom_destroy_r(g.h, p);
    // The prepared geometry refers to poly and therefore goes first.
    GEOSPreparedGeom_destroy_r(g.h, prepared);
    GEOSGeom_destroy_r(g.h, poly);
}

BENCHMARK(BM_Generalise)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_PointInPolygon)->Unit(benchmark::kMillisecond)->Iterations(3);

// At least one round must exist under the name: the minimum of an empty vector would be
// dereferenced.
double Best(const std::string& name) { return *std::min_element(g_rounds[name].begin(), g_rounds[name].end()); }

// The median over rounds of a / b.
double MedianRatio(const std::string& a, const std::string& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < std::min(g_rounds[a].size(), g_rounds[b].size()); ++i)
        r.push_back(g_rounds[a][i] / g_rounds[b][i]);
    std::sort(r.begin(), r.end());
    // Seven rounds give index 3, the true middle; an even count takes the upper of the two middle
    // values.
    return r.empty() ? 0.0 : r[r.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%sthe same answers as GEOS: %s\n", g_notes.c_str(), g_same ? "yes" : "NO");
    // A benchmark left out by a command-line filter has no rounds, so its lines are skipped and
    // Best is not called on an empty vector.
    if (!g_rounds["ours/generalise"].empty())
        std::printf("generalise: ours %.1f ms, GEOSSimplify_r %.1f ms: time ours/GEOS %.2f (median of rounds %.2f)\n",
                    Best("ours/generalise") * 1e3, Best("geos/generalise") * 1e3,
                    Best("ours/generalise") / Best("geos/generalise"),
                    MedianRatio("ours/generalise", "geos/generalise"));
    if (!g_rounds["ours/inside"].empty()) {
        std::printf("point in polygon, points per second: ours %.3g, GEOSCovers_r %.3g, GEOSPreparedCovers_r %.3g\n",
                    kPoints / Best("ours/inside"), kPoints / Best("geos/inside"), kPoints / Best("prepared/inside"));
        // Throughput is the inverse of time, so GEOS's seconds go on top: 2 s against our 0.5 s
        // prints 4.0.
        std::printf(
            "  throughput ours/GEOSCovers_r %.1f (median of rounds %.1f), ours/GEOSPreparedCovers_r %.2f (%.2f)\n",
            Best("geos/inside") / Best("ours/inside"), MedianRatio("geos/inside", "ours/inside"),
            Best("prepared/inside") / Best("ours/inside"), MedianRatio("prepared/inside", "ours/inside"));
    }
    return g_same ? 0 : 1;
}
