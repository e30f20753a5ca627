// The TIN container: its arrays, the box of its points, and the triangle containing a point.
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "dtm/tin_arrays.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"
#include "zelcommon/point_set.h"
#include "zelcommon/triangle_primitives.h"

namespace internal {

// The capacity is not stored anywhere but asked of the allocator, so *array must be null or come
// from malloc, calloc or realloc. Elements are moved as raw bytes.
bool grow_array(void** array, size_t count, size_t element)
{
    const size_t need = count * element;
    if (*array && malloc_usable_size(*array) >= need) return true;
    // Doubling, so that appending one at a time costs amortised O(1).
    size_t bytes = *array ? malloc_usable_size(*array) : 0;
    // A block of 72 usable bytes grows to 144 when 100 are needed; when 1000 are needed, the next
    // line takes 1000 instead.
    bytes = bytes < 64 ? 64 : bytes * 2;
    if (bytes < need) bytes = need;
    // Kept in a local because a failed realloc returns null while the old block stays valid and
    // owned by the caller.
    void* grown = std::realloc(*array, bytes);
    if (!grown) return false;
    *array = grown;
    return true;
}

bool alloc_ints(int32_t** array, int64_t count)
{
    // The old contents are gone even if the new allocation fails. At least one byte is requested,
    // so null means lack of memory and not an empty array.
    std::free(*array);
    *array = static_cast<int32_t*>(std::malloc(count > 0 ? static_cast<size_t>(count) * sizeof(int32_t) : 1));
    return *array != nullptr;
}

int32_t orientation_code(const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c)
{
    // The polygon rule sums the angles at the vertices. Where the smallest angle's sine exceeds 1e-6
    // (the cross product over the two longer sides: far above the rounding of either computation) the
    // sum cannot miss, and the cross product's sign is its answer; thinner triangles take the rule.
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y, wx = c.x - b.x, wy = c.y - b.y;
    // Twice the signed area in x and y, positive for counter-clockwise. For (0,0), (1,0), (0,1) it
    // is 1.
    const double cross = ux * vy - uy * vx;
    double l[3] = {ux * ux + uy * uy, vx * vx + vy * vy, wx * wx + wy * wy};
    std::sort(l, l + 3);
    // l holds squared lengths in rising order, so the root is the product of the two longer sides.
    // In the example above that is about 1.41, and 1 is far over the limit. An infinite or NaN
    // cross product goes to the polygon rule.
    if (std::isfinite(cross) && std::fabs(cross) > 1e-6 * std::sqrt(l[1] * l[2])) return cross > 0 ? 1 : 0;
    const Cp_dbl3 v[3] = {a, b, c};
    return iPolygonRotDirection(3, v);
}

// The height on the triangle's plane at p, as the queries give it: nothing for an undefined vertex
// height (never an interpolation of the unset marker), p unchanged for a vertical plane.
void height_on_triangle(const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c, Cp_dbl3* p)
{
    if (!zel_is_present(a.z) || !zel_is_present(b.z) || !zel_is_present(c.z)) {
        p->z = ZEL_UNSET;
        return;
    }
    value_in_triangle(&a, &b, &c, p);
}

// Returns only when every range is done. The ranges are disjoint and cover 0 to n - 1, but they
// run at the same time and in no fixed order, so fn must not write to data shared between ranges
// without its own locking. For n = 0 fn is not called.
void parallel_ranges(int32_t n, const std::function<void(int32_t lo, int32_t hi)>& fn)
{
    constexpr int32_t kSerial = 1 << 16;
    // hardware_concurrency may return 0 when the count is unknown; the outer max turns that into
    // 1.
    const unsigned hw = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    // With n = 200000 and 8 hardware threads this is min(8, 3 + 1) = 4 ranges of 50000 each.
    const int32_t parts = n < kSerial ? 1 : static_cast<int32_t>(std::min<int64_t>(hw, n / kSerial + 1));
    // Each range ends where the next begins, and lo(parts) is exactly n. The product needs 64
    // bits, as n times p can pass the int32 range.
    auto lo = [&](int32_t p) { return static_cast<int32_t>(int64_t{n} * p / parts); };
    std::vector<std::thread> pool;
    int32_t started = 1;  // range 0 runs here
    for (; started < parts; ++started) {
        try {
            pool.emplace_back(fn, lo(started), lo(started + 1));
        } catch (const std::system_error&) {
            break;  // no more threads: the rest runs here
        }
    }
    // Runs the ranges for which no thread could be started; normally started equals parts and the
    // loop is empty.
    for (int32_t p = started; p < parts; ++p) fn(lo(p), lo(p + 1));
    if (n > 0) fn(0, lo(1));
    // Needed before pool goes away: destroying a thread that is still joinable terminates the
    // program.
    for (std::thread& t : pool) t.join();
}

}  // namespace internal

Cp_tri_list::~Cp_tri_list() { release(); }

// Appends three new points for each triangle, without looking for equal ones, so the first
// triangle uses nodes 0, 1, 2 and the second 3, 4, 5. The edge, neighbour and hull arrays are not
// extended. The arguments must not point into this list's own points, since growing can move them.
int Cp_tri_list::add(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c)
{
    if (point_count > INT32_MAX - 3 || triangle_count == INT32_MAX) return ZEL_NO_MEMORY;
    const size_t np = static_cast<size_t>(point_count) + 3, nt = static_cast<size_t>(triangle_count) + 1;
    void* p = points;
    void* t = triangles;
    void* o = tri_orientation;
    if (!internal::grow_array(&p, np, sizeof(Cp_dbl3))) return ZEL_NO_MEMORY;
    // Each pointer is stored as soon as its array has grown, because realloc may have freed the
    // old block. If a later array fails, the counts are still the old ones and the list remains
    // consistent, just with spare room.
    points = static_cast<Cp_dbl3*>(p);
    if (!internal::grow_array(&t, nt, sizeof(Cp_dtri))) return ZEL_NO_MEMORY;
    triangles = static_cast<Cp_dtri*>(t);
    if (!internal::grow_array(&o, nt, 1)) return ZEL_NO_MEMORY;
    tri_orientation = static_cast<char*>(o);
    const int32_t first = point_count;
    points[first] = *a;
    points[first + 1] = *b;
    points[first + 2] = *c;
    triangles[triangle_count] = Cp_dtri(triangle_count, first, first + 1, first + 2);
    tri_orientation[triangle_count] = static_cast<char>(internal::orientation_code(*a, *b, *c));
    point_count += 3;
    triangle_count += 1;
    return ZEL_OK;
}

// edge_count and triangle_count must be set beforehand, as they give the sizes. The new arrays are
// not initialised.
int Cp_tri_list::alloc()
{
    bool ok = true;
    // The call stands before && ok so that it runs even after a failure; every array is replaced
    // and none keeps its old contents.
    for (int32_t*& a : edge_nodes) ok = internal::alloc_ints(&a, edge_count) && ok;
    for (int32_t*& a : edge_triangles) ok = internal::alloc_ints(&a, edge_count) && ok;
    for (int32_t*& a : triangle_edges) ok = internal::alloc_ints(&a, triangle_count) && ok;
    for (int32_t*& a : triangle_neighbours) ok = internal::alloc_ints(&a, triangle_count) && ok;
    return ok ? ZEL_OK : ZEL_NO_MEMORY;
}

void Cp_tri_list::extent()
{
    if (point_count <= 0 || !points) {
        min_corner = Cp_dbl3(0, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET);
        max_corner = min_corner;
        return;
    }
    // Starting from the first point avoids artificial limits; fmin and fmax pass over a NaN as
    // long as the other value is a number.
    min_corner = Cp_dbl3(0, points[0].x, points[0].y, points[0].z);
    max_corner = min_corner;
    for (int32_t i = 1; i < point_count; ++i) {
        const Cp_dbl3& p = points[i];
        min_corner.x = std::fmin(min_corner.x, p.x), max_corner.x = std::fmax(max_corner.x, p.x);
        min_corner.y = std::fmin(min_corner.y, p.y), max_corner.y = std::fmax(max_corner.y, p.y);
        min_corner.z = std::fmin(min_corner.z, p.z), max_corner.z = std::fmax(max_corner.z, p.z);
    }
}

// Returns 1 with p->z set from the triangle found, or 0 when there is none. A triangle with an
// undefined vertex height still counts as found, and p->z is then ZEL_UNSET.
int Cp_tri_list::including_tri(Cp_dbl3* p)
{
    // Triangles with a node outside the list are skipped (below 0 as well as at the count).
    auto contains = [&](int32_t t) {
        // Must come before the nodes are used as indexes into points.
        if (!internal::triangle_nodes_valid(*this, t)) return false;
        const Cp_dtri& d = triangles[t];
        return point_in_tri3(&points[d.node1], &points[d.node2], &points[d.node3], p) == 1;
    };
    int32_t found = -1;
    const ZelTriangleGrid* grid = internal::locator_for(this);
    // Without a locator, or with a NaN coordinate, the triangles are tested one by one in list
    // order.
    if (grid && !std::isnan(p->x) && !std::isnan(p->y)) {
        found = grid->first(p->x, p->y, contains);
    } else {
        for (int32_t t = 0; t < triangle_count && found < 0; ++t)
            if (contains(t)) found = t;
    }
    if (found < 0) return 0;
    const Cp_dtri& d = triangles[found];
    internal::height_on_triangle(points[d.node1], points[d.node2], points[d.node3], p);
    return 1;
}

// Can be called again on an empty list, as the destructor does after an explicit release: freed
// pointers are set to null and the counts to 0. The corner points keep their last values.
void Cp_tri_list::release()
{
    std::free(points);
    std::free(triangles);
    std::free(tri_orientation);
    std::free(hull);
    points = nullptr;
    triangles = nullptr;
    tri_orientation = nullptr;
    hull = nullptr;
    for (int32_t** group : {edge_nodes, edge_triangles})
        for (int i = 0; i < 2; ++i) std::free(group[i]), group[i] = nullptr;
    for (int32_t** group : {triangle_edges, triangle_neighbours})
        for (int i = 0; i < 3; ++i) std::free(group[i]), group[i] = nullptr;
    dtm_index_release_param(&dtm_index);
    // The locator is looked up by the list's address, so it has to go together with the arrays.
    internal::release_locator(this);
    point_count = triangle_count = hull_count = edge_count = 0;
}

// Recomputes the code of every triangle, for use after nodes or points have changed. An existing
// array is reused as it is and must already have room for triangle_count entries.
int dtm_set_tri_orientations(Cp_tri_list* list)
{
    if (list->triangle_count <= 0) return ZEL_OK;
    if (!list->tri_orientation) {
        list->tri_orientation = static_cast<char*>(std::malloc(static_cast<size_t>(list->triangle_count)));
        if (!list->tri_orientation) return ZEL_NO_MEMORY;
    }
    for (int32_t t = 0; t < list->triangle_count; ++t) {
        if (!internal::triangle_nodes_valid(*list, t)) {
            // Nodes outside the list give no triangle to measure, so the code is the one for
            // undetermined.
            list->tri_orientation[t] = 2;
            continue;
        }
        const Cp_dtri& d = list->triangles[t];
        list->tri_orientation[t] = static_cast<char>(
            internal::orientation_code(list->points[d.node1], list->points[d.node2], list->points[d.node3]));
    }
    return ZEL_OK;
}
