#pragma once
// The scalable construction engine: O(N log N) Delaunay with exact predicates, emitting
// the triangle list in the same form and order as the staged construction.
#include <cstddef>
#include <functional>
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

struct CDT_ScalableTin {
    // Node indices are positions in the point list given; clockwise; in the order the
    // staged construction lists them; pocket triangles (convex-hull mode) from pocket_start on.
    std::vector<Cp_dtri> triangles;
    size_t pocket_start = 0;
    // The processing order of the points (the staged construction's box-sort order).
    std::vector<int> order;
    // The twelve frame (pseudo) points, working indices n .. n+11 (n = number of points),
    // and the triangles that touch them, in listing order: dropped from the TIN, kept
    // for the stars of the points next to the frame.
    std::vector<Cp_dbl2> pseudo_points;
    std::vector<Cp_dtri> frame_triangles;
};

// points: distinct locations (no duplicates). Returns 1 on success (an empty list when all
// points are collinear or fewer than three), a negative value when it could not run:
// -1 too many points, -2 the frame cannot enclose the data (an extent that vanishes
// against the coordinates' magnitude), -3 a repeated location. Large inputs use several
// threads for the linear passes (ZEL_TIN_THREADS=n sets how many, 1 = none); the result
// is the same whatever the count.
ZELCOMMON_API int iScalableTriangulate_TRI(const std::vector<Cp_dbl2>& points, bool convex_hull, CDT_ScalableTin* out,
                                           const std::function<void(size_t done, size_t total)>& progress);

// Calls star(ring, k) for every point in processing order: ring[0] the point, ring[1 .. k]
// its neighbours clockwise, taken from the finished triangulation.
ZELCOMMON_API void ScalableStars_TRI(const std::vector<Cp_dbl2>& points, const CDT_ScalableTin& tin,
                                     const std::function<void(const int* ring, int k)>& star);
