/*
 * Checks the directed line type against small cases worked out by hand: on which side a point
 * lies, how a line is built from two points or from a point and an angle, how x and y are read off
 * it, and how parallel and perpendicular lines derive from it. A line is a start (x0, y0), a
 * direction (dx, dy) and a slope, and the tests read these fields directly after each call.
 * ZEL_UNSET stands in wherever a slope or coordinate has no single value. The last test repeats
 * the construction with magnitudes near both ends of the double range.
 */
#include "zelcommon/angles.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct SideCase {
    double x1, y1, x2, y2;  // the directed line
    double px, py;
    // 0 is left of the direction of travel, 1 is right, 2 is on the line. The line has no ends for
    // this test: (5, 0) is on the line from (0, 0) to (1, 0), and so is a point behind the start.
    int expected;
};

TEST(DirectedLine, SideTestLeftRightOn)
{
    // The sign of the cross product of direction and offset decides. For (1,1)->(3,2) the
    // direction is (2, 1); the point (2, 3) has offset (1, 2), giving 2*2 - 1*1 = 3, so left. The
    // point (5, 3) has offset (4, 2), giving 2*2 - 1*4 = 0, so on the line. Reversing the line
    // flips the sign and swaps 0 and 1.
    const SideCase cases[] = {
        // towards +x
        {0, 0, 1, 0, 0, 1, 0},
        {0, 0, 1, 0, 0, -1, 1},
        {0, 0, 1, 0, 5, 0, 2},
        // towards -x: left and right swap
        {0, 0, -1, 0, 0, 1, 1},
        {0, 0, -1, 0, 0, -1, 0},
        {0, 0, -1, 0, -3, 0, 2},
        // vertical upwards and downwards
        {0, 0, 0, 1, -1, 5, 0},
        {0, 0, 0, 1, 1, 5, 1},
        {0, 0, 0, 1, 0, -7, 2},
        {0, 0, 0, -1, -1, 5, 1},
        {0, 0, 0, -1, 1, 5, 0},
        {0, 0, 0, -1, 0, 9, 2},
        // oblique
        {1, 1, 3, 2, 2, 3, 0},
        {1, 1, 3, 2, 3, 1, 1},
        {1, 1, 3, 2, 5, 3, 2},
        {3, 2, 1, 1, 2, 3, 1},
        {3, 2, 1, 1, 3, 1, 0},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line (" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ") p=("
                                        << c.px << "," << c.py << ")");
        const Cp_lin2 line(c.x1, c.y1, c.x2, c.y2);
        const Cp_dbl2 p(c.px, c.py);
        // The same x and y with a large z must give the same side: the test is made in the plane.
        const Cp_dbl3 p3(c.px, c.py, 123.0);
        EXPECT_EQ(line.iWhichSideOfLine(&p), c.expected);
        EXPECT_EQ(line.iWhichSideOfLine(&p3), c.expected);
    }
}

TEST(DirectedLine, PlaneLineNormalisesAndSetsSlope)
{
    Cp_lin2 l;
    const Cp_dbl2 a(3, 1.0, 2.0), b(4, 4.0, 6.0);
    // The last argument selects normalising. With 0 the direction stays the plain difference (4-1,
    // 6-2) = (3, 4); with 1 it is divided by its length 5, giving (0.6, 0.8). The slope is dy/dx
    // both times. The ids 3 and 4 of the points do not reach the line, whose id is 0.
    ASSERT_EQ(l.PlaneLine(&a, &b, 0), 1);
    EXPECT_EQ(l.id, 0);
    EXPECT_EQ(l.flag, 0);
    EXPECT_DOUBLE_EQ(l.dx, 3.0);
    EXPECT_DOUBLE_EQ(l.dy, 4.0);
    EXPECT_DOUBLE_EQ(l.slope, 4.0 / 3.0);
    ASSERT_EQ(l.PlaneLine(&a, &b, 1), 1);
    EXPECT_DOUBLE_EQ(l.x0, 1.0);
    EXPECT_DOUBLE_EQ(l.y0, 2.0);
    EXPECT_DOUBLE_EQ(l.dx, 0.6);
    EXPECT_DOUBLE_EQ(l.dy, 0.8);
    EXPECT_DOUBLE_EQ(l.slope, 0.8 / 0.6);

    // The z values differ by 4, yet dy is exactly -1, so z takes no part in the length. With dx
    // zero the slope becomes ZEL_UNSET instead of an infinity.
    const Cp_dbl3 a3(0.0, 0.0, 5.0), b3(0.0, -2.0, 9.0);
    ASSERT_EQ(l.PlaneLine(&a3, &b3, 1), 1);
    EXPECT_DOUBLE_EQ(l.dx, 0.0);
    EXPECT_DOUBLE_EQ(l.dy, -1.0);
    EXPECT_EQ(l.slope, ZEL_UNSET);
}

TEST(DirectedLine, PlaneLineWithEqualPointsKeepsPreviousLine)
{
    // This constructor normalises: the difference (2, 0) is stored as (1, 0), which is why dx is
    // expected to be 1 below.
    Cp_lin2 l(0.0, 0.0, 2.0, 0.0);
    l.id = 5;
    l.flag = 3;
    const Cp_dbl2 p(7.0, 7.0);
    // Equal points have no direction, so both overloads return 0 before changing a field. A caller
    // that ignores the result goes on with the previous line.
    EXPECT_EQ(l.PlaneLine(&p, &p, 1), 0);
    EXPECT_EQ(l.PlaneLine(1.0, 1.0, 1.0, 1.0, 0), 0);
    EXPECT_EQ(l.id, 5);
    EXPECT_EQ(l.flag, 3);
    EXPECT_EQ(l.x0, 0.0);
    EXPECT_EQ(l.dx, 1.0);
    EXPECT_EQ(l.dy, 0.0);
    EXPECT_EQ(l.slope, 0.0);
}

TEST(DirectedLine, GetXGetYAndUnsetOnAxisParallelLines)
{
    // The slope is 0.5, so y at x = 5 is 1 + 0.5*4 = 3, and x at y = 0 is 1 - 1/0.5 = -1. Both lie
    // outside the two given points, as the line is unbounded.
    const Cp_lin2 l(Cp_dbl2(1.0, 1.0), Cp_dbl2(3.0, 2.0));
    EXPECT_NEAR(l.GetY(5.0), 3.0, 1e-12);
    EXPECT_NEAR(l.GetX(0.0), -1.0, 1e-12);
    // A vertical line has no single y for a given x, but its x is the same for every y. The
    // horizontal line below is the mirror case.
    const Cp_lin2 vertical(2.0, 0.0, 2.0, 5.0);
    EXPECT_EQ(vertical.GetY(1.0), ZEL_UNSET);
    EXPECT_EQ(vertical.GetX(3.0), 2.0);
    const Cp_lin2 horizontal(0.0, 4.0, 5.0, 4.0);
    EXPECT_EQ(horizontal.GetX(1.0), ZEL_UNSET);
    EXPECT_EQ(horizontal.GetY(-3.0), 4.0);
}

TEST(DirectedLine, AngleLineAndPointAlongIt)
{
    Cp_lin2 l;
    const Cp_dbl2 p(9, 1.0, 1.0);
    // The angle is in radians, counter-clockwise from +x. The cosine of the rounded pi/2 is about
    // 6e-17 and not zero, hence the tolerance on dx.
    l.OnePointAngleLine(&p, kPi / 2);
    EXPECT_EQ(l.x0, 1.0);
    EXPECT_EQ(l.y0, 1.0);
    EXPECT_NEAR(l.dx, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(l.dy, 1.0);
    // Three units from (1, 1) along (0, 1) give (1, 4). The result carries id 0, not the 9 of the
    // start point.
    const Cp_dbl2 q = l.PointFromLineStart(3.0);
    EXPECT_EQ(q.id, 0);
    EXPECT_NEAR(q.x, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(q.y, 4.0);
    l.OnePointAngleLine(&p, 3 * kPi / 4);
    EXPECT_NEAR(l.slope, -1.0, 1e-12);
    // The direction at 135 degrees is (-1, 1)/sqrt 2, so sqrt 2 units along it move the point by
    // (-1, 1), from (1, 1) to (0, 2).
    const Cp_dbl2 r = l.PointFromLineStart(std::sqrt(2.0));
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_NEAR(r.y, 2.0, 1e-12);
}

TEST(DirectedLine, ParallelAndPerpendicularLines)
{
    Cp_lin2 l(0.0, 0.0, 3.0, 4.0);
    l.id = 4;
    l.flag = 1;
    const Cp_dbl2 p(10.0, -1.0);
    // Only the direction and slope come from l. The start is p, and id and flag are 0 although l
    // has 4 and 1.
    const Cp_lin2 par = l.ParallelLine(&p);
    EXPECT_EQ(par.id, 0);
    EXPECT_EQ(par.flag, 0);
    EXPECT_EQ(par.x0, 10.0);
    EXPECT_EQ(par.y0, -1.0);
    EXPECT_DOUBLE_EQ(par.dx, 0.6);
    EXPECT_DOUBLE_EQ(par.slope, 4.0 / 3.0);

    Cp_lin2 raw;
    raw.PlaneLine(0.0, 0.0, 0.0, -5.0, 0);  // not normalised
    Cp_lin2 m;
    m.ParallelLine(&raw, &p);
    EXPECT_EQ(m.x0, 10.0);
    EXPECT_DOUBLE_EQ(m.dx, 0.0);
    EXPECT_DOUBLE_EQ(m.dy, -1.0);
    EXPECT_EQ(m.slope, ZEL_UNSET);

    // Turning +x counter-clockwise points to +y: (0, 1) then lies on the new line.
    const Cp_lin2 east(0.0, 0.0, 1.0, 0.0);
    const Cp_lin2 north = east.PerpendicularLine(1);
    EXPECT_EQ(north.dx, -0.0);
    EXPECT_EQ(north.dy, 1.0);
    const Cp_lin2 south = east.PerpendicularLine(0);
    EXPECT_EQ(south.dy, -1.0);
    // The side is judged against the full line through the origin, where both perpendiculars
    // start: (1, 5) is right of the upward line and so left of the downward one.
    const Cp_dbl2 right_of_north(1.0, 5.0);
    EXPECT_EQ(north.iWhichSideOfLine(&right_of_north), 1);
    EXPECT_EQ(south.iWhichSideOfLine(&right_of_north), 0);
    EXPECT_EQ(south.slope, ZEL_UNSET);
}

TEST(DirectedLine, ParallelToLineWithoutDirectionStaysFinite)
{
    // A default line has direction (0, 0). Dividing that by its zero length would give NaN; the
    // new line must keep the zero direction and still take its start from p.
    const Cp_lin2 none;
    const Cp_dbl2 p(1.0, 2.0);
    Cp_lin2 m;
    m.ParallelLine(&none, &p);
    EXPECT_EQ(m.dx, 0.0);
    EXPECT_EQ(m.dy, 0.0);
    EXPECT_EQ(m.x0, 1.0);
}

// A normalised direction is a unit vector whatever the size of the points: at 1e155 the squares
// overflowed to a zero direction, at 1e-200 they underflowed to an infinite one.
TEST(DirectedLine, UnitDirectionsAtExtremeSizes)
{
    // 3 * k and 4 * k are exact even at the subnormal 1e-310, so the ratio stays 3:4 and the tight
    // tolerance holds there too.
    for (double k : {1e155, 1e-200, 1e-310, 1e300}) {
        Cp_lin2 l;
        ASSERT_EQ(l.PlaneLine(0.0, 0.0, 3 * k, 4 * k, 1), 1) << k;
        EXPECT_NEAR(l.dx, 0.6, 1e-15) << k;
        EXPECT_NEAR(l.dy, 0.8, 1e-15) << k;
        const Cp_lin2 made(Cp_dbl2(k, k), Cp_dbl2(-k, k));
        EXPECT_EQ(made.dx, -1.0) << k;
        EXPECT_EQ(made.dy, 0.0) << k;

        Cp_lin2 raw, m;
        raw.PlaneLine(0.0, 0.0, 0.0, -5 * k, 0);  // not normalised
        const Cp_dbl2 p(1.0, 2.0);
        m.ParallelLine(&raw, &p);
        EXPECT_EQ(m.dx, 0.0) << k;
        EXPECT_EQ(m.dy, -1.0) << k;
    }
    Cp_lin2 wide;  // the difference itself overflows
    ASSERT_EQ(wide.PlaneLine(-1.5e308, -1.5e308, 1.5e308, 1.5e308, 1), 1);
    EXPECT_NEAR(wide.dx, 1.0 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(wide.dy, 1.0 / std::sqrt(2.0), 1e-15);
}

}  // namespace
