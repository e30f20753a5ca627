#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/point_set.h"

namespace {

void ExpectNormal(const Cp_dbl3& n, double x, double y, double z)
{
    EXPECT_NEAR(n.x, x, 1e-12);
    EXPECT_NEAR(n.y, y, 1e-12);
    EXPECT_NEAR(n.z, z, 1e-12);
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-12);
}

TEST(FacetNormal, CounterClockwiseUpClockwiseDown)
{
    const Cp_dbl3 a(0, 0, 5), b(2, 0, 5), c(0, 3, 5);
    ExpectNormal(ZelTriNormalVector3(&a, &b, &c), 0, 0, 1);
    ExpectNormal(ZelTriNormalVector3(&b, &c, &a), 0, 0, 1);  // same turn, other start
    ExpectNormal(ZelTriNormalVector3(&a, &c, &b), 0, 0, -1);

    // Tilted facet in the plane z = x, counter-clockwise from above: normal (-1, 0, 1)/sqrt 2.
    const Cp_dbl3 p(0, 0, 0), q(1, 0, 1), r(0, 1, 0);
    const double s = 1.0 / std::sqrt(2.0);
    ExpectNormal(ZelTriNormalVector3(&p, &q, &r), -s, 0, s);

    // A vertical facet in the x-z plane; its nodes turn counter-clockwise seen from +y.
    const Cp_dbl3 u(0, 0, 0), v(0, 0, 1), w(1, 0, 0);
    ExpectNormal(ZelTriNormalVector3(&u, &v, &w), 0, 1, 0);
    ExpectNormal(ZelTriNormalVector3(&w, &v, &u), 0, -1, 0);
}

TEST(FacetNormal, DegenerateTriangleIsUnset)
{
    const Cp_dbl3 a(0, 0, 0), b(1, 1, 1), c(2, 2, 2), d(0, 0, 0);
    for (const Cp_dbl3& n : {ZelTriNormalVector3(&a, &b, &c), ZelTriNormalVector3(&a, &d, &b)}) {
        EXPECT_EQ(n.x, ZEL_UNSET);
        EXPECT_EQ(n.y, ZEL_UNSET);
        EXPECT_EQ(n.z, ZEL_UNSET);
    }
}

// A unit normal for every finite triangle that has one: legs of 1e-81 (whose cross product
// underflows when squared) and of 1e155 (which overflows), and corners whose differences overflow.
TEST(FacetNormal, ExtremeSizesGiveUnitNormals)
{
    const double s = 1.0 / std::sqrt(2.0);
    for (double k : {1e-81, 1e-160, 1e-300, 1e155, 1e300}) {
        const Cp_dbl3 a(0, 0, 0), b(2 * k, 0, 0), c(0, 3 * k, 0);
        ExpectNormal(ZelTriNormalVector3(&a, &b, &c), 0, 0, 1);
        const Cp_dbl3 p(0, 0, 0), q(k, 0, k), r(0, k, 0);  // the tilted facet, scaled
        ExpectNormal(ZelTriNormalVector3(&p, &q, &r), -s, 0, s);
    }
    const Cp_dbl3 west(-1.5e308, 0, 0), east(1.5e308, 0, 0), north(0, 1.5e308, 0);
    ExpectNormal(ZelTriNormalVector3(&west, &east, &north), 0, 0, 1);
    // Still degenerate when it is: collinear at any size.
    const Cp_dbl3 a(0, 0, 0), b(1e-200, 1e-200, 0), c(3e-200, 3e-200, 0);
    EXPECT_EQ(ZelTriNormalVector3(&a, &b, &c).x, ZEL_UNSET);
}

}  // namespace
