/*
 * Checks the polar conversions by known angles and by converting back to the starting point.
 * Tolerances are tight because the inputs are small and the way back uses stored ratios.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/angles.h"
#include "zelcommon/vectors_matrices.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(PolarForms, PlanarDirectionAndDistance)
{
    // With the reference at the origin, each case's point is itself the difference being
    // converted.
    const Cp_dbl2 b(0, 0);
    const struct {
        Cp_dbl2 a;
        // The point on the positive x axis expects a full turn, not zero.
        double angle;
    } cases[] = {{{0, 1}, kPi / 2}, {{1, 0}, 2 * kPi}, {{-1, 0}, kPi}, {{0, -2}, 3 * kPi / 2}, {{1, -1}, 7 * kPi / 4}};
    for (const auto& c : cases) {
        const _double_polar_2_ p = PointToPolar2(&c.a, &b);
        EXPECT_NEAR(p.angle, c.angle, 1e-15);
        const Cp_dbl2 back = PolarToPoint2(&b, &p);
        EXPECT_NEAR(back.x, c.a.x, 1e-15);
        EXPECT_NEAR(back.y, c.a.y, 1e-15);
    }
    const Cp_dbl2 a(0, 1);
    const _double_polar_2_ p = PointToPolar2(&a, &b);
    EXPECT_EQ(p.cosine, 0.0);
    EXPECT_EQ(p.sine, 1.0);
    EXPECT_EQ(p.distance, 1.0);
    // Equal points yield the fixed downward direction with zero distance.
    const _double_polar_2_ none = PointToPolar2(&b, &b);
    EXPECT_EQ(none.angle, -kPi / 2);
    EXPECT_EQ(none.sine, -1.0);
    EXPECT_EQ(none.distance, 0.0);
}

TEST(PolarForms, ViewingFormRoundTripsInAllThreeCoordinates)
{
    const Cp_dbl3 b(100, 200, 50);
    // The points lie level with, above and below the reference; the last shares its x, which takes
    // the vertical branch of the direction.
    for (const Cp_dbl3& a : {Cp_dbl3(130, 240, 50), Cp_dbl3(90, 180, 250), Cp_dbl3(100, 201, -30)}) {
        const _double_polar_3_ p = ViewPointToPolar(&a, &b);
        const double dz = a.z - b.z;
        EXPECT_NEAR(p.elevation, GoodRadian(std::atan(dz / 201)), 1e-15);
        EXPECT_NEAR(p.l, std::sqrt(dz * dz + 201 * 201), 1e-12);
        // The ratio times the slant length restores the reference distance that the way back
        // relies on.
        EXPECT_NEAR(p.ratio_201_l * p.l, 201, 1e-12);
        const Cp_dbl3 back = ViewPolarToPoint(&b, &p);
        EXPECT_NEAR(back.x, a.x, 1e-12);
        EXPECT_NEAR(back.y, a.y, 1e-12);
        EXPECT_NEAR(back.z, a.z, 1e-12);
    }
}

TEST(PolarForms, CachedTrigonometry)
{
    Cp_Plr3 p;
    p.Set(kPi / 3, kPi / 6, 12);
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.distance, 12.0);
    EXPECT_NEAR(p.cos_azimuth, 0.5, 1e-15);
    EXPECT_NEAR(p.sin_elevation, 0.5, 1e-15);
    // A copy carries the cached values along without a new Set.
    const Cp_Plr3 copy = p;
    EXPECT_EQ(copy.sin_azimuth, p.sin_azimuth);
}

}  // namespace
