/*
 * Checks the spatial vector functions against hand-computed results, then the polygon normal and
 * facing test on one square seen from different heights. Exact comparison is used where the
 * arithmetic is exact, and a tolerance where trigonometry or rounding enters.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/vectors_matrices.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Vectors3, DifferencesProductsAndUnitVectors)
{
    // The ids 5 and 6 are there to show that the difference does not inherit either of them.
    const Cp_dbl3 a(5, 1, 2, 3), b(6, 4, 6, 3);
    const Cp_dbl3 d = ZelVectorDiff3(&a, &b);
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.x, 3.0);
    EXPECT_EQ(d.y, 4.0);
    EXPECT_EQ(d.z, 0.0);
    EXPECT_EQ(ZelNolm3(&d), 5.0);
    EXPECT_EQ(ZelInnerProduct3(&a, &b), 4 + 12 + 9.0);
    const Cp_dbl3 x(1, 0, 0), y(0, 1, 0), z = ZelOuterProduct3(&x, &y);
    EXPECT_EQ(z.z, 1.0);

    const Cp_dbl3 o(0, 0, 0), up(0, 0, 2);
    const Cp_dbl3 u = ZelUnitVector3(&o, &up);
    EXPECT_EQ(u.id, 1);
    EXPECT_EQ(u.z, 1.0);
    // Coincident points have no direction, which shows as id 0 and unset coordinates.
    const Cp_dbl3 none = ZelUnitVector3(&o, &o);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.x, ZEL_UNSET);
    const Cp_dbl3 v = ZelUnitVector3(kPi / 2, kPi / 6);
    EXPECT_EQ(v.id, 1);
    // kPi / 2 is not exactly a quarter turn, so the cosine is only nearly zero.
    EXPECT_NEAR(v.x, 0.0, 1e-15);
    EXPECT_NEAR(v.y, std::cos(kPi / 6), 1e-15);
    EXPECT_NEAR(v.z, 0.5, 1e-15);

    const Cp_dbl3 c = zel_cube_center(&a, &b);
    EXPECT_EQ(c.y, 4.0);
    const Cp_dbl2 p(0, 0), q(2, 6), m = zel_rectangle_center(&p, &q);
    EXPECT_EQ(m.x, 1.0);
    EXPECT_EQ(m.y, 3.0);
}

TEST(Vectors3, PolygonNormalAndFacing)
{
    // The unit square counter-clockwise at height 5: twice its area upwards.
    const Cp_dbl3 sq[] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    const Cp_dbl3 n = ZelPolygonNormalVector3(4, sq);
    EXPECT_DOUBLE_EQ(n.z, 2.0);
    EXPECT_NEAR(n.x, 0.0, 1e-15);
    const Cp_dbl3 above(0.5, 0.5, 9), below(0.5, 0.5, 1), level(7, 7, 5);
    // The normal (0, 0, 2) times the offset (0.5, 0.5, 4) from the first vertex is 8, hence 1.
    EXPECT_EQ(ZelPolygonDirection(&above, 4, sq), 1);
    EXPECT_EQ(ZelPolygonDirection(&below, 4, sq), -1);
    EXPECT_EQ(ZelPolygonDirection(&level, 4, sq), 0);
    EXPECT_EQ(ZelPolygonDirection(&above, 2, sq), -2);
    EXPECT_EQ(ZelPolygonDirection(&above, 3, sq), 1);  // the facet test, same side
}

}  // namespace
