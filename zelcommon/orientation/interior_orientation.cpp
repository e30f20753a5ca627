// Interior orientation: the affine between two point lists, and the radial distortion polynomial.
#include <cmath>
#include <unordered_map>

#include "orientation/work_matrix.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

// Fits two least-squares models: an affine between paired points and a four-term radial distortion
// polynomial. The affine pairs points by id, solves six unknowns through pp_solv_normal_eqn and
// writes a 2 x 3 matrix taking source to target; the array form wraps its input in temporary lists
// for the same routine. The radial fit builds its own 4 x 4 system and inverts it with mtx_invers.
// Both give 1 on success, 0 when the data do not determine the fit, and ZEL_NO_MEMORY when work
// storage fails.
int pp_get_param_affin(Cp_list_dbl2* source, Cp_list_dbl2* target, double** matrix, double* sigma)
{
    if (target->count <= 0) return 0;
    orient::WorkArray<int> from(target->count);
    if (!from.ok()) return ZEL_NO_MEMORY;
    int n = 0;
    try {
        std::unordered_map<int32_t, int> first;
        // Walking backwards lets the first occurrence of a repeated id win: ids 5, 7, 5 leave 5
        // mapped to index 0.
        for (int j = source->count - 1; j >= 0; --j) first[source->points[j].id] = j;
        for (int i = 0; i < target->count; ++i) {
            const auto hit = first.find(target->points[i].id);
            from[i] = hit == first.end() ? -1 : hit->second;
            n += hit != first.end();
        }
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    // Four pairs give eight equations for six unknowns, so sigma rests on two spare equations.
    if (n < 4) return 0;
    // Solved about the centroid of the source points and turned back into the same fit: the
    // normal equations of coordinates far from their origin are needlessly ill-conditioned.
    double cx = 0.0, cy = 0.0;
    for (int i = 0; i < target->count; ++i)
        if (from[i] >= 0) {
            cx += source->points[from[i]].x / n;
            cy += source->points[from[i]].y / n;
        }
    const orient::WorkMatrix a(2 * n, 6);
    const orient::WorkArray<double> b(2 * n);
    if (!a.ok() || !b.ok()) return ZEL_NO_MEMORY;
    int row = 0;
    for (int i = 0; i < target->count; ++i) {
        if (from[i] < 0) continue;
        const double x = source->points[from[i]].x - cx, y = source->points[from[i]].y - cy;
        // The unknowns are ordered with both shifts last, so they sit at p[4] and p[5], not beside
        // their own rows.
        const double r1[6] = {x, y, 0, 0, 1, 0}, r2[6] = {0, 0, x, y, 0, 1};
        for (int j = 0; j < 6; ++j) {
            a[row][j] = r1[j];
            a[row + 1][j] = r2[j];
        }
        b[row] = target->points[i].x;
        b[row + 1] = target->points[i].y;
        row += 2;
    }
    double p[6];
    const int rc = pp_solv_normal_eqn(2 * n, 6, a.get(), b.get(), p, sigma);
    if (rc != 1) return rc;
    matrix[0][0] = p[0];
    matrix[0][1] = p[1];
    // Expanding p0 (x - cx) + p1 (y - cy) + p4 gives this constant: p0 = 1, p1 = 0, cx = 100 and
    // p4 = 3 yield -97.
    matrix[0][2] = p[4] - p[0] * cx - p[1] * cy;
    matrix[1][0] = p[2];
    matrix[1][1] = p[3];
    matrix[1][2] = p[5] - p[2] * cx - p[3] * cy;
    return 1;
}

int pp_get_param_affin(int count, Cp_dbl2* source, Cp_dbl2* target, double** matrix, double* sigma)
{
    Cp_list_dbl2 s, t;
    if (s.Set(count, source, 0) != 1 || t.Set(count, target, 0) != 1) {
        s.release();
        t.release();
        return ZEL_NO_MEMORY;
    }
    const int rc = pp_get_param_affin(&s, &t, matrix, sigma);
    s.release();
    t.release();
    return rc;
}

int pp_get_inner_affin(Cp_list_dbl2* source, Cp_list_dbl2* target, double** matrix, double* sigma)
{
    return pp_get_param_affin(source, target, matrix, sigma);
}

int zel_radial_distort(int n, double* r, double* d, double* k1, double* k3, double* k5, double* k7, double* sigma)
{
    // The normal equations M[j][k] = sum r^(2j+2k+1), b[j] = sum r^(2j) d, formed in r / rmax (the
    // same system, scaled: powers up to r^13 would span thirty orders of magnitude) and solved
    // directly, not through their own normal equations.
    double rmax = 0.0;
    for (int i = 0; i < n; ++i) rmax = std::fmax(rmax, std::fabs(r[i]));
    // Catches an empty input and radii that are all zero before anything is divided by rmax.
    if (!(rmax > 0.0)) return 0;
    const orient::WorkMatrix m(4, 4);
    if (!m.ok()) return ZEL_NO_MEMORY;
    double b[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) m[j][k] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double q = r[i] / rmax;
        double pw[14];
        pw[0] = 1.0;
        for (int e = 1; e < 14; ++e) pw[e] = pw[e - 1] * q;
        for (int j = 0; j < 4; ++j) {
            // Multiplying by r^(2j) instead of r^(2j+1) weights the squared residuals by 1/r for
            // positive radii. The highest exponent is 6 + 6 + 1 = 13, hence 14 powers.
            for (int k = 0; k < 4; ++k) m[j][k] += pw[2 * j + 2 * k + 1];
            b[j] += pw[2 * j] * d[i];
        }
    }
    if (!mtx_invers(m.get(), 4)) return 0;
    double k[4];
    for (int j = 0; j < 4; ++j) {
        double s = 0.0;
        for (int c = 0; c < 4; ++c) s += m[j][c] * b[c];
        // The scaled coefficient belongs to (r / rmax)^(2j+1); with rmax = 150 the cubic one is
        // divided by 150^3 = 3375000.
        k[j] = s / std::pow(rmax, 2 * j + 1);
    }
    *k1 = k[0];
    *k3 = k[1];
    *k5 = k[2];
    *k7 = k[3];
    double vv = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = r[i], x2 = x * x;
        const double v = x * (k[0] + x2 * (k[1] + x2 * (k[2] + x2 * k[3]))) - d[i];
        vv += v * v;
    }
    *sigma = n > 4 ? std::sqrt(vv / (n - 4)) : 0.0;
    return 1;
}

int clear_image_control_points(Cp_list_dbl2* list)
{
    // The points array is neither freed nor changed.
    list->count = 0;
    return 1;
}
