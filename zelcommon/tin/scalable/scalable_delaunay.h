#pragma once
// The Delaunay triangulation behind the scalable engine: a compact triangle-adjacency
// mesh built by incremental insertion in space-filling-curve order, every geometric
// decision taken by the exact predicates.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tin/scalable/large_buffer.h"
#include "tin/scalable/scalable_steps.h"

namespace zel_scalable {

struct Xy {
    double x;
    double y;
};
using XyList = LargeVector<Xy>;

// Triangles are counter-clockwise, six ints each: vertices v(t, 0..2), then the links:
// link(t, i) = 4u + j says that triangle u lies across the edge opposite v(t, i) (from
// v(t, i+1) to v(t, i+2)) and that edge is u's edge j; -1 on the outer boundary. One
// record per triangle keeps a walk's reads in one place; the edge index in the link
// spares the searches when triangles are re-linked.
struct Mesh {
    LargeVector<int32_t> d;
    size_t triangle_count() const { return d.size() / 6; }
    int32_t v(int32_t t, int i) const { return d[6 * static_cast<size_t>(t) + i]; }
    int32_t link(int32_t t, int i) const { return d[6 * static_cast<size_t>(t) + 3 + i]; }
    // The triangle across edge i, or -1.
    int32_t n(int32_t t, int i) const
    {
        const int32_t l = link(t, i);
        return l < 0 ? -1 : l >> 2;
    }
    int32_t* vp(int32_t t) { return &d[6 * static_cast<size_t>(t)]; }
    int32_t* lp(int32_t t) { return &d[6 * static_cast<size_t>(t) + 3]; }
    const int32_t* vp(int32_t t) const { return &d[6 * static_cast<size_t>(t)]; }
};

// The mesh storage (int32 values) that BuildDelaunay takes for point_count points on the
// given number of threads (each may leave up to two blocks of 1024 triangle slots unused
// until the end).
inline size_t MeshStorage(size_t point_count, int threads = 1)
{
    return 6 * (2 * point_count + 4 + (threads > 1 ? 2048 * static_cast<size_t>(threads) : 0));
}

// Triangulates pts. corners: the lower-left, upper-left, upper-right and lower-right
// corners of an axis-parallel rectangle that holds every other point (inside or on its
// sides). first_points are inserted first, in the order given, the rest in index
// order (number them along a space-filling curve for speed). A point that coincides with an
// earlier one is left out. Co-circular points are decided by a symbolic perturbation that
// favours the higher numbers, so the triangulation is the same for any insertion order and
// any number of threads (large inputs insert on that many at once); only the numbering of
// its triangles may differ. steps (optional) counts a unit a point; false, with the mesh
// unfinished, when they asked to stop.
bool BuildDelaunay(const XyList& pts, const int32_t corners[4], const std::vector<int32_t>& first_points, Mesh* mesh,
                   int threads = 1, Steps* steps = nullptr);

// Local index of vertex p in triangle t, or -1.
inline int LocalIndex(const Mesh& m, int32_t t, int32_t p)
{
    const int32_t* tv = m.vp(t);
    return tv[0] == p ? 0 : tv[1] == p ? 1 : tv[2] == p ? 2 : -1;
}

// Flips the edge opposite local vertex i of t when the two triangles on it form a strictly
// convex quadrilateral; keeps vt (one triangle per vertex) valid. False: not flippable.
bool FlipIfConvex(const XyList& pts, Mesh* mesh, LargeVector<int32_t>* vt, int32_t t, int i);

// One triangle incident to each vertex (-1 for a vertex not in the mesh).
LargeVector<int32_t> VertexTriangles(const Mesh& m, size_t point_count);

}  // namespace zel_scalable
