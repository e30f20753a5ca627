// The cell index of a TIN (id 2051): the raster's geometry and its cells, whose value classes the
// reader computes.
#include <algorithm>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/terrain_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kDtmIndexFile{2051};

enum Tag : int32_t {
    kColumns = 3001,
    kRows = 3002,
    kValue1 = 3003,
    kValue2 = 3004,
    kValue3 = 3005,
    kCells = 3006,
};

bool has_cells(const pp_dtm_index* index)
{
    return index->nrows >= 0 && index->ncols >= 0 && (index->cells || index->nrows == 0 || index->ncols == 0);
}

// Allocates the cells for the counts read (zero-filled) and reads them row by row.
void read_cells(TaggedFile& f, pp_dtm_index* index)
{
    if (index->nrows < 0 || index->ncols < 0) {
        f.fail(ZEL_READ_FAILED);  // cells before both counts
        return;
    }
    // The matrices take a row and a column more than the cells: each count must fit the file too.
    if (!f.check_count(index->nrows, sizeof(float)) || !f.check_count(index->ncols, sizeof(float)) ||
        !f.check_count(static_cast<int64_t>(index->nrows) * index->ncols, sizeof(float), INT64_MAX))
        return;
    if (index->cells) free_fmatrix(index->cells, index->nrows, index->ncols);
    index->cells = fmatrix(index->nrows, index->ncols);
    if (!index->cells) {
        f.fail(ZEL_NO_MEMORY);
        return;
    }
    std::fill(index->cells[0], index->cells[0] + (static_cast<size_t>(index->nrows) + 1) * (index->ncols + 1), 0.0f);
    for (int32_t r = 0; r < index->nrows && f.ok(); ++r) f.read_array(index->cells[r], index->ncols);
}

}  // namespace

int pp_write_dtm_index(const char* path, const pp_dtm_index* index)
{
    if (!has_cells(index)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kDtmIndexFile, [&](TaggedFile& f) {
        f.record(kRows, index->nrows);
        f.record(kColumns, index->ncols);
        f.record(kValue1, index->value1);
        f.record(kValue2, index->value2);
        f.record(kValue3, index->value3);
        f.write_tag(kCells);
        for (int32_t r = 0; r < index->nrows && f.ok(); ++r) f.write_array(index->cells[r], index->ncols);
    });
}

int pp_read_alloc_dtm_index(const char* path, pp_dtm_index* index)
{
    index->nrows = index->ncols = -1;
    index->cells = nullptr;
    index->value_index = nullptr;
    int rc = internal::read_tagged_file(path, kDtmIndexFile, [&](TaggedFile& f, int32_t tag) {
        switch (tag) {
            case kRows:
                // Counts after the cells would no longer describe them.
                if (index->cells) return f.fail(ZEL_MALFORMED), true;
                return f.read(index->nrows), true;
            case kColumns:
                if (index->cells) return f.fail(ZEL_MALFORMED), true;
                return f.read(index->ncols), true;
            case kValue1:
                return f.read(index->value1), true;
            case kValue2:
                return f.read(index->value2), true;
            case kValue3:
                return f.read(index->value3), true;
            case kCells:
                read_cells(f, index);
                return true;
            default:
                return false;
        }
    });
    if (rc != ZEL_OK) return rc;
    if (!index->cells) return ZEL_MALFORMED;  // no cells to class
    return dtm_index_set_value_index(index);
}
