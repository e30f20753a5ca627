/*
 * Stores spatial points in a growable array with a type flag and an extent, and groups such lists
 * into sets with a common range. Storage changes hand points, count and capacity together to the
 * PointArray helpers, so these three fields belong in step. The extent is refreshed by minimax and
 * its callers, such as both set overloads; add and alloc leave it as it was. Code that reads the
 * stored box therefore needs minimax after such edits.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "point_array.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/segments_polygons.h"

namespace {
using Array = zel_internal::PointArray<Cp_dbl3>;
}  // namespace

Cp_list_dbl3::Cp_list_dbl3() : type(0), count(0), points(nullptr), min(), max(), name{}, capacity(0) {}

int Cp_list_dbl3::add(Cp_dbl3 p) { return Array::Append(points, count, capacity, p); }
int Cp_list_dbl3::add(int32_t id, double x, double y, double z) { return add(Cp_dbl3(id, x, y, z)); }
int Cp_list_dbl3::add(double x, double y, double z) { return add(Cp_dbl3(0, x, y, z)); }

int Cp_list_dbl3::alloc() { return Array::Replace(points, count, capacity, count); }
int Cp_list_dbl3::alloc(int n) { return Array::Replace(points, count, capacity, n); }

int Cp_list_dbl3::set(int n, const Cp_dbl3* pts, int type_)
{
    const int rc = Array::Assign(points, count, capacity, n, pts);
    if (rc != 1) return rc;
    type = type_;
    // The result is ignored: with no points minimax returns 0 and the previous extent stays.
    minimax();
    return 1;
}

int Cp_list_dbl3::set(int n, const double* x, const double* y, const double* z, int type_)
{
    if (n < 0 || (n > 0 && (!x || !y || !z))) return 0;
    const int rc = Array::Replace(points, count, capacity, n);
    if (rc != 1) return rc;
    // Each point's id becomes its index, so three coordinates give ids 0, 1 and 2.
    for (int i = 0; i < n; ++i) points[i] = Cp_dbl3(i, x[i], y[i], z[i]);
    type = type_;
    minimax();
    return 1;
}

void Cp_list_dbl3::release() { Array::Free(points, count, capacity); }

int Cp_list_dbl3::minimax()
{
    if (count <= 0 || !points) return 0;
    min.x = max.x = points[0].x;
    min.y = max.y = points[0].y;
    min.z = max.z = points[0].z;
    for (int i = 1; i < count; ++i) {
        const Cp_dbl3& p = points[i];
        min.x = std::min(min.x, p.x), max.x = std::max(max.x, p.x);
        min.y = std::min(min.y, p.y), max.y = std::max(max.y, p.y);
        min.z = std::min(min.z, p.z), max.z = std::max(max.z, p.z);
    }
    return 1;
}

int Cp_list_dbl3::minimax(Cp_dbl3* out_min, Cp_dbl3* out_max)
{
    if (!minimax()) return 0;
    *out_min = min;
    *out_max = max;
    return 1;
}

int Cp_list_dbl3::func_get_extent() { return minimax(); }

double Cp_list_dbl3::length() const { return PassLengthDbl3(count, points, type != 0); }

// Twice the area of the x-y projection: a 4 by 3 rectangle gives 24.
double Cp_list_dbl3::plane_area() const { return polygon_area3(count, points); }

double Cp_list_dbl3::plane_zstat()
{
    // Refreshes the stored extent as a side effect and rules out a division by a zero count below.
    if (!minimax()) return ZEL_UNSET;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += points[i].z;
    return sum / count;
}

int Cp_list_dbl3::plane_point_in_polygon3(const Cp_dbl3* p) const
{
    if (count <= 0 || !points) return 0;
    // Being const, this passes the stored box without recomputing it.
    return ZelPlanePointInPolygon3(count, points, p, &min, &max);
}

// Weights each height within the radius by the inverse squared planar distance. Heights 10 at
// distance 0.5 and 20 at 1.5 weigh 4 and 0.444, giving 48.89 / 4.444 = 11.
double Cp_list_dbl3::interpolate(double x, double y, double radius) const
{
    if (!(radius > 0.0) || count <= 0) return ZEL_UNSET;
    const double r2 = radius * radius;
    double weighted = 0.0, weights = 0.0;
    for (int i = 0; i < count; ++i) {
        const Cp_dbl3& p = points[i];
        const double dx = p.x - x, dy = p.y - y;
        if (std::fabs(dx) > radius || std::fabs(dy) > radius) continue;
        const double g = dx * dx + dy * dy;
        // An exact planar hit ends the search, since its weight would divide by zero.
        if (g == 0.0) return p.z;
        if (g > r2) continue;
        weighted += p.z / g;
        weights += 1.0 / g;
    }
    return weights > 0.0 ? weighted / weights : ZEL_UNSET;
}

double Cp_list_dbl3::interpolate(Cp_dbl2 p, double radius) const { return interpolate(p.x, p.y, radius); }

// ---- Cpp_3d_plines ----

Cpp_3d_plines::Cpp_3d_plines() : count(0), lines(nullptr), min(), max() {}

int Cpp_3d_plines::alloc(int n)
{
    // Refused before release, so a negative n leaves the existing lines in place.
    if (n < 0) return 0;
    release();
    lines = zel_internal::PointArray<Cp_list_dbl3>::NewDefault(n);
    if (!lines) return zel_internal::kListMemory;
    count = n;
    return 1;
}

void Cpp_3d_plines::release()
{
    // std::free runs no destructors, so each line's points must go before the array holding them.
    for (int i = 0; i < count && lines; ++i) lines[i].release();
    std::free(lines);
    lines = nullptr;
    count = 0;
}

int Cpp_3d_plines::func_get_range()
{
    bool found = false;
    for (int i = 0; i < count && lines; ++i) {
        const Cp_list_dbl3& l = lines[i];
        for (int k = 0; k < l.count && l.points; ++k) {
            const Cp_dbl3& p = l.points[k];
            // The first point found seeds both corners; without any point min and max keep their
            // old values.
            if (!found) {
                min.x = max.x = p.x, min.y = max.y = p.y, min.z = max.z = p.z;
                found = true;
            }
            min.x = std::min(min.x, p.x), min.y = std::min(min.y, p.y), min.z = std::min(min.z, p.z);
            max.x = std::max(max.x, p.x), max.y = std::max(max.y, p.y), max.z = std::max(max.z, p.z);
        }
    }
    return found ? 1 : 0;
}
