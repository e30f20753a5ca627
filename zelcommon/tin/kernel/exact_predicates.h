#pragma once
// Orientation and in-circle tests decided exactly for double coordinates.
//
// A fast floating-point evaluation with a proven error bound settles almost every call;
// only when its result is too close to zero is the determinant recomputed exactly with
// floating-point expansions (sums of non-overlapping doubles). The sign returned is the
// sign of the exact determinant of the inputs as given, provided no intermediate product
// overflows or underflows (coordinates between about 1e-70 and 1e+70 in magnitude, or zero).

#include <cmath>

namespace zel_exact {

namespace detail {
// Error bounds of the floating-point evaluations (Shewchuk's A bounds), eps = 2^-53.
constexpr double kEps = 1.1102230246251565e-16;
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;
double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy);
double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
}  // namespace detail

// Positive when a, b, c turn counter-clockwise, negative when clockwise, zero when
// collinear. The magnitude is about twice the triangle's area (exact sign only).
inline double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    // One test on magnitudes, no branches on the signs: a walk's signs are unpredictable,
    // and a mispredicted branch costs more than the arithmetic. When left and right differ
    // in sign (or one is zero), det and the sum of magnitudes are the same rounded value,
    // so the test passes and det is returned, as it must be.
    const double bound = detail::kOrientBound * (std::fabs(left) + std::fabs(right));
    if (std::fabs(det) >= bound) return det;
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
    const double bound = detail::kInCircleBound * permanent;
    if (std::fabs(det) > bound) return det;
    return detail::incircle_exact(ax, ay, bx, by, cx, cy, dx, dy);
}
inline double incircle(const double* a, const double* b, const double* c, const double* d)
{
    return incircle(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]);
}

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
