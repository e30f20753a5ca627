#pragma once
// Lengths and unit vectors that neither overflow nor underflow, for every finite vector. While
// the sum of squares is a normal double they are computed exactly as the plain formula does, so
// ordinary results (and the triangle files built on them) stay bit for bit. Not exported.
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace internal {

// A normal double: neither zero, subnormal nor beyond the largest finite one.
inline bool normal_magnitude(double s) { return s >= DBL_MIN && s <= DBL_MAX; }

// Scales (x, y) to unit length: divided by sqrt(x^2 + y^2) as such, or first by its larger
// component where the squares would overflow or underflow. False (left as it is) for a zero or
// infinite vector.
inline bool make_unit(double* x, double* y)
{
    double s = *x * *x + *y * *y;
    if (!normal_magnitude(s)) {
        const double m = std::fmax(std::fabs(*x), std::fabs(*y));
        if (m == 0.0 || !std::isfinite(m)) return false;
        *x /= m;
        *y /= m;
        s = *x * *x + *y * *y;
    }
    const double len = std::sqrt(s);
    *x /= len;
    *y /= len;
    return true;
}

// b - a, or half of it where the difference itself overflows: the same direction either way.
inline void difference(double a, double b, double* d, double a2, double b2, double* d2)
{
    *d = b - a;
    *d2 = b2 - a2;
    if (!std::isfinite(*d) || !std::isfinite(*d2)) {
        *d = b * 0.5 - a * 0.5;
        *d2 = b2 * 0.5 - a2 * 0.5;
    }
}

}  // namespace internal
