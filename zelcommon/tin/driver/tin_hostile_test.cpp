// Inputs that once broke the construction: coordinates at the ends of the double range, thin
// and subnormal sets. Every engine and mode must end, and every TIN it returns must be exact.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tin_check.h"
#include "zelcommon/tin_driver.h"

namespace {

struct Case {
    std::string name;
    std::vector<Cp_dbl2> points;
    // Nearly collinear sets have no Delaunay triangle clear of the pseudo frame: plain mode
    // builds nothing (and says so), convex-hull mode covers them.
    bool plain_builds = true;
};

std::vector<Cp_dbl2> Numbered(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<Cp_dbl2> pts;
    for (const auto& [x, y] : xy) pts.emplace_back(static_cast<int>(pts.size()), x, y);
    return pts;
}

// The triangle list judged exactly: Delaunay up to the pocket triangles, a cover of the hull
// with them in convex-hull mode.
std::string Judge(const std::vector<Cp_dbl2>& input, const std::vector<Cp_dtri>& tris, const ZelTinReport& rep,
                  bool convex)
{
    const std::vector<Cp_dtri> delaunay(tris.begin(), tris.begin() + rep.pocket_start);
    std::string why = zel_test::CheckTriangulation(input, delaunay);
    if (!why.empty() || !convex) return why;
    zel_test::TinCheckOptions cover;
    cover.delaunay = false;
    cover.cover_hull = true;
    cover.clockwise_count = static_cast<size_t>(rep.pocket_start);
    return zel_test::CheckTriangulation(input, tris, cover);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    cases.push_back({"far point 1e155", Numbered({{0, 0}, {1, 0}, {0, 1}, {1e155, 1e155}})});
    cases.push_back({"far point 1e154", Numbered({{0, 0}, {1, 0}, {0, 1}, {1e154, 1e154}})});
    std::vector<std::pair<double, double>> ten;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < 10; ++i) ten.push_back({u(rng), u(rng)});
    for (double far : {1e150, 1e200, 1e250, 1e300}) {
        auto xy = ten;
        xy.push_back({far, 0});
        cases.push_back({"ten and one at " + std::to_string(std::log10(far)), Numbered(xy)});
    }
    for (int n : {18, 1000, 10000}) {
        std::vector<std::pair<double, double>> thin;
        for (int i = 0; i < n; ++i) thin.push_back({i * 0.1, i * 0.3});
        cases.push_back({std::to_string(n) + " on a thin line", Numbered(thin), false});
    }
    cases.push_back({"subnormal triangle", Numbered({{0, 0}, {1e-310, 0}, {0, 1e-310}})});
    // Mixes of magnitudes from 1e-300 to 1e300 (a few random sign and decade choices).
    std::uniform_int_distribution<int> decade(-300, 300);
    std::uniform_real_distribution<double> m(-9.9, 9.9);
    for (int set = 0; set < 4; ++set) {
        std::vector<std::pair<double, double>> mix;
        for (int i = 0; i < 12 + 8 * set; ++i)
            mix.push_back({m(rng) * std::pow(10.0, decade(rng)), m(rng) * std::pow(10.0, decade(rng))});
        cases.push_back({"magnitude mix " + std::to_string(set), Numbered(mix)});
    }
    return cases;
}

TEST(TinHostile, EveryEngineBuildsAnExactTin)
{
    for (const Case& c : Cases())
        for (ZelTinEngine engine : {ZelTinEngine::Staged, ZelTinEngine::Scalable, ZelTinEngine::Auto})
            for (bool convex : {false, true}) {
                // The staged engine is quadratic: it takes the small sets only; the large ones
                // go to the scalable engine in either case.
                if (engine == ZelTinEngine::Staged && c.points.size() > 200) continue;
                if (engine == ZelTinEngine::Auto && c.points.size() > 3000) continue;
                std::vector<Cp_dbl2> pts = c.points;
                std::vector<Cp_dtri> tris;
                ZelTinOptions o;
                o.engine = engine;
                o.convex_hull = convex;
                ZelTinReport rep;
                const bool ok = bConstructTin_TRI(&pts, &tris, o, nullptr, &rep);
                const std::string where = c.name + ", engine " + std::to_string(static_cast<int>(engine)) +
                                          (convex ? ", convex" : "") + ": " + rep.note;
                if (!convex && !c.plain_builds) {
                    EXPECT_TRUE(ok && tris.empty()) << where;
                    EXPECT_EQ(rep.status, ZelTinStatus::AllTouchFrame) << where;
                    EXPECT_NE(rep.note.find("nearly on one line"), std::string::npos) << where;
                    continue;
                }
                ASSERT_TRUE(ok) << where;
                EXPECT_EQ(rep.status, ZelTinStatus::Built) << where;
                EXPECT_FALSE(tris.empty()) << where;
                // The independent judge tests overlap pairwise, which long slivers make
                // quadratic: the largest set is left to the construction's own exact check.
                if (c.points.size() <= 1000) EXPECT_EQ(Judge(c.points, tris, rep, convex), "") << where;
            }
}

}  // namespace
