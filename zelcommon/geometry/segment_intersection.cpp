#include "zelcommon/segments_polygons.h"

#include <algorithm>

namespace {

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

// The four differences that place a segment's end point between the ends of the other
// segment, on the axis that the other segment is not parallel to (both 0 on the other axis).
bool SignsDiffer(double a1, double a2, double b1, double b2, bool use_a)
{
    return use_a ? Sign(a1) != Sign(a2) : Sign(b1) != Sign(b2);
}

struct Relation {
    int code;  // 0 parallel, 1 crossing (or a crossing to compute), 2 apart, 3 touching
    double r;  // parameter of the crossing along p1 -> p2 (t / m)
};

// Steps shared by segments_intersect and segments_crossing. with_touch adds the end-point
// tests: an end point counts as touching when it lies on the other segment's line and between
// that segment's ends.
Relation Relate(const Cp_dbl2& p1, const Cp_dbl2& p2, const Cp_dbl2& p3, const Cp_dbl2& p4, bool with_touch)
{
    if (std::max(p1.x, p2.x) < std::min(p3.x, p4.x) || std::max(p3.x, p4.x) < std::min(p1.x, p2.x) ||
        std::max(p1.y, p2.y) < std::min(p3.y, p4.y) || std::max(p3.y, p4.y) < std::min(p1.y, p2.y))
        return {2, 0.0};

    const double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y;
    const double dx2 = p4.x - p3.x, dy2 = p4.y - p3.y;
    const double m = dx1 * dy2 - dx2 * dy1;
    if (m == 0.0) return {with_touch ? 0 : 2, 0.0};

    const double gx = p4.x - p1.x, gy = p4.y - p1.y;
    const double hx = p3.x - p1.x, hy = p3.y - p1.y;
    const double kx = p4.x - p2.x, ky = p4.y - p2.y;
    const double lx = p3.x - p2.x, ly = p3.y - p2.y;
    const double t = gx * dy2 - dx2 * gy;  // p1 on the line p3-p4 when 0
    const double s = dx1 * gy - dy1 * gx;  // p4 on the line p1-p2 when 0
    if (with_touch) {
        if (t == 0.0 && SignsDiffer(gx, hx, gy, hy, gx != 0.0 || dx2 != 0.0)) return {3, 0.0};
        if (s == 0.0 && SignsDiffer(gx, kx, gy, ky, gx != 0.0 || dx1 != 0.0)) return {3, 0.0};
        if (dy2 * lx - dx2 * ly == 0.0 && SignsDiffer(lx, kx, ly, ky, lx != 0.0 || dx2 != 0.0)) return {3, 0.0};
        if (dx1 * hy - dy1 * hx == 0.0 && SignsDiffer(hx, lx, hy, ly, hx != 0.0 || dx1 != 0.0)) return {3, 0.0};
    }
    const int ss = Sign(s);
    if (Sign(t) != ss || Sign(m - t) != ss || Sign(m - s) != ss) return {2, 0.0};
    return {1, t / m};
}

// Step 5: the crossing point, when asked for, must lie strictly inside p1-p2.
int Finish(const Relation& rel, const Cp_dbl2& p1, const Cp_dbl2& p2, Cp_dbl2* out)
{
    if (rel.code != 1 || !out) return rel.code;
    if (!(rel.r > 0.0 && rel.r < 1.0)) return 2;
    out->x = p1.x + rel.r * (p2.x - p1.x);
    out->y = p1.y + rel.r * (p2.y - p1.y);
    return 1;
}

}  // namespace

int segments_intersect(const Cp_dbl2* p1, const Cp_dbl2* p2, const Cp_dbl2* p3, const Cp_dbl2* p4, Cp_dbl2* out)
{
    return Finish(Relate(*p1, *p2, *p3, *p4, true), *p1, *p2, out);
}

int SegmentsIntersect(Cp_dbl2 p1, Cp_dbl2 p2, Cp_dbl2 p3, Cp_dbl2 p4, Cp_dbl2* out)
{
    Cp_dbl2 crossing(0, ZEL_UNSET, ZEL_UNSET);
    const int rel = segments_intersect(&p1, &p2, &p3, &p4, out ? &crossing : nullptr);
    if (out) {
        out->x = rel == 1 ? crossing.x : ZEL_UNSET;
        out->y = rel == 1 ? crossing.y : ZEL_UNSET;
    }
    return rel;
}

int segments_crossing(const Cp_dbl2* p1, const Cp_dbl2* p2, const Cp_dbl2* p3, const Cp_dbl2* p4, Cp_dbl2* out)
{
    return Finish(Relate(*p1, *p2, *p3, *p4, false), *p1, *p2, out);
}
