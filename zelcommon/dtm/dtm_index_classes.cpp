// The value classes of a TIN's cell index: twelve classes by the sorted heights of its cells.
#include <algorithm>
#include <new>
#include <vector>

#include "zelcommon/strings_matrix.h"
#include "zelcommon/terrain_files.h"

namespace {

constexpr int kClasses = 12;

// A NaN fails the comparison and so counts as undefined.
bool defined(float v) { return v > ZEL_PRESENT_LIMIT; }

}  // namespace

int dtm_index_set_value_index(pp_dtm_index* index)
{
    if (!index->cells || index->nrows < 0 || index->ncols < 0) return ZEL_MALFORMED;
    // An existing matrix is filled again, so it must have been allocated for the present rows and
    // columns.
    if (!index->value_index) {
        index->value_index = imatrix(index->nrows, index->ncols);
        if (!index->value_index) return ZEL_NO_MEMORY;
    }
    std::vector<float> sorted;
    try {
        // Reserving one place per cell makes this the only allocation; the pushes below cannot run
        // out of memory.
        sorted.reserve(static_cast<size_t>(index->nrows) * static_cast<size_t>(index->ncols));
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    for (int r = 0; r < index->nrows; ++r)
        for (int c = 0; c < index->ncols; ++c)
            if (defined(index->cells[r][c])) sorted.push_back(index->cells[r][c]);
    std::sort(sorted.begin(), sorted.end());
    const int64_t n = static_cast<int64_t>(sorted.size());
    float bounds[kClasses] = {};
    for (int j = 0; j < kClasses && n > 0; ++j) {
        // With 100 defined cells the bounds are the sorted heights at 0, 9, 18 and so on to 90;
        // the last position is clamped to 99, inside the array.
        const int64_t k = static_cast<int64_t>(static_cast<double>(n) * (1.0 / 11.0) * j);
        bounds[j] = sorted[static_cast<size_t>(std::clamp<int64_t>(k, 0, n - 1))];
    }
    for (int r = 0; r < index->nrows; ++r)
        for (int c = 0; c < index->ncols; ++c) {
            const float v = index->cells[r][c];
            int cls = -1;
            if (defined(v)) {
                cls = kClasses - 1;  // above the eleventh bound
                // The first bound not below the height wins, so equal heights share a class. With
                // 100 distinct heights class 0 holds just the lowest, class 1 the next nine.
                for (int j = 0; j < kClasses - 1; ++j)
                    if (v <= bounds[j]) {
                        cls = j;
                        break;
                    }
            }
            index->value_index[r][c] = cls;
        }
    return 1;
}

void dtm_index_release_param(pp_dtm_index* index)
{
    // The row and column counts must still be those of the allocation. Clearing the pointers
    // afterwards makes a second call harmless.
    if (index->cells) free_fmatrix(index->cells, index->nrows, index->ncols);
    if (index->value_index) free_imatrix(index->value_index, index->nrows, index->ncols);
    index->cells = nullptr;
    index->value_index = nullptr;
}
