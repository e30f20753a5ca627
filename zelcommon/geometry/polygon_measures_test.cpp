/*
 * Checks the polygon and point measures against figures small enough to work out by hand. It also
 * pins down the conventions that callers depend on, such as doubled areas, inclusive borders and
 * the results for degenerate input.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(PolygonMeasures, AreasAreTwiceTheEnclosedArea)
{
    const Cp_dbl2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_DOUBLE_EQ(polygon_area(4, square), 2.0);
    // The same square walked the other way must give the same positive result.
    const Cp_dbl2 clockwise[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_DOUBLE_EQ(polygon_area(4, clockwise), 2.0);
    EXPECT_EQ(polygon_area(2, square), 0.0);
    // The uneven heights must not matter: the 3 by 2 projection has area 6, doubled to 12.
    const Cp_dbl3 square3[] = {{0, 0, 5}, {3, 0, 6}, {3, 2, 7}, {0, 2, 1}};
    EXPECT_DOUBLE_EQ(polygon_area3(4, square3), 12.0);
    const Cp_dbl2 o(0, 0), x(1, 0), y(0, 1);
    EXPECT_DOUBLE_EQ(triangle_area2(&o, &x, &y), 0.5);
    const Cp_dbl3 a(0, 0, 0), b(2, 0, 0), c(0, 0, 3);
    EXPECT_DOUBLE_EQ(triangle_area3(&a, &b, &c), 3.0);
    const Cp_dbl3 w(0, 4, 0);
    // The base has area 3 and the apex stands 4 above it, so the volume is 3 * 4 / 3 = 4.
    EXPECT_DOUBLE_EQ(std::fabs(tetrahedron_volume(&a, &b, &c, &w)), 4.0);
    EXPECT_DOUBLE_EQ(tetrahedron_volume(&a, &b, &c, &w), -tetrahedron_volume(&b, &a, &c, &w));
}

TEST(PolygonMeasures, LengthsAndRanges)
{
    const Cp_dbl2 path[] = {{0, 0}, {3, 0}, {3, 4}};
    EXPECT_DOUBLE_EQ(polygon_perimeter(3, path, 0), 7.0);
    // Closing adds the hypotenuse: 3 + 4 + 5.
    EXPECT_DOUBLE_EQ(polygon_perimeter(3, path, 1), 12.0);
    EXPECT_DOUBLE_EQ(PassLengthDbl2(3, path, 1), 12.0);
    EXPECT_EQ(PassLengthDbl2(0, path, 1), 0.0);
    const Cp_dbl3 path3[] = {{0, 0, 0}, {1, 2, 2}, {1, 2, -1}};
    // The first edge is sqrt(1 + 4 + 4) = 3 and the second drops 3 in z.
    EXPECT_DOUBLE_EQ(PassLengthDbl3(3, path3, 0), 6.0);
    EXPECT_DOUBLE_EQ(PassLengthDbl3(3, path3, 1), 6.0 + std::sqrt(6.0));
    EXPECT_DOUBLE_EQ(polygon_zrange(3, path3), 3.0);
    EXPECT_EQ(polygon_zrange(0, path3), 0.0);
}

TEST(PolygonMeasures, BoxesDistancesAndSlopes)
{
    // The inner point sits right on the edge x = 2.
    const Cp_dbl2 lo(0, 0), hi(2, 1), in(2, 0.5), out(2.1, 0.5);
    EXPECT_EQ(PointInRectangle(&in, &lo, &hi), 1);
    EXPECT_EQ(PointInRectangle(&out, &lo, &hi), 0);
    const Cp_dbl3 lo3(0, 0, 0), hi3(1, 1, 1), in3(1, 0, 0.5), out3(0.5, 0.5, 1.5);
    EXPECT_EQ(PointInCube(&in3, &lo3, &hi3), 1);
    EXPECT_EQ(PointInCube(&out3, &lo3, &hi3), 0);

    // The differences are 3, 4 and 12, so the planar distance is 5 and the spatial one 13.
    const Cp_dbl3 a(1, 2, 3), b(4, 6, 15);
    EXPECT_DOUBLE_EQ(Cp_dbl3_distance(&a, &b), 13.0);
    EXPECT_DOUBLE_EQ(Cp_dbl3_pln_distance(&a, &b, 201), 5.0);
    EXPECT_DOUBLE_EQ(Cp_dbl3_pln_distance(&a, &b, 202), std::hypot(4.0, 12.0));
    EXPECT_DOUBLE_EQ(Cp_dbl3_pln_distance(&a, &b, 203), std::hypot(3.0, 12.0));
    EXPECT_EQ(Cp_dbl3_pln_distance(&a, &b, 204), -1.0);

    const Cp_dbl3 c(4, 6, -2), up(1, 2, 9), same(1, 2, 3);
    EXPECT_DOUBLE_EQ(AngleDoubleCoordinate3(&a, &c), std::atan(-5.0 / 5.0));
    EXPECT_EQ(AngleDoubleCoordinate3(&a, &up), kPi / 2);
    EXPECT_EQ(AngleDoubleCoordinate3(&up, &a), -kPi / 2);
    // Equal points share the result of a straight drop.
    EXPECT_EQ(AngleDoubleCoordinate3(&a, &same), -kPi / 2);
}

}  // namespace
