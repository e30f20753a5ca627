// A single triangle with cached bounds, differences and plane.
#include <algorithm>
#include <cmath>

#include "dtm/tin_arrays.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/dtm.h"
#include "zelcommon/point_set.h"

namespace {

int sign(double v) { return (v > 0.0) - (v < 0.0); }

}  // namespace

// Fills the cache that PointInTri and ValueInTri read, so it has to run before either of them. It
// leaves valid, orientation and the two sides as they were; get sets those, but neither vertex nor
// the plane.
int CDT_Triangle3D::Set(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c)
{
    vertex[0] = *a, vertex[1] = *b, vertex[2] = *c;
    x_min = std::min({a->x, b->x, c->x});
    y_min = std::min({a->y, b->y, c->y});
    x_max = std::max({a->x, b->x, c->x});
    y_max = std::max({a->y, b->y, c->y});
    dx1 = b->x - a->x, dx2 = c->x - a->x;
    dy1 = b->y - a->y, dy2 = c->y - a->y;
    // Twice the signed area, positive when a, b, c run counter-clockwise: (0,0), (4,0), (0,3) give
    // 4 * 3 - 0 * 0 = 12.
    area2 = dx1 * dy2 - dx2 * dy1;
    const double dz1 = b->z - a->z, dz2 = c->z - a->z;
    // The plane's normal is the cross product of the edges a-b and a-c, whose z component is area2
    // itself. plane_d then makes the equation vanish at a.
    plane_a = dy1 * dz2 - dy2 * dz1;
    plane_b = dx2 * dz1 - dx1 * dz2;
    plane_c = area2;
    plane_d = -(a->x * plane_a + a->y * plane_b + a->z * plane_c);
    return 1;
}

int CDT_Triangle3D::Set(const Cp_dbl3 v[3]) { return Set(&v[0], &v[1], &v[2]); }

int CDT_Triangle3D::get(const Cp_tri_list* list, int t, const Cp_dbl3* refs)
{
    // A bad index or node still returns 1, so callers must read valid, not the result.
    if (t < 0 || t >= list->triangle_count || !internal::triangle_nodes_valid(*list, t)) {
        valid = 0;
        x_min = y_min = x_max = y_max = dx1 = dx2 = dy1 = dy2 = area2 = ZEL_UNSET;
        side_first = side_second = -2;
        orientation = 2;
        return 1;
    }
    const Cp_dtri& d = list->triangles[t];
    const Cp_dbl3 &a = list->points[d.node1], &b = list->points[d.node2], &c = list->points[d.node3];
    valid = 1;
    x_min = std::min({a.x, b.x, c.x});
    y_min = std::min({a.y, b.y, c.y});
    x_max = std::max({a.x, b.x, c.x});
    y_max = std::max({a.y, b.y, c.y});
    dx1 = b.x - a.x, dx2 = c.x - a.x;
    dy1 = b.y - a.y, dy2 = c.y - a.y;
    area2 = dx1 * dy2 - dx2 * dy1;
    orientation = internal::orientation_code(a, b, c);
    // A triangle of orientation 2 is marked invalid too, but its bounds and differences stay
    // filled in.
    if (orientation == 2) {
        valid = 0;
        return 1;
    }
    if (!refs) {
        side_first = side_second = -1;
        return 1;
    }
    // The upward normal: of the vertices counter-clockwise.
    const Cp_dbl3 n = orientation == 1 ? ZelTriNormalVector3(&a, &b, &c) : ZelTriNormalVector3(&c, &b, &a);
    // b lies on the plane, so with an upward normal the sign is 1 for a point below it, 0 on it
    // and -1 above.
    auto side = [&](const Cp_dbl3& r) { return sign(n.x * (b.x - r.x) + n.y * (b.y - r.y) + n.z * (b.z - r.z)); };
    side_first = side(refs[0]);
    side_second = side(refs[1]);
    return 1;
}

int CDT_Triangle3D::PointInTri(const Cp_dbl3* p) const
{
    if (p->x < x_min || p->x > x_max || p->y < y_min || p->y > y_max) return 0;
    const double ex = p->x - vertex[0].x, ey = p->y - vertex[0].y;
    // e1, e2 and e3 are the weights of the second, third and first vertex, scaled by area2. For
    // (0,0), (4,0), (0,3) and p = (1,1) they are 3, 4 and 5, so p is inside. Clockwise vertices
    // flip all three signs, which is why the test looks for disagreement and not for positive
    // values.
    const double e1 = ex * dy2 - dx2 * ey;
    const double e2 = dx1 * ey - ex * dy1;
    const double e3 = area2 - e1 - e2;
    // A zero function puts p on that edge's line: inside when the other two do not disagree.
    const bool positive = e1 > 0 || e2 > 0 || e3 > 0, negative = e1 < 0 || e2 < 0 || e3 < 0;
    return positive && negative ? 0 : 1;
}

int CDT_Triangle3D::ValueInTri(Cp_dbl3* p) const
{
    // A vertical or degenerate triangle has no single height at p: p->z stays untouched and the
    // result is 0.
    if (std::abs(plane_c) < 1e-8) return 0;
    p->z = -(plane_a * p->x + plane_b * p->y + plane_d) / plane_c;
    return 1;
}
