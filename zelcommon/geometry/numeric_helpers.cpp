/*
 * Small numeric helpers for powers of two, rounding, distances, linear interpolation and bounding
 * boxes. They keep no state; results come back as return values or through the caller's pointers.
 * Integer arguments are widened to double before they are subtracted, and inputs without an answer
 * give -1, 0 or ZEL_UNSET depending on the function.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zelcommon/triangle_primitives.h"
#include "zelcommon/vectors_matrices.h"

namespace {

// floor(v + 0.5) held to the int range (NaN gives 0).
int RoundToInt(double v)
{
    const double r = std::floor(v + 0.5);
    // The range is tested before the cast, since converting an out-of-range double to int is
    // undefined. The negated comparison also catches NaN.
    if (!(r >= -2147483648.0)) return std::isnan(r) ? 0 : INT32_MIN;
    if (!(r <= 2147483647.0)) return INT32_MAX;
    return static_cast<int>(r);
}

}  // namespace

int is_integer_power2(int n)
{
    // n & (n - 1) clears the lowest set bit, so only a power of two leaves 0: 8 & 7 = 0, but 12 &
    // 11 = 8.
    if (n <= 0 || (n & (n - 1)) != 0) return -1;
    int k = 0;
    while ((1 << k) != n) ++k;
    return k;
}

int find_included_power2(int n)
{
    if (n <= 0) return -1;
    // Comparing with n / 2 instead of doubling first keeps p from overflowing. For n = 12 the
    // limit is 6, so p goes 1, 2, 4, 8 and stops.
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

int find_including_power2(int n)
{
    if (n <= 1) return 1;
    // The next power would be 2^31, which does not fit an int, and the loop below would overflow
    // on its way there.
    if (n > (1 << 30)) return -1;
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

int pp_round_off_flt(float v) { return RoundToInt(v); }
int pp_round_off_dbl(double v) { return RoundToInt(v); }

// Exact comparison of the coordinates, without a tolerance; the id plays no part.
unsigned char dbl3_comp(const Cp_dbl3* a, const Cp_dbl3* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

double int2_distance(const Cp_int2* a, const Cp_int2* b)
{
    return std::hypot(static_cast<double>(b->x) - a->x, static_cast<double>(b->y) - a->y);
}
double dbl2_distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
double dbl2_distance(const Cp_dbl2* a, const Cp_dbl2* b) { return std::hypot(b->x - a->x, b->y - a->y); }
// The distance is taken in the xy plane; z is ignored.
double dbl2_distance(const Cp_dbl3* a, const Cp_dbl3* b) { return std::hypot(b->x - a->x, b->y - a->y); }

double value_segment(int a, int b, double va, double vb, int t)
{
    if (a == b) return ZEL_UNSET;
    // t is not held between a and b, so values outside extrapolate along the same line.
    return va + (vb - va) * (static_cast<double>(t) - a) / (static_cast<double>(b) - a);
}

double value_segment(int a, int b, int va, int vb, int t)
{
    if (a == b) return ZEL_UNSET;
    return va + (static_cast<double>(t) - a) / (static_cast<double>(b) - a) * (static_cast<double>(vb) - va);
}

double value_segment(const Cp_dbl2* p1, const Cp_dbl2* p2, double va, double vb, const Cp_dbl2* q)
{
    // Only one coordinate of q is used, x unless the two points share it. From (0, 0) to (4, 8)
    // with values 10 and 20, q.x = 1 gives 12.5 whatever q.y is.
    if (p1->x != p2->x) return va + (vb - va) * (q->x - p1->x) / (p2->x - p1->x);
    if (p1->y != p2->y) return va + (vb - va) * (q->y - p1->y) / (p2->y - p1->y);
    return ZEL_UNSET;
}

int check_position(double x, double y, double x0, double y0, double x1, double y1)
{
    // The lower edges belong to the box and the upper ones do not, so a point on the border of two
    // adjoining boxes is in just one.
    return x0 <= x && x < x1 && y0 <= y && y < y1;
}

void pp_tri_minimax(const Cp_dbl2* a, const Cp_dbl2* b, const Cp_dbl2* c, double* xmin, double* ymin, double* xmax,
                    double* ymax)
{
    *xmin = std::min({a->x, b->x, c->x});
    *ymin = std::min({a->y, b->y, c->y});
    *xmax = std::max({a->x, b->x, c->x});
    *ymax = std::max({a->y, b->y, c->y});
}

void RenderRectangleMinimax(const Cp_int2* corners, int* xmin, int* ymin, int* xmax, int* ymax)
{
    *xmin = *xmax = corners[0].x;
    *ymin = *ymax = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        *xmin = std::min(*xmin, corners[i].x), *xmax = std::max(*xmax, corners[i].x);
        *ymin = std::min(*ymin, corners[i].y), *ymax = std::max(*ymax, corners[i].y);
    }
}

unsigned char ZelPlaneMiniMax3(int n, const Cp_dbl3* points, Cp_dbl3* min, Cp_dbl3* max)
{
    if (n <= 0 || !points) return 0;
    // Only x and y are written; z and id of both results keep what the caller had there.
    min->x = max->x = points[0].x;
    min->y = max->y = points[0].y;
    for (int i = 1; i < n; ++i) {
        min->x = std::min(min->x, points[i].x), max->x = std::max(max->x, points[i].x);
        min->y = std::min(min->y, points[i].y), max->y = std::max(max->y, points[i].y);
    }
    return 1;
}

unsigned char ExpandRectangle(Cp_dbl2* min, Cp_dbl2* max, double factor)
{
    // Centre and half sizes are taken before the corners are overwritten. (0, 0)-(4, 2) with
    // factor 1.5 has centre (2, 1) and half sizes 3 and 1.5, giving (-1, -0.5)-(5, 2.5).
    const double cx = (min->x + max->x) / 2.0, cy = (min->y + max->y) / 2.0;
    const double hw = factor * (max->x - min->x) / 2.0, hh = factor * (max->y - min->y) / 2.0;
    min->x = cx - hw, max->x = cx + hw;
    min->y = cy - hh, max->y = cy + hh;
    return 1;
}

int GetEllipseSize(const Cp_dbl2* a, const Cp_dbl2* b)
{
    const double dx = a->x - b->x, dy = a->y - b->y;
    // Equals sqrt((dx / 2)^2 + dy^2), cut to a whole number below: dx = 6 and dy = 1 give 3.16 and
    // so 3.
    const double v = std::sqrt((dx * dx + 4.0 * dy * dy) / 4.0);
    return v < 2147483647.0 ? static_cast<int>(v) : INT32_MAX;
}

void pp_tri_minimax3(const Cp_dbl3* abc, double* xmin, double* ymin, double* zmin, double* xmax, double* ymax,
                     double* zmax)
{
    pp_tri_minimax3(&abc[0], &abc[1], &abc[2], xmin, ymin, zmin, xmax, ymax, zmax);
}
