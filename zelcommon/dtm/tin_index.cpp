// The DTM index of a TIN: a 250 x 250 raster of heights over its extent, sampled at the cell centres.
#include <algorithm>
#include <cmath>

#include "dtm/tin_arrays.h"
#include "dtm/tin_index.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/triangle_primitives.h"

namespace {

// Builds the height raster of a TIN and converts between its cells and coordinates. The build
// derives a square geometry from the list's corners, allocates the matrices with every cell
// undefined, and lets each triangle with valid nodes fill the cells it covers, in list order. The
// value classes and the triangle grid follow once the heights are in. The corners must be up to
// date before the build, since cell size and origin come from them alone.
constexpr int kCells = 250;
constexpr float kUndefinedCell = -1e8f;

bool defined(float v) { return v > ZEL_PRESENT_LIMIT; }

// floor(v) clamped to lo ... hi (a coordinate that is not a number gives lo).
int clamped_cell(double v, int lo, int hi)
{
    const double f = std::floor(v);
    // The negated comparison also catches NaN, for which every comparison is false. Clamping comes
    // before the cast because converting a double beyond the int range is undefined.
    if (!(f > lo)) return lo;
    if (f >= hi) return hi;
    return static_cast<int>(f);
}

// floor(v) as an int; beyond the int range the nearest int (not a number: INT_MIN).
int cell_number(double v)
{
    const double f = std::floor(v);
    if (!(f >= static_cast<double>(INT32_MIN))) return INT32_MIN;
    if (f > static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int>(f);
}

}  // namespace

namespace internal {

bool index_geometry(const Cp_dbl3& min, const Cp_dbl3& max, double* cell, double* x0, double* y0)
{
    // The longer side plus 5 % keeps the raster square with a margin around the TIN. For an extent
    // of 100 by 100 the side is 105, the cell 105 * 0.004 = 0.42 and the corner 50 - 52.5 = -2.5;
    // 250 cells of 0.42 span the side again.
    const double side = 1.05 * std::max(max.x - min.x, max.y - min.y);
    if (!(side > 0) || !std::isfinite(side)) return false;  // no size, or no extent at all
    *cell = side * 0.004;
    *x0 = (min.x + max.x) / 2 - side / 2;
    *y0 = (min.y + max.y) / 2 - side / 2;
    // A tiny positive side can underflow to a cell size of 0, by which the coordinate conversions
    // would divide.
    return *cell > 0;
}

void fill_index_from_triangle(pp_dtm_index* index, const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c)
{
    if (!zel_is_present(a.z) || !zel_is_present(b.z) || !zel_is_present(c.z)) return;  // no height to give
    int r0, r1, c0, c1;
    dtm_index_tri_range(&a, &b, &c, index, &r0, &r1, &c0, &c1);
    for (int r = r0; r <= r1; ++r)
        for (int col = c0; col <= c1; ++col) {
            float& cell = index->cells[r][col];
            // The first triangle to give a cell a height keeps it, so the order of the list
            // decides where triangles overlap or share an edge through a centre.
            if (defined(cell)) continue;
            // x is the column and y the row, the reverse of the subscripts of cells.
            const Cp_int2 at(0, col, r);
            const Cp_dbl2 centre = dtm_index_loc_to_coo(index, &at);
            Cp_dbl3 p(0, centre.x, centre.y, ZEL_UNSET);
            if (point_in_tri3(&a, &b, &c, &p) == 1 && value_in_triangle(&a, &b, &c, &p) == 1)
                cell = static_cast<float>(p.z);
        }
}

}  // namespace internal

int dtm_index_set_alloc_param(const Cp_dbl3* min, const Cp_dbl3* max, pp_dtm_index* index)
{
    // Releasing first means that a refused extent leaves an index without cells, not the raster of
    // an earlier build.
    dtm_index_release_param(index);
    double cell, x0, y0;
    if (!internal::index_geometry(*min, *max, &cell, &x0, &y0)) return ZEL_MALFORMED;
    index->ncols = index->nrows = kCells;
    index->value1 = cell;
    index->value2 = x0;
    index->value3 = y0;
    index->cells = fmatrix(kCells, kCells);
    index->value_index = imatrix(kCells, kCells);
    // Either matrix may have failed, so the release drops whichever was allocated.
    if (!index->cells || !index->value_index) {
        dtm_index_release_param(index);
        return ZEL_NO_MEMORY;
    }
    // The range matrices are contiguous: rows 0 ... 250 of columns 0 ... 250.
    constexpr size_t kAll = static_cast<size_t>(kCells + 1) * (kCells + 1);
    // One fill through the first row covers 251 * 251 = 63001 elements, which works only while the
    // rows lie in one block.
    std::fill(index->cells[0], index->cells[0] + kAll, kUndefinedCell);
    std::fill(index->value_index[0], index->value_index[0] + kAll, -1);
    return ZEL_OK;
}

Cp_int2 dtm_index_coo_to_loc(const pp_dtm_index* index, const Cp_dbl2* p)
{
    // The result is not clamped: a point left of or below the raster gives negative numbers, so
    // check the range before using them as subscripts.
    return Cp_int2(0, cell_number((p->x - index->value2) / index->value1),
                   cell_number((p->y - index->value3) / index->value1));
}

Cp_dbl2 dtm_index_loc_to_coo(const pp_dtm_index* index, const Cp_int2* location)
{
    // The half cell leads to the centre: with corner -2.5 and cell 0.42, column 6 gives -2.5 + 6.5
    // * 0.42 = 0.23.
    return Cp_dbl2(0, index->value2 + (location->x + 0.5) * index->value1,
                   index->value3 + (location->y + 0.5) * index->value1);
}

int dtm_index_tri_range(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, const pp_dtm_index* index, int* first_row,
                        int* last_row, int* first_column, int* last_column)
{
    const double cell = index->value1;
    // The range is that of the bounding box, ends included, so it can hold cells whose centres the
    // triangle misses. A triangle wholly outside the raster still gets border cells, which is why
    // the filling tests each centre.
    const double x_lo = std::min({a->x, b->x, c->x}), x_hi = std::max({a->x, b->x, c->x});
    const double y_lo = std::min({a->y, b->y, c->y}), y_hi = std::max({a->y, b->y, c->y});
    *first_column = clamped_cell((x_lo - index->value2) / cell, 0, index->ncols - 1);
    *last_column = clamped_cell((x_hi - index->value2) / cell, 0, index->ncols - 1);
    *first_row = clamped_cell((y_lo - index->value3) / cell, 0, index->nrows - 1);
    *last_row = clamped_cell((y_hi - index->value3) / cell, 0, index->nrows - 1);
    return ZEL_OK;
}

int dtm_create_index_from_tin_data(Cp_tri_list* list)
{
    pp_dtm_index* index = &list->dtm_index;
    const int rc = dtm_index_set_alloc_param(&list->min_corner, &list->max_corner, index);
    if (rc != ZEL_OK) return rc;
    for (int32_t t = 0; t < list->triangle_count; ++t) {
        // A node number outside the point table would index past points, so such a triangle is
        // skipped and the build goes on.
        if (!internal::triangle_nodes_valid(*list, t)) continue;
        const Cp_dtri& d = list->triangles[t];
        internal::fill_index_from_triangle(index, list->points[d.node1], list->points[d.node2], list->points[d.node3]);
    }
    // The classes as a read index has them, and the grid that locates points with the index.
    if (dtm_index_set_value_index(index) != ZEL_OK) return ZEL_NO_MEMORY;
    return dtm_create_triangle_grid(list);
}

int dtm_create_index_from_data(Cp_tri_list* list, int kind)
{
    // Only the TIN kind builds anything. A lattice gives 0 and other kinds come back unchanged, so
    // kind 5 returns 5.
    if (kind == ZEL_DTM_TIN) return dtm_create_index_from_tin_data(list);
    if (kind == ZEL_DTM_LATTICE) return 0;
    return kind;
}

// Without a defined cell the starting values remain, and min = 2e8 above max = -2e8 tells the
// caller that there are no heights.
int dtm_index_set_value_range(const pp_dtm_index* index, float* min, float* max)
{
    *min = 2e8f;
    *max = -2e8f;
    if (!index->cells) return ZEL_OK;
    for (int r = 0; r < index->nrows; ++r)
        for (int c = 0; c < index->ncols; ++c) {
            const float v = index->cells[r][c];
            // Undefined cells hold -1e8 and would otherwise become the minimum.
            if (!defined(v)) continue;
            *min = std::min(*min, v);
            *max = std::max(*max, v);
        }
    return ZEL_OK;
}

int dtm_index_extent(const pp_dtm_index* index, Cp_dbl3* min, Cp_dbl3* max)
{
    // The corners are those of the raster, margin included: a TIN over 0 to 100 gives -2.5 to
    // 102.5. The heights come from the sampled cells, so a peak between centres is not reached.
    float lo, hi;
    dtm_index_set_value_range(index, &lo, &hi);
    *min = Cp_dbl3(0, index->value2, index->value3, lo);
    *max = Cp_dbl3(0, index->value2 + index->ncols * index->value1, index->value3 + index->nrows * index->value1, hi);
    return ZEL_OK;
}
