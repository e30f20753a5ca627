/*
 * Tests the space line and plane functions on small figures with simple answers. Each test builds
 * a line or plane and then queries it, and the same variables are refilled as the test goes on, so
 * the order of the blocks matters. Refusals are checked along with results, such as solving for a
 * coordinate whose coefficient is 0.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/lines_planes.h"

namespace {

TEST(SpaceLines, BuildAndEvaluateByOneCoordinate)
{
    _orvane_three_d_line_ l;
    const Cp_dbl3 a(1, 1, 1), b(3, 5, 5);
    ASSERT_EQ(pp_space_line(&a, &b, &l, 0), 1);
    EXPECT_EQ(l.dx, 2.0);
    EXPECT_EQ(l.dz, 4.0);
    EXPECT_EQ(pp_space_line(&a, &a, &l, 1), 0);
    ASSERT_EQ(pp_space_line(&a, &b, &l, 1), 1);
    // The raw direction (2, 4, 4) has length 6, so this holds just after scaling.
    EXPECT_DOUBLE_EQ(l.dx * l.dx + l.dy * l.dy + l.dz * l.dz, 1.0);

    // A horizontal line in x: mode 101 needs only dx.
    const Cp_dbl3 c(0, 2, 7), d(4, 6, 7);
    ASSERT_EQ(pp_space_line(&c, &d, &l, 0), 1);
    Cp_dbl3 p(1, 0, 0);
    ASSERT_EQ(ZelPointOnSpaceLine(&l, &p, 101), 1);
    EXPECT_EQ(p.y, 3.0);
    EXPECT_EQ(p.z, 7.0);
    // Now y is given: t = (4 - 2) / 4 = 0.5 puts x at 2.
    p = Cp_dbl3(0, 4, 0);
    ASSERT_EQ(ZelPointOnSpaceLine(&l, &p, 102), 1);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(ZelPointOnSpaceLine(&l, &p, 103), 0);  // dz = 0
    EXPECT_EQ(ZelPointOnSpaceLine(&l, &p, 104), 0);
    const Cp_dbl3 e(0, 0, 0), f(0, 0, 10);
    ASSERT_EQ(pp_space_line(&e, &f, &l, 0), 1);
    p = Cp_dbl3(9, 9, 5);
    ASSERT_EQ(ZelPointOnSpaceLine(&l, &p, 103), 1);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
}

TEST(SpacePlanes, ThroughThreePointsAndEvaluating)
{
    const Cp_dbl3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    _orvane_double_plane_3_ pl;
    // ThreePointPlane must leave the id alone, unlike CDT_Plane3D::Set below, which resets it to
    // 0.
    pl.id = 3;
    ASSERT_EQ(ThreePointPlane(&o, &x, &y, &pl), 1);
    EXPECT_EQ(pl.A, 0.0);
    EXPECT_EQ(pl.B, 0.0);
    EXPECT_EQ(pl.C, 1.0);
    EXPECT_EQ(pl.D, 0.0);
    EXPECT_EQ(pl.id, 3);
    // The 99 is a stale z that the call must replace.
    Cp_dbl3 p(0, 4, -3, 99);
    ASSERT_EQ(ZelPointOnSpacePlane(&pl, &p, 104), 1);
    EXPECT_EQ(p.z, 0.0);
    // A and B are 0 in a level plane, so neither y nor x can be solved for; 107 is no mode.
    EXPECT_EQ(ZelPointOnSpacePlane(&pl, &p, 105), 0);
    EXPECT_EQ(ZelPointOnSpacePlane(&pl, &p, 106), 0);
    EXPECT_EQ(ZelPointOnSpacePlane(&pl, &p, 107), 0);

    // z = x + 2 y + 1 through three points.
    const Cp_dbl3 a(0, 0, 1), b(1, 0, 2), c(0, 1, 3);
    ASSERT_EQ(ThreePointPlane(&a, &b, &c, &pl), 1);
    // Solved for each axis in turn: z = 2 + 6 + 1 = 9, then y and x are recovered from z = 9.
    p = Cp_dbl3(2, 3, 0);
    ASSERT_EQ(ZelPointOnSpacePlane(&pl, &p, 104), 1);
    EXPECT_DOUBLE_EQ(p.z, 9.0);
    p = Cp_dbl3(2, 0, 9);
    ASSERT_EQ(ZelPointOnSpacePlane(&pl, &p, 105), 1);
    EXPECT_DOUBLE_EQ(p.y, 3.0);
    p = Cp_dbl3(0, 3, 9);
    ASSERT_EQ(ZelPointOnSpacePlane(&pl, &p, 106), 1);
    EXPECT_DOUBLE_EQ(p.x, 2.0);

    CDT_Plane3D cls;
    cls.id = 8;
    const Cp_dbl3 three[] = {a, b, c};
    ASSERT_EQ(cls.Set(three), 1);
    EXPECT_EQ(cls.id, 0);
    EXPECT_EQ(cls.A, pl.A);
    EXPECT_EQ(cls.D, pl.D);
    const Cp_dbl3 line1(0, 0, 0), line2(1, 1, 1), line3(2, 2, 2);
    ASSERT_EQ(ThreePointPlane(&line1, &line2, &line3, &pl), 1);  // collinear: all zero
    EXPECT_EQ(pl.A, 0.0);
    EXPECT_EQ(pl.C, 0.0);
}

TEST(SpacePlanes, SegmentsAndLinesCrossingAPlane)
{
    const Cp_dbl3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    _orvane_double_plane_3_ pl;
    ThreePointPlane(&o, &x, &y, &pl);
    // s1 to s4 stand on the z axis at heights -1, 3, 1 and 2; f1 and f2 lie in the plane.
    const Cp_dbl3 s1(0, 0, -1), s2(0, 0, 3), s3(0, 0, 1), s4(0, 0, 2), f1(1, 1, 0), f2(2, 2, 0);
    Cp_dbl3 out(5, 9, 9, 9);
    ASSERT_EQ(ZelCrossSpaceSegmentSpacePlane(&pl, &s1, &s2, &out), 1);
    EXPECT_EQ(out.id, 5);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(ZelCrossSpaceSegmentSpacePlane(&pl, &s3, &s4, &out), 2);
    EXPECT_EQ(ZelCrossSpaceSegmentSpacePlane(&pl, &f1, &f2, &out), 0);
    ASSERT_EQ(ZelCrossSpaceSegmentSpacePlane(&pl, &f1, &s3, nullptr), 1);  // one end in the plane

    _orvane_three_d_line_ l;
    const Cp_dbl3 a(1, 2, 5), b(2, 4, 3);
    pp_space_line(&a, &b, &l, 0);
    // Direction (1, 2, -2) from z = 5 gives t = 2.5, well past b at t = 1: the line is not limited
    // to its two points.
    ASSERT_EQ(ZelCrossSpaceLineSpacePlane(&pl, &l, &out), 1);
    EXPECT_DOUBLE_EQ(out.x, 3.5);
    EXPECT_DOUBLE_EQ(out.y, 7.0);
    EXPECT_DOUBLE_EQ(out.z, 0.0);
    pp_space_line(&f1, &f2, &l, 0);
    EXPECT_EQ(ZelCrossSpaceLineSpacePlane(&pl, &l, &out), 0);
}

TEST(SpacePlanes, SegmentThroughATriangle)
{
    // The plane is z = y / 2, so the first segment meets it at (1, 1, 0.5). From above the
    // triangle is bounded by x + y = 4, which leaves (5, 5) out.
    const Cp_dbl3 p1(0, 0, 0), p2(4, 0, 0), p3(0, 4, 2);
    const Cp_dbl3 in_top(1, 1, 10), in_bottom(1, 1, -10), out_top(5, 5, 10), out_bottom(5, 5, -10);
    EXPECT_EQ(tri_segment_corss3(&p1, &p2, &p3, &in_top, &in_bottom), 1);
    EXPECT_EQ(tri_segment_corss3(&p1, &p2, &p3, &out_top, &out_bottom), 2);
    EXPECT_EQ(tri_segment_corss3(&p1, &p2, &p3, &in_top, &out_top), 2);  // does not reach the plane
    // A vertical triangle (a wall in the plane y = 0): judged in its own plane, not on its
    // flat shadow.
    const Cp_dbl3 w1(0, 0, 0), w2(4, 0, 0), w3(0, 0, 4);
    // The wall is bounded by x + z = 4: 1 + 1 is within, while 1 + 3.5 = 4.5 passes over the
    // slanted edge.
    const Cp_dbl3 through_a(1, -1, 1), through_b(1, 1, 1), over_a(1, -1, 3.5), over_b(1, 1, 3.5);
    EXPECT_EQ(tri_segment_corss3(&w1, &w2, &w3, &through_a, &through_b), 1);
    EXPECT_EQ(tri_segment_corss3(&w1, &w2, &w3, &over_a, &over_b), 2);
}

}  // namespace
