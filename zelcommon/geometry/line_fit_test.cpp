/*
 * Checks two fits: the line y = a*x + b, through two points or by least squares, and the
 * four-cornered sheet that converts between measured coordinates and normalised parameters t and
 * s. Fits report success as 1, and after a 0 the earlier state must still be there. The sheet
 * tests go from a rectangle, where the answer can be read off, to a skewed cell, random
 * near-parallelograms and the corners of a map mesh.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "zelcommon/geodesy.h"
#include "zelcommon/line_fit.h"

namespace {

TEST(LineFunction, ThroughTwoPoints)
{
    Cp_flin2 l;
    const Cp_dbl2 p(0, 1), q(2, 5);
    // a = (5 - 1)/(2 - 0) = 2 and b = 1, so the value at 3 is 7.
    ASSERT_EQ(l.func_line(&p, &q), 1);
    EXPECT_DOUBLE_EQ(l.a, 2.0);
    EXPECT_DOUBLE_EQ(l.b, 1.0);
    EXPECT_DOUBLE_EQ(l.value(3), 7.0);
    EXPECT_EQ(l.func_line(Cp_dbl2(3, 0), Cp_dbl2(3, 7)), 0);  // vertical: unchanged
    EXPECT_DOUBLE_EQ(l.a, 2.0);
    ASSERT_EQ(l.func_line(-4, 6, 9, 6), 1);
    EXPECT_EQ(l.a, 0.0);
    EXPECT_EQ(l.b, 6.0);
}

TEST(LineFunction, LeastSquaresAboutTheMeans)
{
    Cp_flin2 l;
    const double x1[] = {1, 2, 3}, y1[] = {2, 4, 6};
    ASSERT_EQ(l.least_square(3, x1, y1), 1);
    EXPECT_DOUBLE_EQ(l.a, 2.0);
    EXPECT_NEAR(l.b, 0.0, 1e-15);
    const double x2[] = {0, 1}, y2[] = {1, 2};
    ASSERT_EQ(l.least_square(2, x2, y2), 1);
    EXPECT_DOUBLE_EQ(l.a, 1.0);
    EXPECT_DOUBLE_EQ(l.b, 1.0);
    // Residuals +1, -1, -1, +1 about y = 0.5 x + 3: the fit is that line.
    const double x3[] = {0, 1, 2, 3}, y3[] = {4, 2.5, 3, 5.5};
    // The means are 1.5 and 3.75, the summed products of deviations 2.5 and the summed squares of
    // x deviations 5: a = 0.5 and b = 3.75 - 0.5*1.5 = 3.
    ASSERT_EQ(l.least_square(4, x3, y3), 1);
    EXPECT_NEAR(l.a, 0.5, 1e-15);
    EXPECT_NEAR(l.b, 3.0, 1e-15);
    // Eastings of a map: no cancellation.
    const double x4[] = {500000.25, 500001.25, 500002.25}, y4[] = {7, 10, 13};
    // About the mean 500001.25 the x deviations are just -1, 0 and 1, whereas sums of raw squares
    // near 2.5e11 would lose digits.
    ASSERT_EQ(l.least_square(3, x4, y4), 1);
    EXPECT_NEAR(l.a, 3.0, 1e-9);
    // One point, or several with the same x, leave no spread in x to divide by.
    EXPECT_EQ(l.least_square(1, x1, y1), 0);
    const double same[] = {2, 2, 2};
    EXPECT_EQ(l.least_square(3, same, y1), 0);
    EXPECT_NEAR(l.a, 3.0, 1e-9);  // unchanged
}

// Takes the four corners in ring order. t runs from corner 0 towards corner 3 and s from corner 0
// towards corner 1, so corner 2 is (1, 1).
Cp_rubber_sheet Sheet(std::initializer_list<std::pair<double, double>> corners)
{
    double x[4], y[4];
    int i = 0;
    for (const auto& [cx, cy] : corners) x[i] = cx, y[i++] = cy;
    Cp_rubber_sheet s;
    s.init(x, y);
    return s;
}

TEST(RubberSheet, MeasuredToNormalisedAndBack)
{
    const Cp_rubber_sheet rect = Sheet({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    double t, s;
    double x = 1, y = 0.5;
    ASSERT_EQ(rect.keisoku_to_seikika(&x, &y, &t, &s), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);
    x = 5, y = 5;  // outside: both quadratics are linear, no window applies
    ASSERT_EQ(rect.keisoku_to_seikika(&x, &y, &t, &s), 1);
    // t follows y, where the sheet is 1 high, and s follows x, where it is 2 wide: 5/1 = 5 and 5/2
    // = 2.5.
    EXPECT_DOUBLE_EQ(t, 5.0);
    EXPECT_DOUBLE_EQ(s, 2.5);
    // An axis-parallel sheet maps back too.
    t = 0.5, s = 0.5;
    ASSERT_EQ(rect.seikika_to_keisoku(&x, &y, &t, &s), 1);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 0.5);

    const Cp_rubber_sheet skew = Sheet({{0, 0}, {2, 0.2}, {2.1, 1.3}, {0.1, 1}});
    // This is the point for t = 0.8, s = 0.25. A quarter along the first edge is (0.5, 0.05), and
    // along the opposite edge (0.6, 1.075); 0.2 of the one plus 0.8 of the other give (0.58,
    // 0.87).
    x = 0.58, y = 0.87;
    ASSERT_EQ(skew.keisoku_to_seikika(&x, &y, &t, &s), 1);
    EXPECT_NEAR(t, 0.8, 1e-14);
    EXPECT_NEAR(s, 0.25, 1e-14);
    const Cp_dbl2 back = skew.seikika_to_keisoku(&t, &s);
    EXPECT_EQ(back.id, 1);
    EXPECT_NEAR(back.x, 0.58, 1e-14);
    EXPECT_NEAR(back.y, 0.87, 1e-14);
    x = 5, y = 5;
    // On a skewed sheet a point this far out has no accepted solution: the call returns 0 and both
    // outputs are unset. The overload returning a point says the same through id 0, and uses id 1
    // for success.
    EXPECT_EQ(skew.keisoku_to_seikika(&x, &y, &t, &s), 0);
    EXPECT_EQ(t, ZEL_UNSET);
    EXPECT_EQ(s, ZEL_UNSET);
    const Cp_dbl2 p(5, 5), q = skew.keisoku_to_seikika(&p);
    EXPECT_EQ(q.id, 0);
    EXPECT_EQ(q.x, ZEL_UNSET);
    const Cp_dbl2 inside(0.58, 0.87), ts = skew.keisoku_to_seikika(&inside);
    EXPECT_EQ(ts.id, 1);
    EXPECT_NEAR(ts.x, 0.8, 1e-14);
    const Cp_dbl2 xy = skew.seikika_to_keisoku(&ts);
    EXPECT_NEAR(xy.y, 0.87, 1e-14);
}

// Corners a rounding error off a parallelogram make the quadratic term tiny but not zero; its
// roots must still come out right.
TEST(RubberSheet, NearParallelogramCellsRecoverTheirParameters)
{
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(0.0, 1.0), e(5.0, 12.0), off(-1e-12, 1e-12);
    int worst_failures = 0;
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double x0 = 300 + 100 * u(rng), y0 = 3900 + 100 * u(rng);
        const double e1x = e(rng), e1y = u(rng), e3x = -u(rng), e3y = e(rng);
        // Corner 2 would complete the parallelogram exactly but for the offset. Doubles near 3900
        // are about 4.5e-13 apart, so an offset up to 1e-12 is only a few rounding steps in y.
        double x[4] = {x0, x0 + e1x, x0 + e1x + e3x + off(rng), x0 + e3x};
        double y[4] = {y0, y0 + e1y, y0 + e1y + e3y + off(rng), y0 + e3y};
        Cp_rubber_sheet s;
        s.init(x, y);
        const double t = u(rng), ss = u(rng);
        double px, py, rt, rs;
        // The forward mapping supplies a point whose parameters are known, so the solved ones can
        // be compared with them directly.
        s.seikika_to_keisoku(&px, &py, &t, &ss);
        if (s.keisoku_to_seikika(&px, &py, &rt, &rs) != 1) {
            // Failures are counted and skipped because rt and rs then hold no parameters to
            // compare.
            ++worst_failures;
            continue;
        }
        worst = std::max({worst, std::fabs(rt - t), std::fabs(rs - ss)});
    }
    EXPECT_EQ(worst_failures, 0);
    EXPECT_LT(worst, 1e-12);
}

TEST(RubberSheet, SecondaryMeshCorners)
{
    Cp_rubber_sheet s;
    EXPECT_EQ(s.init(533946, 139), 1);
    double x[4], y[4];
    ASSERT_TRUE(niji_mesh_yosumi(533946, 139, x, y));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.x[i], x[i]);
    // The mesh corners arrive as south-west, north-west, north-east, south-east. Corner 3 is thus
    // the south-east one, with t = 1 and s = 0.
    const Cp_dbl2 sw(x[0], y[0]), ne(x[2], y[2]), se(x[3], y[3]);
    const Cp_dbl2 a = s.keisoku_to_seikika(&sw), b = s.keisoku_to_seikika(&ne), c = s.keisoku_to_seikika(&se);
    EXPECT_NEAR(a.x, 0, 1e-12);
    EXPECT_NEAR(b.x, 1, 1e-12);
    EXPECT_NEAR(b.y, 1, 1e-12);
    EXPECT_NEAR(c.x, 1, 1e-12);  // t runs east
    EXPECT_NEAR(c.y, 0, 1e-12);
    // A mesh code that is refused returns 0 and leaves the corners of the previous mesh in place.
    EXPECT_EQ(s.init(999999, 139), 0);
    EXPECT_EQ(s.x[0], x[0]);  // unchanged
}

}  // namespace
