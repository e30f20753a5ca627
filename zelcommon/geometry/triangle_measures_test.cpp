/*
 * Tests in-centres, orientation, slope and aspect on facets whose angles are easy to work out. The
 * table covers the compass directions and the mode's effect on corner order, and holds the
 * combined function to the same values as the two single ones. The last test pins the failure
 * results, which differ between those functions.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/lines_planes.h"

namespace {

TEST(TriangleMeasures, InCentres)
{
    const Cp_dbl2 a(0, 0), b(4, 0), c(0, 3);
    const Cp_dbl2 i = TriInnerCenter2(&a, &b, &c);
    EXPECT_DOUBLE_EQ(i.x, 1.0);  // the in-radius of the 3-4-5 triangle
    EXPECT_DOUBLE_EQ(i.y, 1.0);
    EXPECT_EQ(i.id, 0);
    // The same triangle lifted to z = 7 and listed clockwise; the centre must keep that height.
    const Cp_dbl3 a3(0, 0, 7), b3(0, 4, 7), c3(3, 0, 7);
    const Cp_dbl3 i3 = TriInnerCenter3(&a3, &b3, &c3);
    EXPECT_DOUBLE_EQ(i3.x, 1.0);
    EXPECT_DOUBLE_EQ(i3.z, 7.0);
    // Id 2 at (2, 2): with a perimeter of 0 the point itself comes back.
    const Cp_dbl2 same(2, 2, 2);
    const Cp_dbl2 s = TriInnerCenter2(&same, &same, &same);
    EXPECT_EQ(s.x, 2.0);
    EXPECT_EQ(s.y, 2.0);
    // Counter-clockwise seen from above is 1, clockwise 0.
    EXPECT_EQ(TriangleRotationDirection3(&a3, &c3, &b3), 1);
    EXPECT_EQ(TriangleRotationDirection3(&a3, &b3, &c3), 0);
}

struct FacetCase {
    const char* name;
    Cp_dbl3 a, b, c;
    short mode;
    double slope, aspect;
};

TEST(TriangleMeasures, SlopeAndAspect)
{
    // The first four cases are one facet, z = x. Mode 2 finds the orientation itself, so either
    // order works; mode 0 needs the corners clockwise, and mode 1 needs them counter-clockwise,
    // since it exchanges two of them.
    const FacetCase cases[] = {
        // Rising to the east: the facet faces west (aspect 180).
        {"rising east", {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, 2, 45, 180},
        {"rising east, other order", {0, 0, 0}, {0, 1, 0}, {1, 0, 1}, 2, 45, 180},
        {"rising east, clockwise as given", {0, 0, 0}, {0, 1, 0}, {1, 0, 1}, 0, 45, 180},
        {"rising east, exchanged", {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, 1, 45, 180},
        {"rising north: faces south", {0, 0, 0}, {1, 0, 0}, {0, 1, 2}, 2, std::atan(2.0) * 57.29577951308232, 270},
        {"rising south: faces north", {0, 0, 2}, {1, 0, 2}, {0, 1, 0}, 2, std::atan(2.0) * 57.29577951308232, 90},
        {"level", {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, 2, 0, 0},
        {"falling east: faces east (360)", {0, 0, 1}, {1, 0, 0}, {0, 1, 1}, 2, 45, 360},
    };
    for (const FacetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(dZelTriangleSlope3(&c.a, &c.b, &c.c, c.mode), c.slope, 1e-12);
        EXPECT_NEAR(dZelTriangleAspect3(&c.a, &c.b, &c.c, c.mode), c.aspect, 1e-12);
        double aspect = 0, slope = 0;
        EXPECT_EQ(sZelTriangleSlopeAspect3(&c.a, &c.b, &c.c, &aspect, &slope, c.mode), 1);
        EXPECT_NEAR(slope, c.slope, 1e-12);
        EXPECT_NEAR(aspect, c.aspect, 1e-12);
    }
}

TEST(TriangleMeasures, FailuresAndAVerticalFacet)
{
    double aspect = 0, slope = 0;
    // Taken counter-clockwise as given, the normal points down: the slope comes out negative.
    const Cp_dbl3 a(0, 0, 0), b(1, 0, 1), c(0, 1, 0);
    EXPECT_NEAR(dZelTriangleSlope3(&a, &b, &c, 0), -45, 1e-12);
    const Cp_dbl3 unset(0, 1, ZEL_UNSET);
    EXPECT_EQ(dZelTriangleSlope3(&a, &b, &unset, 2), ZEL_UNSET);
    EXPECT_EQ(dZelTriangleAspect3(&a, &b, &unset, 2), ZEL_UNSET);
    // The zeros set above must be overwritten on failure too.
    EXPECT_EQ(sZelTriangleSlopeAspect3(&a, &b, &unset, &aspect, &slope, 2), 0);
    EXPECT_EQ(aspect, ZEL_UNSET);
    EXPECT_EQ(slope, ZEL_UNSET);
    // A degenerate triangle: slope 0, aspect unset; mode 2 cannot orient it at all.
    const Cp_dbl3 l1(0, 0, 0), l2(1, 1, 1), l3(2, 2, 2);
    // Mode 0 skips the orientation step, so here it is the missing normal that ends the
    // calculation.
    EXPECT_EQ(dZelTriangleSlope3(&l1, &l2, &l3, 0), 0.0);
    EXPECT_EQ(dZelTriangleAspect3(&l1, &l2, &l3, 0), ZEL_UNSET);
    EXPECT_EQ(sZelTriangleSlopeAspect3(&l1, &l2, &l3, &aspect, &slope, 0), 0);
    EXPECT_EQ(dZelTriangleSlope3(&l1, &l2, &l3, 2), ZEL_UNSET);
    // A vertical facet: slope 90.
    const Cp_dbl3 v1(0, 0, 0), v2(1, 0, 0), v3(1, 0, 5);
    // Seen from above this wall has no area to orient, which is why mode 0 is used.
    EXPECT_EQ(dZelTriangleSlope3(&v1, &v2, &v3, 0), 90.0);
}

}  // namespace
