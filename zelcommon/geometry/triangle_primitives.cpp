/*
 * Basic triangle tests: point inside in plan, height on the facet, side facing a viewpoint, corner
 * index checks and the bounding box. The inside test and the height use signed areas and a plane,
 * so they work for either corner order, while the facing test depends on it. Failures come back as
 * return codes.
 */
#include "zelcommon/triangle_primitives.h"

#include <algorithm>
#include <cmath>

#include "zelcommon/lines_planes.h"
#include "zelcommon/point_set.h"

namespace {

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

}  // namespace

int point_in_tri3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, const Cp_dbl3* p)
{
    // Needed for a triangle without area: with corners (0,0), (1,1), (2,2) the point (3,3) makes
    // f, h and g all 0, and just the box shows that it is outside.
    if ((p->x < a->x && p->x < b->x && p->x < c->x) || (p->x > a->x && p->x > b->x && p->x > c->x) ||
        (p->y < a->y && p->y < b->y && p->y < c->y) || (p->y > a->y && p->y > b->y && p->y > c->y))
        return 0;
    // f, h and g are the weights of b, c and a, each times twice the signed area, so they sum to
    // that area.
    const double f = (p->x - a->x) * (c->y - a->y) - (c->x - a->x) * (p->y - a->y);
    const double h = (b->x - a->x) * (p->y - a->y) - (p->x - a->x) * (b->y - a->y);
    const double g = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y) - f - h;
    const int sf = Sign(f), sh = Sign(h), sg = Sign(g);
    const bool positive = sf > 0 || sh > 0 || sg > 0;
    const bool negative = sf < 0 || sh < 0 || sg < 0;
    // Mixed signs mean outside; a 0 is a point on an edge line and does not count against it. For
    // (0,0), (20,20), (10,5) the point (12,6) gives 0, -120 and 20, so it is outside.
    return positive && negative ? 0 : 1;
}

int value_in_triangle(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, Cp_dbl3* p)
{
    _orvane_double_plane_3_ plane;
    ThreePointPlane(a, b, c, &plane);
    // A vertical facet has no single height at a point; p keeps its z.
    if (std::fabs(plane.C) < 1e-8) return 0;
    p->z = -(plane.A * p->x + plane.B * p->y + plane.D) / plane.C;
    return 1;
}

int ZelFacetDirection(const Cp_dbl3* viewpoint, const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, Cp_dbl3* normal)
{
    // Compares addresses, not coordinates: distinct objects with equal coordinates go on to the
    // normal and return 0 there.
    if (a == b || b == c || a == c) return -1;
    const Cp_dbl3 n = ZelTriNormalVector3(a, b, c);
    if (normal) *normal = n;
    if (!zel_is_present(n.x)) return 0;
    const double s = (viewpoint->x - b->x) * n.x + (viewpoint->y - b->y) * n.y + (viewpoint->z - b->z) * n.z;
    return Sign(s);
}

// The indices are written even when the result is 0, so check it before using them.
int tri_vertices(const Cp_dtri* tri, int node_count, int* i, int* j, int* k)
{
    *i = tri->node1;
    *j = tri->node2;
    *k = tri->node3;
    return tri_vertices(tri, node_count);
}

int tri_vertices(const Cp_dtri* tri, int node_count)
{
    const auto valid = [node_count](int32_t v) { return v >= 0 && v < node_count; };
    return valid(tri->node1) && valid(tri->node2) && valid(tri->node3) ? 1 : 0;
}

void pp_tri_minimax3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, double* xmin, double* ymin, double* zmin,
                     double* xmax, double* ymax, double* zmax)
{
    *xmin = std::min({a->x, b->x, c->x});
    *ymin = std::min({a->y, b->y, c->y});
    *zmin = std::min({a->z, b->z, c->z});
    *xmax = std::max({a->x, b->x, c->x});
    *ymax = std::max({a->y, b->y, c->y});
    *zmax = std::max({a->z, b->z, c->z});
}
