#pragma once
// Orientation and in-circle tests decided exactly for double coordinates.
//
// A fast floating-point evaluation with a proven error bound settles almost every call;
// only when its result is too close to zero is the determinant recomputed exactly with
// floating-point expansions (sums of non-overlapping doubles). The sign returned is the
// sign of the exact determinant of the inputs as given, provided no intermediate product
// overflows or underflows (coordinates between about 1e-70 and 1e+70 in magnitude, or zero).

namespace zel_exact {

// Positive when a, b, c turn counter-clockwise, negative when clockwise, zero when
// collinear. The magnitude is about twice the triangle's area (exact sign only).
double orient2d(const double* a, const double* b, const double* c);
double orient2d(double ax, double ay, double bx, double by, double cx, double cy);

// Positive when d lies inside the circle through a, b, c taken counter-clockwise
// (negative inside when a, b, c are clockwise), zero when the four are co-circular.
double incircle(const double* a, const double* b, const double* c, const double* d);
double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                double dy);

// Sign helpers: -1, 0 or +1.
inline int orient2d_sign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double r = orient2d(ax, ay, bx, by, cx, cy);
    return (r > 0) - (r < 0);
}
inline int incircle_sign(double ax, double ay, double bx, double by, double cx, double cy,
                         double dx, double dy)
{
    const double r = incircle(ax, ay, bx, by, cx, cy, dx, dy);
    return (r > 0) - (r < 0);
}

}  // namespace zel_exact
