/*
 * Pins down the behaviour callers rely on in the point types: which id survives each operation,
 * how values are rounded, and what degenerate input returns. The cases are independent and build
 * their own points, mostly with small numbers that can be checked by hand. Others use extreme
 * magnitudes to reach the overflow and subnormal handling of encho. One case covers the ownership
 * rule of CDT_Matrix, and the last also checks the setters of Cp_dtri.
 */
#include "zelcommon/value_types.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ValueTypes, PlanarEqualityUsesTolerance)
{
    // The gap of 5e-8 is inside the 1e-7 tolerance; the 2e-7 gap on the next line is outside it.
    EXPECT_TRUE(Cp_dbl2(1, 2) == Cp_dbl2(1.00000005, 2));
    EXPECT_TRUE(Cp_dbl2(1, 2) != Cp_dbl2(1.0000002, 2));
    EXPECT_TRUE(Cp_dbl2(7, 1, 2) == Cp_dbl2(9, 1, 2));  // id ignored
    EXPECT_FALSE(Cp_dbl3(1, 2, 3) == Cp_dbl3(1, 2, 3.0000002));
}

TEST(ValueTypes, CenterIdTruncatesTowardZero)
{
    Cp_dbl2 c;
    c.Center(Cp_dbl2(3, 0, 0), Cp_dbl2(4, 2, 2));
    EXPECT_EQ(c.id, 3);
    EXPECT_DOUBLE_EQ(c.x, 1.0);
    // (-3 + -4) / 2 is -3.5 and becomes -3; rounding down would give -4.
    c.Center(Cp_dbl2(-3, 0, 0), Cp_dbl2(-4, 2, 2));
    EXPECT_EQ(c.id, -3);
    // The ids add up to 4294967292, beyond the 32-bit range, yet their mean 2147483646 fits.
    Cp_dbl3 big_a(2147483647, 0, 0, 0), big_b(2147483645, 0, 0, 0);
    c.Center(&big_a, &big_b);  // no overflow on the way
    EXPECT_EQ(c.id, 2147483646);
    Cp_dbl3 a(5, 0, 0, 2), b(6, 2, 4, 6), m;
    m.Center(a, b);
    EXPECT_EQ(m.id, 5);
    EXPECT_DOUBLE_EQ(m.z, 4.0);
}

TEST(ValueTypes, ArithmeticTakesIdOfRightOperand)
{
    Cp_dbl2 p(1, 5, 5), q(7, 1, 1);
    Cp_dbl2 s = p + q;
    EXPECT_EQ(s.id, 7);
    EXPECT_DOUBLE_EQ(s.x, 6);
    EXPECT_DOUBLE_EQ(s.y, 6);
    Cp_dbl2 d = p - q;
    EXPECT_EQ(d.id, 7);
    EXPECT_DOUBLE_EQ(d.x, 4);
    Cp_dbl2 t = p * 2;
    EXPECT_EQ(t.id, 1);
    EXPECT_DOUBLE_EQ(t.x, 10);
    // The integer points follow the same id rule as the double ones.
    Cp_int2 i = Cp_int2(2, 4, 6) + Cp_int2(9, 1, 1);
    EXPECT_EQ(i.id, 9);
    EXPECT_EQ(i.x, 5);
}

TEST(ValueTypes, DivisionByZeroGivesZeroPoint)
{
    Cp_dbl2 p = Cp_dbl2(4, 3, 3) / 0.0;
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    Cp_int2 q = Cp_int2(4, 3, 3) / 0;
    EXPECT_EQ(q.id, 0);
    EXPECT_EQ(q.x, 0);
    // Integer quotients truncate toward zero, so -7 / 2 is -3, not -4.
    Cp_int2 r = Cp_int2(4, 7, -7) / 2;
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, -3);
}

TEST(ValueTypes, IntegerConversionsRoundOrTruncate)
{
    Cp_int2 p;
    // The double arguments select the rounding overload; three integers would select the one that
    // stores them unchanged.
    p.Set(5, 2.5, -2.5);
    EXPECT_EQ(p.id, 5);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -2);
    Cp_int2 q;
    // The assignment itself can be tested because this operator returns true.
    EXPECT_TRUE(q = Cp_dbl2(8, 2.7, -2.7));
    EXPECT_EQ(q.id, 8);
    EXPECT_EQ(q.x, 2);
    EXPECT_EQ(q.y, -2);
}

TEST(ValueTypes, DefaultsAreUnset)
{
    Cp_dbl3 p;
    EXPECT_EQ(p.z, ZEL_UNSET);
    EXPECT_FALSE(zel_is_present(p.z));
    // A large negative coordinate just short of the unset range must still count as given.
    EXPECT_TRUE(zel_is_present(-99999988.0));
    Cp_dbl2 q;
    EXPECT_EQ(q.x, ZEL_UNSET);
    Cp_int2 r;
    EXPECT_EQ(r.id, 0);
}

TEST(ValueTypes, EnchoAlongDirectionAndDegenerate)
{
    Cp_dbl2 a(3, 1, 1), b(4, 4, 5), p;
    EXPECT_EQ(p.encho(&a, &b, 10.0), 1);
    EXPECT_EQ(p.id, 0);
    EXPECT_DOUBLE_EQ(p.x, 7.0);
    EXPECT_DOUBLE_EQ(p.y, 9.0);
    // Same x, non-zero y: a regular vertical direction, not a degenerate case.
    Cp_dbl2 c(1, 2, 1), d(1, 2, 5);
    EXPECT_EQ(p.encho(&c, &d, 2.0), 1);
    EXPECT_DOUBLE_EQ(p.y, 3.0);
    EXPECT_EQ(p.encho(&a, &a, 2.0), 0);
    EXPECT_EQ(p.id, 3);
    EXPECT_DOUBLE_EQ(p.x, 1.0);
}

// a + t u with u the unit vector: finite wherever that point is, though t times b - a is not.
TEST(ValueTypes, EnchoAtExtremeSizes)
{
    Cp_dbl2 p;
    // Here t times the difference is about 1e600, which overflows, so encho has to scale a unit
    // vector instead.
    const Cp_dbl2 a(0, 0.0, 0.0), b(0, 1e300, 1e300);
    EXPECT_EQ(p.encho(&a, &b, 1e300), 1);
    // Dividing by 1e300 brings the value near 1, where an absolute tolerance of 1e-15 means
    // something.
    EXPECT_NEAR(p.x / 1e300, 1.0 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(p.y / 1e300, 1.0 / std::sqrt(2.0), 1e-15);
    // The ends lie 3e308 apart, more than a double can hold, although the expected point at
    // -0.5e308 is finite.
    const Cp_dbl2 west(0, -1.5e308, 0.0), east(0, 1.5e308, 0.0);
    EXPECT_EQ(p.encho(&west, &east, 1e308), 1);
    EXPECT_EQ(p.x, -1.5e308 + 1e308);
    EXPECT_EQ(p.y, 0.0);
    // 1e-310 is subnormal, so this length takes the unit vector branch: 2 * (1 / sqrt(2)) =
    // sqrt(2).
    const Cp_dbl2 tiny(0, 1e-310, 1e-310);
    EXPECT_EQ(p.encho(&a, &tiny, 2.0), 1);
    EXPECT_NEAR(p.x, std::sqrt(2.0), 1e-15);
}

TEST(ValueTypes, AffineAndDistance)
{
    double r0[3] = {2, 0, 10}, r1[3] = {0, 3, -1};
    double* m[2] = {r0, r1};
    // x = 2*1 + 0*2 + 10 = 12 and y = 0*1 + 3*2 - 1 = 5.
    Cp_dbl2 p = Cp_dbl2(6, 1, 2).affin(m);
    EXPECT_EQ(p.id, 6);
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 5);
    // The planar offset is (3, 4), hence 5; the height of 100 must not count.
    Cp_dbl3 q(0, 4, 6, 100);
    EXPECT_DOUBLE_EQ(Cp_dbl2(0, 1, 2).distance(&q), 5.0);
}

TEST(ValueTypes, ConvertPntListKeepsIdsAndEmptiesTarget)
{
    std::vector<Cp_dbl2> planar = {Cp_dbl2(4, 1, 2), Cp_dbl2(9, 3, 4)};
    std::vector<Cp_dbl3> spatial = {Cp_dbl3(1, 1, 1)};
    EXPECT_TRUE(ConvertPntList(&planar, &spatial));
    ASSERT_EQ(spatial.size(), 2u);
    EXPECT_EQ(spatial[1].id, 9);
    EXPECT_EQ(spatial[1].z, 0.0);
    spatial[0].z = 50;
    // Starts with one point, so a size of 2 afterwards proves that the target was emptied first.
    std::vector<Cp_dbl2> back = {Cp_dbl2()};
    EXPECT_TRUE(ConvertPntList(&spatial, &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].id, 4);
    EXPECT_DOUBLE_EQ(back[0].x, 1);
}

TEST(ValueTypes, MatrixCopyDoesNotOwnRows)
{
    CDT_Matrix<int> m;
    ASSERT_EQ(m.Alloc(3, 4), 1);
    m.data[2][3] = 42;
    {
        // The copy shares m's rows, so it must not be used after m.Release().
        CDT_Matrix<int> copy = m;
        EXPECT_EQ(copy.data[2][3], 42);
    }  // the copy's destruction frees nothing
    // Reading through m again would fail if the copy's destructor had freed the shared rows.
    EXPECT_EQ(m.data[2][3], 42);
    EXPECT_EQ(m.rows, 3);
    m.Release();
    EXPECT_EQ(m.data, nullptr);
    m.Release();  // idempotent
}

TEST(ValueTypes, SettersAndAssignmentsCopyIdAndCoordinates)
{
    Cp_int2 i(9, -4, 5);
    Cp_dbl2 p;
    p.Set(&i);
    EXPECT_EQ(p.id, 9);
    EXPECT_EQ(p.x, -4.0);
    EXPECT_TRUE(p = Cp_dbl3(3, 1.5, 2.5, 99));
    EXPECT_EQ(p.id, 3);
    EXPECT_EQ(p.y, 2.5);
    p.Set(7.0, 8.0);
    EXPECT_EQ(p.id, 0);  // the two-coordinate setters clear the id
    p.Set(4, 7.0, 8.0);
    p.shift(1, -1);
    EXPECT_EQ(p.id, 4);
    EXPECT_EQ(p.x, 8.0);
    // The result is (100 + 1, 200 + 2); the point's own previous (8, 7) plays no part.
    p.shift(Cp_dbl2(6, 100, 200), 1, 2);
    EXPECT_EQ(p.id, 4);  // shift from another point keeps this id
    EXPECT_EQ(p.y, 202.0);
    p.Clear();
    EXPECT_EQ(p.x, 0.0);

    Cp_dbl3 s;
    s = Cp_dbl2(5, 1, 2);
    EXPECT_EQ(s.id, 5);
    EXPECT_EQ(s.z, 0.0);
    s.Set(1, 2, 3);
    EXPECT_EQ(s.id, 0);
    const Cp_dbl3 c(&s);
    EXPECT_EQ(c.z, 3.0);
    Cp_dbl2 from3(&s);
    EXPECT_EQ(from3.y, 2.0);

    Cp_int2 q;
    q.Set(3, 4);
    EXPECT_EQ(q.id, 0);
    q.Set(2, 3, 4);
    q.Clear();
    EXPECT_EQ(q.id + q.x + q.y, 0);
    Cp_dtri t(5, 1, 2, 3);
    t.Set(7, 8, 9);
    EXPECT_EQ(t.id, 5);  // node setter leaves the id
    t.Set(6, 1, 2, 3);
    EXPECT_EQ(t.id, 6);
    EXPECT_EQ(t.node3, 3);
}
