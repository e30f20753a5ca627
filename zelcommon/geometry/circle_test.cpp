/*
 * Checks that the circle class keeps its radius, squared radius and bounding box in step however
 * it is filled, and that its point test counts the border as inside. A circle comes either from
 * the ends of a diameter, which keeps the centre id already there, or from a centre and radius,
 * which takes the id of the given centre. Points with a z coordinate must give the same answers as
 * plane ones.
 */
#include "zelcommon/angles.h"

#include <gtest/gtest.h>

namespace {

TEST(Circle, DefaultHoldsUnsetPoints)
{
    const Cp_Circle2 c;
    EXPECT_EQ(c.centre.x, ZEL_UNSET);
    EXPECT_EQ(c.box_min.y, ZEL_UNSET);
    EXPECT_EQ(c.box_max.x, ZEL_UNSET);
}

TEST(Circle, DiameterCircleKeepsCentreIdAndBox)
{
    Cp_Circle2 c;
    // Differs from the end points' ids 1 and 2, so an id copied from either would show.
    c.centre.id = 42;
    const Cp_dbl2 a(1, 0.0, 0.0), b(2, 6.0, 8.0);
    c.GetCircleEnd(&a, &b);
    EXPECT_EQ(c.centre.id, 42);
    EXPECT_EQ(c.centre.x, 3.0);
    EXPECT_EQ(c.centre.y, 4.0);
    EXPECT_EQ(c.radius, 5.0);
    EXPECT_EQ(c.radius2, 25.0);
    EXPECT_EQ(c.box_min.x, -2.0);
    EXPECT_EQ(c.box_min.y, -1.0);
    EXPECT_EQ(c.box_max.x, 8.0);
    EXPECT_EQ(c.box_max.y, 9.0);

    const Cp_dbl3 a3(0.0, 0.0, 100.0), b3(0.0, 2.0, -100.0);  // z plays no part
    c.GetCircleEnd(&a3, &b3);
    EXPECT_EQ(c.centre.id, 42);
    EXPECT_EQ(c.radius, 1.0);
    EXPECT_EQ(c.centre.y, 1.0);
}

TEST(Circle, SetTakesCentreId)
{
    Cp_Circle2 c;
    c.Set(Cp_dbl2(7, 1.0, 1.0), 2.0);
    EXPECT_EQ(c.centre.id, 7);
    EXPECT_EQ(c.radius2, 4.0);
    EXPECT_EQ(c.box_min.x, -1.0);
    EXPECT_EQ(c.box_max.y, 3.0);
}

struct InsideCase {
    double x, y;
    bool inside;
};

TEST(Circle, PointTestIsInclusive)
{
    Cp_Circle2 c;
    c.Set(Cp_dbl2(0.0, 0.0), 5.0);
    // (4, 3.01) is just outside: 16 + 9.0601 = 25.0601, above the squared radius 25.
    const InsideCase cases[] = {
        {0, 0, true},     {3, 4, true},          {-3, -4, true},  // exactly on the circle line
        {5, 0, true},     {0, -5, true},                          // on the box edge and the circle
        {5, 5, false},    {-5, 5, false},                         // box corners, outside the circle
        {4, 3.01, false}, {5.0000001, 0, false}, {1, 1, true},
    };
    for (const InsideCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "(" << t.x << ", " << t.y << ")");
        const Cp_dbl2 p(t.x, t.y);
        const Cp_dbl3 p3(t.x, t.y, -1e6);
        EXPECT_EQ(c.bPointInCircle(&p), t.inside);
        EXPECT_EQ(c.bPointInCircle(&p3), t.inside);
    }
}

}  // namespace
