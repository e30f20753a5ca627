/*
 * Builds lines and planes in space from points, solves them for a missing coordinate and
 * intersects them. A line is a start point plus t times a direction; a plane is A x + B y + C z +
 * D = 0 with a normal not scaled to unit length. The triangle test chains the pieces: it builds
 * the plane, cuts it with the segment, drops one axis and leaves the rest to point_in_tri3. The
 * segment functions report a miss as 2, while the solving ones report no solution as 0.
 */
#include <cmath>

#include "zelcommon/lines_planes.h"
#include "zelcommon/triangle_primitives.h"

namespace {

// The sign tells the side of the plane; the size is the distance times the normal's length.
double PlaneValue(const _orvane_double_plane_3_* pl, const Cp_dbl3* p)
{
    return pl->A * p->x + pl->B * p->y + pl->C * p->z + pl->D;
}

}  // namespace

unsigned char pp_space_line(const Cp_dbl3* a, const Cp_dbl3* b, _orvane_three_d_line_* line, int unit)
{
    // Without this the unit form would divide by a length of 0.
    if (a->x == b->x && a->y == b->y && a->z == b->z) return 0;
    double dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    if (unit) {
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        dx /= len, dy /= len, dz /= len;
    }
    line->flag = 0;
    line->x0 = a->x, line->y0 = a->y, line->z0 = a->z;
    line->dx = dx, line->dy = dy, line->dz = dz;
    return 1;
}

// One coordinate of p gives the line's parameter, and with it the other two.
unsigned char ZelPointOnSpaceLine(const _orvane_three_d_line_* l, Cp_dbl3* p, int mode)
{
    const int axis = mode - 101;  // 101 x, 102 y, 103 z
    if (axis < 0 || axis > 2) return 0;
    double* c[3] = {&p->x, &p->y, &p->z};
    const double o[3] = {l->x0, l->y0, l->z0}, d[3] = {l->dx, l->dy, l->dz};
    if (d[axis] == 0.0) return 0;
    // From (0, 2, 7) with direction (4, 4, 0), x = 1 gives t = 0.25 and so y = 3, z = 7.
    const double t = (*c[axis] - o[axis]) / d[axis];
    for (int k = 0; k < 3; ++k)
        if (k != axis) *c[k] = o[k] + t * d[k];
    return 1;
}

// The normal is the cross product of the two edges from p1. Collinear points also return 1, with a
// normal of 0, so the result does not reveal them. For example (0,0,1), (1,0,2), (0,1,3) give A =
// -1, B = -2, C = 1, D = -1, that is z = x + 2 y + 1.
int ThreePointPlane(const Cp_dbl3* p1, const Cp_dbl3* p2, const Cp_dbl3* p3, _orvane_double_plane_3_* plane)
{
    const double ux = p2->x - p1->x, uy = p2->y - p1->y, uz = p2->z - p1->z;
    const double vx = p3->x - p1->x, vy = p3->y - p1->y, vz = p3->z - p1->z;
    plane->flag = 0;
    plane->A = uy * vz - uz * vy;
    plane->B = uz * vx - ux * vz;
    plane->C = ux * vy - uy * vx;
    plane->D = -(plane->A * p1->x + plane->B * p1->y + plane->C * p1->z);
    return 1;
}

int CDT_Plane3D::Set(const Cp_dbl3* p1, const Cp_dbl3* p2, const Cp_dbl3* p3)
{
    _orvane_double_plane_3_ pl;
    ThreePointPlane(p1, p2, p3, &pl);
    id = 0;
    A = pl.A, B = pl.B, C = pl.C, D = pl.D;
    return 1;
}

int CDT_Plane3D::Set(const Cp_dbl3* three) { return Set(&three[0], &three[1], &three[2]); }

// The coordinate that the mode names, from the other two.
int ZelPointOnSpacePlane(const _orvane_double_plane_3_* pl, Cp_dbl3* p, int mode)
{
    const int axis = 106 - mode;  // 104 z, 105 y, 106 x
    if (axis < 0 || axis > 2) return 0;
    double* c[3] = {&p->x, &p->y, &p->z};
    const double k[3] = {pl->A, pl->B, pl->C};
    // The plane runs along this axis, or nearly so, and does not determine the coordinate; p stays
    // unchanged.
    if (std::fabs(k[axis]) < 1e-8) return 0;
    double rest = pl->D;
    for (int i = 0; i < 3; ++i)
        if (i != axis) rest += k[i] * *c[i];
    *c[axis] = -rest / k[axis];
    return 1;
}

// Returns 0 when both ends lie in the plane, 2 when both are on one side, else 1, which includes a
// single end in the plane.
int ZelCrossSpaceSegmentSpacePlane(const _orvane_double_plane_3_* plane, const Cp_dbl3* p1, const Cp_dbl3* p2,
                                   Cp_dbl3* out)
{
    const double u = PlaneValue(plane, p1), v = PlaneValue(plane, p2);
    if (u == 0.0 && v == 0.0) return 0;
    if ((u < 0.0 && v < 0.0) || (u > 0.0 && v > 0.0)) return 2;
    if (out) {
        // u and v differ here, so the divisor is not 0. Values of -1 and 3 give r = -1 / -4 =
        // 0.25.
        const double r = u / (u - v);
        out->x = p1->x + r * (p2->x - p1->x);
        out->y = p1->y + r * (p2->y - p1->y);
        out->z = p1->z + r * (p2->z - p1->z);
    }
    return 1;
}

unsigned char ZelCrossSpaceLineSpacePlane(const _orvane_double_plane_3_* pl, const _orvane_three_d_line_* l,
                                          Cp_dbl3* out)
{
    const double k = pl->A * l->dx + pl->B * l->dy + pl->C * l->dz;
    if (std::fabs(k) < 1e-8) return 0;
    const double t = -(pl->A * l->x0 + pl->B * l->y0 + pl->C * l->z0 + pl->D) / k;
    out->x = l->x0 + t * l->dx;
    out->y = l->y0 + t * l->dy;
    out->z = l->z0 + t * l->dz;
    return 1;
}

// The in-triangle test runs in the coordinate plane the triangle's normal points at most
// along, so that a vertical triangle is not tested on its flat x-y shadow.
int tri_segment_corss3(const Cp_dbl3* p1, const Cp_dbl3* p2, const Cp_dbl3* p3, const Cp_dbl3* s1, const Cp_dbl3* s2)
{
    _orvane_double_plane_3_ plane;
    ThreePointPlane(p1, p2, p3, &plane);
    Cp_dbl3 x;
    // A segment lying in the plane counts as a miss, and so does a triangle whose plane came out
    // all zero.
    if (ZelCrossSpaceSegmentSpacePlane(&plane, s1, s2, &x) != 1) return 2;
    const double ax = std::fabs(plane.A), ay = std::fabs(plane.B), az = std::fabs(plane.C);
    const auto project = [&](const Cp_dbl3* p) {
        // Dropping an axis can reverse the corner order, which does no harm as point_in_tri3
        // accepts either.
        if (az >= ax && az >= ay) return Cp_dbl3(p->x, p->y, 0.0);
        if (ay >= ax) return Cp_dbl3(p->x, p->z, 0.0);
        return Cp_dbl3(p->y, p->z, 0.0);
    };
    const Cp_dbl3 a = project(p1), b = project(p2), c = project(p3), q = project(&x);
    return point_in_tri3(&a, &b, &c, &q) ? 1 : 2;
}
