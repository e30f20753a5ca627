// Rectangles, whole pictures and runs of blocks into caller buffers.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "tiledimage/parallel_work.h"
#include "tiledimage/rgb_planes.h"
#include "tiledimage/sample_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

namespace {

// The rows first_row .. last_row of a stored block, from the first pixel of the first to the last
// pixel of the last, in one read; its pixel (i, j) then lies at pixel_offset[i][j] - base.
template <typename T>
struct BlockRows {
    // Points into the space the caller passed in, so it holds only until that space is used for
    // another block.
    const T* samples = nullptr;
    int32_t base = 0;
};

template <typename T>
bool read_block_rows(FILE* stream, const Cp_blk_access& a, int r, int c, int first_row, int last_row, T* space,
                     BlockRows<T>* out)
{
    // Offsets in pixel_offset count samples, not bytes. Adding nbands to the offset of the last
    // pixel makes end exclusive and takes in all its bands.
    int32_t base = a.pixel_offset[first_row][0];
    int32_t end = a.pixel_offset[last_row][a.block_width - 1] + a.nbands;
    // The sample offset is widened to 64 bits before it is scaled to bytes and added to the start
    // of the block.
    int64_t offset = a.block_offset[r][c] + int64_t{base} * a.sample_bytes;
    if (!internal::ppt::read_samples(stream, a, offset, static_cast<size_t>(end - base), space, T{PPT_FILL}))
        return false;
    out->samples = space;
    out->base = base;
    return true;
}

// The fill value into rows r0 .. r1 - 1 and columns c0 .. c1 - 1 of the planes (rectangle coordinates).
template <typename T>
void fill_planes(T** planes[3], int nbands, int r0, int r1, int c0, int c1, T fill)
{
    // Lets read_clip pass its border strips without first testing whether they are empty.
    if (r0 >= r1 || c0 >= c1) return;
    for (int b = 0; b < nbands; ++b)
        for (int r = r0; r < r1; ++r) std::fill(planes[b][r] + c0, planes[b][r] + c1, fill);
}

// Returns 2 when the rectangle is empty or lies wholly outside the image, and ZEL_NO_MEMORY when
// the work space cannot be had. Unreadable blocks do not change the ZEL_OK result; they are only
// counted in *unreadable, so a caller that cares must pass that pointer.
template <typename T>
int read_clip(FILE* stream, const Cp_blk_access* a, int first_row, int first_col, int rows, int cols, T** band0,
              T** band1, T** band2, int progress_flag, ZelProgress* progress, int* unreadable, T fill)
{
    if (unreadable) *unreadable = 0;
    T** planes[3] = {band0, band1, band2};
    // Any band count other than 3 is handled as a single band, and then band1 and band2 are not
    // used.
    const int nbands = a->nbands == 3 ? 3 : 1;
    if (rows <= 0 || cols <= 0) return 2;
    // The part of the rectangle inside the image, in image rows and columns.
    const int r0 = std::max(first_row, 0), r1 = std::min<int64_t>(int64_t{first_row} + rows, a->nrows);
    // The sum is formed in 64 bits so that a start near the int limit cannot overflow. With
    // first_col -3, cols 10 and ncols 100, c0 is 0 and c1 is 7, which become output columns 3 and
    // 10.
    const int c0 = std::max(first_col, 0), c1 = std::min<int64_t>(int64_t{first_col} + cols, a->ncols);
    if (r0 >= r1 || c0 >= c1) {
        fill_planes(planes, nbands, 0, rows, 0, cols, fill);
        return 2;
    }
    // What lies outside the image takes the fill value; what lies inside is read over.
    const int in_r0 = r0 - first_row, in_r1 = r1 - first_row, in_c0 = c0 - first_col, in_c1 = c1 - first_col;
    // The top and bottom strips span the full width, while the left and right ones cover only the
    // rows between them, so the four do not overlap. In the case of first_col -3, the left strip
    // is output columns 0 to 2.
    fill_planes(planes, nbands, 0, in_r0, 0, cols, fill);
    fill_planes(planes, nbands, in_r1, rows, 0, cols, fill);
    fill_planes(planes, nbands, in_r0, in_r1, 0, in_c0, fill);
    fill_planes(planes, nbands, in_r0, in_r1, in_c1, cols, fill);

    const size_t space_bytes = sizeof(T) * static_cast<size_t>(a->stored_block_pixels) * nbands;
    // Asks for the space once up front, so that a shortage is reported as ZEL_NO_MEMORY before any
    // block is read.
    if (!internal::ppt::scratch(space_bytes, 1)) return ZEL_NO_MEMORY;
    // r1 and c1 are exclusive, so the last block is looked up from r1 - 1 and c1 - 1.
    const int br0 = a->row_block[r0], br1 = a->row_block[r1 - 1];
    const int bc0 = a->col_block[c0], bc1 = a->col_block[c1 - 1];
    // Blocks are numbered row by row: with across 3, k = 4 stands for block row br0 + 1 and block
    // column bc0 + 1.
    const int across = bc1 - bc0 + 1, blocks = (br1 - br0 + 1) * across;
    // One block's part of the rectangle; false when it cannot be read (its part then shows fill).
    auto read_part = [&](int br, int bc, T* space) {
        // Intersects the block with the rectangle, in image coordinates. The clamping to r1 and c1
        // also keeps the padding of edge blocks out of the planes.
        const int row_a = std::max(r0, a->block_row_start[br]);
        const int row_b = std::min(r1, a->block_row_start[br] + a->block_height);
        const int col_a = std::max(c0, a->block_col_start[bc]);
        const int col_b = std::min(c1, a->block_col_start[bc] + a->block_width);
        BlockRows<T> got;
        // Reads just the block rows that the rectangle needs; row_b is exclusive, hence row_b - 1.
        if (!read_block_rows(stream, *a, br, bc, a->row_in_block[row_a], a->row_in_block[row_b - 1], space, &got)) {
            fill_planes(planes, nbands, row_a - first_row, row_b - first_row, col_a - first_col, col_b - first_col,
                        fill);
            return false;
        }
        const int ic = a->col_in_block[col_a], width = col_b - col_a;
        for (int row = row_a; row < row_b; ++row) {
            // Only the start of each row is looked up, so the pixels of a block row must be stored
            // one after another. Subtracting got.base is needed because space begins at the first
            // row read, not at the start of the block.
            const T* src = got.samples + (a->pixel_offset[a->row_in_block[row]][ic] - got.base);
            const size_t out = static_cast<size_t>(col_a - first_col);
            if (nbands == 1) {
                std::copy(src, src + width, band0[row - first_row] + out);
            } else {
                internal::ppt::split_rgb(src, band0[row - first_row] + out, band1[row - first_row] + out,
                                         band2[row - first_row] + out, static_cast<size_t>(width));
            }
        }
        return true;
    };
    // Atomic because several threads may count failures at the same time.
    std::atomic<int> failed{0};
    // With a progress display the blocks are read one by one on the calling thread, so positions
    // are reported in order from 0 to blocks - 1.
    if (progress_flag && progress) {
        progress->SetRange(0, blocks - 1);
        T* space = reinterpret_cast<T*>(internal::ppt::scratch(space_bytes, 1));
        for (int k = 0; k < blocks; ++k) {
            if (!read_part(br0 + k / across, bc0 + k % across, space)) ++failed;
            progress->SetPos(k);
        }
    } else {
        // Large rectangles: blocks shared out to a few threads (each part of the planes is written
        // by one of them); the reads are positioned and keep no state.
        const int threads = internal::ppt::threads_for(blocks, 6, 4);
        internal::ppt::share_items(blocks, threads, [&](int k, int) {
            // The space is requested inside the work item, not captured from outside, since blocks
            // handled at the same time must not share one buffer.
            T* space = reinterpret_cast<T*>(internal::ppt::scratch(space_bytes, 1));
            if (!space || !read_part(br0 + k / across, bc0 + k % across, space)) failed.fetch_add(1);
        });
    }
    if (unreadable) *unreadable = failed;
    return ZEL_OK;
}

}  // namespace

int ppt_read_clip_buffer(FILE* stream, const Cp_blk_access* a, int first_row, int first_col, int rows, int cols,
                         unsigned char** band0, unsigned char** band1, unsigned char** band2, int progress_flag,
                         ZelProgress* progress, int* unreadable)
{
    return read_clip<unsigned char>(stream, a, first_row, first_col, rows, cols, band0, band1, band2, progress_flag,
                                    progress, unreadable, PPT_FILL);
}

int ppt_read_clip_buffer(FILE* stream, const Cp_blk_access* a, int first_row, int first_col, int rows, int cols,
                         uint16_t** band0, uint16_t** band1, uint16_t** band2, int progress_flag, ZelProgress* progress,
                         int* unreadable)
{
    // The 16-bit fill value depends on the image, so it is worked out from the access data instead
    // of being the constant PPT_FILL.
    return read_clip<uint16_t>(stream, a, first_row, first_col, rows, cols, band0, band1, band2, progress_flag,
                               progress, unreadable, internal::ppt::fill_value16(*a));
}

int ppt_read_total_image(FILE* stream, const Cp_blk_access* a, unsigned char** band0, unsigned char** band1,
                         unsigned char** band2, int progress_flag, ZelProgress* progress, int* unreadable)
{
    int rc = ppt_read_clip_buffer(stream, a, 0, 0, a->original_nrows, a->original_ncols, band0, band1, band2,
                                  progress_flag, progress, unreadable);
    // A result of 2 only means that there was nothing to read, which counts as success for a whole
    // picture.
    return rc == 2 ? ZEL_OK : rc;
}

// The buffer must hold block_rows * block_height rows of block_cols * block_width pixels, with one
// byte per sample and the bands interleaved.
int ppt_read_clip_block_image(FILE* stream, const Cp_blk_access* a, int first_block_row, int first_block_col,
                              int block_rows, int block_cols, unsigned char* buffer, int* unreadable)
{
    if (unreadable) *unreadable = 0;
    if (block_rows <= 0 || block_cols <= 0) return ZEL_OK;
    const size_t pixel_bytes = static_cast<size_t>(a->nbands);
    const size_t row_bytes = static_cast<size_t>(block_cols) * a->block_width * pixel_bytes;
    // Filling everything first means that blocks skipped or unreadable below show PPT_FILL without
    // further work.
    std::memset(buffer, PPT_FILL, row_bytes * block_rows * a->block_height);
    unsigned char* space = internal::ppt::scratch(static_cast<size_t>(a->stored_block_pixels) * pixel_bytes, 1);
    if (!space) return ZEL_NO_MEMORY;
    int failed = 0;
    for (int i = 0; i < block_rows; ++i) {
        for (int j = 0; j < block_cols; ++j) {
            const int br = first_block_row + i, bc = first_block_col + j;
            // Positions that good_block rejects keep the fill and are not counted as failures.
            if (!a->good_block(br, bc)) continue;
            BlockRows<unsigned char> got;
            if (!read_block_rows(stream, *a, br, bc, 0, a->block_height - 1, space, &got)) {
                ++failed;
                continue;
            }
            const size_t block_row_bytes = static_cast<size_t>(a->block_row_bytes);
            for (int row = 0; row < a->block_height; ++row) {
                // block_row_bytes is both the step from one block to the next and the length
                // copied, so it has to equal block_width * nbands for neighbouring blocks to meet.
                unsigned char* to = buffer + (static_cast<size_t>(i) * a->block_height + row) * row_bytes +
                                    static_cast<size_t>(j) * block_row_bytes;
                std::memcpy(to, got.samples + (a->pixel_offset[row][0] - got.base), block_row_bytes);
            }
        }
    }
    if (unreadable) *unreadable = failed;
    return ZEL_OK;
}
