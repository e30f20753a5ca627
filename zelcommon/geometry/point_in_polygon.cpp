#include <algorithm>

#include "polygon_internal.h"
#include "zelcommon/segments_polygons.h"

namespace {

// Works on the x and y of either point type.
template <typename P>
bool OnSegment(const P& a, const P& b, double px, double py)
{
    if (px < std::min(a.x, b.x) || px > std::max(a.x, b.x) || py < std::min(a.y, b.y) || py > std::max(a.y, b.y))
        return false;
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x) == 0.0;
}

// Extent test, then the boundary, then the crossing number of a ray from p towards -x: an
// edge counts when one end lies strictly above p.y and the other does not, and it passes left
// of p. Counting half-open in y takes every vertex on the ray's line once or not at all.
template <typename P>
int PointInPolygon(int n, const P* v, double px, double py, double xmin, double ymin, double xmax, double ymax)
{
    if (px < xmin || px > xmax || py < ymin || py > ymax) return 0;
    bool inside = false;
    for (int j = 0, i = n - 1; j < n; i = j++) {
        const P& a = v[i];
        const P& b = v[j];
        // An edge wholly above or below p can neither hold p nor cross the ray: most edges end here.
        if ((py < a.y && py < b.y) || (py > a.y && py > b.y)) continue;
        if (OnSegment(a, b, px, py)) return 1;
        const bool a_above = a.y > py;
        if (a_above == (b.y > py)) continue;
        const P& lo = a_above ? b : a;
        const P& hi = a_above ? a : b;
        // p lies right of the upward edge lo -> hi exactly when the edge passes left of p.
        if ((hi.x - lo.x) * (py - lo.y) - (hi.y - lo.y) * (px - lo.x) < 0.0) inside = !inside;
    }
    return inside ? 1 : 0;
}

template <typename P>
void PlanarExtent(int n, const P* v, double* xmin, double* ymin, double* xmax, double* ymax)
{
    *xmin = *xmax = v[0].x;
    *ymin = *ymax = v[0].y;
    for (int i = 1; i < n; ++i) {
        *xmin = std::min(*xmin, v[i].x);
        *xmax = std::max(*xmax, v[i].x);
        *ymin = std::min(*ymin, v[i].y);
        *ymax = std::max(*ymax, v[i].y);
    }
}

template <typename P>
int Test(int n, const P* polygon, const P* p, const P* min, const P* max)
{
    if (n <= 0 || !polygon) return 0;
    double x0, y0, x1, y1;
    if (min && max) {
        x0 = min->x, y0 = min->y, x1 = max->x, y1 = max->y;
    } else {
        PlanarExtent(n, polygon, &x0, &y0, &x1, &y1);
    }
    return PointInPolygon(n, polygon, p->x, p->y, x0, y0, x1, y1);
}

}  // namespace

namespace zel_internal {

bool OnPolygonBoundary(int n, const Cp_dbl2* v, double px, double py)
{
    for (int j = 0, i = n - 1; j < n; i = j++)
        if (OnSegment(v[i], v[j], px, py)) return true;
    return false;
}

}  // namespace zel_internal

int ZelPointInPolygon2(int n, const Cp_dbl2* polygon, const Cp_dbl2* p, const Cp_dbl2* min, const Cp_dbl2* max)
{
    return Test(n, polygon, p, min, max);
}

int ZelPlanePointInPolygon3(int n, const Cp_dbl3* polygon, const Cp_dbl3* p, const Cp_dbl3* min, const Cp_dbl3* max)
{
    return Test(n, polygon, p, min, max);
}
