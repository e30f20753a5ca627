#pragma once
// The Delaunay triangulation behind the scalable engine: a compact triangle-adjacency
// mesh built by incremental insertion in space-filling-curve order with edge flips,
// every geometric decision taken by the exact predicates.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel_scalable {

struct Xy {
    double x;
    double y;
};

// Triangles are counter-clockwise. Triangle t has vertices v[3t .. 3t+2]; nb[3t+i] is
// the triangle across the edge opposite v[3t+i] (from v[3t+i+1] to v[3t+i+2]), -1 on
// the outer boundary.
struct Mesh {
    std::vector<int32_t> v;
    std::vector<int32_t> nb;
    size_t triangle_count() const { return v.size() / 3; }
};

// Triangulates pts. corners: the lower-left, upper-left, upper-right and lower-right
// corners of an axis-parallel rectangle that holds every other point (inside or on its
// sides). first_points are inserted first, in the order given, the rest in a spatial
// order. A point that coincides with an earlier one is left out. Deterministic.
void BuildDelaunay(const std::vector<Xy>& pts, const int32_t corners[4],
                   const std::vector<int32_t>& first_points, Mesh* mesh);

// Local index of vertex p in triangle t, or -1.
inline int LocalIndex(const Mesh& m, int32_t t, int32_t p)
{
    const int32_t* tv = &m.v[3 * static_cast<size_t>(t)];
    return tv[0] == p ? 0 : tv[1] == p ? 1 : tv[2] == p ? 2 : -1;
}

// One triangle incident to each vertex (-1 for a vertex not in the mesh).
std::vector<int32_t> VertexTriangles(const Mesh& m, size_t point_count);

}  // namespace zel_scalable
