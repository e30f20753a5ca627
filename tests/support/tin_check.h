#pragma once
// An exact judge of triangle lists for tests: is this a valid (Delaunay) triangulation?
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zelcommon/value_types.h"

namespace zel_test {

struct TinCheckOptions {
    // The first clockwise_count triangles must be clockwise (y up); the rest may have
    // either orientation (pocket triangles of the convex-hull mode are counter-clockwise).
    size_t clockwise_count = static_cast<size_t>(-1);
    // Every triangle counter-clockwise instead (the mesh's own records).
    bool counter_clockwise = false;
    // No point of the list strictly inside any triangle's circumcircle.
    bool delaunay = true;
    // The triangles cover the convex hull of all points (every point a node, total area
    // equal to the hull's).
    bool cover_hull = false;
    // When set, the number of boundary edges (those in one triangle only) must be this.
    size_t boundary_edges = static_cast<size_t>(-1);
};

// Empty when the triangles (node indices into points) form a valid triangulation: nodes in
// range and distinct, no zero-area triangle, orientation as asked, every undirected edge in
// at most two triangles and those on opposite sides, no two triangles overlapping, and the
// empty-circle property, all decided with exact predicates. Otherwise the first fault found.
std::string CheckTriangulation(const std::vector<Cp_dbl2>& points, const std::vector<Cp_dtri>& triangles,
                               const TinCheckOptions& options = {});

// Orientation of a, b, c (points[i]): +1 counter-clockwise, -1 clockwise, 0 collinear; exact.
int Orientation(const std::vector<Cp_dbl2>& points, int a, int b, int c);

// Number of points on the convex hull's boundary (vertices and points on its edges), by
// brute force.
size_t HullBoundaryCount(const std::vector<Cp_dbl2>& points);

// n points uniform in [x0, x0 + w) x [y0, y0 + h), ids 1, 2, ...
std::vector<Cp_dbl2> RandomPoints(size_t n, unsigned seed, double x0 = 0, double y0 = 0, double w = 1000,
                                  double h = 1000);
// An nx x ny grid with the given step from (x0, y0), row by row, ids 1, 2, ...
std::vector<Cp_dbl2> GridPoints(int nx, int ny, double step, double x0 = 0, double y0 = 0);

}  // namespace zel_test
