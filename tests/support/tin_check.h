#pragma once
// An exact judge of triangle lists for tests: is this a valid (Delaunay) triangulation?
#include <cstddef>
#include <string>
#include <vector>

#include "zelcommon/value_types.h"

namespace zel_test {

struct TinCheckOptions {
    // The first clockwise_count triangles must be clockwise (y up); the rest may have
    // either orientation (pocket triangles of the convex-hull mode are counter-clockwise).
    size_t clockwise_count = static_cast<size_t>(-1);
    // No point of the list strictly inside any triangle's circumcircle.
    bool delaunay = true;
    // The triangles cover the convex hull of all points (every point a node, total area
    // equal to the hull's).
    bool cover_hull = false;
};

// Empty when the triangles (node indices into points) form a valid triangulation: nodes in
// range and distinct, no zero-area triangle, orientation as asked, every undirected edge in
// at most two triangles and those on opposite sides, no two triangles overlapping, and the
// empty-circle property, all decided with exact predicates. Otherwise the first fault found.
std::string CheckTriangulation(const std::vector<Cp_dbl2>& points, const std::vector<Cp_dtri>& triangles,
                               const TinCheckOptions& options = {});

}  // namespace zel_test
