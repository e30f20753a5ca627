/*
 * Multiplies, transposes and inverts matrices reached through row pointers, with the caller
 * supplying the storage for matrix results. The products and the transpose write cells while the
 * input is still being read, so their output must not share cells with an input.
 */
#include "zelcommon/vectors_matrices.h"

double TwoDet(double m[2][2]) { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }

void pp_product_sqr_mtx(int n, double** a, double** b, double** c) { pp_matrix_product(a, b, c, n, n, n); }

int pp_matrix_product(double** a, double** b, double** c, int rows, int inner, int columns)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k) sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
    return 1;
}

int ppt_matrix_transpose(int rows, int columns, double** a, double** b)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) b[j][i] = a[i][j];
    return 1;
}

Cp_dbl2 pp_product_dbl2_mtx(const Cp_dbl2* p, double** m)
{
    return Cp_dbl2(0, m[0][0] * p->x + m[0][1] * p->y, m[1][0] * p->x + m[1][1] * p->y);
}

Cp_dbl3 pp_product_dbl3_mtx(const Cp_dbl3* p, double** m)
{
    return Cp_dbl3(m[0][0] * p->x + m[0][1] * p->y + m[0][2] * p->z, m[1][0] * p->x + m[1][1] * p->y + m[1][2] * p->z,
                   m[2][0] * p->x + m[2][1] * p->y + m[2][2] * p->z);
}

Cp_dbl3 pp_product_invs_dbl3_mtx(const Cp_dbl3* p, double** m)
{
    // This multiplies by the transpose of m, which undoes pp_product_dbl3_mtx only when m is
    // orthogonal, as a rotation is.
    return Cp_dbl3(m[0][0] * p->x + m[1][0] * p->y + m[2][0] * p->z, m[0][1] * p->x + m[1][1] * p->y + m[2][1] * p->z,
                   m[0][2] * p->x + m[1][2] * p->y + m[2][2] * p->z);
}

int pp_invs_affin_mtx(double** in, double** out)
{
    // All six values are read before anything is written, so in and out may be the same matrix.
    const double a00 = in[0][0], a01 = in[0][1], a02 = in[0][2];
    const double a10 = in[1][0], a11 = in[1][1], a12 = in[1][2];
    const double d = a00 * a11 - a01 * a10;
    if (d == 0.0) return 0;
    out[0][0] = a11 / d;
    out[0][1] = -a01 / d;
    // The new shift is minus the inverted 2x2 part times the old one: rows (2, 1, 5) and (1, 3,
    // -2) give d = 5 and (-2 * 1 - 3 * 5) / 5 = -3.4.
    out[0][2] = (a12 * a01 - a11 * a02) / d;
    out[1][0] = -a10 / d;
    out[1][1] = a00 / d;
    out[1][2] = (a02 * a10 - a12 * a00) / d;
    return 1;
}

void solve_renritsu_nigen(double a, double b, double c1, double d, double c, double c2, double* x, double* y)
{
    // The equations are a * x + b * y + c1 = 0 and d * x + c * y + c2 = 0, with the constants on
    // the left side.
    const double det = a * c - b * d;
    if (det == 0.0) {
        *x = *y = ZEL_UNSET;
        return;
    }
    *x = (b * c2 - c * c1) / det;
    *y = (d * c1 - a * c2) / det;
}
