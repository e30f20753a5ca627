// The derived tables of a TIN: its edges with the triangles on either side, each triangle's edges
// and neighbours. The edges are found through a hash of node pairs; the tables are those of a search
// of the edges found so far, in order, for each side of each triangle.
#include <cstdlib>
#include <new>
#include <vector>

#include "dtm/tin_arrays.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

// Open addressing over edge indices; the keys are the edge table's own node pairs.
class EdgeHash {
public:
    explicit EdgeHash(int64_t edges)
    {
        size_t capacity = 16;
        while (capacity < static_cast<size_t>(edges) * 2) capacity *= 2;
        slots_.assign(capacity, -1);
        mask_ = capacity - 1;
    }
    // The edge (a, b) or the place where it goes.
    int32_t* find(int32_t a, int32_t b, const int32_t* const nodes[2])
    {
        uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            int32_t& s = slots_[i];
            if (s < 0 || (nodes[0][s] == a && nodes[1][s] == b)) return &s;
        }
    }

private:
    std::vector<int32_t> slots_;
    size_t mask_ = 0;
};

void shrink(int32_t** array, int32_t count)
{
    void* smaller = std::realloc(*array, count > 0 ? static_cast<size_t>(count) * sizeof(int32_t) : 1);
    if (smaller) *array = static_cast<int32_t*>(smaller);
}

}  // namespace

int Cp_tri_list::set_extended()
{
    const int32_t n = triangle_count > 0 ? triangle_count : 0;
    if (n > 0 && !triangles) return ZEL_MALFORMED;
    if (n > INT32_MAX / 3) return ZEL_NO_MEMORY;
    edge_count = 3 * n;
    const int rc = alloc();
    if (rc != ZEL_OK) return rc;
    for (int k = 0; k < 3; ++k)
        for (int32_t t = 0; t < n; ++t) triangle_edges[k][t] = triangle_neighbours[k][t] = -1;
    edge_count = 0;
    try {
        EdgeHash hash(3 * int64_t{n});
        for (int32_t t = 0; t < n; ++t) {
            const int32_t v[3] = {triangles[t].node1, triangles[t].node2, triangles[t].node3};
            for (int s = 0; s < 3; ++s) {
                const int32_t p = v[s], q = v[(s + 1) % 3];
                const int32_t a = p < q ? p : q, b = p < q ? q : p;
                int32_t* slot = hash.find(a, b, edge_nodes);
                if (*slot >= 0) {
                    edge_triangles[1][*slot] = t;  // met again: t is its second triangle (a third one wins)
                    continue;
                }
                *slot = edge_count;
                edge_nodes[0][edge_count] = a;
                edge_nodes[1][edge_count] = b;
                edge_triangles[0][edge_count] = t;
                edge_triangles[1][edge_count] = -1;
                ++edge_count;
            }
        }
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    shrink(&edge_nodes[0], edge_count);
    shrink(&edge_nodes[1], edge_count);
    shrink(&edge_triangles[0], edge_count);
    shrink(&edge_triangles[1], edge_count);

    for (int32_t i = 0; i < edge_count; ++i)
        for (int j = 0; j < 2; ++j) {
            const int32_t t = edge_triangles[j][i];
            if (t < 0 || t >= n) continue;
            for (int k = 0; k < 3; ++k)
                if (triangle_edges[k][t] < 0) {
                    triangle_edges[k][t] = i;
                    break;
                }
        }
    for (int32_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t e = triangle_edges[k][t];
            // A slot without an edge (an edge met a third time, a triangle of equal nodes) has no neighbour.
            if (e < 0) continue;
            triangle_neighbours[k][t] = edge_triangles[0][e] == t ? edge_triangles[1][e] : edge_triangles[0][e];
        }
    return ZEL_OK;
}
