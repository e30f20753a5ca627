/*
 * Computes the in-centre, orientation, slope and aspect of a triangle, with slope and aspect in
 * degrees. The three slope and aspect functions share Measure, which rejects unset heights, orders
 * the corners by the mode and reads both angles off the normal. They differ in what they return
 * when that fails.
 */
#include <cmath>
#include <utility>

#include "zelcommon/angles.h"
#include "zelcommon/lines_planes.h"
#include "zelcommon/point_set.h"
#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

// ok can be false while slope is set: a triangle without a normal has slope 0 but no aspect.
struct Facet {
    bool ok = false;
    double slope = ZEL_UNSET;
    double aspect = ZEL_UNSET;
};

// The vertex order that the mode asks for; false when the projection has no orientation.
bool Ordered(const Cp_dbl3*& b, const Cp_dbl3*& c, const Cp_dbl3* a, short mode)
{
    // Mode 0 keeps the order given and 1 swaps; other modes swap if the corners run
    // counter-clockwise, which is rot 1.
    bool swap = mode == 1;
    if (mode != 0 && mode != 1) {
        const int rot = TriangleRotationDirection3(a, b, c);
        if (rot == 2) return false;
        swap = rot == 1;
    }
    if (swap) std::swap(b, c);
    return true;
}

Facet Measure(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, short mode)
{
    Facet f;
    if (!zel_is_present(a->z) || !zel_is_present(b->z) || !zel_is_present(c->z)) return f;
    if (!Ordered(b, c, a, mode)) return f;
    const Cp_dbl3 n = ZelTriNormalVector3(a, c, b);  // points up for a clockwise triangle
    if (!zel_is_present(n.x)) {
        f.slope = 0.0;  // the slope function's value for a degenerate triangle
        return f;
    }
    f.ok = true;
    // A normal that points down has a negative n.z and so a negative slope. A vertical facet would
    // divide by 0, hence the fixed 90.
    f.slope = n.z == 0.0 ? 90.0 : std::atan(std::sqrt(n.x * n.x + n.y * n.y) / n.z) * kDegrees;
    f.aspect = n.x == 0.0 && n.y == 0.0 ? 0.0 : get_angle_atan(0.0, 0.0, n.x, n.y) * kDegrees;
    return f;
}

}  // namespace

Cp_dbl2 TriInnerCenter2(const Cp_dbl2* a, const Cp_dbl2* b, const Cp_dbl2* c)
{
    const double la = std::hypot(c->x - b->x, c->y - b->y);
    const double lb = std::hypot(a->x - c->x, a->y - c->y);
    const double lc = std::hypot(b->x - a->x, b->y - a->y);
    const double sum = la + lb + lc;
    // The perimeter is 0 when the corners coincide, and that point is then the centre.
    if (sum == 0.0) return Cp_dbl2(0, a->x, a->y);
    // Each corner is weighted by the side opposite it. For (0,0), (4,0), (0,3) the sides are 5, 3,
    // 4, so x = 3 * 4 / 12 = 1 and y = 4 * 3 / 12 = 1.
    return Cp_dbl2(0, (la * a->x + lb * b->x + lc * c->x) / sum, (la * a->y + lb * b->y + lc * c->y) / sum);
}

Cp_dbl3 TriInnerCenter3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c)
{
    const double la = Cp_dbl3_distance(b, c), lb = Cp_dbl3_distance(c, a), lc = Cp_dbl3_distance(a, b);
    const double sum = la + lb + lc;
    if (sum == 0.0) return Cp_dbl3(0, a->x, a->y, a->z);
    return Cp_dbl3(0, (la * a->x + lb * b->x + lc * c->x) / sum, (la * a->y + lb * b->y + lc * c->y) / sum,
                   (la * a->z + lb * b->z + lc * c->z) / sum);
}

int TriangleRotationDirection3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c)
{
    const Cp_dbl3 tri[3] = {*a, *b, *c};
    return iPolygonRotDirection(3, tri);
}

double dZelTriangleAspect3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, short mode)
{
    return Measure(a, b, c, mode).aspect;
}

double dZelTriangleSlope3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, short mode)
{
    // Ignores ok, so a triangle without a normal gives 0 here, where sZelTriangleSlopeAspect3
    // gives unset.
    return Measure(a, b, c, mode).slope;
}

short sZelTriangleSlopeAspect3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, double* aspect, double* slope,
                               short mode)
{
    const Facet f = Measure(a, b, c, mode);
    *aspect = f.ok ? f.aspect : ZEL_UNSET;
    *slope = f.ok ? f.slope : ZEL_UNSET;
    return f.ok ? 1 : 0;
}
