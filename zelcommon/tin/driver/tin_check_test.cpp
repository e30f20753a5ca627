// The test judge of triangle lists (tests/support/tin_check) must itself catch faults.
#include <gtest/gtest.h>

#include "tin_check.h"

namespace {

using zel_test::CheckTriangulation;
using zel_test::TinCheckOptions;

// A kite whose short diagonal 1-3 is the Delaunay one.
const std::vector<Cp_dbl2> kKite{{0, 0}, {4, -1}, {8, 0}, {4, 1}};

}  // namespace

TEST(TinCheck, DelaunayDiagonalPassesTheOtherFails)
{
    EXPECT_EQ(CheckTriangulation(kKite, {{0, 0, 3, 1}, {1, 1, 3, 2}}), "");
    const std::string why = CheckTriangulation(kKite, {{0, 0, 2, 1}, {1, 0, 3, 2}});
    EXPECT_NE(why.find("inside its circumcircle"), std::string::npos) << why;
    TinCheckOptions no_circles;
    no_circles.delaunay = false;
    EXPECT_EQ(CheckTriangulation(kKite, {{0, 0, 2, 1}, {1, 0, 3, 2}}, no_circles), "");
}

TEST(TinCheck, OverlapOrientationAndCover)
{
    const std::vector<Cp_dbl2> pts{{0, 0}, {0, 10}, {10, 0}, {2, 2}, {2, 12}, {12, 2}};
    TinCheckOptions o;
    o.delaunay = false;
    const std::string overlap = CheckTriangulation(pts, {{0, 0, 1, 2}, {1, 3, 4, 5}}, o);
    EXPECT_NE(overlap.find("overlaps"), std::string::npos) << overlap;
    EXPECT_NE(CheckTriangulation(pts, {{0, 0, 2, 1}}, o).find("not clockwise"), std::string::npos);
    o.clockwise_count = 0;
    EXPECT_EQ(CheckTriangulation(pts, {{0, 0, 2, 1}}, o), "");

    TinCheckOptions cover;
    cover.cover_hull = true;
    EXPECT_EQ(CheckTriangulation(kKite, {{0, 0, 3, 1}, {1, 1, 3, 2}}, cover), "");
    EXPECT_NE(CheckTriangulation(kKite, {{0, 0, 3, 1}}, cover), "");
    // Point 3 lies inside the hull: the two triangles leave the rest of the hull uncovered.
    const std::vector<Cp_dbl2> dent{{0, 0}, {4, -1}, {8, 0}, {4, -0.5}};
    EXPECT_NE(CheckTriangulation(dent, {{0, 0, 3, 1}, {1, 1, 3, 2}}, cover), "");
}

// Covering the hull, the judge compares the boundary with an exact hull of its own (points on its
// edges included) and judges the empty circles edge by edge.
TEST(TinCheck, CoverOfTheHullWithPointsOnItsEdges)
{
    TinCheckOptions cover;
    cover.cover_hull = true;
    cover.clockwise_count = 0;
    const std::vector<Cp_dbl2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 0}};
    EXPECT_EQ(CheckTriangulation(square, {{0, 0, 4, 3}, {1, 4, 1, 2}, {2, 4, 2, 3}}, cover), "");
    // Skipping the point on the bottom edge leaves it in no triangle.
    EXPECT_NE(CheckTriangulation(square, {{0, 0, 1, 2}, {1, 0, 2, 3}}, cover), "");
    // The kite's long diagonal: the far corner lies inside its neighbour's circumcircle.
    const std::string why = CheckTriangulation(kKite, {{0, 0, 2, 1}, {1, 0, 3, 2}}, cover);
    EXPECT_NE(why.find("circumcircle"), std::string::npos) << why;
    cover.delaunay = false;
    EXPECT_EQ(CheckTriangulation(kKite, {{0, 0, 2, 1}, {1, 0, 3, 2}}, cover), "");
}
