// Exact orientation and in-circle predicates by floating-point expansion arithmetic.
// The whole project compiles with -ffp-contract=off: the error-free transformations
// below rely on every operation being rounded on its own.
#include "tin/kernel/exact_predicates.h"

#include "tin/kernel/exact_bigint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zel_exact {
namespace {

constexpr double kSplitter = 134217729.0;  // 2^27 + 1

inline void two_sum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void two_diff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

inline void split(double a, double& hi, double& lo)
{
    const double c = kSplitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

inline void two_product(double a, double b, double& x, double& y)
{
    x = a * b;
    double ahi, alo, bhi, blo;
    split(a, ahi, alo);
    split(b, bhi, blo);
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// Expansions live in caller-provided arrays: components of increasing magnitude,
// non-overlapping, zeros eliminated; the functions return the component count.

// The exact difference a - b.
int difference(double a, double b, double* h)
{
    double x, y;
    two_diff(a, b, x, y);
    int n = 0;
    if (y != 0.0) h[n++] = y;
    if (x != 0.0) h[n++] = x;
    return n;
}

// e * b exactly (at most 2 * ne components).
int scale(const double* e, int ne, double b, double* h)
{
    if (ne == 0 || b == 0.0) return 0;
    int n = 0;
    double q, hh;
    two_product(e[0], b, q, hh);
    if (hh != 0.0) h[n++] = hh;
    for (int i = 1; i < ne; ++i) {
        double p1, p0, sum;
        two_product(e[i], b, p1, p0);
        two_sum(q, p0, sum, hh);
        if (hh != 0.0) h[n++] = hh;
        two_sum(p1, sum, q, hh);
        if (hh != 0.0) h[n++] = hh;
    }
    if (q != 0.0) h[n++] = q;
    return n;
}

// e + f exactly (at most ne + nf components): merge by magnitude, then sweep a running
// sum through it keeping each exact rounding error as a component; with round-to-even
// the result is again a strongly non-overlapping expansion of increasing magnitude.
int add(const double* e, int ne, const double* f, int nf, double* h)
{
    if (ne == 0) {
        std::copy(f, f + nf, h);
        return nf;
    }
    if (nf == 0) {
        std::copy(e, e + ne, h);
        return ne;
    }
    int i = 0, j = 0, n = 0;
    auto next = [&]() { return (j >= nf || (i < ne && std::fabs(e[i]) < std::fabs(f[j]))) ? e[i++] : f[j++]; };
    double q = next();
    while (i < ne || j < nf) {
        const double g = next();
        double qn, hh;
        two_sum(q, g, qn, hh);
        if (hh != 0.0) h[n++] = hh;
        q = qn;
    }
    if (q != 0.0) h[n++] = q;
    return n;
}

int negate(double* e, int n)
{
    for (int i = 0; i < n; ++i) e[i] = -e[i];
    return n;
}

// e * f exactly (at most 2 * ne * nf components); work needs 4 * ne * nf doubles.
int multiply(const double* e, int ne, const double* f, int nf, double* h, double* work)
{
    int n = 0;
    double* part = work;
    double* sum = work + 2 * ne;
    for (int k = 0; k < nf; ++k) {
        const int np = scale(e, ne, f[k], part);
        const int ns = add(h, n, part, np, sum);
        std::copy(sum, sum + ns, h);
        n = ns;
    }
    return n;
}

// Coordinates far apart in magnitude: the differences scaled by one power of two to at most 1
// in magnitude keep the products from overflowing. Scaling is exact but where a difference
// falls below the subnormals' resolution, which loses at most 2^-1075 of it; with every factor
// at most 1 these losses, and those of underflowing products, stay below 2^-1064 in all, which
// the bounds below add. Big integers decide what the filter leaves open.
bool ScaleDifferences(double* d, int n)
{
    double big = 0.0;
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(d[k])) return false;
        big = std::max(big, std::fabs(d[k]));
    }
    if (big == 0.0) return true;
    int e = 0;
    std::frexp(big, &e);
    for (int k = 0; k < n; ++k) d[k] = std::ldexp(d[k], -e);
    return true;
}

constexpr double kScaledLoss = 0x1p-1064;

double orient2d_scaled(double ax, double ay, double bx, double by, double cx, double cy)
{
    double d[4] = {ax - cx, by - cy, ay - cy, bx - cx};
    if (ScaleDifferences(d, 4)) {
        const double left = d[0] * d[1], right = d[2] * d[3];
        const double det = left - right;
        // Shewchuk's bound for the rounding, plus the scaling's and the products' losses.
        const double bound = detail::kOrientBound * (std::fabs(left) + std::fabs(right)) + kScaledLoss;
        if (std::fabs(det) > bound) return det > 0 ? 1.0 : -1.0;
    }
    return detail::orient2d_bigint(ax, ay, bx, by, cx, cy);
}

double incircle_scaled(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    double d[6] = {ax - dx, ay - dy, bx - dx, by - dy, cx - dx, cy - dy};
    if (ScaleDifferences(d, 6)) {
        const double adx = d[0], ady = d[1], bdx = d[2], bdy = d[3], cdx = d[4], cdy = d[5];
        const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
        const double cdxady = cdx * ady, adxcdy = adx * cdy;
        const double adxbdy = adx * bdy, bdxady = bdx * ady;
        const double alift = adx * adx + ady * ady;
        const double blift = bdx * bdx + bdy * bdy;
        const double clift = cdx * cdx + cdy * cdy;
        const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
        const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                                 (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                                 (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
        const double bound = detail::kInCircleBound * permanent + kScaledLoss;
        if (std::fabs(det) > bound) return det > 0 ? 1.0 : -1.0;
    }
    return detail::incircle_bigint(ax, ay, bx, by, cx, cy, dx, dy);
}

// The most significant component carries the sign of an expansion.
double most_significant(const double* e, int n) { return n == 0 ? 0.0 : e[n - 1]; }

// a * d - b * c for expansions of at most two components each (result at most 16).
int cross(const double* a, int na, const double* b, int nb, const double* c, int nc, const double* d, int nd, double* h)
{
    double ad[8], bc[8], work[64];
    const int n1 = multiply(a, na, d, nd, ad, work);
    const int n2 = negate(bc, multiply(b, nb, c, nc, bc, work));
    return add(ad, n1, bc, n2, h);
}

}  // namespace

namespace detail {

double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy)
{
    if (!(IsTame(ax) && IsTame(ay) && IsTame(bx) && IsTame(by) && IsTame(cx) && IsTame(cy)))
        return orient2d_scaled(ax, ay, bx, by, cx, cy);
    double acx[2], bcy[2], acy[2], bcx[2], det[16];
    const int n1 = difference(ax, cx, acx), n2 = difference(by, cy, bcy);
    const int n3 = difference(ay, cy, acy), n4 = difference(bx, cx, bcx);
    if (n1 <= 1 && n2 <= 1 && n3 <= 1 && n4 <= 1) {
        // Exact differences; on a common grid they are integers after one power-of-two
        // scaling, and the determinant is a 64-bit integer.
        const double d[4] = {n1 ? acx[0] : 0.0, n2 ? bcy[0] : 0.0, n3 ? acy[0] : 0.0, n4 ? bcx[0] : 0.0};
        const double big = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2]), std::fabs(d[3])});
        if (big == 0) return 0.0;
        int e;
        std::frexp(big, &e);
        const double f = std::ldexp(1.0, 29 - e);
        int64_t w[4];
        bool integral = true;
        for (int k = 0; k < 4 && integral; ++k) {
            const double v = d[k] * f;
            integral = v == std::trunc(v) && std::fabs(v) < 536870912.0;
            w[k] = integral ? static_cast<int64_t>(v) : 0;
        }
        if (integral) {
            const int64_t o = w[0] * w[1] - w[2] * w[3];
            return o > 0 ? 1.0 : o < 0 ? -1.0 : 0.0;
        }
    }
    return most_significant(det, cross(acx, n1, acy, n3, bcx, n4, bcy, n2, det));
}

// When the (exact) differences, scaled by one power of two to below 2^29, are all
// integers (grid coordinates), the determinant fits a 128-bit integer: far cheaper than
// expansions. False when they are not.
bool incircle_on_integers(double adx, double ady, double bdx, double bdy, double cdx, double cdy, __int128* det)
{
    const double big =
        std::max({std::fabs(adx), std::fabs(ady), std::fabs(bdx), std::fabs(bdy), std::fabs(cdx), std::fabs(cdy)});
    if (big == 0) {
        *det = 0;
        return true;
    }
    int e;
    std::frexp(big, &e);  // big < 2^e
    const double f = std::ldexp(1.0, 29 - e);
    const double v[6] = {adx * f, ady * f, bdx * f, bdy * f, cdx * f, cdy * f};
    int64_t w[6];
    for (int k = 0; k < 6; ++k) {
        if (v[k] != std::trunc(v[k]) || !(std::fabs(v[k]) < 536870912.0)) return false;
        w[k] = static_cast<int64_t>(v[k]);
    }
    const __int128 alift = static_cast<__int128>(w[0]) * w[0] + static_cast<__int128>(w[1]) * w[1];
    const __int128 blift = static_cast<__int128>(w[2]) * w[2] + static_cast<__int128>(w[3]) * w[3];
    const __int128 clift = static_cast<__int128>(w[4]) * w[4] + static_cast<__int128>(w[5]) * w[5];
    const int64_t bc = w[2] * w[5] - w[4] * w[3];  // |products| < 2^58
    const int64_t ca = w[4] * w[1] - w[0] * w[5];
    const int64_t ab = w[0] * w[3] - w[2] * w[1];
    *det = alift * bc + blift * ca + clift * ab;  // |each| < 2^59 * 2^59 = 2^118
    return true;
}

// The in-circle determinant when every coordinate difference is itself exact (points on a
// common grid, the usual degenerate case): each lift term is an exact 2 x 2 cross product
// scaled twice by a single double, all in short fixed expansions.
double incircle_exact_differences(double adx, double ady, double bdx, double bdy, double cdx, double cdy)
{
    auto lifted = [](double x, double y, const double* cr, int ncr, double* h) {
        double t1[8], t2[16], u1[8], u2[16];
        const int n1 = scale(t1, scale(cr, ncr, x, t1), x, t2);
        const int n2 = scale(u1, scale(cr, ncr, y, u1), y, u2);
        return add(t2, n1, u2, n2, h);
    };
    double a1[1] = {adx}, a2[1] = {ady}, b1[1] = {bdx}, b2[1] = {bdy}, c1[1] = {cdx}, c2[1] = {cdy};
    double bc[4], ca[4], ab[4];
    const int nbc = cross(b1, bdx != 0, c1, cdx != 0, b2, bdy != 0, c2, cdy != 0, bc);
    const int nca = cross(c1, cdx != 0, a1, adx != 0, c2, cdy != 0, a2, ady != 0, ca);
    const int nab = cross(a1, adx != 0, b1, bdx != 0, a2, ady != 0, b2, bdy != 0, ab);
    double da[32], db[32], dc[32], dab[64], det[96];
    const int na = lifted(adx, ady, bc, nbc, da);
    const int nb = lifted(bdx, bdy, ca, nca, db);
    const int nc = lifted(cdx, cdy, ab, nab, dc);
    const int nab2 = add(da, na, db, nb, dab);
    return most_significant(det, add(dab, nab2, dc, nc, det));
}

double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    if (!(IsTame(ax) && IsTame(ay) && IsTame(bx) && IsTame(by) && IsTame(cx) && IsTame(cy) && IsTame(dx) && IsTame(dy)))
        return incircle_scaled(ax, ay, bx, by, cx, cy, dx, dy);
    {
        double t;
        const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
        bool exact = true;
        double x, y;
        two_diff(ax, dx, x, t), exact &= t == 0;
        two_diff(ay, dy, y, t), exact &= t == 0;
        two_diff(bx, dx, x, t), exact &= t == 0;
        two_diff(by, dy, y, t), exact &= t == 0;
        two_diff(cx, dx, x, t), exact &= t == 0;
        two_diff(cy, dy, y, t), exact &= t == 0;
        if (exact) {
            __int128 det;
            if (incircle_on_integers(adx, ady, bdx, bdy, cdx, cdy, &det)) return det > 0 ? 1.0 : det < 0 ? -1.0 : 0.0;
            return incircle_exact_differences(adx, ady, bdx, bdy, cdx, cdy);
        }
    }
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    const int nadx = difference(ax, dx, adx), nady = difference(ay, dy, ady);
    const int nbdx = difference(bx, dx, bdx), nbdy = difference(by, dy, bdy);
    const int ncdx = difference(cx, dx, cdx), ncdy = difference(cy, dy, cdy);
    // lift = x^2 + y^2 (at most 16 components each).
    auto lift = [](const double* x, int nx, const double* y, int ny, double* h) {
        double xx[8], yy[8], work[64];
        const int a = multiply(x, nx, x, nx, xx, work);
        const int b = multiply(y, ny, y, ny, yy, work);
        return add(xx, a, yy, b, h);
    };
    double alift[16], blift[16], clift[16], bc[16], ca[16], ab[16];
    const int na = lift(adx, nadx, ady, nady, alift);
    const int nb = lift(bdx, nbdx, bdy, nbdy, blift);
    const int nc = lift(cdx, ncdx, cdy, ncdy, clift);
    const int nbc = cross(bdx, nbdx, cdx, ncdx, bdy, nbdy, cdy, ncdy, bc);  // bdx*cdy - cdx*bdy
    const int nca = cross(cdx, ncdx, adx, nadx, cdy, ncdy, ady, nady, ca);  // cdx*ady - adx*cdy
    const int nab = cross(adx, nadx, bdx, nbdx, ady, nady, bdy, nbdy, ab);  // adx*bdy - bdx*ady
    static thread_local double t1[512], t2[512], t3[512], s12[1024], det[1536], work[1024];
    const int n1 = multiply(alift, na, bc, nbc, t1, work);
    const int n2 = multiply(blift, nb, ca, nca, t2, work);
    const int n3 = multiply(clift, nc, ab, nab, t3, work);
    const int n12 = add(t1, n1, t2, n2, s12);
    return most_significant(det, add(s12, n12, t3, n3, det));
}

}  // namespace detail

}  // namespace zel_exact
