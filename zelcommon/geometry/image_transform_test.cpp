/*
 * Checks that a transform built from two point pairs carries each source onto its target and that
 * the inverse brings it back. Fixed cases pin the scale, the sense and range of the rotation, the
 * refusal of coincident points and the rounding of integer locations. Random pairs cover general
 * positions.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "zelcommon/vectors_matrices.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(ImageTransform, TwoPairsFixTheSimilarity)
{
    _orvane_image_transform_parameters_ t;
    const Cp_dbl2 s1(0, 0), s2(10, 10), t1(0, 0), t2(20, 20);
    ASSERT_EQ(ppa_get_img_trans(&t1, &s1, &t2, &s2, &t), 1);
    EXPECT_DOUBLE_EQ(t.x_scale, 2.0);
    EXPECT_DOUBLE_EQ(t.y_scale, 2.0);
    EXPECT_EQ(t.x_offset, 0.0);
    EXPECT_EQ(t.y_offset, 0.0);
    EXPECT_NEAR(t.rotation, 0.0, 1e-15);
    // The id 5 must survive, as the transform writes x and y only.
    Cp_dbl2 out(5, 0, 0);
    ppa_img_trans_point(&s2, &out, &t);
    EXPECT_EQ(out.id, 5);
    EXPECT_NEAR(out.x, 20, 1e-12);
    EXPECT_NEAR(out.y, 20, 1e-12);

    // Random pairs: s1 lands on t1 and s2 on t2, and the inverse brings them back.
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> u(-5000, 5000);
    for (int i = 0; i < 200; ++i) {
        const Cp_dbl2 a1(u(rng), u(rng)), a2(u(rng), u(rng)), b1(u(rng), u(rng)), b2(u(rng), u(rng));
        ASSERT_EQ(ppa_get_img_trans(&b1, &a1, &b2, &a2, &t), 1);
        Cp_dbl2 p, q;
        ppa_img_trans_point(&a1, &p, &t);
        ppa_img_trans_point(&a2, &q, &t);
        EXPECT_NEAR(p.x, b1.x, 1e-8);
        EXPECT_NEAR(p.y, b1.y, 1e-8);
        EXPECT_NEAR(q.x, b2.x, 1e-8);
        EXPECT_NEAR(q.y, b2.y, 1e-8);
        // q is the image of a2, so the inverse has to return a2 up to rounding.
        ppa_img_invs_trans_point(&q, &p, &t);
        EXPECT_NEAR(p.x, a2.x, 1e-8);
        EXPECT_NEAR(p.y, a2.y, 1e-8);
    }
}

TEST(ImageTransform, RotationAndDegeneratePairs)
{
    _orvane_image_transform_parameters_ t;
    // The source runs along +x, the target along +y: a quarter turn.
    const Cp_dbl2 s1(0, 0), s2(1, 0), t1(0, 0), t2(0, 1);
    ASSERT_EQ(ppa_get_img_trans(&t1, &s1, &t2, &s2, &t), 1);
    // The angle is reported as 3*pi/2 and not as -pi/2. The points themselves turn a quarter
    // counter-clockwise: (2, 3) goes to (-3, 2).
    EXPECT_NEAR(t.rotation, 3 * kPi / 2, 1e-15);
    const Cp_dbl2 p(0, 2, 3);
    Cp_dbl2 r;
    ppa_img_trans_point(&p, &r, &t);
    EXPECT_NEAR(r.x, -3, 1e-15);
    EXPECT_NEAR(r.y, 2, 1e-15);
    // First the two source points coincide, then the two targets; either way there is no
    // similarity to find.
    EXPECT_EQ(ppa_get_img_trans(&t1, &s1, &t2, &s1, &t), 0);
    EXPECT_EQ(ppa_get_img_trans(&t1, &s1, &t1, &s2, &t), 0);
    // A pair sharing an x is fine.
    const Cp_dbl2 v(0, 5);
    EXPECT_EQ(ppa_get_img_trans(&t1, &s1, &t2, &v, &t), 1);

    const Cp_int2 i1(0, 0), i2(0, 10), j1(0, 0), j2(0, 20);
    // Both pairs run along +y with lengths 10 and 20, so the scale is 2 without rotation and (3,
    // -5) goes to (6, -10).
    ASSERT_EQ(ppa_get_imgloc_trans(&j1, &i1, &j2, &i2, &t), 1);
    Cp_int2 in(3, 3, -5), loc;
    ppa_img_trans_loc(&in, &loc, &t);
    EXPECT_EQ(loc.x, 6);
    EXPECT_EQ(loc.y, -10);
    const Cp_int2 odd(0, 3, -5);
    ppa_img_invs_trans_loc(&odd, &loc, &t);
    EXPECT_EQ(loc.x, 1);  // 1.5 and -2.5 truncated toward zero
    EXPECT_EQ(loc.y, -2);

    const Cp_dbl2 q(0, 1, 0);
    // The opposite sense to the usual mathematical one: a positive angle takes +x to -y.
    const Cp_dbl2 turned = ppa_rotate_point(&q, kPi / 2);
    EXPECT_NEAR(turned.x, 0, 1e-15);
    EXPECT_NEAR(turned.y, -1, 1e-15);
}

}  // namespace
