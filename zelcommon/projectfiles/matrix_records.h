#pragma once
// Internal: matrix records of the orientation files, rows one after another.
#include "projectfiles/tagged_file_io.h"

namespace internal {

inline bool write_matrix(TaggedFile& f, double* const* m, int rows, int cols)
{
    for (int r = 0; r < rows; ++r)
        if (!f.write_array(m[r], cols)) return false;
    return true;
}

// Reads whole before storing, so a short record leaves the matrix as it was.
inline bool read_matrix(TaggedFile& f, double** m, int rows, int cols)
{
    double values[16];
    if (!f.read_array(values, static_cast<int64_t>(rows) * cols)) return false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) m[r][c] = values[r * cols + c];
    return true;
}

// The state of a counted array in a file: an array before its count, or a count after its array,
// is malformed.
struct CountedArray {
    bool counted = false;
    bool read = false;
    bool count_allowed(TaggedFile& f) { return read ? f.fail(ZEL_MALFORMED) : (counted = true); }
    bool array_allowed(TaggedFile& f) { return counted ? (read = true) : f.fail(ZEL_MALFORMED); }
};

}  // namespace internal
