// Exact orientation and in-circle predicates by floating-point expansion arithmetic.
// The whole project compiles with -ffp-contract=off: the error-free transformations
// below rely on every operation being rounded on its own.
#include "tin/exact_predicates.h"

#include <cmath>
#include <vector>

namespace zel_exact {
namespace {

// Both public predicates evaluate their determinant in plain doubles first and return it when its
// size clears a rounding bound scaled to the terms involved. Otherwise the exact version starts
// again from the original coordinates: difference turns each subtraction into an expansion,
// multiply and add combine these without loss, and most_significant reads the result. A zero value
// is an empty expansion throughout, so the helpers accept and return empty ones.
constexpr double kEps = 1.1102230246251565e-16;  // 2^-53, half an ulp of 1
constexpr double kSplitter = 134217729.0;        // 2^27 + 1
// Relative bounds, about 3.3e-16 here and 1.1e-15 for the in-circle test, each multiplied later by
// a sum of term magnitudes.
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;

// An expansion: components of increasing magnitude, non-overlapping, no zeros.
using Expansion = std::vector<double>;

// x is the rounded sum and y its rounding error, so x + y equals a + b exactly, whichever operand
// is larger. With a = 1 and b = 2^-60, x is 1 and y is 2^-60.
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

// Cuts a into two halves short enough that products of halves are exact. 134217729 becomes hi =
// 134217728 and lo = 1. kSplitter * a must not overflow.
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
    // The partial products leave x from largest to smallest; that order keeps each subtraction
    // exact, so y ends as the error of a * b.
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// The exact difference a - b as an expansion.
Expansion difference(double a, double b)
{
    double x, y;
    two_diff(a, b, x, y);
    Expansion e;
    // The rounding error goes first to keep increasing magnitude. Equal inputs push nothing.
    if (y != 0.0) e.push_back(y);
    if (x != 0.0) e.push_back(x);
    return e;
}

// e * b exactly (scale_expansion with zero elimination).
Expansion scale(const Expansion& e, double b)
{
    Expansion h;
    if (e.empty() || b == 0.0) return h;
    h.reserve(2 * e.size());
    double q, hh;
    two_product(e[0], b, q, hh);
    if (hh != 0.0) h.push_back(hh);
    // q carries the running sum. The low product p0 must join before the high p1, so that the
    // errors come out smallest first.
    for (size_t i = 1; i < e.size(); ++i) {
        double p1, p0, sum;
        two_product(e[i], b, p1, p0);
        two_sum(q, p0, sum, hh);
        if (hh != 0.0) h.push_back(hh);
        two_sum(p1, sum, q, hh);
        if (hh != 0.0) h.push_back(hh);
    }
    if (q != 0.0 || h.empty()) h.push_back(q);
    if (h.size() == 1 && h[0] == 0.0) h.clear();
    return h;
}

// e + f exactly (merge of two expansions, then a zero-eliminating sweep).
Expansion add(const Expansion& e, const Expansion& f)
{
    // Besides being a shortcut, these returns guarantee that g[0] exists below.
    if (e.empty()) return f;
    if (f.empty()) return e;
    // Merge by magnitude, then sweep a running sum through it, keeping each exact
    // rounding error as a component: with round-to-even the result is again a
    // strongly non-overlapping expansion of increasing magnitude.
    Expansion g;
    g.reserve(e.size() + f.size());
    size_t i = 0, j = 0;
    while (i < e.size() && j < f.size()) {
        if (std::fabs(e[i]) < std::fabs(f[j]))
            g.push_back(e[i++]);
        else
            g.push_back(f[j++]);
    }
    while (i < e.size()) g.push_back(e[i++]);
    while (j < f.size()) g.push_back(f[j++]);

    Expansion h;
    h.reserve(g.size());
    double q = g[0];
    for (size_t k = 1; k < g.size(); ++k) {
        double qn, hh;
        two_sum(q, g[k], qn, hh);
        if (hh != 0.0) h.push_back(hh);
        q = qn;
    }
    // Full cancellation leaves h empty: adding {1} and {-1} sweeps to q = 0 with no error term.
    if (q != 0.0) h.push_back(q);
    return h;
}

Expansion negate(Expansion e)
{
    for (double& v : e) v = -v;
    return e;
}

// Sums one scaled copy of e per component of f; two differences of two components give at most
// eight.
Expansion multiply(const Expansion& e, const Expansion& f)
{
    Expansion r;
    for (double c : f) r = add(r, scale(e, c));
    return r;
}

// The most significant component carries the sign of an expansion.
double most_significant(const Expansion& e)
{
    return e.empty() ? 0.0 : e.back();
}

double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy)
{
    const Expansion acx = difference(ax, cx), bcy = difference(by, cy);
    const Expansion acy = difference(ay, cy), bcx = difference(bx, cx);
    return most_significant(add(multiply(acx, bcy), negate(multiply(acy, bcx))));
}

double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                      double dy)
{
    const Expansion adx = difference(ax, dx), ady = difference(ay, dy);
    const Expansion bdx = difference(bx, dx), bdy = difference(by, dy);
    const Expansion cdx = difference(cx, dx), cdy = difference(cy, dy);
    const Expansion alift = add(multiply(adx, adx), multiply(ady, ady));
    const Expansion blift = add(multiply(bdx, bdx), multiply(bdy, bdy));
    const Expansion clift = add(multiply(cdx, cdx), multiply(cdy, cdy));
    // The minors follow the cyclic order bc, ca, ab, so all three enter the determinant with a
    // plus sign. Swapping a pair would flip its term.
    const Expansion bc = add(multiply(bdx, cdy), negate(multiply(cdx, bdy)));
    const Expansion ca = add(multiply(cdx, ady), negate(multiply(adx, cdy)));
    const Expansion ab = add(multiply(adx, bdy), negate(multiply(bdx, ady)));
    const Expansion det =
        add(add(multiply(alift, bc), multiply(blift, ca)), multiply(clift, ab));
    return most_significant(det);
}

}  // namespace

double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    double sum;
    if (left > 0.0) {
        // Products of opposite sign cannot cancel, so the sign of det is already right.
        if (right <= 0.0) return det;
        sum = left + right;
    } else if (left < 0.0) {
        if (right >= 0.0) return det;
        sum = -left - right;
    } else {
        // left is zero, so det is just -right: (0,0), (1,0), (0,1) gives 1, counter-clockwise.
        return det;
    }
    const double bound = kOrientBound * sum;
    // Collinear (0,0), (1,1), (2,2) gives left = right = 2 and det = 0, below the bound, so the
    // exact version decides.
    if (det >= bound || -det >= bound) return det;
    return orient2d_exact(ax, ay, bx, by, cx, cy);
}

double orient2d(const double* a, const double* b, const double* c)
{
    return orient2d(a[0], a[1], b[0], b[1], c[0], c[1]);
}

double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                double dy)
{
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) +
                       clift * (adxbdy - bdxady);
    // The same determinant with absolute values in place of signed terms, which measures how much
    // rounding error det may hold.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = kInCircleBound * permanent;
    // The comparison is strict: when d coincides with a, det and bound are both 0 and the exact
    // version returns the zero.
    if (det > bound || -det > bound) return det;
    return incircle_exact(ax, ay, bx, by, cx, cy, dx, dy);
}

double incircle(const double* a, const double* b, const double* c, const double* d)
{
    return incircle(a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]);
}

}  // namespace zel_exact
