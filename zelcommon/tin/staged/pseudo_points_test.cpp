/*
 * Pins the count, order, ids and coordinates of the pseudo points appended behind three real ones.
 */
#include <gtest/gtest.h>

#include "zelcommon/tin_construction.h"

TEST(PseudoPoints, FrameTwiceTheBoxClockwiseFromLowerLeft)
{
    EXPECT_EQ(iPsuedoPointCount_TRI(), 12);
    std::vector<Cp_dbl2> pts{Cp_dbl2(0, 0.0, 0.0), Cp_dbl2(1, 10.0, 20.0), Cp_dbl2(2, 5.0, 7.0)};
    ASSERT_TRUE(bSetPseudoPoints_TRI(3, &pts));
    ASSERT_EQ(pts.size(), 15u);
    // The box is 10 wide and 20 high and grows by half its size on each side, to x -5..15 and y
    // -10..30. Each side is cut in thirds: t = 40/3, u = 20/3.
    const double t = 40.0 / 3.0, u = 20.0 / 3.0;
    const double expect[12][2] = {{-5, -10},     {-5, -10 + t},    {-5, -10 + 2 * t}, {-5, 30},
                                  {-5 + u, 30},  {-5 + 2 * u, 30}, {15, 30},          {15, -10 + 2 * t},
                                  {15, -10 + t}, {15, -10},        {-5 + 2 * u, -10}, {-5 + u, -10}};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(pts[3 + k].id, 3 + k);
        EXPECT_DOUBLE_EQ(pts[3 + k].x, expect[k][0]) << k;
        EXPECT_DOUBLE_EQ(pts[3 + k].y, expect[k][1]) << k;
    }
    EXPECT_NEAR(pts[4].y, 3.3333333, 1e-6);  // the second one at (-5, 3.333...)
    EXPECT_NEAR(pts[7].x, 1.6666667, 1e-6);  // the fifth at (1.666..., 30)
}
