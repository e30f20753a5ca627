/*
 * Resizes an image of one or three byte planes by taking the nearest source sample for each target
 * pixel. The entry function checks its arguments, builds one index table per axis, and copies the
 * planes through the same two tables, which keeps the bands aligned.
 */
#include <algorithm>
#include <new>
#include <vector>

#include "zelcommon/strings_matrix.h"

namespace {

// Source index of each target index: the sample nearest to the target pixel's centre.
std::vector<int> nearest_samples(int source_size, int target_size)
{
    std::vector<int> table(static_cast<size_t>(target_size));
    const double ratio = static_cast<double>(source_size) / target_size;
    for (int i = 0; i < target_size; ++i) {
        // Stretching 4 to 8 has ratio 0.5, so i = 3 gives -0.25 + 1.5 = 1.25 and takes sample 1.
        // At i = 0 the cast truncates -0.25 to 0.
        const int s = static_cast<int>((ratio * 0.5 - 0.5) + ratio * i);
        table[static_cast<size_t>(i)] = std::clamp(s, 0, source_size - 1);
    }
    return table;
}

void stretch_plane(unsigned char** src, unsigned char** dst, const std::vector<int>& columns,
                   const std::vector<int>& rows)
{
    for (size_t j = 0; j < rows.size(); ++j) {
        const unsigned char* from = src[rows[j]];
        unsigned char* to = dst[j];
        for (size_t i = 0; i < columns.size(); ++i) to[i] = from[columns[i]];
    }
}

}  // namespace

int zel_stretch_image_buffer2(int bands, int w, int h, unsigned char** src1, unsigned char** src2, unsigned char** src3,
                              int W, int H, unsigned char** dst1, unsigned char** dst2, unsigned char** dst3)
{
    // Sizes are checked first because the tables divide by the target size.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return 2;
    if (bands != 1 && bands != 3) return 1;
    if (!src1 || !dst1 || (bands == 3 && (!src2 || !src3 || !dst2 || !dst3))) return 2;
    try {
        const std::vector<int> columns = nearest_samples(w, W);
        const std::vector<int> rows = nearest_samples(h, H);
        stretch_plane(src1, dst1, columns, rows);
        if (bands == 3) {
            stretch_plane(src2, dst2, columns, rows);
            stretch_plane(src3, dst3, columns, rows);
        }
    } catch (const std::bad_alloc&) {
        // Both tables are built before the first pixel is written, so running out of memory leaves
        // the targets untouched.
        return 51;
    }
    return 1;
}
