#pragma once
// Orientation and in-circle tests decided exactly for double coordinates.
//
// A fast floating-point evaluation with a proven error bound settles almost every call;
// only when its result is too close to zero is the determinant recomputed exactly: with
// floating-point expansions (sums of non-overlapping doubles) while the coordinates keep them
// from overflowing and underflowing, else with big integers. The sign returned is the sign of
// the exact determinant of the inputs as given, for every finite double (NaN for an input that
// is not finite).

#include <cmath>

namespace zel_exact {

namespace detail {
// Error bounds of the floating-point evaluations (Shewchuk's A bounds), eps = 2^-53.
constexpr double kEps = 1.1102230246251565e-16;
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;
// A product that underflows loses up to 2^-1075 absolutely, not relatively. The orientation
// bound's spare 16 eps^2 term covers two such losses once the bound is at least 2^-1000.
constexpr double kOrientLeast = 0x1p-1000;
// In the in-circle determinant such a loss is multiplied by at most a lift or a cross
// product: 2^-1070 (with room to spare) times their sum bounds all of them.
constexpr double kUnderflowLoss = 0x1p-1070;
double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy);
double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
}  // namespace detail

// Positive when a, b, c turn counter-clockwise, negative when clockwise, zero when
// collinear. The magnitude is about twice the triangle's area (exact sign only).
inline double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double acx = ax - cx, bcy = by - cy, acy = ay - cy, bcx = bx - cx;
    const double left = acx * bcy;
    const double right = acy * bcx;
    const double det = left - right;
    // One test on magnitudes, no branches on the signs: a walk's signs are unpredictable,
    // and a mispredicted branch costs more than the arithmetic. |det - exact| is at most
    // bound while nothing overflows (an overflow makes bound infinite or NaN, and the test
    // fails) and bound is at least kOrientLeast (see there).
    const double bound = detail::kOrientBound * (std::fabs(left) + std::fabs(right));
    if ((std::fabs(det) > bound) & (bound >= detail::kOrientLeast)) return det;
    // Both products exactly zero (three points on a grid line): no rounding at all.
    if ((acx == 0 || bcy == 0) && (acy == 0 || bcx == 0)) return 0.0;
    return detail::orient2d_exact(ax, ay, bx, by, cx, cy);
}
inline double orient2d(const double* a, const double* b, const double* c)
{
    return orient2d(a[0], a[1], b[0], b[1], c[0], c[1]);
}

// Positive when d lies inside the circle through a, b, c taken counter-clockwise
// (negative inside when a, b, c are clockwise), zero when the four are co-circular.
inline double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    // |det - exact| is at most bound: Shewchuk's bound for the rounding, plus what products
    // that underflow can lose (see kUnderflowLoss). An overflow makes bound infinite or NaN,
    // and the test fails.
    const double lifts = alift + blift + clift;
    const double crosses = std::fabs(bdxcdy) + std::fabs(cdxbdy) + std::fabs(cdxady) + std::fabs(adxcdy) +
                           std::fabs(adxbdy) + std::fabs(bdxady);
    const double bound = detail::kInCircleBound * permanent + detail::kUnderflowLoss * (lifts + crosses + 1.0);
    if (std::fabs(det) > bound) return det;
    return detail::incircle_exact(ax, ay, bx, by, cx, cy, dx, dy);
}
inline double incircle(const double* a, const double* b, const double* c, const double* d)
{
    return incircle(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]);
}

// Whether a coordinate is zero or between 2^-200 and 2^250 in magnitude. On such coordinates
// every intermediate of both determinants (of degree four at most) is zero or between 2^-1008
// and 2^1008: nothing underflows or overflows, neither in the filters below nor in the
// expansions.
inline bool IsTame(double v)
{
    const double a = std::fabs(v);
    return a == 0.0 || (a >= 0x1p-200 && a <= 0x1p250);
}

// The same predicates for callers that know every coordinate IsTame (a triangulation checks
// its point set once): the filters need no guard against underflow and overflow there, and
// the in-circle filter is the engine's innermost test.
namespace tame {

inline double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    // |det - exact| <= (3 + 16 eps) eps (|left| + |right|) (Shewchuk); when both products are
    // zero they are exactly zero (nothing underflows here), and so is det.
    const double bound = detail::kOrientBound * (std::fabs(left) + std::fabs(right));
    if (std::fabs(det) >= bound) return det;
    return detail::orient2d_exact(ax, ay, bx, by, cx, cy);
}

inline double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    // |det - exact| <= (10 + 96 eps) eps permanent (Shewchuk).
    if (std::fabs(det) > detail::kInCircleBound * permanent) return det;
    return detail::incircle_exact(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace tame

// Sign helpers: -1, 0 or +1.
inline int orient2d_sign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double r = orient2d(ax, ay, bx, by, cx, cy);
    return (r > 0) - (r < 0);
}
inline int incircle_sign(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double r = incircle(ax, ay, bx, by, cx, cy, dx, dy);
    return (r > 0) - (r < 0);
}

}  // namespace zel_exact
