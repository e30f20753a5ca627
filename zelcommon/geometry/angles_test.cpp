/*
 * Pins down the angle conventions: directions run counter-clockwise from +x, straight on is pi,
 * and results lie in the closed range 0 to 2pi. Tables of cases run through the scalar, planar,
 * spatial and member forms, which must agree. Exact equality is used where callers compare with
 * ==, and a tolerance elsewhere. The last tests feed infinite, huge and NaN values, for which the
 * functions must still return.
 */
#include "zelcommon/angles.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The end point of a vector from the origin, and the direction it should have.
struct DirectionCase {
    double x2, y2, expected;
};

// Note the two special rows: due +x is 2pi, while a vector of no length gives 0.
TEST(Angles, DirectionAngleFollowsQuadrantRules)
{
    const DirectionCase cases[] = {
        {1, 0, 2 * kPi}, {-1, 0, kPi},         {0, 1, kPi / 2},       {0, -1, 3 * kPi / 2}, {0, 0, 0},
        {1, 1, kPi / 4}, {-1, 1, 3 * kPi / 4}, {-1, -1, 5 * kPi / 4}, {1, -1, 7 * kPi / 4},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "to (" << c.x2 << ", " << c.y2 << ")");
        EXPECT_DOUBLE_EQ(get_angle_atan(0.0, 0.0, c.x2, c.y2), c.expected);
        // The point overloads and the member measure the same vector, from a shifted origin.
        const Cp_dbl2 a(7, 10.0, -4.0), b(8, 10.0 + c.x2, -4.0 + c.y2);
        // The differing z values show that height has no influence on the direction.
        const Cp_dbl3 a3(10.0, -4.0, 99.0), b3(10.0 + c.x2, -4.0 + c.y2, -5.0);
        EXPECT_DOUBLE_EQ(get_angle_atan(&a, &b), c.expected);
        EXPECT_DOUBLE_EQ(a.get_angle_atan(&b), c.expected);
        EXPECT_DOUBLE_EQ(get_angle_atan(&a3, &b3), c.expected);
    }
}

TEST(Angles, ExactAxisDirectionsAreExactValues)
{
    // The hull and the TIN compare these with ==, so they must come out bit-exact.
    EXPECT_EQ(get_angle_atan(3.0, 3.0, 5.0, 3.0), 2 * kPi);
    EXPECT_EQ(get_angle_atan(3.0, 3.0, 1.0, 3.0), kPi);
    EXPECT_EQ(get_angle_atan(3.0, 3.0, 3.0, 9.0), kPi / 2);
    EXPECT_EQ(get_angle_atan(3.0, 3.0, 3.0, -9.0), 3 * kPi / 2);
}

// A path from p through the corner q to r, and the angle expected at q.
struct ThreeAngleCase {
    Cp_dbl2 p, q, r;
    double expected;
};

// For the left turn the directions are 2pi and pi/2, so pi/2 - 2pi + pi is -pi/2, which folds to
// 3pi/2.
TEST(Angles, ThreeAngleIsCounterClockwiseFromBackToForward)
{
    const ThreeAngleCase cases[] = {
        {{0, 0}, {1, 0}, {1, 1}, 3 * kPi / 2},  // left turn
        {{0, 0}, {1, 0}, {1, -1}, kPi / 2},     // right turn
        {{0, 0}, {1, 0}, {2, 0}, kPi},          // straight on
        {{0, 0}, {1, 1}, {3, 3}, kPi},          // straight on, diagonal
        {{2, 0}, {0, 0}, {0, 2}, kPi / 2},      // at the origin, from +x to +y
        {{0, 2}, {0, 0}, {2, 0}, 3 * kPi / 2},
    };
    for (const ThreeAngleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "q=(" << c.q.x << ", " << c.q.y << ") r=(" << c.r.x << ", " << c.r.y << ")");
        EXPECT_NEAR(get_3angle(&c.p, &c.q, &c.r), c.expected, 1e-12);
        EXPECT_NEAR(c.q.get_3angle(&c.p, &c.r), c.expected, 1e-12);
        const Cp_dbl3 p3(c.p.x, c.p.y, 5), q3(c.q.x, c.q.y, -5), r3(c.r.x, c.r.y, 50);
        EXPECT_NEAR(get_3angle(&p3, &q3, &r3), c.expected, 1e-12);
    }
    // Straight along +x is exactly pi: the hull scan tests collinearity against pi.
    const Cp_dbl2 a(0, 0), b(1, 0), c(5, 0);
    // Both directions are 2pi, so their difference is exactly 0 and pi is left without rounding.
    EXPECT_EQ(get_3angle(&a, &b, &c), kPi);
}

// Turning straight back lands on the seam of the range, where 0 and 2pi are the same angle, so
// either is accepted.
TEST(Angles, ReversalGivesZeroOrTwoPi)
{
    const Cp_dbl2 a(0, 0), b(1, 0), back(0.5, 0);
    const double r = get_3angle(&a, &b, &back);
    EXPECT_TRUE(r == 0.0 || r == 2 * kPi) << r;
}

TEST(Angles, GoodRadianNormalises)
{
    EXPECT_DOUBLE_EQ(GoodRadian(-kPi / 2), 3 * kPi / 2);
    EXPECT_EQ(GoodRadian(2 * kPi), 2 * kPi);
    // Two turns are taken off here: 5pi, 3pi, pi.
    EXPECT_DOUBLE_EQ(GoodRadian(5 * kPi), kPi);
    EXPECT_EQ(GoodRadian(0.0), 0.0);
    EXPECT_DOUBLE_EQ(GoodRadian(-7 * kPi), kPi);
    EXPECT_DOUBLE_EQ(get_anglex_diff(kPi / 2, kPi / 4), 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(get_anglex_diff(0.0, 0.0), kPi);
}

TEST(Angles, GoodRadianEndsOnHostileInput)
{
    EXPECT_TRUE(std::isnan(GoodRadian(INFINITY)));
    EXPECT_TRUE(std::isnan(GoodRadian(-INFINITY)));
    EXPECT_TRUE(std::isnan(GoodRadian(NAN)));
    EXPECT_TRUE(std::isnan(get_anglex_diff(0.0, INFINITY)));
    // These magnitudes are all beyond 64 turns, about 402 radians, so they take the fmod path. At
    // 1e20, subtracting 2pi would not change the value at all.
    for (double huge : {1e300, -1e300, 1e20, -3.5e15, 1e6 + 0.25}) {
        SCOPED_TRACE(huge);
        const double r = GoodRadian(huge);
        EXPECT_GE(r, 0.0);
        EXPECT_LE(r, 2 * kPi);
        // Same angle modulo one turn as the exact remainder.
        double expect = std::fmod(huge, 2 * kPi);
        // fmod takes the sign of its first argument, so a negative remainder needs one turn added.
        if (expect < 0) expect += 2 * kPi;
        EXPECT_NEAR(r, expect, 1e-9);
    }
}

TEST(Angles, NanCoordinatesGiveNan)
{
    EXPECT_TRUE(std::isnan(get_angle_atan(0.0, 0.0, NAN, 1.0)));
    // With equal x values the NaN makes each y comparison false, which reaches the NaN return of
    // the vertical branch.
    EXPECT_TRUE(std::isnan(get_angle_atan(0.0, 0.0, 0.0, NAN)));
    const Cp_dbl2 p(0, 0), q(1, 0), r(NAN, 2);
    EXPECT_TRUE(std::isnan(get_3angle(&p, &q, &r)));
}

}  // namespace
