#include "tin/kernel/exact_predicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A small signed big integer: just enough to evaluate the determinants exactly from
// the coordinates' mantissas, independent of the expansion arithmetic under test.
class BigInt {
public:
    BigInt() = default;
    static BigInt from_u64(uint64_t v, bool neg)
    {
        BigInt r;
        while (v) {
            r.mag_.push_back(static_cast<uint32_t>(v));
            v >>= 32;
        }
        r.neg_ = neg && !r.mag_.empty();
        return r;
    }
    BigInt shifted_left(int bits) const
    {
        BigInt r;
        r.neg_ = neg_;
        if (mag_.empty()) return r;
        r.mag_.assign(bits / 32, 0u);
        const int s = bits % 32;
        uint32_t carry = 0;
        for (uint32_t limb : mag_) {
            r.mag_.push_back(s ? (limb << s) | carry : limb);
            carry = s ? limb >> (32 - s) : 0;
        }
        if (carry) r.mag_.push_back(carry);
        return r;
    }
    int sign() const { return mag_.empty() ? 0 : (neg_ ? -1 : 1); }
    BigInt operator-() const
    {
        BigInt r = *this;
        r.neg_ = !neg_ && !mag_.empty();
        return r;
    }
    BigInt operator+(const BigInt& o) const
    {
        if (neg_ == o.neg_) return with_sign(add_mag(mag_, o.mag_), neg_);
        const int c = cmp_mag(mag_, o.mag_);
        if (c == 0) return BigInt();
        return c > 0 ? with_sign(sub_mag(mag_, o.mag_), neg_) : with_sign(sub_mag(o.mag_, mag_), o.neg_);
    }
    BigInt operator-(const BigInt& o) const { return *this + (-o); }
    BigInt operator*(const BigInt& o) const
    {
        if (mag_.empty() || o.mag_.empty()) return BigInt();
        std::vector<uint32_t> r(mag_.size() + o.mag_.size(), 0u);
        for (size_t i = 0; i < mag_.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < o.mag_.size(); ++j) {
                const uint64_t t = static_cast<uint64_t>(mag_[i]) * o.mag_[j] + r[i + j] + carry;
                r[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            size_t k = i + o.mag_.size();
            while (carry) {
                const uint64_t t = static_cast<uint64_t>(r[k]) + carry;
                r[k++] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
        }
        return with_sign(std::move(r), neg_ != o.neg_);
    }

private:
    using Mag = std::vector<uint32_t>;
    static void trim(Mag& m)
    {
        while (!m.empty() && m.back() == 0) m.pop_back();
    }
    static BigInt with_sign(Mag m, bool neg)
    {
        trim(m);
        BigInt r;
        r.mag_ = std::move(m);
        r.neg_ = neg && !r.mag_.empty();
        return r;
    }
    static int cmp_mag(Mag a, Mag b)
    {
        trim(a);
        trim(b);
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    static Mag add_mag(const Mag& a, const Mag& b)
    {
        Mag r(std::max(a.size(), b.size()) + 1, 0u);
        uint64_t carry = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const uint64_t t = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
            r[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        return r;
    }
    static Mag sub_mag(const Mag& a, const Mag& b)  // |a| > |b|
    {
        Mag r(a.size(), 0u);
        int64_t borrow = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int64_t t = static_cast<int64_t>(a[i]) - borrow - (i < b.size() ? static_cast<int64_t>(b[i]) : 0);
            borrow = t < 0;
            if (t < 0) t += static_cast<int64_t>(1) << 32;
            r[i] = static_cast<uint32_t>(t);
        }
        return r;
    }
    Mag mag_;
    bool neg_ = false;
};

// Every double is m * 2^e with an integer m; scaling all inputs by one power of two
// keeps the signs of both determinants, so they can be evaluated on integers.
std::vector<BigInt> as_integers(const std::vector<double>& v)
{
    int min_exp = 1 << 20;
    for (double d : v)
        if (d != 0.0) {
            int e;
            std::frexp(d, &e);
            min_exp = std::min(min_exp, e - 53);
        }
    std::vector<BigInt> r;
    for (double d : v) {
        if (d == 0.0) {
            r.emplace_back();
            continue;
        }
        int e;
        const double m = std::frexp(std::fabs(d), &e);
        const auto mant = static_cast<uint64_t>(std::ldexp(m, 53));
        r.push_back(BigInt::from_u64(mant, d < 0).shifted_left(e - 53 - min_exp));
    }
    return r;
}

int orient_reference(double ax, double ay, double bx, double by, double cx, double cy)
{
    const auto v = as_integers({ax, ay, bx, by, cx, cy});
    return ((v[0] - v[4]) * (v[3] - v[5]) - (v[1] - v[5]) * (v[2] - v[4])).sign();
}

int incircle_reference(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const auto v = as_integers({ax, ay, bx, by, cx, cy, dx, dy});
    const BigInt adx = v[0] - v[6], ady = v[1] - v[7];
    const BigInt bdx = v[2] - v[6], bdy = v[3] - v[7];
    const BigInt cdx = v[4] - v[6], cdy = v[5] - v[7];
    const BigInt det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                       (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    return det.sign();
}

int naive_orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double d = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
    return (d > 0) - (d < 0);
}

TEST(ExactPredicatesReference, BigIntAgreesWithInt128)
{
    // Guards the reference itself: integer inputs small enough for __int128.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> coord(-(static_cast<int64_t>(1) << 27), static_cast<int64_t>(1) << 27);
    for (int n = 0; n < 2000; ++n) {
        int64_t c[8];
        for (auto& x : c) x = coord(rng);
        const __int128 adx = c[0] - c[6], ady = c[1] - c[7], bdx = c[2] - c[6], bdy = c[3] - c[7], cdx = c[4] - c[6],
                       cdy = c[5] - c[7];
        const __int128 det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                             (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                             (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        const __int128 o =
            (static_cast<__int128>(c[0]) - c[4]) * (c[3] - c[5]) - (static_cast<__int128>(c[1]) - c[5]) * (c[2] - c[4]);
        ASSERT_EQ(incircle_reference(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]), (det > 0) - (det < 0));
        ASSERT_EQ(orient_reference(c[0], c[1], c[2], c[3], c[4], c[5]), (o > 0) - (o < 0));
    }
}

TEST(ExactOrient, BasicTurnsAndCollinear)
{
    EXPECT_GT(zel_exact::orient2d(0, 0, 1, 0, 0, 1), 0);
    EXPECT_LT(zel_exact::orient2d(0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(zel_exact::orient2d(0, 0, 1, 1, 2, 2), 0);
    EXPECT_EQ(zel_exact::orient2d(0.1, 0.1, 0.1, 0.1, 5, -3), 0);  // repeated point
    const double a[2] = {1, 2}, b[2] = {3, 5}, c[2] = {-1, 7};
    EXPECT_GT(zel_exact::orient2d(a, b, c), 0);
}

TEST(ExactOrient, UlpGridNearTheDiagonal)
{
    // Points a few ulps off the line through (12,12) and (24,24): the naive formula gets
    // many of these wrong; the exact one must match the rational result on each.
    int naive_wrong = 0;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const double ax = 0.5 + i * std::ldexp(1.0, -53);
            const double ay = 0.5 + j * std::ldexp(1.0, -53);
            const int ref = orient_reference(ax, ay, 12, 12, 24, 24);
            ASSERT_EQ(zel_exact::orient2d_sign(ax, ay, 12, 12, 24, 24), ref) << i << "," << j;
            ASSERT_EQ(zel_exact::orient2d_sign(12, 12, 24, 24, ax, ay), ref);
            ASSERT_EQ(zel_exact::orient2d_sign(24, 24, ax, ay, 12, 12), ref);
            ASSERT_EQ(zel_exact::orient2d_sign(12, 12, ax, ay, 24, 24), -ref);
            naive_wrong += naive_orient(ax, ay, 12, 12, 24, 24) != ref;
        }
    EXPECT_GT(naive_wrong, 0);  // the grid really is beyond plain doubles
}

TEST(ExactOrient, NearlyCollinearRandomDoubles)
{
    // c is the rounded point on segment ab, then moved by a few ulps; magnitudes from
    // 1e-30 to 1e30 and mixed offsets (survey coordinates far from the origin).
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-100, 100), nudge(-3, 3);
    int signs[3] = {0, 0, 0};
    for (int n = 0; n < 20000; ++n) {
        const double s = std::ldexp(1.0, expo(rng));
        const double off = (n % 3 == 0) ? 0.0 : s * 1e6 * unit(rng);
        const double ax = off + s * unit(rng), ay = off + s * unit(rng);
        const double bx = off + s * unit(rng), by = off + s * unit(rng);
        const double t = unit(rng);
        double cx = ax + t * (bx - ax), cy = ay + t * (by - ay);
        for (int k = nudge(rng); k != 0; k += k > 0 ? -1 : 1) cx = std::nextafter(cx, k > 0 ? 1e300 : -1e300);
        const int ref = orient_reference(ax, ay, bx, by, cx, cy);
        ++signs[ref + 1];
        ASSERT_EQ(zel_exact::orient2d_sign(ax, ay, bx, by, cx, cy), ref) << n;
        ASSERT_EQ(zel_exact::orient2d_sign(bx, by, ax, ay, cx, cy), -ref) << n;
        ASSERT_EQ(zel_exact::orient2d_sign(cx, cy, ax, ay, bx, by), ref) << n;
    }
    EXPECT_GT(signs[0], 1000);
    EXPECT_GT(signs[2], 1000);
}

TEST(ExactOrient, CassiniTrianglesOfUnitArea)
{
    // F(n)^2 - F(n-1) F(n+1) = (-1)^(n-1): integer triangles of doubled area +-1 with sides
    // near 2^27 (products beyond 2^53), below what the floating-point filter can tell from zero.
    int64_t f[45] = {0, 1};
    for (int k = 2; k < 45; ++k) f[k] = f[k - 1] + f[k - 2];
    for (int k = 36; k < 43; ++k)
        for (double ox : {0.0, 1048576.0, -3.0e6})
            for (int flip : {1, -1}) {
                const double ax = ox, ay = -ox;
                const double bx = ox + flip * static_cast<double>(f[k]), by = -ox + static_cast<double>(f[k - 1]);
                const double cx = ox + flip * static_cast<double>(f[k + 1]), cy = -ox + static_cast<double>(f[k]);
                const int ref = orient_reference(ax, ay, bx, by, cx, cy);
                ASSERT_NE(ref, 0);
                ASSERT_EQ(zel_exact::orient2d_sign(ax, ay, bx, by, cx, cy), ref) << k;
                ASSERT_EQ(zel_exact::orient2d_sign(bx, by, ax, ay, cx, cy), -ref) << k;
            }
}

TEST(ExactOrient, ExactlyCollinearAreZero)
{
    // Integer direction steps and halvings are exact in doubles: truly collinear.
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<int64_t> c(-1000000, 1000000), step(-50, 50);
    for (int n = 0; n < 5000; ++n) {
        const double scale = std::ldexp(1.0, static_cast<int>(n % 60) - 30);
        const double ox = c(rng) * scale, oy = c(rng) * scale;
        const double dx = step(rng) * scale, dy = step(rng) * scale;
        const double t1 = static_cast<double>(step(rng)), t2 = static_cast<double>(step(rng));
        ASSERT_EQ(zel_exact::orient2d(ox, oy, ox + t1 * dx, oy + t1 * dy, ox + t2 * dx, oy + t2 * dy), 0.0);
    }
}

TEST(ExactInCircle, BasicInsideOutsideAndOrientation)
{
    // Unit circle through ccw (1,0), (0,1), (-1,0).
    EXPECT_GT(zel_exact::incircle(1, 0, 0, 1, -1, 0, 0, 0), 0);
    EXPECT_LT(zel_exact::incircle(1, 0, 0, 1, -1, 0, 3, 3), 0);
    EXPECT_EQ(zel_exact::incircle(1, 0, 0, 1, -1, 0, 0, -1), 0);
    // Clockwise triple flips the sign.
    EXPECT_LT(zel_exact::incircle(1, 0, -1, 0, 0, 1, 0, 0), 0);
    const double a[2] = {1, 0}, b[2] = {0, 1}, c[2] = {-1, 0}, d[2] = {0.1, 0.2};
    EXPECT_GT(zel_exact::incircle(a, b, c, d), 0);
}

TEST(ExactInCircle, CoCircularLatticePointsAreZero)
{
    // 65^2 has four representations as a sum of squares: 16 co-circular lattice points,
    // shifted far from the origin and scaled by powers of two (both exact).
    const int reps[4][2] = {{16, 63}, {25, 60}, {33, 56}, {39, 52}};
    std::vector<std::pair<double, double>> circle;
    for (auto& r : reps)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) circle.push_back({sx * r[0], sy * r[1]});
    for (int scale_exp : {-40, -3, 0, 7, 40})
        for (double centre : {0.0, 1024.5, 4.0e6}) {
            const double s = std::ldexp(1.0, scale_exp);
            auto X = [&](size_t i) { return centre * s + circle[i].first * s; };
            auto Y = [&](size_t i) { return -centre * s + circle[i].second * s; };
            for (size_t i = 0; i + 3 < circle.size(); ++i)
                EXPECT_EQ(zel_exact::incircle(X(i), Y(i), X(i + 1), Y(i + 1), X(i + 2), Y(i + 2), X(i + 3), Y(i + 3)),
                          0.0)
                    << scale_exp << " " << centre << " " << i;
        }
}

TEST(ExactInCircle, GridSquaresAreCoCircular)
{
    // Exact grids: every unit square is co-circular, the diagonal neighbour is outside.
    for (double base : {0.0, 123456.0, -7.5e5}) {
        for (double h : {1.0, 0.25, 0.1}) {  // 0.1 is inexact: the rounded square is what counts
            const double x0 = base, y0 = base, x1 = base + h, y1 = base + h;
            EXPECT_EQ(zel_exact::incircle_sign(x0, y0, x1, y0, x1, y1, x0, y1),
                      incircle_reference(x0, y0, x1, y0, x1, y1, x0, y1));
            EXPECT_EQ(zel_exact::incircle_sign(x0, y0, x1, y0, x1, y1, base + 2 * h, base + 2 * h),
                      incircle_reference(x0, y0, x1, y0, x1, y1, base + 2 * h, base + 2 * h));
        }
        EXPECT_EQ(zel_exact::incircle(base, base, base + 1, base, base + 1, base + 1, base, base + 1), 0.0);
    }
}

TEST(ExactInCircle, NearlyCoCircularRandomDoubles)
{
    // d is a rounded point of the circle through a, b, c, moved by a few ulps; the
    // answer is then decided far below the floating-point filter's resolution.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586), unit(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-60, 60), nudge(-2, 2);
    int zeros = 0, signs[3] = {0, 0, 0};
    for (int n = 0; n < 10000; ++n) {
        const double r = std::ldexp(1.0, expo(rng)) * (1.0 + 0.5 * unit(rng));
        const double cx0 = (n % 2) ? r * 1e5 * unit(rng) : 0.0, cy0 = (n % 2) ? r * 1e5 * unit(rng) : 0.0;
        double p[8];
        for (int k = 0; k < 4; ++k) {
            const double t = angle(rng);
            p[2 * k] = cx0 + r * std::cos(t);
            p[2 * k + 1] = cy0 + r * std::sin(t);
        }
        if (n % 5 == 0) {  // exactly co-circular: d copies a
            p[6] = p[0];
            p[7] = p[1];
        }
        for (int k = nudge(rng); k != 0; k += k > 0 ? -1 : 1) p[6] = std::nextafter(p[6], k > 0 ? 1e300 : -1e300);
        const int ref = incircle_reference(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        zeros += ref == 0;
        ++signs[ref + 1];
        ASSERT_EQ(zel_exact::incircle_sign(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), ref) << n;
        // Swapping two of a, b, c flips it; rotating them keeps it.
        ASSERT_EQ(zel_exact::incircle_sign(p[2], p[3], p[0], p[1], p[4], p[5], p[6], p[7]), -ref) << n;
        ASSERT_EQ(zel_exact::incircle_sign(p[4], p[5], p[0], p[1], p[2], p[3], p[6], p[7]), ref) << n;
    }
    EXPECT_GT(zeros, 0);
    EXPECT_GT(signs[0], 1000);
    EXPECT_GT(signs[2], 1000);
}

TEST(ExactInCircle, CirclesThroughTheOriginMatchReference)
{
    // d at the origin makes every coordinate difference exact: the short paths for exact
    // differences (integers or not) decide these nearly co-circular cases.
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_int_distribution<int> expo(-30, 30), grid(-1000, 1000);
    int signs[3] = {0, 0, 0};
    for (int n = 0; n < 6000; ++n) {
        double p[6];
        if (n % 2) {
            const double r = std::ldexp(1.0, expo(rng));
            for (int k = 0; k < 3; ++k) {
                const double t = angle(rng);
                p[2 * k] = r + r * std::cos(t);
                p[2 * k + 1] = r * std::sin(t);
            }
        } else {
            for (double& v : p) v = grid(rng) * 0.125;  // grid points: integer path
        }
        const int ref = incircle_reference(p[0], p[1], p[2], p[3], p[4], p[5], 0.0, 0.0);
        ++signs[ref + 1];
        ASSERT_EQ(zel_exact::incircle_sign(p[0], p[1], p[2], p[3], p[4], p[5], 0.0, 0.0), ref) << n;
    }
    EXPECT_GT(signs[0], 500);
    EXPECT_GT(signs[2], 500);
}

TEST(ExactInCircle, RandomIntegersMatchReference)
{
    // Ordinary inputs, mostly settled by the filter: it must never be wrong there either.
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<int64_t> c(-40, 40);
    for (int n = 0; n < 20000; ++n) {
        double p[8];
        for (double& v : p) v = static_cast<double>(c(rng));
        ASSERT_EQ(zel_exact::incircle_sign(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]),
                  incircle_reference(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]))
            << n;
        ASSERT_EQ(zel_exact::orient2d_sign(p[0], p[1], p[2], p[3], p[4], p[5]),
                  orient_reference(p[0], p[1], p[2], p[3], p[4], p[5]))
            << n;
    }
}

TEST(ExactPredicatesWholeRange, FaultInputsAreDecidedExactly)
{
    // A point at 1e155 or beyond overflowed the expansions (a walk then went round for ever),
    // one at 1e200 made circles look empty that are not, and subnormal differences
    // underflowed to "collinear".
    EXPECT_GT(zel_exact::orient2d(0, 1, 1, 0, 1e155, 1e155), 0);
    EXPECT_EQ(orient_reference(1, 0, 0, 1, 1e155, 1e155), zel_exact::orient2d_sign(1, 0, 0, 1, 1e155, 1e155));
    EXPECT_GT(zel_exact::orient2d(0, 0, 1e-310, 0, 0, 1e-310), 0);
    EXPECT_LT(zel_exact::orient2d(0, 0, 0, 1e-310, 1e-310, 0), 0);
    // (1e200, 0) is inside the circle through (0, 1e-1), (1e200, 1) and (2e200, 0) taken
    // counter-clockwise, and outside the one through three close points.
    EXPECT_EQ(zel_exact::incircle_sign(2e200, 0, 1e200, 1, 0, 0.1, 1e200, 0),
              incircle_reference(2e200, 0, 1e200, 1, 0, 0.1, 1e200, 0));
    EXPECT_LT(zel_exact::incircle(0, 0, 1, 0, 0, 1, 1e200, 0), 0);
    EXPECT_GT(zel_exact::incircle(1e-310, 0, 0, 1e-310, -1e-310, 0, 0, 0), 0);
    EXPECT_EQ(zel_exact::incircle(1e-310, 0, 0, 1e-310, -1e-310, 0, 0, -1e-310), 0);
    // Not a number: no answer at all rather than a wrong one.
    EXPECT_TRUE(std::isnan(zel_exact::orient2d(0, 0, 1e300, 1e-300, INFINITY, 1)));
}

TEST(ExactPredicatesWholeRange, RandomAndNearlyDegenerateInputsOfEveryMagnitude)
{
    // Coordinates with exponents from the subnormals to the largest doubles, mixed in one
    // call, and nearly degenerate sets at either end of the range.
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-1074, 1020), small(-1074, -1000), big(900, 1020), nudge(-2, 2);
    auto any = [&] { return std::ldexp(unit(rng), expo(rng)); };
    int signs[3] = {0, 0, 0};
    for (int n = 0; n < 3000; ++n) {
        double p[8];
        for (double& v : p) v = any();
        if (n % 3 == 1) {  // a cluster of one magnitude, d on the segment a-b or near a's circle
            const int e = n % 2 ? small(rng) : big(rng);
            for (double& v : p) v = std::ldexp(unit(rng), e);
            p[6] = p[0] + 0.5 * (p[2] - p[0]);
            p[7] = p[1] + 0.5 * (p[3] - p[1]);
            for (int k = nudge(rng); k != 0; k += k > 0 ? -1 : 1) p[6] = std::nextafter(p[6], k > 0 ? 1e308 : -1e308);
        }
        const int o = orient_reference(p[0], p[1], p[2], p[3], p[6], p[7]);
        const int c = incircle_reference(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        ++signs[o + 1];
        ASSERT_EQ(zel_exact::orient2d_sign(p[0], p[1], p[2], p[3], p[6], p[7]), o) << n;
        ASSERT_EQ(zel_exact::incircle_sign(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), c) << n;
        ASSERT_EQ(zel_exact::incircle_sign(p[2], p[3], p[0], p[1], p[4], p[5], p[6], p[7]), -c) << n;
    }
    EXPECT_GT(signs[1], 100);  // exactly collinear cases are among them
}

}  // namespace

#include "tin/kernel/collinear.h"
#include "zelcommon/value_types.h"

TEST(TinKernel, Collinearity)
{
    using zel_tin_kernel::AllCollinear;
    EXPECT_TRUE(AllCollinear(std::vector<Cp_dbl2>{{0, 0}, {1, 1}, {3, 3}, {0.5, 0.5}}, 4));
    EXPECT_FALSE(AllCollinear(std::vector<Cp_dbl2>{{0, 0}, {1, 1}, {3, 3}, {0.5, 0.5000000001}}, 4));
    EXPECT_TRUE(AllCollinear(std::vector<Cp_dbl2>{{0, 0}, {1, 1}, {5, 0}}, 2));
}
