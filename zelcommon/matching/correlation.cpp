// Correlation coefficients of 8-bit windows from exact integer sums.
//
// Every coefficient is a ratio of terms of the form (N * sum_xy - sum_x * sum_y) / N, the
// (co)variance sums of the formulas with the means multiplied out. Those numerators are exact
// 128-bit integers; each becomes a double by one conversion and one division by N, the same way
// for the spreads, so a window against itself gives q / sqrt(q * q), which is exactly 1.
#include <cmath>
#include <cstdint>

#include "zelcommon/matching.h"

namespace {

using Wide = __int128;

constexpr double kRootGuard = 1e-6;

struct Sums {
    int64_t a = 0, aa = 0, b = 0, bb = 0, ab = 0;
    int64_t n = 0;
};

// (N * sum_xy - sum_x * sum_y) / N as a double: a sum of deviation products.
double deviation_sum(int64_t n, int64_t xy, int64_t x, int64_t y)
{
    const Wide d = static_cast<Wide>(n) * xy - static_cast<Wide>(x) * y;
    return static_cast<double>(d) / static_cast<double>(n);
}

double guarded_ratio(double numerator, double product)
{
    double root = std::sqrt(product);
    if (!(root > 0)) root = kRootGuard;
    return numerator / root;
}

Sums window_sums(unsigned char** a, unsigned char** b, int width, int rows)
{
    Sums s;
    if (width <= 0 || rows <= 0) return s;
    s.n = static_cast<int64_t>(width) * rows;
    for (int r = 0; r < rows; ++r) {
        const unsigned char* ra = a[r];
        const unsigned char* rb = b[r];
        for (int c = 0; c < width; ++c) {
            const int64_t va = ra[c], vb = rb[c];
            s.a += va;
            s.aa += va * va;
            s.b += vb;
            s.bb += vb * vb;
            s.ab += va * vb;
        }
    }
    return s;
}

// The sums of a placement: a the search values o (0 outside the image), b the template values.
Sums placement_sums(unsigned char** s, unsigned char** t, int n, int m, int search_width, int search_rows, int x0,
                    int y0)
{
    Sums sums;
    if (n <= 0 || m <= 0) return sums;
    sums.n = static_cast<int64_t>(n) * m;
    for (int j = 0; j < n; ++j) {
        const unsigned char* tj = t[j];
        const int64_t col = static_cast<int64_t>(x0) + j;
        const bool col_inside = col >= 0 && col < search_width;
        for (int i = 0; i < m; ++i) {
            const int64_t vt = tj[i];
            sums.b += vt;
            sums.bb += vt * vt;
            const int64_t row = static_cast<int64_t>(y0) + i;
            if (!col_inside || row < 0 || row >= search_rows) continue;
            const int64_t vo = s[row][col];
            sums.a += vo;
            sums.aa += vo * vo;
            sums.ab += vo * vt;
        }
    }
    return sums;
}

}  // namespace

int pm_corr_image_stat(unsigned char** w, int width, int rows, double* mean, double* spread)
{
    const Sums s = window_sums(w, w, width, rows);
    if (s.n == 0) {
        *mean = 0;
        *spread = 0;
        return 1;
    }
    *mean = static_cast<double>(s.a) / static_cast<double>(s.n);
    *spread = deviation_sum(s.n, s.aa, s.a, s.a);
    return 1;
}

double pm_corr_const_norm(unsigned char** a, unsigned char** b, int width, int rows)
{
    const Sums s = window_sums(a, b, width, rows);
    if (s.n == 0) return 0.0;
    const double sa = deviation_sum(s.n, s.aa, s.a, s.a);
    const double sb = deviation_sum(s.n, s.bb, s.b, s.b);
    return guarded_ratio(deviation_sum(s.n, s.ab, s.a, s.b), sb * sa);
}

double pm_corr_const_norm2(unsigned char** a, unsigned char** b, int width, int rows, double /*ma*/, double sa)
{
    const Sums s = window_sums(a, b, width, rows);
    if (s.n == 0) return 0.0;
    const double sb = deviation_sum(s.n, s.bb, s.b, s.b);
    return guarded_ratio(deviation_sum(s.n, s.ab, s.a, s.b), sb * sa);
}

double pm_corr_const_nonorm(unsigned char** a, unsigned char** b, int width, int rows)
{
    const Sums s = window_sums(a, b, width, rows);
    return guarded_ratio(static_cast<double>(s.ab), static_cast<double>(s.bb) * static_cast<double>(s.aa));
}

double pm_corr_const0(unsigned char** s, unsigned char** t, int n, int m, int search_width, int search_rows, int x0,
                      int y0, double /*mt*/, double st)
{
    const Sums p = placement_sums(s, t, n, m, search_width, search_rows, x0, y0);
    if (p.n == 0) return 0.0;
    const double so = deviation_sum(p.n, p.aa, p.a, p.a);
    return guarded_ratio(deviation_sum(p.n, p.ab, p.a, p.b), st * so);
}

double pm_corr_const1(unsigned char** s, unsigned char** t, int n, int m, int search_width, int search_rows, int x0,
                      int y0, double et)
{
    const Sums p = placement_sums(s, t, n, m, search_width, search_rows, x0, y0);
    return guarded_ratio(static_cast<double>(p.ab), et * static_cast<double>(p.aa));
}
