// The record of contour crossings: every level's crossing on every lattice edge, with the location
// arrays an application fills, and its update after one node's height changed.
#include <cstdint>
#include <cstdlib>

#include "dtm/level_crossing.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

// [level][row][column]: per level a row table over one block. Sizes are checked in 64 bits.
template <typename T>
T*** alloc_levels(int levels, int rows, int columns, const T& init)
{
    // Each level gets one block of rows * columns entries and a table of pointers into it. Row 0
    // points at the start of the block, which is how free_levels finds the block again.
    const size_t per_level = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    size_t bytes;
    if (__builtin_mul_overflow(per_level, sizeof(T), &bytes) || bytes > static_cast<size_t>(PTRDIFF_MAX))
        return nullptr;
    // At least one entry is requested, so that with no levels a null result still means failure.
    // The caller relies on this to tell an empty record from a failed one.
    T*** table = static_cast<T***>(std::calloc(levels > 0 ? static_cast<size_t>(levels) : 1, sizeof(T**)));
    if (!table) return nullptr;
    for (int k = 0; k < levels; ++k) {
        T** row_table = static_cast<T**>(std::malloc(static_cast<size_t>(rows) * sizeof(T*)));
        T* block = static_cast<T*>(std::malloc(bytes > 0 ? bytes : 1));
        if (!row_table || !block) {
            std::free(row_table);
            std::free(block);
            // Levels before k are complete and are undone here; level k's own two pieces were
            // freed just above.
            for (int j = 0; j < k; ++j) {
                std::free(table[j][0]);
                std::free(table[j]);
            }
            std::free(table);
            return nullptr;
        }
        for (size_t i = 0; i < per_level; ++i) block[i] = init;
        for (int r = 0; r < rows; ++r) row_table[r] = block + static_cast<size_t>(r) * static_cast<size_t>(columns);
        table[k] = row_table;
    }
    return table;
}

// The count must be the one the table was allocated with. A null table is skipped and the pointer
// is nulled afterwards, so a partly built record can be freed and a repeated call does nothing.
template <typename T>
void free_levels(T***& table, int levels)
{
    if (!table) return;
    for (int k = 0; k < levels; ++k) {
        std::free(table[k][0]);
        std::free(table[k]);
    }
    std::free(table);
    table = nullptr;
}

void free_arrays(_zel_lattice_contour_* rec)
{
    // The count is read from the record, so the arrays have to go before level_count changes.
    const int n = rec->level_count;
    free_levels(rec->row_cross, n);
    free_levels(rec->row_loc_a, n);
    free_levels(rec->row_loc_b, n);
    free_levels(rec->column_cross, n);
    free_levels(rec->column_loc_a, n);
    free_levels(rec->column_loc_b, n);
    rec->allocated = 0;
}

// One edge's crossings at every level, from node p1 to node p2.
void compute_edge(const Cp_dbl3& p1, const Cp_dbl3& p2, Cp_dbl2*** cross, int row, int column,
                  const _zel_lattice_contour_* rec)
{
    // An entry's id tells its state: 1 for a crossing with its position, 0 for an edge computed
    // without one, and -1, set at allocation, for an entry never computed.
    for (int k = 0; k < rec->level_count; ++k) {
        Cp_dbl2& e = cross[k][row][column];
        const double level = rec->levels[k];
        if (internal::edge_crosses(p1.z, p2.z, level)) {
            e.id = 1;
            internal::edge_crossing(p1.z, p2.z, p1.x, p1.y, p2.x, p2.y, level, &e.x, &e.y);
        } else {
            e = Cp_dbl2(0, ZEL_UNSET, ZEL_UNSET);
        }
    }
}

void compute_row_edge(const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec, int row, int column)
{
    // A row edge is filed under its right-hand node: entry [row][3] belongs to the edge from
    // column 2 to column 3, and column 0 stays unused.
    compute_edge(m->points[row][column - 1], m->points[row][column], rec->row_cross, row, column, rec);
}

void compute_column_edge(const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec, int row, int column)
{
    // A column edge is filed under the node with the higher row number, so row 0 stays unused.
    compute_edge(m->points[row - 1][column], m->points[row][column], rec->column_cross, row, column, rec);
}

}  // namespace

int pp_contour_alloc(const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec)
{
    // Only the crossing and location arrays are replaced; the levels stay, since their count sizes
    // the new arrays.
    if (rec->allocated) free_arrays(rec);
    const int rows = m->rows > 0 ? m->rows : 0, columns = m->columns > 0 ? m->columns : 0;
    const int n = rec->level_count;
    const Cp_dbl2 no_cross(-1, ZEL_UNSET, ZEL_UNSET);
    const Cp_int2 no_location(-1, static_cast<int32_t>(ZEL_UNSET), static_cast<int32_t>(ZEL_UNSET));
    rec->columns = columns;
    rec->rows = rows;
    rec->row_cross = alloc_levels(n, rows, columns, no_cross);
    rec->column_cross = alloc_levels(n, rows, columns, no_cross);
    bool ok = rec->row_cross && rec->column_cross;
    // The mode decides how many location arrays exist: below 1 none, at 1 the a pair, from 2 on
    // the b pair as well. Those left out are not allocated.
    if (ok && rec->mode >= 1) {
        rec->row_loc_a = alloc_levels(n, rows, columns, no_location);
        rec->column_loc_a = alloc_levels(n, rows, columns, no_location);
        ok = rec->row_loc_a && rec->column_loc_a;
    }
    if (ok && rec->mode >= 2) {
        rec->row_loc_b = alloc_levels(n, rows, columns, no_location);
        rec->column_loc_b = alloc_levels(n, rows, columns, no_location);
        ok = rec->row_loc_b && rec->column_loc_b;
    }
    if (!ok) {
        free_arrays(rec);
        return ZEL_NO_MEMORY;
    }
    rec->allocated = 1;
    return ZEL_OK;
}

int pp_contour_release(_zel_lattice_contour_* rec)
{
    // Without arrays nothing is freed, not even the levels, which then remain with the record.
    if (!rec->allocated) return 2;
    free_arrays(rec);
    std::free(rec->levels);
    rec->levels = nullptr;
    rec->level_count = 0;
    return ZEL_OK;
}

int zel_init_contour(const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec)
{
    pp_contour_release(rec);
    // The order matters: the height range gives the levels, their count sizes the arrays, and only
    // then can edges be computed. The lattice's min and max must therefore be up to date
    // beforehand.
    int rc = pp_contour_vals(m->min.z, m->max.z, rec);
    if (rc != ZEL_OK) return rc;
    rc = pp_contour_alloc(m, rec);
    if (rc != ZEL_OK) return rc;
    for (int r = 0; r < rec->rows; ++r)
        for (int c = 1; c < rec->columns; ++c) compute_row_edge(m, rec, r, c);
    for (int c = 0; c < rec->columns; ++c)
        for (int r = 1; r < rec->rows; ++r) compute_column_edge(m, rec, r, c);
    return ZEL_OK;
}

int zel_rebuild_contour(int row, int column, const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec)
{
    // The levels are not recomputed here, so a new height outside the old range adds none.
    if (!rec->allocated) return 2;
    // Arrays made for another lattice would be written outside their bounds.
    if (m->rows != rec->rows || m->columns != rec->columns) return ZEL_MALFORMED;
    if (row < 0 || row >= rec->rows || column < 0 || column >= rec->columns) return ZEL_OK;
    // A node touches at most four edges: the row edges filed at its own column and the next, and
    // the column edges filed at its own row and the next. The corner (0, 0) has just two, row
    // entry [0][1] and column entry [1][0].
    if (column >= 1) compute_row_edge(m, rec, row, column);
    if (column + 1 < rec->columns) compute_row_edge(m, rec, row, column + 1);
    if (row >= 1) compute_column_edge(m, rec, row, column);
    if (row + 1 < rec->rows) compute_column_edge(m, rec, row + 1, column);
    return ZEL_OK;
}
