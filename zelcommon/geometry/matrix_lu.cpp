#include <cmath>
#include <new>
#include <vector>

#include "zelcommon/strings_matrix.h"
#include "zelcommon/vectors_matrices.h"

// Crout-style elimination with implicit row scaling: the pivot of each column is the row with the
// largest entry relative to its own largest one (the first of equals). The rows stay where they
// are; perm[j] names the row that holds the j-th pivot, and the multipliers overwrite the lower part.
double DoubleMatrixLu(int n, double** a, int* perm)
{
    std::vector<double> scale;
    try {
        scale.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    for (int i = 0; i < n; ++i) {
        perm[i] = i;
        double s = 0.0;
        for (int k = 0; k < n; ++k) s = std::fmax(s, std::fabs(a[i][k]));
        if (s == 0.0) return 0.0;
        scale[i] = 1.0 / s;
    }
    double det = 1.0;
    for (int j = 0; j < n; ++j) {
        int best = j;
        double largest = std::fabs(a[perm[j]][j]) * scale[perm[j]];
        for (int k = j + 1; k < n; ++k) {
            const double v = std::fabs(a[perm[k]][j]) * scale[perm[k]];
            if (v > largest) largest = v, best = k;
        }
        if (best != j) {
            std::swap(perm[best], perm[j]);
            det = -det;
        }
        const int p = perm[j];
        const double u = a[p][j];
        det *= u;
        if (u == 0.0) return det;
        for (int m = j + 1; m < n; ++m) {
            const int r = perm[m];
            a[r][j] /= u;
            for (int k = j + 1; k < n; ++k) a[r][k] -= a[p][k] * a[r][j];
        }
    }
    return det;
}

double DoubleMatrixInverse(int n, double** a, double** ainv)
{
    if (n <= 0) return 0.0;
    double** lu = dmatrix(n - 1, n - 1);
    if (!lu) return 0.0;
    std::vector<int> perm;
    std::vector<double> y;
    try {
        perm.resize(static_cast<std::size_t>(n));
        y.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        free_dmatrix(lu, n - 1, n - 1);
        return 0.0;
    }
    copy_double_mtx(lu, a, n, n);
    const double det = DoubleMatrixLu(n, lu, perm.data());
    if (det != 0.0) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                double v = perm[j] == i ? 1.0 : 0.0;
                for (int k = 0; k < j; ++k) v -= lu[perm[j]][k] * y[k];
                y[j] = v;
            }
            for (int b = n - 1; b >= 0; --b) {
                double v = y[b];
                for (int k = b + 1; k < n; ++k) v -= lu[perm[b]][k] * ainv[k][i];
                ainv[b][i] = v / lu[perm[b]][b];
            }
        }
    }
    free_dmatrix(lu, n - 1, n - 1);
    return det;
}
