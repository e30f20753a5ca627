/*
 * Checks the plain circle record: building it from the ends of a diameter, testing points with the
 * border counted as inside, and turning it into a polygon.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/lines_planes.h"

namespace {

TEST(CircleRecords, DiameterCircleAndInclusiveTest)
{
    const Cp_dbl2 a(0, 0), b(6, 8);
    const _orvane_double_circle_ c = get_circle_end(&a, &b);
    EXPECT_EQ(c.centre.x, 3.0);
    EXPECT_EQ(c.centre.y, 4.0);
    EXPECT_EQ(c.radius, 5.0);
    EXPECT_EQ(c.min.x, -2.0);
    EXPECT_EQ(c.max.y, 9.0);
    const Cp_dbl3 a3(0, 0, 50), b3(6, 8, -50);
    EXPECT_EQ(get_circle_end(&a3, &b3).radius, 5.0);

    // Distances from the centre (3, 4) are 5, 4.5, about 7.07 and 6, against a radius of 5.
    const Cp_dbl2 on(8, 4), inside(3, 8.5), corner(8, 9), outside(9, 4);
    EXPECT_EQ(point_in_circle(&on, &c), 1);
    EXPECT_EQ(point_in_circle(&inside, &c), 1);
    EXPECT_EQ(point_in_circle(&corner, &c), 0);  // in the box, outside the circle
    EXPECT_EQ(point_in_circle(&outside, &c), 0);
}

TEST(CircleRecords, CircleToPolygon)
{
    _orvane_double_circle_ c;
    c.centre = Cp_dbl2(0, 0);
    c.radius = 1;
    Cp_dbl2 out[4];
    ASSERT_EQ(pal_circle_to_polygon(&c, 4, out), 1);
    const double expected[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[k].id, k);
        // Computed sines and cosines of quarter turns need not be exactly 0, hence the tolerance.
        EXPECT_NEAR(out[k].x, expected[k][0], 1e-15);
        EXPECT_NEAR(out[k].y, expected[k][1], 1e-15);
    }
    EXPECT_EQ(pal_circle_to_polygon(&c, 2, out), 0);
}

}  // namespace
