// Point queries on a TIN: triangle properties, the triangle containing a point, the nearest node and
// the convex hull.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "dtm/tin_arrays.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"
#include "zelcommon/point_set.h"
#include "zelcommon/triangle_primitives.h"

// d, e and g are the shares of b, c and a in the determinant, so inside the triangle none has the
// sign opposite to it, whichever way the triangle turns. For a (0, 0), b (10, 0), c (0, 10) and p
// (6, 6) they are 60, 60 and -20 of 100: outside. t must hold valid properties of this same
// triangle, as b and c are not read.
int point_in_tri3p(const Cp_dbl3* a, const Cp_dbl3*, const Cp_dbl3*, const Cp_dbl3* p,
                   const _ortho_triangle_properties_* t)
{
    if (p->x < t->x_min || p->x > t->x_max || p->y < t->y_min || p->y > t->y_max) return 0;
    const double d = (p->x - a->x) * t->dy2 - (p->y - a->y) * t->dx2;
    const double e = (p->y - a->y) * t->dx1 - (p->x - a->x) * t->dy1;
    const double g = t->determinant - d - e;
    // A zero function puts p on that edge's line: inside when the other two do not disagree.
    const bool positive = d > 0 || e > 0 || g > 0, negative = d < 0 || e < 0 || g < 0;
    return positive && negative ? 0 : 1;
}

namespace internal {

void triangle_properties(const Cp_tri_list& list, int32_t t, const Cp_dbl3* viewpoints,
                         _ortho_triangle_properties_* out)
{
    _ortho_triangle_properties_& o = *out;
    // Checked before any point is read, since a node index may lie outside the list.
    if (!triangle_nodes_valid(list, t)) {
        o.valid = 0;
        o.x_min = o.y_min = o.x_max = o.y_max = ZEL_UNSET;
        o.dx1 = o.dy1 = o.dx2 = o.dy2 = o.determinant = ZEL_UNSET;
        o.facing_first = o.facing_second = -2;
        o.rotation = 2;
        return;
    }
    const Cp_dtri& d = list.triangles[t];
    const Cp_dbl3 &a = list.points[d.node1], &b = list.points[d.node2], &c = list.points[d.node3];
    o.valid = 1;
    // The third and sixth results share one field as a sink, which the next line resets.
    pp_tri_minimax3(&a, &b, &c, &o.x_min, &o.y_min, &o.unused, &o.x_max, &o.y_max, &o.unused);
    o.unused = ZEL_UNSET;
    o.rotation = orientation_code(a, b, c);
    // No direction of rotation: the box is set, but the facings, edge vectors and determinant keep
    // what *out held before, so valid must be tested before they are used.
    if (o.rotation == 2) {
        o.valid = 0;
        return;
    }
    if (!viewpoints) {
        o.facing_first = o.facing_second = -1;
    } else if (o.rotation == 1) {
        o.facing_first = ZelFacetDirection(&viewpoints[0], &a, &b, &c);
        o.facing_second = ZelFacetDirection(&viewpoints[1], &a, &b, &c);
    } else {
        // A clockwise triangle is passed in reverse order, so that both orientations of the same
        // facet face the same way.
        o.facing_first = ZelFacetDirection(&viewpoints[0], &c, &b, &a);
        o.facing_second = ZelFacetDirection(&viewpoints[1], &c, &b, &a);
    }
    // Both edge vectors start at a, the vertex point_in_tri3p measures from; the determinant is
    // twice the signed area, negative for a clockwise triangle.
    o.dx1 = b.x - a.x, o.dy1 = b.y - a.y;
    o.dx2 = c.x - a.x, o.dy2 = c.y - a.y;
    o.determinant = o.dx1 * o.dy2 - o.dx2 * o.dy1;
}

}  // namespace internal

int dtm_get_tri_properties(const Cp_tri_list* list, _ortho_triangle_properties_* out, const Cp_dbl3* viewpoints)
{
    // Each triangle writes its own element of out, which must have room for triangle_count of
    // them.
    internal::parallel_ranges(list->triangle_count, [&](int32_t lo, int32_t hi) {
        for (int32_t t = lo; t < hi; ++t) internal::triangle_properties(*list, t, viewpoints, &out[t]);
    });
    return 1;
}

// On success p->z becomes the height on the triangle found; on -1 p is left as it came.
int dtm_find_including_tri(const Cp_tri_list* list, const _ortho_triangle_properties_* properties, Cp_dbl3* p)
{
    auto contains = [&](int32_t t) {
        // The flag may have been cleared by the caller to leave a triangle out; the nodes are
        // checked against the list as it is now.
        if (!properties[t].valid || !internal::triangle_nodes_valid(*list, t)) return false;
        const Cp_dtri& d = list->triangles[t];
        return point_in_tri3p(&list->points[d.node1], &list->points[d.node2], &list->points[d.node3], p,
                              &properties[t]) == 1;
    };
    int32_t found = -1;
    const ZelTriangleGrid* grid = internal::locator_for(list);
    // Without a grid, or with a coordinate that is not a number, the list is scanned and the first
    // match ends the scan.
    if (grid && !std::isnan(p->x) && !std::isnan(p->y)) {
        found = grid->first(p->x, p->y, contains);
    } else {
        for (int32_t t = 0; t < list->triangle_count && found < 0; ++t)
            if (contains(t)) found = t;
    }
    if (found < 0) return -1;
    const Cp_dtri& d = list->triangles[found];
    internal::height_on_triangle(list->points[d.node1], list->points[d.node2], list->points[d.node3], p);
    return found;
}

namespace {

// The nearest node by a distance over the coordinates that `within` accepts; of equally near nodes
// the later one.
template <typename Within, typename Distance>
int closest(const Cp_tri_list* list, double tolerance, double* distance, Within within, Distance dist)
{
    int best = -1;
    double best_d = 0;
    for (int32_t i = 0; i < list->point_count; ++i) {
        const Cp_dbl3& q = list->points[i];
        if (!within(q)) continue;
        const double d = dist(q);
        // Written as a negation so that a distance that is not a number is refused too. The box
        // test alone lets corners through: offsets of 0.9 and 0.9 pass a tolerance of 1, but lie
        // 1.27 away.
        if (!(d <= tolerance)) continue;
        if (best < 0 || d <= best_d) best = i, best_d = d;
    }
    // With no node near enough *distance is not written; a null distance is allowed.
    if (best >= 0 && distance) *distance = best_d;
    return best;
}

}  // namespace

int dtm_find_closest_node3(const Cp_tri_list* list, const Cp_dbl3* p, double tolerance, double* distance)
{
    return closest(
        list, tolerance, distance,
        [&](const Cp_dbl3& q) {
            return std::fabs(q.x - p->x) <= tolerance && std::fabs(q.y - p->y) <= tolerance &&
                   std::fabs(q.z - p->z) <= tolerance;
        },
        [&](const Cp_dbl3& q) {
            return std::sqrt((q.x - p->x) * (q.x - p->x) + (q.y - p->y) * (q.y - p->y) + (q.z - p->z) * (q.z - p->z));
        });
}

int dtm_find_closest_node2(const Cp_tri_list* list, const Cp_dbl2* p, double tolerance, double* distance)
{
    return closest(
        list, tolerance, distance,
        [&](const Cp_dbl3& q) { return std::fabs(q.x - p->x) <= tolerance && std::fabs(q.y - p->y) <= tolerance; },
        [&](const Cp_dbl3& q) { return std::hypot(q.x - p->x, q.y - p->y); });
}

int pp_dtm_convex_hull(Cp_tri_list* list)
{
    // The old hull goes first, so each early return below leaves the list with no hull rather than
    // a stale one.
    std::free(list->hull);
    list->hull = nullptr;
    list->hull_count = 0;
    if (list->point_count < 3) return ZEL_OK;
    std::vector<Cp_dbl2> xy;
    try {
        xy.resize(static_cast<size_t>(list->point_count));
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    for (int32_t i = 0; i < list->point_count; ++i)
        xy[static_cast<size_t>(i)] = Cp_dbl2(i, list->points[i].x, list->points[i].y);
    // Room for all points lying on the hull; malloc, because the list's hull is released with
    // free.
    Cp_dbl2* hull = static_cast<Cp_dbl2*>(std::malloc(xy.size() * sizeof(Cp_dbl2)));
    if (!hull) return ZEL_NO_MEMORY;
    const int n = CreateConvexHull(list->point_count, xy.data(), hull);
    // The list does not own the buffer yet, so it is freed here.
    if (n < 0) {
        std::free(hull);
        return ZEL_NO_MEMORY;
    }
    list->hull = hull;
    list->hull_count = n;
    return ZEL_OK;
}
