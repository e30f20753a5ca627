#pragma once
// Internal: the factors of the zoom codes, and blocks of pixels reduced by cells.
#include <cstdint>

#include "zelcommon/tiled_image.h"

namespace internal::ppt {

// k of an enlarging code (11, 12, 13), else 0.
inline int enlargement(int code) { return code >= 11 && code <= 13 ? 1 << (code - 10) : 0; }
// k of a reducing code (21, 22, 23), else 0.
inline int reduction(int code) { return code >= 21 && code <= 23 ? 1 << (code - 20) : 0; }
// The level of a reducing factor: 1, 2, 3 for 2, 4, 8.
inline int level_of(int k) { return k == 2 ? 1 : k == 4 ? 2 : 3; }

// Whether an image is reduced by the most frequent index of a cell (a colour table) rather than by
// its mean.
inline bool reduces_by_mode(const Cp_blk_access& a) { return a.color_table == PPT_COLOR_TABLE && a.nbands == 1; }

// A block of 320 x 320 pixels (nbands interleaved bytes each) reduced by 2, 4 and 8 up to a factor:
// level[i] holds (320 >> (i + 1))^2 pixels, each the mean of its cell per band rounded half up, or
// the cell's most frequent value (a tie to the value whose count reaches the maximum first, the cell
// scanned row by row). About 700 KB: callers keep one on the heap.
struct ReducedBlock {
    static constexpr int kSide = PPT_BLOCK_SIZE_1995;
    static constexpr int kMost = (kSide / 2) * (kSide / 2) * 3;
    unsigned char level[3][kMost];
    // The sums of the 2 x 2 cells, then of 4 x 4 and 8 x 8 from those: exact (at most 64 * 255 in
    // 16 bits), so every level's mean comes from the full-resolution cell.
    uint16_t sums[3][kMost];
};
void reduce_block(const unsigned char* block, int nbands, bool mode, int largest_k, ReducedBlock* out);

// Copies level k of a reduced block into a display buffer of 320-pixel rows at segment (i, j)
// (segments of 320 / k pixels a side).
void place_reduced(const ReducedBlock& reduced, int nbands, int k, int segment_row, int segment_col,
                   unsigned char* display);

}  // namespace internal::ppt
