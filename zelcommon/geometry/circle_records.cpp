/*
 * Works with circles held as plain records: it builds one on a diameter, tests points against it
 * and turns it into a polygon. It also finds the circle through three points. The box stored by
 * Diameter is what point_in_circle checks first, so a record filled by hand needs min and max as
 * well.
 */
#include <cmath>

#include "zelcommon/lines_planes.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

_orvane_double_circle_ Diameter(double ax, double ay, double bx, double by)
{
    _orvane_double_circle_ c;
    c.centre = Cp_dbl2(0, (ax + bx) / 2.0, (ay + by) / 2.0);
    c.radius = std::hypot(bx - ax, by - ay) / 2.0;
    c.min = Cp_dbl2(0, c.centre.x - c.radius, c.centre.y - c.radius);
    c.max = Cp_dbl2(0, c.centre.x + c.radius, c.centre.y + c.radius);
    return c;
}

}  // namespace

_orvane_double_circle_ get_circle_end(const Cp_dbl2* a, const Cp_dbl2* b) { return Diameter(a->x, a->y, b->x, b->y); }
_orvane_double_circle_ get_circle_end(const Cp_dbl3* a, const Cp_dbl3* b) { return Diameter(a->x, a->y, b->x, b->y); }

int point_in_circle(const Cp_dbl2* p, const _orvane_double_circle_* c)
{
    if (p->x < c->min.x || p->x > c->max.x || p->y < c->min.y || p->y > c->max.y) return 0;
    return std::hypot(p->x - c->centre.x, p->y - c->centre.y) <= c->radius ? 1 : 0;
}

// Needs room for n points in out. They run counter-clockwise from +x, and the first is not
// repeated at the end: n = 4 gives 0, 90, 180 and 270 degrees.
int pal_circle_to_polygon(const _orvane_double_circle_* c, int n, Cp_dbl2* out)
{
    if (n < 3) return 0;
    const double step = kTwoPi / n;
    double angle = 0.0;
    for (int k = 0; k < n && angle <= kTwoPi; ++k, angle += step)
        out[k] = Cp_dbl2(k, c->centre.x + c->radius * std::cos(angle), c->centre.y + c->radius * std::sin(angle));
    return 1;
}

// Relative to a, so that map coordinates lose nothing to cancellation.
double OuterCircle(const Cp_dbl2* a, const Cp_dbl2* b, const Cp_dbl2* c, Cp_dbl2* centre)
{
    const double bx = b->x - a->x, by = b->y - a->y;
    const double cx = c->x - a->x, cy = c->y - a->y;
    const double d = 2.0 * (bx * cy - by * cx);
    // Points on one line, or coinciding, have no such circle; -1 is returned and centre is left
    // untouched.
    if (d == 0.0) return -1.0;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // For (0,0), (2,0) and (0,2), d is 8 and both squares are 4, so the centre is (1,1).
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    centre->x = a->x + ux;
    centre->y = a->y + uy;
    return std::hypot(ux, uy);
}
