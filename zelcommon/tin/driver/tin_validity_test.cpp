#include <gtest/gtest.h>

#include "tin/driver/tin_validity.h"

#include <algorithm>
#include <cmath>

namespace {

using zel_tin_internal::CheckTin;
using zel_tin_internal::TinBoundary;

// A unit square with its centre 4, cut into four clockwise triangles.
const std::vector<Cp_dbl2> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
const std::vector<Cp_dtri> kFan{{0, 0, 4, 1}, {1, 1, 4, 2}, {2, 2, 4, 3}, {3, 3, 4, 0}};

std::string verdict(const std::vector<Cp_dtri>& tris, TinBoundary b = TinBoundary::ConvexHull,
                    const std::vector<Cp_dbl2>& pts = kSquare, size_t cw = static_cast<size_t>(-1),
                    std::vector<int> hull = {0, 1, 2, 3})
{
    const auto v = CheckTin(pts, static_cast<int>(pts.size()), tris, std::min(cw, tris.size()), b, &hull);
    EXPECT_EQ(v.ok, v.reason.empty());
    return v.reason;
}

}  // namespace

TEST(TinValidity, AcceptsATriangulationOfTheHull)
{
    EXPECT_EQ(verdict(kFan), "");
    EXPECT_EQ(verdict(kFan, TinBoundary::Convex), "");
    // Pocket triangles may be counter-clockwise.
    std::vector<Cp_dtri> mixed = kFan;
    std::swap(mixed[3].node2, mixed[3].node3);
    EXPECT_EQ(verdict(mixed, TinBoundary::ConvexHull, kSquare, 3), "");
    EXPECT_NE(verdict(mixed, TinBoundary::ConvexHull, kSquare, 4), "");
}

TEST(TinValidity, RefusesBrokenLists)
{
    struct Case {
        std::vector<Cp_dtri> tris;
        TinBoundary boundary;
        const char* why;
    };
    const Case cases[] = {
        {{{0, 0, 4, 7}}, TinBoundary::Any, "outside"},
        {{{0, 0, 4, 4}}, TinBoundary::Any, "repeats"},
        {{{0, 0, 4, 2}}, TinBoundary::Any, "zero area"},  // 0, 4, 2 on the diagonal
        {{{0, 0, 1, 4}}, TinBoundary::Any, "not clockwise"},
        {{{0, 0, 4, 1}, {1, 0, 4, 1}}, TinBoundary::Any, "same side"},                       // the same triangle twice
        {{{0, 0, 4, 1}, {1, 3, 4, 0}, {2, 3, 4, 0}}, TinBoundary::Any, "more than two"},     // 0-4 in three
        {{{0, 0, 2, 1}, {1, 0, 4, 1}}, TinBoundary::Any, "same side"},                       // 0-1 below both: overlap
        {{{0, 0, 4, 1}, {1, 1, 4, 2}, {2, 2, 4, 3}}, TinBoundary::ConvexHull, "hull edge"},  // a bite out
        {{{0, 0, 3, 2}, {1, 0, 2, 1}, {2, 0, 4, 1}}, TinBoundary::Any, "same side"},         // crossing diagonals
    };
    for (const Case& c : cases) {
        const std::string why = verdict(c.tris, c.boundary);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // The bite out of the hull, judged by exact convexity instead of the hull's cycle.
    const std::string bite = verdict({{0, 0, 4, 1}, {1, 1, 4, 2}, {2, 2, 4, 3}}, TinBoundary::Convex);
    EXPECT_NE(bite.find("not convex"), std::string::npos) << bite;
}

TEST(TinValidity, LostPointAndDoubleCover)
{
    // The two triangles of the square: point 4 lies inside one of them and is in none.
    const std::vector<Cp_dtri> halves{{0, 0, 2, 1}, {1, 0, 3, 2}};
    EXPECT_NE(verdict(halves).find("in no triangle"), std::string::npos);
    EXPECT_EQ(verdict(halves, TinBoundary::ConvexHull, {kSquare.begin(), kSquare.begin() + 4}), "");

    // A ring of triangles around the hull twice: locally fine, globally a double cover.
    std::vector<Cp_dbl2> star;
    for (int k = 0; k < 5; ++k) {
        const double a = 2.0 * 3.14159265358979 * k / 5.0;
        star.push_back(Cp_dbl2(k, 10.0 * std::cos(a), 10.0 * std::sin(a)));
    }
    star.push_back(Cp_dbl2(5, 0.0, 0.0));
    std::vector<Cp_dtri> twice;
    for (int k = 0; k < 5; ++k) twice.push_back(Cp_dtri(k, 5, (2 * k + 2) % 5, (2 * k) % 5));
    EXPECT_NE(verdict(twice, TinBoundary::ConvexHull, star, static_cast<size_t>(-1), {0, 1, 2, 3, 4}), "");
    const std::string winds = verdict(twice, TinBoundary::Convex, star);
    EXPECT_NE(winds.find("winds more than once"), std::string::npos) << winds;
    std::vector<Cp_dtri> once;
    for (int k = 0; k < 5; ++k) once.push_back(Cp_dtri(k, 5, (k + 1) % 5, k));
    EXPECT_EQ(verdict(once, TinBoundary::ConvexHull, star, static_cast<size_t>(-1), {0, 1, 2, 3, 4}), "");
    EXPECT_EQ(verdict(once, TinBoundary::Convex, star), "");
    // A hole: one triangle of the fan missing inside a closed ring is no cover.
    once.erase(once.begin() + 2);
    EXPECT_NE(verdict(once, TinBoundary::ConvexHull, star, static_cast<size_t>(-1), {0, 1, 2, 3, 4}), "");
}

TEST(TinValidity, WorkingListMustEndOnTheFrame)
{
    // Real point 0 in a frame of twelve points (indices 1 .. 12) running clockwise.
    std::vector<Cp_dbl2> pts{{0, 0}};
    const double xy[12][2] = {{-3, -3}, {-3, -1}, {-3, 1}, {-3, 3}, {-1, 3}, {1, 3},
                              {3, 3},   {3, 1},   {3, -1}, {3, -3}, {1, -3}, {-1, -3}};
    for (int k = 0; k < 12; ++k) pts.push_back(Cp_dbl2(1 + k, xy[k][0], xy[k][1]));
    std::vector<Cp_dtri> fan;
    for (int k = 0; k < 12; ++k) fan.push_back(Cp_dtri(k, 0, 1 + k, 1 + (k + 1) % 12));
    const auto ok = CheckTin(pts, 1, fan, fan.size(), TinBoundary::PseudoFrame);
    EXPECT_TRUE(ok.ok) << ok.reason;
    fan.pop_back();
    const auto open = CheckTin(pts, 1, fan, fan.size(), TinBoundary::PseudoFrame);
    EXPECT_FALSE(open.ok);
    EXPECT_NE(open.reason.find("real point"), std::string::npos) << open.reason;
}

