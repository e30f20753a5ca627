// Eigenvalues and eigenvectors of a symmetric matrix by Jacobi rotations, the largest
// off-diagonal element first.
#include <cmath>

#include "zelcommon/orientation.h"

namespace {

// The tangent of the smaller rotation that zeroes a[p][q] = t, with h = (a[p][p] - a[q][q]) / 2.
double rotation_tangent(double t, double h)
{
    // Both branches give the same tangent but divide by the larger magnitude, which keeps the
    // ratio within 1. Equal diagonal elements make h = 0, so o = 0 and the tangent is 1, a turn of
    // 45 degrees.
    if (std::fabs(t) < std::fabs(h)) {
        const double r = t / h;
        return r / (std::sqrt(r * r + 1.0) + 1.0);
    }
    const double o = h / t;
    return o >= 0.0 ? 1.0 / (o + std::sqrt(o * o + 1.0)) : 1.0 / (o - std::sqrt(o * o + 1.0));
}

}  // namespace

int pp_get_egn_vector(int n, double** a, double** v, int max_rotations, double tolerance)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) v[i][j] = i == j ? 1.0 : 0.0;
    for (int rotations = 0;; ++rotations) {
        int p = 0, q = 1;
        double t = 0.0;
        for (int i = 0; i + 1 < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (std::fabs(a[i][j]) > std::fabs(t)) {
                    t = a[i][j];
                    p = i;
                    q = j;
                }
        // Tested before the rotation limit, so convergence on the last allowed rotation still
        // counts. A matrix that needed no rotation gives -1, because 0 means the limit was
        // reached.
        if (std::fabs(t) < tolerance) return rotations == 0 ? -1 : rotations;
        if (rotations >= max_rotations) return 0;
        const double f = a[p][p], g = a[q][q];
        const double tau = rotation_tangent(t, (f - g) / 2.0);
        const double cs = std::sqrt(1.0 / (tau * tau + 1.0)), sn = cs * tau;
        // Eigenvectors gather in the columns of v, matching the eigenvalues left on the diagonal
        // of a.
        for (int k = 0; k < n; ++k) {
            const double vp = v[k][p], vq = v[k][q];
            v[k][p] = sn * vq + cs * vp;
            v[k][q] = cs * vq - sn * vp;
        }
        for (int j = 0; j < n; ++j) {
            if (j == p || j == q) continue;
            const double ap = a[j][p], aq = a[j][q];
            a[j][p] = a[p][j] = sn * aq + cs * ap;
            a[j][q] = a[q][j] = cs * aq - sn * ap;
        }
        a[p][p] = cs * cs * f + 2.0 * cs * sn * t + sn * sn * g;
        // A rotation keeps the trace: f = g = 2 with t = 1 gives 3 above and 2 + 2 - 3 = 1 here.
        a[q][q] = f + g - a[p][p];
        a[p][q] = a[q][p] = 0.0;
    }
}
