/*
 * Checks the table interpolation at knots, between them, outside them and on tables that cannot be
 * used.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/point_set.h"

namespace {

TEST(Interpolate1D, LinearBetweenKnotsUnsetOutside)
{
    const std::vector<double> k = {0, 7, 14.5}, v = {10, 20, 40};
    const struct {
        // 10.75 lies halfway between 7 and 14.5, giving 20 + 20*0.5 = 30. The end knots belong to
        // the range; -0.001 does not.
        double x, expected;
    } cases[] = {{7, 20}, {10.75, 30}, {0, 10}, {14.5, 40}, {3.5, 15}, {15, ZEL_UNSET}, {-0.001, ZEL_UNSET}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(Interpolate1D_PPA(&k, &v, c.x), c.expected);
    }
    EXPECT_EQ(Interpolate1D_PPA(&k, &v, NAN), ZEL_UNSET);
}

TEST(Interpolate1D, RepeatedKnotsAndBadTables)
{
    // A step at 1: the knot itself takes the first value, beyond it the next interval counts.
    const std::vector<double> k = {0, 1, 1, 2}, v = {0, 10, 20, 30};
    EXPECT_EQ(Interpolate1D_PPA(&k, &v, 1.0), 10);
    // The interval from the second 1 to 2 applies: 20 + 10*0.5 = 25.
    EXPECT_DOUBLE_EQ(Interpolate1D_PPA(&k, &v, 1.5), 25);
    EXPECT_DOUBLE_EQ(Interpolate1D_PPA(&k, &v, 0.5), 5);

    const std::vector<double> shorter = {0, 1, 2};
    EXPECT_EQ(Interpolate1D_PPA(&k, &shorter, 0.5), ZEL_UNSET);
    const std::vector<double> empty;
    EXPECT_EQ(Interpolate1D_PPA(&empty, &empty, 0.0), ZEL_UNSET);
    const std::vector<double> single = {3}, single_v = {8};
    // No interval exists here; only the exact hit on the knot gives the 8.
    EXPECT_EQ(Interpolate1D_PPA(&single, &single_v, 3.0), 8);
}

}  // namespace
