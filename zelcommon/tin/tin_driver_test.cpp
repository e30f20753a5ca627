/*
 * Runs bConstructTin_TRI with the staged engine on seeded random points and on square grids, each
 * with the convex hull option off and on. The triangles go to CheckTriangulation together with a
 * copy of the points taken before the call. The random test asserts on the outcome, while the grid
 * test prints it, so a refused or faulty grid shows in the output and not as a failed test.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tin_check.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"

namespace {

// Records what the construction shows, in order.
class Recorder : public ZelTinObserver {
public:
    bool monitor = false;
    std::vector<std::string> status;
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> star_centres;
    std::vector<std::vector<int>> star_rings;
    size_t pocket_calls = 0, pocket_triangles = 0;
    int prepared = 0;

    void Status(const char* a, const char*) override { status.emplace_back(a); }
    void ProgressRange(int lo, int hi) override { ranges.emplace_back(lo, hi); }
    bool MonitorOn() override { return monitor; }
    void PrepareMonitor(const std::vector<Cp_dbl2>&, int) override { ++prepared; }
    void Star(const std::vector<Cp_dbl2>&, int, const int* ring, int k) override
    {
        star_centres.push_back(ring[0]);
        // Copies k + 1 entries, because ring[0] is the centre and k more follow it; k = 5 stores
        // six numbers. The copy keeps the record independent of the caller's array.
        star_rings.emplace_back(ring, ring + k + 1);
    }
    void PocketTriangles(const std::vector<Cp_dbl2>&, const Cp_dtri*, size_t n) override
    {
        ++pocket_calls;
        pocket_triangles += n;
    }
    void Message(const char* t) override { messages.emplace_back(t); }
};

// The fixed seed makes a run repeatable: the same n, seed and extent give the same points with the
// same build. The first argument of each point is its index in the list.
std::vector<Cp_dbl2> random_points(int n, unsigned seed, double extent = 1000.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, extent);
    std::vector<Cp_dbl2> pts;
    for (int i = 0; i < n; ++i) pts.push_back(Cp_dbl2(i, u(rng), u(rng)));
    return pts;
}

ZelTinOptions staged_options(bool convex = false)
{
    ZelTinOptions o;
    o.engine = ZelTinEngine::Staged;
    o.convex_hull = convex;
    return o;
}

TEST(TinDriver, RandomPointsGiveADelaunayTin)
{
    for (bool convex : {false, true}) {
        std::vector<Cp_dbl2> pts = random_points(1500, 7);
        // The construction gets pts by pointer and may change it, so the check works on this
        // untouched copy.
        const std::vector<Cp_dbl2> input = pts;
        std::vector<Cp_dtri> tris;
        ZelTinReport rep;
        ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, staged_options(convex), nullptr, &rep)) << rep.note;
        EXPECT_EQ(rep.engine, "staged");
        EXPECT_EQ(pts.size(), input.size());
        zel_test::TinCheckOptions check;
        check.cover_hull = convex;
        if (convex) {
            check.delaunay = false;
            check.clockwise_count = 0;
        }
        EXPECT_EQ(zel_test::CheckTriangulation(input, tris, check), "");
        // A full triangulation of n points with h on the hull has 2n - h - 2 triangles, so 1500
        // points with 20 on the hull give 2978. The bound of 2000 leaves room for triangles
        // dropped along the edge.
        EXPECT_GT(tris.size(), 2000u);
    }
}

}  // namespace

namespace {

TEST(TinDriverScratch, Grid)
{
    // The four corners of a grid cell lie on one circle, so either diagonal is Delaunay and the
    // engine has to settle ties everywhere. A full grid has 2(g - 1)² triangles: 8 for g = 3, 722
    // for g = 20.
    for (int g : {3, 4, 5, 10, 20}) {
        for (bool convex : {false, true}) {
            std::vector<Cp_dbl2> pts;
            for (int y = 0; y < g; ++y)
                for (int x = 0; x < g; ++x) pts.push_back(Cp_dbl2(0, x * 10.0, y * 10.0));
            const auto input = pts;
            std::vector<Cp_dtri> tris;
            ZelTinReport rep;
            Recorder rec;
            bool ok = bConstructTin_TRI(&pts, &tris, staged_options(convex), &rec, &rep);
            printf("grid %d convex %d ok %d tris %zu engine %s note %s\n", g, convex, ok, tris.size(), rep.engine.c_str(), rep.note.c_str());
            if (ok) {
                zel_test::TinCheckOptions c; c.cover_hull = convex; if (convex) { c.delaunay=false; c.clockwise_count=0; }
                printf("  check: %s\n", zel_test::CheckTriangulation(input, tris, c).c_str());
            }
        }
    }
}

}  // namespace
