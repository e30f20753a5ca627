/*
 * Provides spatial vector arithmetic and, built on it, unit vectors, polygon normals and the side
 * of a polygon a viewpoint lies on. Vectors are passed as Cp_dbl3, and the unit vector functions
 * use the id as a validity flag: 1 for a direction, 0 for none.
 */
#include <cmath>

#include "zelcommon/triangle_primitives.h"
#include "zelcommon/vectors_matrices.h"

// The result points from a to b, so swapping the arguments reverses it.
Cp_dbl3 ZelVectorDiff3(const Cp_dbl3* a, const Cp_dbl3* b) { return Cp_dbl3(b->x - a->x, b->y - a->y, b->z - a->z); }

double ZelNolm3(const Cp_dbl3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

double ZelInnerProduct3(const Cp_dbl3* a, const Cp_dbl3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

Cp_dbl3 ZelOuterProduct3(const Cp_dbl3* a, const Cp_dbl3* b)
{
    return Cp_dbl3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

Cp_dbl3 ZelUnitVector3(double azimuth, double elevation)
{
    const double ce = std::cos(elevation);
    Cp_dbl3 v(ce * std::cos(azimuth), ce * std::sin(azimuth), std::sin(elevation));
    const double len = ZelNolm3(&v);
    return Cp_dbl3(1, v.x / len, v.y / len, v.z / len);
}

Cp_dbl3 ZelUnitVector3(const Cp_dbl3* a, const Cp_dbl3* b)
{
    const Cp_dbl3 d = ZelVectorDiff3(a, b);
    const double len = ZelNolm3(&d);
    // Written as a negation so that a NaN length is caught along with zero.
    if (!(len > 0.0)) return Cp_dbl3(0, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET);
    return Cp_dbl3(1, d.x / len, d.y / len, d.z / len);
}

// Sums the cross products of successive vertices; the modulo closes the ring. The sum's length is
// twice the area, and it points to the side from which the vertices run counter-clockwise.
Cp_dbl3 ZelPolygonNormalVector3(int n, const Cp_dbl3* points)
{
    Cp_dbl3 sum(0.0, 0.0, 0.0);
    for (int i = 0; i < n; ++i) {
        const Cp_dbl3 c = ZelOuterProduct3(&points[i], &points[(i + 1) % n]);
        sum.x += c.x, sum.y += c.y, sum.z += c.z;
    }
    return sum;
}

int ZelPolygonDirection(const Cp_dbl3* view, int n, const Cp_dbl3* points)
{
    if (n < 3) return -2;
    if (n == 3) return ZelFacetDirection(view, &points[0], &points[1], &points[2]);
    const Cp_dbl3 normal = ZelPolygonNormalVector3(n, points);
    const Cp_dbl3 to_view = ZelVectorDiff3(&points[0], view);
    const double s = ZelInnerProduct3(&normal, &to_view);
    // Gives 1 when view is on the normal's side, -1 when opposite, 0 in the plane.
    return (s > 0.0) - (s < 0.0);
}

Cp_dbl3 zel_cube_center(const Cp_dbl3* a, const Cp_dbl3* b)
{
    return Cp_dbl3((a->x + b->x) / 2.0, (a->y + b->y) / 2.0, (a->z + b->z) / 2.0);
}

Cp_dbl2 zel_rectangle_center(const Cp_dbl2* a, const Cp_dbl2* b)
{
    return Cp_dbl2(0, (a->x + b->x) / 2.0, (a->y + b->y) / 2.0);
}
