// A level on a segment and on a triangle: the crossing of a height interval, the point of a 3-D
// segment at a level and the part of a triangle at or above it.
#include <cmath>

#include "dtm/level_crossing.h"
#include "zelcommon/dtm.h"

using internal::along_span;
using internal::level_in_span;

// Both ends of the span count as crossings, but equal heights never do, even on the level. Heights
// 10 and 20 over 0 to 100 put level 15 at 50.
int ppo_coo_on_segment(double z1, double z2, double p, double q, double level, double* out)
{
    if (!level_in_span(z1, z2, level)) {
        *out = ZEL_UNSET;
        return 0;
    }
    *out = along_span(z1, z2, p, q, level);
    return 1;
}

int ppo_coo_on_segment(double z1, double z2, int p, int q, double level, int* out)
{
    double v;
    // Computed in double and then cut toward zero: 7.5 becomes 7 and -7.5 becomes -7.
    const int rc = ppo_coo_on_segment(z1, z2, static_cast<double>(p), static_cast<double>(q), level, &v);
    *out = rc ? static_cast<int>(v) : static_cast<int>(ZEL_UNSET);
    return rc;
}

int ppo_coo_on_segment2(double z1, double z2, double x1, double y1, double x2, double y2, double level, double* x,
                        double* y)
{
    if (!level_in_span(z1, z2, level)) {
        *x = *y = ZEL_UNSET;
        return 0;
    }
    *x = along_span(z1, z2, x1, x2, level);
    *y = along_span(z1, z2, y1, y2, level);
    return 1;
}

int ppo_coo_on_segment2(double z1, double z2, const Cp_dbl2* p1, const Cp_dbl2* p2, double level, Cp_dbl2* out)
{
    return ppo_coo_on_segment2(z1, z2, p1->x, p1->y, p2->x, p2->y, level, &out->x, &out->y);
}

// Leaves out untouched when it returns 0. A computed crossing gets id 0 and exactly the level as
// its height, while an end on the level is copied whole, id included.
int segment_level_cross(const Cp_dbl3* p1, const Cp_dbl3* p2, double level, Cp_dbl3* out)
{
    if ((p1->z > level && p2->z > level) || (p1->z < level && p2->z < level)) return 0;
    // The two end tests must come before the division: once neither end is on the level and both
    // are not on one side, the heights differ and ez is not 0.
    if (p1->z == level) {
        *out = *p1;
        return 1;
    }
    if (p2->z == level) {
        *out = *p2;
        return 1;
    }
    const double ex = p2->x - p1->x, ey = p2->y - p1->y, ez = p2->z - p1->z;
    if (ex == 0.0 && ey == 0.0 && ez == 0.0) return 0;
    // The fraction of the height difference, taken along the segment (the fraction of its 3-D length
    // would overshoot p2).
    const double t = (level - p1->z) / ez;
    *out = Cp_dbl3(0, p1->x + ex * t, p1->y + ey * t, level);
    return 1;
}

// Returns the corner count, 0, 3 or 4, with the corners in order around the outline. A vertex on
// the level counts as above, so a triangle touching it with one vertex from below yields three
// coincident corners.
int triangle_level_cross(const Cp_dbl3 vertices[3], Cp_dbl3 out[4], double level)
{
    const Cp_dbl3 &p = vertices[0], &q = vertices[1], &r = vertices[2];
    const bool ap = p.z >= level, aq = q.z >= level, ar = r.z >= level;
    // The result code can be ignored because each call pairs a vertex at or above the level with
    // one below it, so a crossing exists.
    auto x = [level](const Cp_dbl3& u, const Cp_dbl3& w) {
        Cp_dbl3 c;
        segment_level_cross(&u, &w, level, &c);
        return c;
    };
    if (ap && aq && ar) {
        out[0] = p, out[1] = q, out[2] = r;
        return 3;
    }
    if (ap && !aq && !ar) {
        out[0] = p, out[1] = x(p, q), out[2] = x(p, r);
        return 3;
    }
    if (!ap && aq && !ar) {
        out[0] = q, out[1] = x(q, r), out[2] = x(q, p);
        return 3;
    }
    if (!ap && !aq && ar) {
        out[0] = r, out[1] = x(r, p), out[2] = x(r, q);
        return 3;
    }
    // Two vertices above leave a quadrilateral: the kept edge, then the crossings on the sides
    // leading to the third vertex. Heights 10, 10 and 0 at level 5 cut those sides at their
    // midpoints.
    if (ap && aq) {
        out[0] = p, out[1] = q, out[2] = x(q, r), out[3] = x(p, r);
        return 4;
    }
    if (ap && ar) {
        out[0] = p, out[1] = r, out[2] = x(r, q), out[3] = x(q, p);
        return 4;
    }
    if (aq && ar) {
        out[0] = q, out[1] = r, out[2] = x(r, p), out[3] = x(q, p);
        return 4;
    }
    return 0;
}
