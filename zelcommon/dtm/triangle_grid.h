#pragma once
// Internal: the triangle grid of a TIN, for point location. Each triangle is listed, in list order,
// in every cell its bounding box meets; a cell with many triangles (a cluster) has a grid of its own,
// sized to its count. A point's cell holds every triangle whose box contains the point (the cell of a
// coordinate is a non-decreasing function of it, for the triangles' boxes and for the point alike), so
// testing its triangles in order answers exactly as a scan of the whole list would.
#include <cstdint>
#include <memory>
#include <vector>

#include "zelcommon/dtm.h"

struct ZelTriangleGrid {
    struct Node {
        double x0, y0, sx, sy;  // cell = floor((x - x0) * sx), clamped
        int32_t nx, ny;
        uint32_t first_cell;  // into cells
    };
    struct Cell {
        uint32_t start;  // into entries
        uint32_t count;
        int32_t child;  // a node of its own, or -1
    };

    // What the grid was built for.
    const Cp_dbl3* points = nullptr;
    const Cp_dtri* triangles = nullptr;
    int32_t point_count = -1;
    int32_t triangle_count = -1;

    std::vector<Node> nodes;
    std::vector<Cell> cells;
    std::vector<int32_t> entries;
    std::vector<int32_t> everywhere;  // triangles with a coordinate that is not a number, or too wide
    // Each triangle's box in floats rounded outwards (x0, y0, x1, y1): a point outside it lies outside
    // the triangle's own box, which every test of a triangle rejects first. Read before the triangle.
    std::vector<float> boxes;

    bool built_for(const Cp_tri_list& list) const
    {
        return list.points == points && list.triangles == triangles && list.point_count == point_count &&
               list.triangle_count == triangle_count;
    }

    // The triangles to test for (x, y), in list order: two runs to merge, the cell's and `everywhere`.
    // accept(t) says whether triangle t takes the point; returns the first that does, or -1.
    template <typename Accept>
    int32_t first(double x, double y, Accept&& accept) const
    {
        const Cell* cell = locate(x, y);
        const int32_t* a = cell ? entries.data() + cell->start : nullptr;
        const int32_t* a_end = cell ? a + cell->count : nullptr;
        const int32_t* b = everywhere.data();
        const int32_t* b_end = b + everywhere.size();
        while (a != a_end || b != b_end) {
            int32_t t;
            if (b == b_end || (a != a_end && *a < *b))
                t = *a++;
            else
                t = *b++;
            const float* box = &boxes[static_cast<size_t>(t) * 4];
            if (x < box[0] || x > box[2] || y < box[1] || y > box[3]) continue;
            if (accept(t)) return t;
        }
        return -1;
    }

private:
    const Cell* locate(double x, double y) const;
};

namespace internal {

// The list's triangles whose nodes all lie in 0 ... point_count - 1.
inline bool triangle_nodes_valid(const Cp_tri_list& list, int32_t t)
{
    const Cp_dtri& d = list.triangles[t];
    return d.node1 >= 0 && d.node1 < list.point_count && d.node2 >= 0 && d.node2 < list.point_count && d.node3 >= 0 &&
           d.node3 < list.point_count;
}

// Builds (or rebuilds) the list's grid; false (and no grid) when memory runs out.
bool build_locator(Cp_tri_list* list);
// The list's grid when it was built for the list as it is now, else null.
const ZelTriangleGrid* locator_for(const Cp_tri_list* list);
void release_locator(Cp_tri_list* list);

}  // namespace internal
