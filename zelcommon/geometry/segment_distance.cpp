/*
 * Measures the distance from a point to a segment, clamping the foot of the perpendicular to the
 * segment's ends.
 */
#include <cmath>

#include "zelcommon/segments_polygons.h"

double zel_point_segment_distance(const Cp_dbl2* p, const Cp_dbl2* a, const Cp_dbl2* b)
{
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double len2 = dx * dx + dy * dy;
    // Equal ends would divide by zero below.
    if (len2 == 0.0) return std::hypot(p->x - a->x, p->y - a->y);
    double t = ((p->x - a->x) * dx + (p->y - a->y) * dy) / len2;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return std::hypot(p->x - (a->x + t * dx), p->y - (a->y + t * dy));
}
