/*
 * Pins down the numeric helpers at their edges: the limits of int, halves in rounding, empty
 * intervals, shared coordinates and half-open borders. Expected values are exact wherever the
 * arithmetic is exact in double. The last test sets the integer sort against the double sort on
 * the same values, then sorts part of an array to show that the rest is not touched.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/point_set.h"
#include "zelcommon/triangle_primitives.h"
#include "zelcommon/vectors_matrices.h"

namespace {

TEST(NumericHelpers, PowersOfTwo)
{
    // The columns are the exponent or -1, the largest power not above n, and the smallest power
    // not below n. Zero and negative n have no power below them, yet the one above is still 1.
    const struct {
        int n, exact, included, including;
    } cases[] = {{8, 3, 8, 8},
                 {12, -1, 8, 16},
                 {1, 0, 1, 1},
                 {2, 1, 2, 2},
                 {3, -1, 2, 4},
                 {16, 4, 16, 16},
                 {0, -1, -1, 1},
                 {-4, -1, -1, 1},
                 {1 << 30, 30, 1 << 30, 1 << 30},
                 {(1 << 30) + 1, -1, 1 << 30, -1},
                 {2147483647, -1, 1 << 30, -1}};
    for (const auto& c : cases) {
        // Names the n of the failing row, which the three checks alone would not show.
        SCOPED_TRACE(c.n);
        EXPECT_EQ(is_integer_power2(c.n), c.exact);
        EXPECT_EQ(find_included_power2(c.n), c.included);
        EXPECT_EQ(find_including_power2(c.n), c.including);
    }
}

TEST(NumericHelpers, RoundingComparisonAndDistances)
{
    // Halves go upward, not away from zero: floor(2.5 + 0.5) = 3 and floor(-2.5 + 0.5) = -2.
    EXPECT_EQ(pp_round_off_dbl(2.5), 3);
    EXPECT_EQ(pp_round_off_dbl(-2.5), -2);
    EXPECT_EQ(pp_round_off_flt(1.49f), 1);
    EXPECT_EQ(pp_round_off_dbl(1e300), 2147483647);
    EXPECT_EQ(pp_round_off_dbl(-1e300), -2147483647 - 1);
    // The last point differs by 1e-7 in z, which is enough because the comparison has no
    // tolerance.
    const Cp_dbl3 a(1, 2, 3), b(1, 2, 3), c(1, 2, 3.0000001);
    EXPECT_EQ(dbl3_comp(&a, &b), 1);
    EXPECT_EQ(dbl3_comp(&a, &c), 0);
    const Cp_int2 i(0, 0), j(3, 4);
    EXPECT_EQ(int2_distance(&i, &j), 5.0);
    EXPECT_EQ(dbl2_distance(0, 0, 3, 4), 5.0);
    const Cp_dbl2 p(0, 0), q(-3, -4);
    EXPECT_EQ(dbl2_distance(&p, &q), 5.0);
    // The heights differ by 200, yet the distance stays 5 because z is left out.
    const Cp_dbl3 r(0, 0, 100), s(3, 4, -100);
    EXPECT_EQ(dbl2_distance(&r, &s), 5.0);
}

TEST(NumericHelpers, LinearInterpolation)
{
    // Halfway from 0 to 10 gives 100 + 100 * 5 / 10 = 150.
    EXPECT_EQ(value_segment(0, 10, 100.0, 200.0, 5), 150.0);
    EXPECT_EQ(value_segment(3, 3, 100.0, 200.0, 5), ZEL_UNSET);
    EXPECT_EQ(value_segment(0, 4, 0, 10, 1), 2.5);  // the integer form divides in double
    EXPECT_EQ(value_segment(0, 4, 0, 10, 4), 10.0);
    EXPECT_EQ(value_segment(1, 1, 0, 10, 4), ZEL_UNSET);
    // q lies far off the segment in y, and only its x counts: 10 + 10 * 1 / 4 = 12.5. v1 and v2
    // share x, so vq is placed by y = 5, halfway.
    const Cp_dbl2 p1(0, 0), p2(4, 8), q(1, 100), v1(2, 0), v2(2, 10), vq(-7, 5);
    EXPECT_EQ(value_segment(&p1, &p2, 10.0, 20.0, &q), 12.5);
    EXPECT_EQ(value_segment(&v1, &v2, 10.0, 20.0, &vq), 15.0);  // by y when x is shared
    EXPECT_EQ(value_segment(&v1, &v1, 10.0, 20.0, &vq), ZEL_UNSET);
    // The lower corner is inside, while a point on either upper edge is outside.
    EXPECT_EQ(check_position(0, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(check_position(1, 0.5, 0, 0, 1, 1), 0);
    EXPECT_EQ(check_position(0.5, 1, 0, 0, 1, 1), 0);
}

TEST(NumericHelpers, Boxes)
{
    // No single point holds all four limits, so each one has to be picked separately.
    const Cp_dbl2 a(3, -1), b(-2, 4), c(0, 0);
    double x0, y0, x1, y1;
    pp_tri_minimax(&a, &b, &c, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, -2.0);
    EXPECT_EQ(y0, -1.0);
    EXPECT_EQ(x1, 3.0);
    EXPECT_EQ(y1, 4.0);
    const Cp_dbl3 tri[] = {{1, 5, 9}, {-1, 7, 2}, {4, 6, 3}};
    double z0, z1;
    pp_tri_minimax3(tri, &x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_EQ(x0, -1.0);
    EXPECT_EQ(y1, 7.0);
    EXPECT_EQ(z0, 2.0);
    EXPECT_EQ(z1, 9.0);
    // The first number of each corner is its id; -3 and 9 come from x, -1 and 8 from y.
    const Cp_int2 corners[] = {{0, 5, 5}, {0, -3, 8}, {0, 9, -1}, {0, 0, 0}};
    int ix0, iy0, ix1, iy1;
    RenderRectangleMinimax(corners, &ix0, &iy0, &ix1, &iy1);
    EXPECT_EQ(ix0, -3);
    EXPECT_EQ(iy0, -1);
    EXPECT_EQ(ix1, 9);
    EXPECT_EQ(iy1, 8);

    // Different ids and zero z values make any write beyond x and y visible.
    Cp_dbl3 lo(7, 0, 0, 0), hi(8, 0, 0, 0);
    const Cp_dbl3 pts[] = {{2, 1, ZEL_UNSET}, {-1, 3, 5}};
    EXPECT_EQ(ZelPlaneMiniMax3(2, pts, &lo, &hi), 1);
    EXPECT_EQ(lo.id, 7);
    EXPECT_EQ(lo.x, -1.0);
    EXPECT_EQ(hi.y, 3.0);
    EXPECT_EQ(lo.z, 0.0);  // z is not part of it
    // With no points the call reports 0 before it looks at the pointer.
    EXPECT_EQ(ZelPlaneMiniMax3(0, nullptr, &lo, &hi), 0);

    // The centre is (2, 1); the half width grows from 2 to 3 and the half height from 1 to 1.5.
    Cp_dbl2 r0(0, 0), r1(4, 2);
    EXPECT_EQ(ExpandRectangle(&r0, &r1, 1.5), 1);
    EXPECT_EQ(r0.x, -1.0);
    EXPECT_EQ(r0.y, -0.5);
    EXPECT_EQ(r1.x, 5.0);
    const Cp_dbl2 e1(0, 0), e2(6, 4);
    EXPECT_EQ(GetEllipseSize(&e1, &e2), 5);  // sqrt((36 + 64) / 4)
}

// The integer sort exchanges exactly as the double sort does, so the two orders agree on ties.
TEST(IntSort, SameExchangesAsTheDoubleSort)
{
    std::mt19937 rng(12);
    // Ten possible values for up to 1000 entries force many ties, where two sorts could differ in
    // order while both being right.
    std::uniform_int_distribution<int> v(0, 9);
    for (int n : {0, 1, 2, 7, 100, 1000}) {
        std::vector<int> ints(static_cast<std::size_t>(n)), order(ints.size());
        std::vector<double> dbls(ints.size());
        std::vector<int> dorder(ints.size());
        // One draw feeds both arrays, and ints up to 9 are exact as doubles.
        for (int i = 0; i < n; ++i) dbls[i] = ints[i] = v(rng);
        pp_int_array_qsort(ints.data(), n, order.data());
        DoubleArrayQsort(dbls.data(), n, dorder.data());
        EXPECT_EQ(order, dorder);
        EXPECT_TRUE(std::is_sorted(ints.begin(), ints.end()));
    }
    int vals[] = {5, 1, 4, 1};
    int ord[] = {10, 11, 12, 13};
    // Both ends of the range are included: 1, 4, 1 at positions 1 to 3 become 1, 1, 4, and
    // position 0 keeps its 5 and its order entry 10.
    pp_int_qsx(vals, 1, 3, ord);  // only the range given
    EXPECT_EQ(vals[0], 5);
    EXPECT_EQ(vals[1], 1);
    EXPECT_EQ(vals[3], 4);
    EXPECT_EQ(ord[0], 10);
}

}  // namespace
