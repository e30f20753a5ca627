#pragma once
// The check that a constructed triangle list is a TIN before anything is written.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "zelcommon/value_types.h"

namespace zel_tin_internal {

struct TinVerdict {
    bool ok = true;
    std::string reason;  // empty when ok
};

// What the boundary of the triangles must be.
enum class TinBoundary {
    Any,          // no promise about the covered region (plain mode)
    PseudoFrame,  // the staged working list: only pseudo points (index >= real) on the boundary
    ConvexHull,   // the boundary is the given hull cycle and every real point is a node
    Convex,       // the boundary is one exactly convex cycle and every real point is a node
};

// Linear-time check: node indices in range and distinct, no zero-area triangle (exact),
// the first clockwise_count triangles clockwise, every undirected edge in at most two
// triangles on opposite sides, and the boundary as asked. real = number of real points
// (points[0 .. real-1]); indices up to points.size()-1 are allowed. hull: the convex hull
// as the convex-hull mode closes it (counter-clockwise indices), for TinBoundary::ConvexHull.
// names: the numbers the reasons give the nodes (the input file's), else the indices.
// delaunay_count: the first so many triangles are Delaunay; a sample of them (all of a
// small TIN) is confirmed exactly: no neighbour of a triangle's nodes lies strictly inside
// its circumcircle (which covers the apex across each of its edges).
// step, when given, is called every 65,536 triangles or nodes with the share done (0 to 1); it
// may throw to stop the check.
TinVerdict CheckTin(const std::vector<Cp_dbl2>& points, int real, const std::vector<Cp_dtri>& triangles,
                    size_t clockwise_count, TinBoundary boundary, const std::vector<int>* hull = nullptr,
                    const std::vector<int>* names = nullptr, size_t delaunay_count = 0,
                    const std::function<void(double done)>& step = nullptr);

}  // namespace zel_tin_internal
