#include "cubic_spline.h"

#include <new>
#include <vector>

#include "zelcommon/point_lists.h"

namespace {

// One coordinate of the spline on [t_i, t_i+1] at the offset delta from t_i.
double Piece(double y0, double y1, double s0, double s1, double h, double delta)
{
    return y0 + delta * ((y1 - y0) / h - h * (2.0 * s0 + s1) + delta * (3.0 * s0 + delta * (s1 - s0) / h));
}

}  // namespace

// h_(i-1) s_(i-1) + 2 (h_(i-1) + h_i) s_i + h_i s_(i+1) = (y_(i+1) - y_i)/h_i - (y_i - y_(i-1))/h_(i-1) for
// the inner knots, s_0 = s_(n-1) = 0: a diagonally dominant tridiagonal system, solved by
// elimination without pivoting for the three coordinates at once.
int ZelMakeSplineTableDouble3(int n, const double* t, const Cp_dbl3* values, Cp_dbl3* sigma)
{
    if (n < 2 || !t || !values || !sigma) return 0;
    for (int i = 1; i < n; ++i)
        if (!(t[i] > t[i - 1])) return 0;
    try {
        std::vector<double> diag(static_cast<std::size_t>(n)), upper(static_cast<std::size_t>(n));
        std::vector<Cp_dbl3> rhs(static_cast<std::size_t>(n), Cp_dbl3(0.0, 0.0, 0.0));
        for (int i = 1; i + 1 < n; ++i) {
            const double h0 = t[i] - t[i - 1], h1 = t[i + 1] - t[i];
            const Cp_dbl3 &a = values[i - 1], &b = values[i], &c = values[i + 1];
            diag[i] = 2.0 * (h0 + h1);
            upper[i] = h1;
            rhs[i] = Cp_dbl3((c.x - b.x) / h1 - (b.x - a.x) / h0, (c.y - b.y) / h1 - (b.y - a.y) / h0,
                             (c.z - b.z) / h1 - (b.z - a.z) / h0);
            if (i > 1) {  // eliminate s_(i-1) with the row above
                const double f = h0 / diag[i - 1];
                diag[i] -= f * upper[i - 1];
                rhs[i].x -= f * rhs[i - 1].x;
                rhs[i].y -= f * rhs[i - 1].y;
                rhs[i].z -= f * rhs[i - 1].z;
            }
        }
        sigma[0] = sigma[n - 1] = Cp_dbl3(0.0, 0.0, 0.0);
        for (int i = n - 2; i >= 1; --i) {
            const Cp_dbl3& below = sigma[i + 1];
            sigma[i] = Cp_dbl3((rhs[i].x - upper[i] * below.x) / diag[i], (rhs[i].y - upper[i] * below.y) / diag[i],
                               (rhs[i].z - upper[i] * below.z) / diag[i]);
        }
    } catch (const std::bad_alloc&) {
        return 51;
    }
    return 1;
}

namespace zel_internal {

Cp_dbl3 SplineValue(int n, const double* t, const Cp_dbl3* values, const Cp_dbl3* sigma, double u)
{
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (u < t[mid] ? hi : lo) = mid;
    }
    const double h = t[hi] - t[lo], delta = u - t[lo];
    const Cp_dbl3 &a = values[lo], &b = values[hi], &sa = sigma[lo], &sb = sigma[hi];
    return Cp_dbl3(Piece(a.x, b.x, sa.x, sb.x, h, delta), Piece(a.y, b.y, sa.y, sb.y, h, delta),
                   Piece(a.z, b.z, sa.z, sb.z, h, delta));
}

}  // namespace zel_internal
