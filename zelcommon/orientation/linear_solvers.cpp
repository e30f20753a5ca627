// In-place inversion and the least-squares solver of the orientation computations.
#include <cmath>

#include "orientation/work_matrix.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

// Inverts square matrices by Gauss-Jordan elimination and solves least-squares problems with that
// inverse. pp_invers_mtx runs it on a copy, while pp_solv_normal_eqn forms the normal matrix and
// right side, inverts, multiplies out x and then measures the residuals. A zero pivot gives 0, and
// failed work storage gives ZEL_NO_MEMORY.
int mtx_invers(double** a, int n)
{
    for (int k = 0; k < n; ++k) {
        const double p = a[k][k];
        // Rows are not exchanged, so pivots come strictly in diagonal order, and stopping here
        // leaves a partly reduced.
        if (p == 0.0) return 0;
        for (int j = 0; j < n; ++j)
            if (j != k) a[k][j] /= p;
        for (int i = 0; i < n; ++i) {
            if (i == k) continue;
            const double f = a[i][k];
            for (int j = 0; j < n; ++j)
                if (j != k) a[i][j] -= f * a[k][j];
            // Column k now holds part of the inverse. The loops above skip it because f and p are
            // still needed.
            a[i][k] = -f / p;
        }
        a[k][k] = 1.0 / p;
    }
    return 1;
}

int pp_invers_mtx(double** source, double** target, int n)
{
    // Working on a copy also lets source and target be the same matrix.
    const orient::WorkMatrix work(n, n);
    if (!work.ok()) return ZEL_NO_MEMORY;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) work[i][j] = source[i][j];
    const int rc = mtx_invers(work.get(), n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) target[i][j] = work[i][j];
    return rc;
}

int pp_solv_normal_eqn(int m, int n, double** a, double* b, double* x, double* sigma)
{
    const orient::WorkMatrix normal(n, n);
    const orient::WorkArray<double> u(n);
    if (!normal.ok() || !u.ok()) return ZEL_NO_MEMORY;
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < m; ++k) s += a[k][i] * a[k][j];
            normal[i][j] = normal[j][i] = s;
        }
        double s = 0.0;
        for (int k = 0; k < m; ++k) s += a[k][i] * b[k];
        u[i] = s;
    }
    const int rc = mtx_invers(normal.get(), n);
    if (rc != 1) return rc;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += normal[i][j] * u[j];
        x[i] = s;
    }
    double vv = 0.0;
    for (int k = 0; k < m; ++k) {
        double v = -b[k];
        for (int j = 0; j < n; ++j) v += a[k][j] * x[j];
        vv += v * v;
    }
    *sigma = m > n ? std::sqrt(vv / (m - n)) : std::sqrt(vv);
    return 1;
}
