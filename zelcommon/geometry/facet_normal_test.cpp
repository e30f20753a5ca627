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

}  // namespace
