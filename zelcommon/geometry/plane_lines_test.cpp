/*
 * Exercises the plane line functions with directions and points simple enough to work out by hand,
 * covering both the answers and the refusals. Lines are built directly by the local helper or by
 * the functions under test. Exact comparison is used where the arithmetic is exact, and a
 * tolerance where division, sine or arctangent rounds.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/lines_planes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The two leading zeros fill the integer fields, so that derived lines start from known values.
_orvane_two_d_line_ Line(double x0, double y0, double dx, double dy) { return {0, 0, x0, y0, dx, dy}; }

TEST(PlaneLines, BuildingAndEvaluating)
{
    _orvane_two_d_line_ l;
    // Marks both integers beforehand to tell which one the builder resets.
    l.id = 77;
    l.flag = 9;
    const Cp_dbl2 a(0, 0), b(3, 4);
    ASSERT_EQ(ParamPlaneLine(&a, &b, &l, 1), 1);
    EXPECT_EQ(l.id, 77);  // the integer is left alone
    EXPECT_EQ(l.flag, 0);
    // The direction (3, 4) has length 5, so the unit form is (0.6, 0.8).
    EXPECT_DOUBLE_EQ(l.dx, 0.6);
    EXPECT_DOUBLE_EQ(l.dy, 0.8);
    EXPECT_EQ(ParamPlaneLine(&a, &a, &l, 1), 0);
    ASSERT_EQ(ParamPlaneLine(&a, &b, &l, 0), 1);
    EXPECT_EQ(l.dx, 3.0);
    // Without unit length, t = 2 goes twice the way from a to b, to (6, 8).
    const Cp_dbl2 p = PointOnParamPlaneLine(&l, 2), q = point_from_line_start(&l, 2);
    EXPECT_EQ(p.x, 6.0);
    EXPECT_EQ(q.y, 8.0);

    // On y = 4x / 3, x = 1.5 gives y = 2, and in the other mode y = 12 gives x = 9.
    Cp_dbl2 on(7, 1.5, 0);
    EXPECT_EQ(point_on_twod_line(&l, &on, 101), 1);
    EXPECT_DOUBLE_EQ(on.y, 2.0);
    on.y = 12;
    EXPECT_EQ(point_on_twod_line(&l, &on, 102), 1);
    EXPECT_DOUBLE_EQ(on.x, 9.0);
    // Each line is refused in the one mode whose coordinate does not determine the other.
    const _orvane_two_d_line_ vertical = Line(2, 0, 0, 1), level = Line(0, 2, 1, 0);
    EXPECT_EQ(point_on_twod_line(&vertical, &on, 101), 0);
    EXPECT_EQ(point_on_twod_line(&level, &on, 102), 0);
}

TEST(PlaneLines, CrossingsAndAngles)
{
    // The line named up actually points down; it is parallel to at2 all the same, which the
    // crossing must notice despite the opposite direction.
    const _orvane_two_d_line_ x_axis = Line(0, 0, 1, 0), at2 = Line(2, 0, 0, 1), up = Line(5, 5, 0, -3);
    Cp_dbl2 out;
    ASSERT_EQ(cross_plane_line(&x_axis, &at2, &out), 1);
    EXPECT_EQ(out.x, 2.0);
    EXPECT_EQ(out.y, 0.0);
    // y = 1 + x and y = 4 - x meet at x = 1.5.
    const _orvane_two_d_line_ diag = Line(0, 1, 1, 1), diag2 = Line(4, 0, -1, 1);
    ASSERT_EQ(cross_plane_line(&diag, &diag2, &out), 1);
    EXPECT_DOUBLE_EQ(out.x, 1.5);
    EXPECT_DOUBLE_EQ(out.y, 2.5);
    EXPECT_EQ(cross_plane_line(&at2, &up, &out), 0);
    // The output may be null when only the existence of a crossing matters.
    EXPECT_EQ(cross_plane_line(&x_axis, &at2, nullptr), 1);

    EXPECT_NEAR(plane_angle0(&diag), kPi / 4, 1e-15);
    // Pointing left and up needs the added pi, as the arctangent alone would give -pi/4.
    EXPECT_NEAR(plane_angle0(&diag2), 3 * kPi / 4, 1e-15);
    EXPECT_NEAR(plane_angle0(&up), -kPi / 2, 1e-15);
    EXPECT_NEAR(plane_angle1(&diag, &diag2), kPi / 2, 1e-15);
}

TEST(PlaneLines, SidesSegmentsAndBands)
{
    // The sides follow the direction of the line: above is left of the x axis, 0, but right of the
    // same axis run westward, 1.
    const _orvane_two_d_line_ x_axis = Line(0, 0, 1, 0), west = Line(0, 0, -1, 0), north = Line(3, 0, 0, 2);
    const Cp_dbl2 above(5, 1), below(5, -1), on(5, 0), left_of_north(2, 9);
    EXPECT_EQ(pp_which_side_of_line(&x_axis, &above), 0);
    EXPECT_EQ(pp_which_side_of_line(&x_axis, &below), 1);
    EXPECT_EQ(pp_which_side_of_line(&x_axis, &on), 2);
    EXPECT_EQ(pp_which_side_of_line(&west, &above), 1);
    EXPECT_EQ(pp_which_side_of_line(&north, &left_of_north), 0);

    // b is across the axis, c is on it and d is on the same side as a, which covers the three
    // answers.
    const Cp_dbl2 a(1, 1), b(2, -1), c(2, 0), d(2, 3);
    EXPECT_EQ(pp_line_segment_intersect(&x_axis, &a, &b), 1);
    EXPECT_EQ(pp_line_segment_intersect(&x_axis, &a, &c), 3);
    EXPECT_EQ(pp_line_segment_intersect(&x_axis, &a, &d), 2);

    // Both have slope 0.5, though their directions differ in length. At x = 2 they pass through y
    // = 1 and y = 3, which bound the cases below.
    const _orvane_two_d_line_ low = Line(0, 0, 1, 0.5), high = Line(0, 2, 2, 1);
    const struct {
        Cp_dbl2 p;
        int band;
    } cases[] = {{{2, 2}, 1}, {{2, 1}, 2}, {{2, 3}, 3}, {{2, 3.5}, 0}, {{2, 0.5}, 0}};
    for (const auto& c : cases) EXPECT_EQ(point_between_parallel(&low, &high, &c.p), c.band);
    // Vertical lines are compared by x, here 1 and 4; the opposite directions and different start
    // heights do not matter.
    const _orvane_two_d_line_ v1 = Line(1, 0, 0, 1), v2 = Line(4, 9, 0, -1);
    const Cp_dbl2 mid(2, 7), left(0, 7), on1(1, -3), on2(4, 0);
    EXPECT_EQ(point_between_parallel(&v1, &v2, &mid), 1);
    EXPECT_EQ(point_between_parallel(&v1, &v2, &left), 0);
    EXPECT_EQ(point_between_parallel(&v1, &v2, &on1), 2);
    EXPECT_EQ(point_between_parallel(&v1, &v2, &on2), 3);
    EXPECT_EQ(point_between_parallel(&low, &v1, &mid), 0);  // line2 vertical, line1 not
}

TEST(PlaneLines, DerivedLines)
{
    _orvane_two_d_line_ l = Line(1, 2, 0.6, 0.8);
    // Nonzero integers in the source show that derived lines do not inherit them.
    l.id = 5;
    l.flag = 1;
    const Cp_dbl2 p(10, 20);
    const _orvane_two_d_line_ n = normal_plane_line(&l, &p), par = parallel_plane_line(&l, &p);
    EXPECT_EQ(n.x0, 10.0);
    EXPECT_EQ(n.dx, -0.8);
    EXPECT_EQ(n.dy, 0.6);
    EXPECT_EQ(n.id, 0);
    EXPECT_EQ(n.flag, 0);
    EXPECT_EQ(par.dx, 0.6);
    EXPECT_EQ(par.y0, 20.0);
    // A quarter turn of (0.6, 0.8) gives (-0.8, 0.6) to the left and (0.8, -0.6) to the right,
    // with the start kept.
    const _orvane_two_d_line_ left = PerpendPlaneLine(&l, 1), right = PerpendPlaneLine(&l, 0);
    EXPECT_EQ(left.x0, 1.0);
    EXPECT_EQ(left.dx, -0.8);
    EXPECT_EQ(right.dx, 0.8);
    EXPECT_EQ(right.dy, -0.6);
    const _orvane_two_d_line_ a = one_point_angle_line(&p, kPi / 2);
    // The double nearest pi/2 is not pi/2 itself, so its cosine is only nearly 0.
    EXPECT_NEAR(a.dx, 0.0, 1e-15);
    EXPECT_EQ(a.dy, 1.0);
    // The direction has length 1, so 5 is a true distance: the start moves by (4, -3) to the right
    // or (-4, 3) to the left.
    const _orvane_two_d_line_ r = pp_line_parallel_line(&l, 5, 1), lft = pp_line_parallel_line(&l, 5, 0);
    EXPECT_DOUBLE_EQ(r.x0, 1 + 4.0);
    EXPECT_DOUBLE_EQ(r.y0, 2 - 3.0);
    EXPECT_DOUBLE_EQ(lft.x0, 1 - 4.0);
    EXPECT_EQ(r.dx, 0.6);
}

TEST(PlaneLines, FeetRectanglesAndCorners)
{
    const Cp_dbl2 a(0, 0), b(4, 0), p(1, 3), beyond(5, 3);
    double d = -1;
    // The id 9 shows that the foot is replaced as a whole, id included.
    Cp_dbl2 foot(9, 9, 9);
    ASSERT_EQ(zel_point_segment_ashi(&p, &a, &b, &d, &foot), 1);
    EXPECT_EQ(foot.id, 0);
    EXPECT_EQ(foot.x, 1.0);
    EXPECT_EQ(foot.y, 0.0);
    EXPECT_EQ(d, 3.0);
    // The foot of beyond would be at t = 5 / 4, past the end b, and a segment of no length has no
    // foot at all.
    EXPECT_EQ(zel_point_segment_ashi(&beyond, &a, &b, &d, &foot), 0);
    EXPECT_EQ(zel_point_segment_ashi(&p, &a, &a, &d, &foot), 0);

    Cp_dbl2 out;
    const Cp_dbl2 p3(1, 5);
    // The step from a to b is (4, 0), so (1, 5) goes to (5, 5).
    ASSERT_EQ(pp_last_rectangle_pnt(&a, &b, &p3, &out), 1);
    EXPECT_EQ(out.x, 5.0);
    EXPECT_EQ(out.y, 5.0);
    EXPECT_EQ(pp_last_rectangle_pnt(&a, &a, &p3, &out), 0);

    // p is 3 above the edge, so the far corners are (4, 3) over b and (0, 3) over a, in that
    // order.
    Cp_dbl2 o1, o2;
    ASSERT_EQ(zel_edge_side_rectangle(&p, &a, &b, &o1, &o2), 1);
    EXPECT_EQ(o1.x, 4.0);
    EXPECT_EQ(o1.y, 3.0);
    EXPECT_EQ(o2.x, 0.0);
    EXPECT_EQ(o2.y, 3.0);
    // A point below the edge flips the normal, and the rectangle hangs down to y = -2.
    const Cp_dbl2 under(2, -2);
    ASSERT_EQ(zel_edge_side_rectangle(&under, &a, &b, &o1, &o2), 1);
    EXPECT_EQ(o1.y, -2.0);
    // This point is past b but on the same line, so there is no side to build on.
    const Cp_dbl2 on(7, 0);
    EXPECT_EQ(zel_edge_side_rectangle(&on, &a, &b, &o1, &o2), 0);
    EXPECT_EQ(zel_edge_side_rectangle(&p, &a, &a, &o1, &o2), 0);
}

}  // namespace
