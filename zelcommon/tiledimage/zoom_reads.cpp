// Display blocks read at a zoom code: 1:1, enlarged from one sub-block of a block, or reduced from
// k x k blocks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tiledimage/tiled_internal.h"
#include "tiledimage/zoom_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

using internal::ppt::enlargement;
using internal::ppt::reduction;

namespace {

constexpr int kSide = PPT_BLOCK_SIZE_1995;
constexpr int kPixels = kSide * kSide;

// The bilinear weights of one axis for enlargement k and sub-pixel d: the own sample weighs 2k - e
// and the neighbour on the sub-pixel's side (offset -1 below k / 2, else +1) e, with e = |2d + 1 - k|.
struct AxisWeight {
    int offset, own, neighbour;
};
AxisWeight axis_weight(int k, int d)
{
    const int e = std::abs(2 * d + 1 - k);
    return {d < k / 2 ? -1 : 1, 2 * k - e, e};
}

// Sample n of a sub-pixel (0 own, 1 row neighbour, 2 column neighbour, 3 both): its offsets and weight.
struct Tap {
    int row, col, weight;
};
Tap bilinear_tap(int k, int dr, int dc, int n)
{
    const AxisWeight r = axis_weight(k, dr), c = axis_weight(k, dc);
    const bool row_nb = n == 1 || n == 3, col_nb = n == 2 || n == 3;
    return {row_nb ? r.offset : 0, col_nb ? c.offset : 0,
            (row_nb ? r.neighbour : r.own) * (col_nb ? c.neighbour : c.own)};
}

// Inverse square distances: along each axis the offsets -1, 0, +1 lie 3, 1, 5 away for an even
// output index and 5, 1, 3 for an odd one; the weight is 99450 / (dy^2 + dx^2), whole for every pair.
int distance(int index, int offset)
{
    static constexpr int kEven[3] = {3, 1, 5}, kOdd[3] = {5, 1, 3};
    return (index % 2 ? kOdd : kEven)[offset + 1];
}
constexpr int64_t kInverseSquareScale = 99450;

// A thread's space for one block of pixels (slot 1; the block readers use slot 0 for 16-bit samples).
unsigned char* block_space(const Cp_blk_access& a, size_t extra = 0)
{
    return internal::ppt::scratch(static_cast<size_t>(kPixels) * a.nbands + extra, 1);
}

// Per output index along one axis: the source sample and, for the bilinear kind, its neighbour
// (-1 when it lies outside the block) and the two weights.
struct AxisTable {
    int source[kSide], neighbour[kSide], own[kSide], other[kSide];
};

void fill_axis(int k, int sub, AxisTable* t)
{
    const int s = kSide / k;
    for (int i = 0; i < kSide; ++i) {
        const AxisWeight w = axis_weight(k, i % k);
        t->source[i] = sub * s + i / k;
        const int nb = t->source[i] + w.offset;
        t->neighbour[i] = nb >= 0 && nb < kSide ? nb : -1;
        t->own[i] = w.own;
        t->other[i] = w.neighbour;
    }
}

void enlarge(const unsigned char* block, int nbands, int k, int sub_row, int sub_col, int kind, unsigned char* out)
{
    AxisTable rows, cols;
    fill_axis(k, sub_row, &rows);
    fill_axis(k, sub_col, &cols);
    // Inverse square weights by the parities of the output row and column and the 3 x 3 offsets.
    int64_t inverse[2][2][3][3];
    for (int pr = 0; pr < 2; ++pr)
        for (int pc = 0; pc < 2; ++pc)
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const int dy = distance(pr, oy), dx = distance(pc, ox);
                    inverse[pr][pc][oy + 1][ox + 1] = kInverseSquareScale / (dy * dy + dx * dx);
                }
    const size_t stride = static_cast<size_t>(kSide) * nbands;
    for (int m = 0; m < kSide; ++m) {
        const unsigned char* row = block + rows.source[m] * stride;
        const unsigned char* row_nb = rows.neighbour[m] >= 0 ? block + rows.neighbour[m] * stride : nullptr;
        unsigned char* to = out + m * stride;
        for (int i = 0; i < kSide; ++i, to += nbands) {
            const int c = cols.source[i];
            if (kind == PPT_KIND_BILINEAR) {
                const int cn = cols.neighbour[i];
                // The four samples (row, col), (row nb, col), (row, col nb), (both), those inside.
                const int64_t w00 = int64_t{rows.own[m]} * cols.own[i], w10 = int64_t{rows.other[m]} * cols.own[i];
                const int64_t w01 = int64_t{rows.own[m]} * cols.other[i], w11 = int64_t{rows.other[m]} * cols.other[i];
                const int64_t weights = w00 + (row_nb ? w10 : 0) + (cn >= 0 ? w01 : 0) + (row_nb && cn >= 0 ? w11 : 0);
                for (int b = 0; b < nbands; ++b) {
                    int64_t sum = w00 * row[c * nbands + b];
                    if (row_nb) sum += w10 * row_nb[c * nbands + b];
                    if (cn >= 0) sum += w01 * row[cn * nbands + b];
                    if (row_nb && cn >= 0) sum += w11 * row_nb[cn * nbands + b];
                    to[b] = static_cast<unsigned char>(sum / weights);
                }
            } else if (kind == PPT_KIND_INVERSE_SQUARE) {
                const int r = rows.source[m];
                int64_t sum[3] = {0, 0, 0}, weights = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    if (r + oy < 0 || r + oy >= kSide) continue;
                    for (int ox = -1; ox <= 1; ++ox) {
                        if (c + ox < 0 || c + ox >= kSide) continue;
                        const int64_t w = inverse[m % 2][i % 2][oy + 1][ox + 1];
                        const unsigned char* p = block + (r + oy) * stride + (c + ox) * nbands;
                        for (int b = 0; b < nbands; ++b) sum[b] += w * p[b];
                        weights += w;
                    }
                }
                for (int b = 0; b < nbands; ++b) to[b] = static_cast<unsigned char>(sum[b] / weights);
            } else {
                std::memcpy(to, row + c * nbands, static_cast<size_t>(nbands));
            }
        }
    }
}

void print_bilinear_tables(int k)
{
    static const char* const kNames[3] = {"blrow", "blcol", "blwgt"};
    for (int array = 0; array < 3; ++array) {
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                for (int n = 0; n < 4; ++n) {
                    const Tap t = bilinear_tap(k, i, j, n);
                    const int v = array == 0 ? t.row : array == 1 ? t.col : t.weight;
                    std::printf("\t\ti = %d;\tj = %d;\tk = %d;\t%s[i][j][k] = %3d;\n", i, j, n, kNames[array], v);
                }
        std::printf("\n");
    }
}

}  // namespace

int ppt_read_expand_block(FILE* stream, const Cp_blk_access* a, int block_row, int block_col, int sub_row, int sub_col,
                          int code, int kind, unsigned char* buffer)
{
    const size_t bytes = static_cast<size_t>(kPixels) * a->nbands;
    std::memset(buffer, PPT_FILL, bytes);
    const int k = enlargement(code);
    if (k == 0 || sub_row < 0 || sub_row >= k || sub_col < 0 || sub_col >= k) return 0;
    if (!a->good_block(block_row, block_col)) return 0;
    unsigned char* block = block_space(*a);
    if (!block) return ZEL_NO_MEMORY;
    const int rc = ppt_read_block(stream, a, block_row, block_col, block, 0);
    if (rc != ZEL_OK) return rc;
    enlarge(block, a->nbands, k, sub_row, sub_col, kind, buffer);
    return ZEL_OK;
}

int ppt_read_shrink_block(FILE* stream, const Cp_blk_access* a, int block_row, int block_col, int code,
                          unsigned char* buffer, int* unreadable)
{
    if (unreadable) *unreadable = 0;
    std::memset(buffer, PPT_FILL, static_cast<size_t>(kPixels) * a->nbands);
    if (a->version != PPT_IMAGE_1995) return ZEL_WRONG_FILE;
    const int k = reduction(code);
    if (k == 0) return 0;
    const size_t block_bytes = static_cast<size_t>(kPixels) * a->nbands;
    unsigned char* block = block_space(*a, sizeof(internal::ppt::ReducedBlock) + alignof(internal::ppt::ReducedBlock));
    if (!block) return ZEL_NO_MEMORY;
    auto* reduced = reinterpret_cast<internal::ppt::ReducedBlock*>(
        block + (block_bytes + alignof(internal::ppt::ReducedBlock) - 1) / alignof(internal::ppt::ReducedBlock) *
                    alignof(internal::ppt::ReducedBlock));
    const bool mode = internal::ppt::reduces_by_mode(*a);
    int failed = 0;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const int r = block_row + i, c = block_col + j;
            if (!a->good_block(r, c)) continue;
            if (ppt_read_block(stream, a, r, c, block, 0) != ZEL_OK) {
                ++failed;
                continue;
            }
            internal::ppt::reduce_block(block, a->nbands, mode, k, reduced);
            internal::ppt::place_reduced(*reduced, a->nbands, k, i, j, buffer);
        }
    if (unreadable) *unreadable = failed;
    return ZEL_OK;
}

int ppt_read_zoom_block(FILE* stream, const Cp_blk_access* a, int block_row, int block_col, int sub_row, int sub_col,
                        int code, int kind, unsigned char* buffer, int* unreadable)
{
    if (unreadable) *unreadable = 0;
    std::memset(buffer, PPT_FILL, static_cast<size_t>(kPixels) * a->nbands);
    if (a->version != PPT_IMAGE_1995) return ZEL_WRONG_FILE;
    if (code == 0) {
        const int rc = ppt_read_block(stream, a, block_row, block_col, buffer, 0);
        if (rc == ZEL_READ_FAILED && unreadable) *unreadable = 1;
        return rc;
    }
    if (enlargement(code)) {
        const int rc = ppt_read_expand_block(stream, a, block_row, block_col, sub_row, sub_col, code, kind, buffer);
        if (rc == ZEL_READ_FAILED && unreadable) *unreadable = 1;
        return rc;
    }
    if (reduction(code)) return ppt_read_shrink_block(stream, a, block_row, block_col, code, buffer, unreadable);
    return 0;
}

void get_bilinear_wgt_2X2() { print_bilinear_tables(2); }
void get_bilinear_wgt_4X4() { print_bilinear_tables(4); }
void get_bilinear_wgt_8X8() { print_bilinear_tables(8); }
