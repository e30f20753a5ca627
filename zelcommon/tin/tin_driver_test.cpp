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
        star_rings.emplace_back(ring, ring + k + 1);
    }
    void PocketTriangles(const std::vector<Cp_dbl2>&, const Cp_dtri*, size_t n) override
    {
        ++pocket_calls;
        pocket_triangles += n;
    }
    void Message(const char* t) override { messages.emplace_back(t); }
};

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
        EXPECT_GT(tris.size(), 2000u);
    }
}

}  // namespace
