/*
 * Measures polygons, polylines, triangles, tetrahedra and boxes, and gives distances and slopes
 * between points. Two templates do the area and length work for planar and spatial points alike;
 * the public functions pass straight through to them. Areas of spatial polygons use x and y only,
 * while lengths include z.
 */
#include <algorithm>
#include <cmath>

#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <typename P>
double TwiceArea(int n, const P* v)
{
    if (n <= 2 || !v) return 0.0;
    double sum = 0.0;
    // Sums trapezoids under the edges, with prev starting at the last vertex to include the
    // closing edge. For the unit square (0,0), (1,0), (1,1), (0,1) only the top edge counts: (1 +
    // 1) * (1 - 0) = 2, twice the area. The sign tells the walking direction and is dropped below.
    for (int i = 0, prev = n - 1; i < n; prev = i++) sum += (v[prev].y + v[i].y) * (v[prev].x - v[i].x);
    return std::fabs(sum);
}

double Length(const Cp_dbl2& a, const Cp_dbl2& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Length(const Cp_dbl3& a, const Cp_dbl3& b) { return Cp_dbl3_distance(&a, &b); }

template <typename P>
double PathLength(int n, const P* v, int closed)
{
    if (n < 1 || !v) return 0.0;
    double sum = 0.0;
    for (int i = 1; i < n; ++i) sum += Length(v[i - 1], v[i]);
    // A closed path of two points counts its one edge both ways.
    if (closed && n > 1) sum += Length(v[n - 1], v[0]);
    return sum;
}

}  // namespace

double polygon_area(int n, const Cp_dbl2* polygon) { return TwiceArea(n, polygon); }
double polygon_area3(int n, const Cp_dbl3* polygon) { return TwiceArea(n, polygon); }

double polygon_perimeter(int n, const Cp_dbl2* polygon, int closed) { return PathLength(n, polygon, closed); }
double PassLengthDbl2(int n, const Cp_dbl2* polyline, int closed) { return PathLength(n, polyline, closed); }
double PassLengthDbl3(int n, const Cp_dbl3* polyline, int closed) { return PathLength(n, polyline, closed); }

double polygon_zrange(int n, const Cp_dbl3* polyline)
{
    if (n <= 0 || !polyline) return 0.0;
    const auto [lo, hi] =
        std::minmax_element(polyline, polyline + n, [](const Cp_dbl3& a, const Cp_dbl3& b) { return a.z < b.z; });
    return hi->z - lo->z;
}

double triangle_area2(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r)
{
    return std::fabs((p->x - r->x) * (q->y - r->y) - (p->y - r->y) * (q->x - r->x)) / 2.0;
}

double triangle_area3(const Cp_dbl3* p, const Cp_dbl3* q, const Cp_dbl3* r)
{
    const double ax = p->x - r->x, ay = p->y - r->y, az = p->z - r->z;
    const double bx = q->x - r->x, by = q->y - r->y, bz = q->z - r->z;
    // The cross product of two sides from r; half its length is the area.
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) / 2.0;
}

double tetrahedron_volume(const Cp_dbl3* p, const Cp_dbl3* q, const Cp_dbl3* r, const Cp_dbl3* w)
{
    const double ax = p->x - r->x, ay = p->y - r->y, az = p->z - r->z;
    const double bx = q->x - r->x, by = q->y - r->y, bz = q->z - r->z;
    const double cx = w->x - r->x, cy = w->y - r->y, cz = w->z - r->z;
    // The sign depends on corner order: swapping two corners flips it, so take the absolute value
    // for a plain volume.
    return (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
}

int PointInRectangle(const Cp_dbl2* p, const Cp_dbl2* min, const Cp_dbl2* max)
{
    // Points on the border count as inside.
    return p->x >= min->x && p->x <= max->x && p->y >= min->y && p->y <= max->y;
}

int PointInCube(const Cp_dbl3* p, const Cp_dbl3* min, const Cp_dbl3* max)
{
    return p->x >= min->x && p->x <= max->x && p->y >= min->y && p->y <= max->y && p->z >= min->z && p->z <= max->z;
}

double Cp_dbl3_distance(const Cp_dbl3* a, const Cp_dbl3* b)
{
    const double dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Cp_dbl3_pln_distance(const Cp_dbl3* a, const Cp_dbl3* b, int plane)
{
    // 201 drops z, 202 drops x and 203 drops y; another code gives -1, which no distance can be.
    switch (plane) {
        case 201:
            return std::hypot(b->x - a->x, b->y - a->y);
        case 202:
            return std::hypot(b->y - a->y, b->z - a->z);
        case 203:
            return std::hypot(b->x - a->x, b->z - a->z);
        default:
            return -1.0;
    }
}

double AngleDoubleCoordinate3(const Cp_dbl3* a, const Cp_dbl3* b)
{
    const double planar = std::hypot(b->x - a->x, b->y - a->y);
    const double dz = b->z - a->z;
    // Without planar offset the slope is vertical; two equal points also give -pi/2.
    if (planar == 0.0) return dz > 0.0 ? kPi / 2.0 : -kPi / 2.0;
    return std::atan(dz / planar);
}
