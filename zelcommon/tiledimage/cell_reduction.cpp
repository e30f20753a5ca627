// Blocks of pixels reduced by cells of 2 x 2, 4 x 4 and 8 x 8 pixels.
#include <cstring>

#include "tiledimage/zoom_internal.h"

namespace internal::ppt {

namespace {

constexpr int kSide = ReducedBlock::kSide;

// Adds 2 x 2 neighbouring sums band by band, with upper and lower being adjacent rows of the finer
// level. Even an 8 x 8 cell of 255s gives 64 * 255 = 16320, so 16 bits suffice.
void sum_pairs(const uint16_t* upper, const uint16_t* lower, int pixels, int nbands, uint16_t* out)
{
    for (int x = 0; x < pixels; ++x)
        for (int b = 0; b < nbands; ++b)
            out[x * nbands + b] = static_cast<uint16_t>(upper[2 * x * nbands + b] + upper[(2 * x + 1) * nbands + b] +
                                                        lower[2 * x * nbands + b] + lower[(2 * x + 1) * nbands + b]);
}

// Only the 2 x 2 sums are taken from the pixels; each coarser level adds up four sums of the level
// before it, so the levels must be built in rising order.
void sum_block(const unsigned char* block, int nbands, int largest_k, ReducedBlock* sums)
{
    const int row = kSide * nbands;
    // There is room for three bands, so nbands must not exceed 3.
    uint16_t vertical[kSide * 3];
    for (int y = 0; y < kSide / 2; ++y) {
        const unsigned char* a = block + 2 * y * row;
        const unsigned char* b = a + row;
        for (int i = 0; i < row; ++i) vertical[i] = static_cast<uint16_t>(a[i] + b[i]);
        uint16_t* out = sums->sums[0] + y * (kSide / 2) * nbands;
        for (int x = 0; x < kSide / 2; ++x)
            for (int c = 0; c < nbands; ++c)
                out[x * nbands + c] =
                    static_cast<uint16_t>(vertical[2 * x * nbands + c] + vertical[(2 * x + 1) * nbands + c]);
    }
    // Level l holds cells of side 2 << l. With largest_k 4 the loop runs for l = 1 only and the 8
    // x 8 sums are not written.
    for (int l = 1; l < 3 && (2 << l) <= largest_k; ++l) {
        const int from = kSide >> l, to = from / 2;
        for (int y = 0; y < to; ++y)
            sum_pairs(sums->sums[l - 1] + 2 * y * from * nbands, sums->sums[l - 1] + (2 * y + 1) * from * nbands, to,
                      nbands, sums->sums[l] + y * to * nbands);
    }
}

// The most frequent value of each k x k cell of a single-band block.
void mode_cells(const unsigned char* block, int k, unsigned char* out)
{
    uint16_t count[256] = {};
    const int side = kSide / k;
    for (int cy = 0; cy < side; ++cy)
        for (int cx = 0; cx < side; ++cx) {
            int best = -1, best_count = 0;
            for (int y = cy * k; y < cy * k + k; ++y)
                for (int x = cx * k; x < cx * k + k; ++x) {
                    const unsigned char v = block[y * kSide + x];
                    // The strict comparison settles ties in favour of the value that reaches the
                    // top count first in row order: for 7, 9, 9, 7 the result is 9.
                    if (++count[v] > best_count) best_count = count[v], best = v;
                }
            out[cy * side + cx] = static_cast<unsigned char>(best);
            // Clears just the counters this cell raised, so the next cell starts from zeros
            // without wiping all 256.
            for (int y = cy * k; y < cy * k + k; ++y)
                for (int x = cx * k; x < cx * k + k; ++x) count[block[y * kSide + x]] = 0;
        }
}

}  // namespace

// In mode, out->sums is not written and nbands is ignored, because mode_cells reads one byte per
// pixel. Otherwise both the sums and the rounded means are filled, up to cells of side largest_k.
void reduce_block(const unsigned char* block, int nbands, bool mode, int largest_k, ReducedBlock* out)
{
    if (mode) {
        for (int l = 0; l < 3 && (2 << l) <= largest_k; ++l) mode_cells(block, 2 << l, out->level[l]);
        return;
    }
    sum_block(block, nbands, largest_k, out);
    for (int l = 0; l < 3 && (2 << l) <= largest_k; ++l) {
        // (sum + k^2 / 2) / k^2: the mean rounded half up.
        const int shift = 2 * (l + 1), half = 1 << (shift - 1);
        const int n = (kSide >> (l + 1)) * (kSide >> (l + 1)) * nbands;
        // For a 2 x 2 cell shift is 2 and half is 2, so a sum of 10 (mean 2.5) gives 12 >> 2 = 3.
        for (int i = 0; i < n; ++i) out->level[l][i] = static_cast<unsigned char>((out->sums[l][i] + half) >> shift);
    }
}

// The display block is kSide pixels wide and takes k x k reduced blocks, each kSide / k pixels on
// a side. segment_row and segment_col must therefore lie in 0 .. k - 1, or the copy leaves the
// display block.
void place_reduced(const ReducedBlock& reduced, int nbands, int k, int segment_row, int segment_col,
                   unsigned char* display)
{
    const int side = kSide / k;
    const unsigned char* from = reduced.level[level_of(k) - 1];
    const size_t row_bytes = static_cast<size_t>(side) * nbands;
    for (int y = 0; y < side; ++y)
        std::memcpy(display + (static_cast<size_t>(segment_row * side + y) * kSide + segment_col * side) * nbands,
                    from + y * row_bytes, row_bytes);
}

}  // namespace internal::ppt
