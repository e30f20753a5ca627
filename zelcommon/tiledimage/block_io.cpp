// Blocks and rows of both generations.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "tiledimage/positioned_io.h"
#include "tiledimage/sample_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

using internal::ppt::read_samples;
using internal::ppt::write_samples;

namespace {

// Reads one block as samples of type T; the buffer must hold block_bytes of them. Outside the grid
// it is filled and the result is 0. After a short read the samples that came stay in front and the
// rest shows the fill.
template <typename T>
int read_block95(FILE* stream, const Cp_blk_access* a, int r, int c, T* buffer, T fill)
{
    if (!a->good_block(r, c)) {
        std::fill(buffer, buffer + a->block_bytes, fill);
        return 0;
    }
    if (!read_samples(stream, *a, a->block_offset[r][c], a->block_bytes, buffer, fill)) {
        std::fprintf(stderr, "LOAD FAILED R%d C%d.\n", r, c);
        return ZEL_READ_FAILED;
    }
    return ZEL_OK;
}

// Returns 0 outside the grid before the width is looked at, so a wrong buffer type shows only for
// blocks that exist.
template <typename T>
int write_block95(FILE* stream, const Cp_blk_access* a, int r, int c, const T* buffer)
{
    if (!a->good_block(r, c)) return 0;
    if (!internal::ppt::writable_width(*a, sizeof(T))) return ZEL_WRONG_FILE;
    if (!write_samples(stream, *a, a->block_offset[r][c], a->block_bytes, buffer)) {
        std::fprintf(stderr, "WRITE FAILED R%d C%d.\n", r, c);
        return ZEL_WRITE_FAILED;
    }
    return ZEL_OK;
}

// A 1994 block read as its 500 x 500 pixels, or written from them into a tile with margins of 128.
int read_block94_pixels(FILE* stream, const Cp_blk_access* a, int r, int c, unsigned char* buffer)
{
    // The tile is borrowed from scratch and not freed here.
    unsigned char* tile = internal::ppt::scratch(static_cast<size_t>(a->stored_block_bytes), 1);
    if (!tile) return ZEL_NO_MEMORY;
    // The result is only remembered at this point, so that the rows of a short tile are still
    // copied out before the failure is returned.
    bool whole =
        read_samples(stream, *a, a->block_offset[r][c], static_cast<size_t>(a->stored_block_bytes), tile, PPT_FILL);
    const size_t row_bytes = static_cast<size_t>(a->block_row_bytes);
    // Copies the pixel rows and leaves the margins behind. With three bands a row is 1500 bytes,
    // and row 0 starts at 3 * 3078 = 9234 in the tile.
    for (int i = 0; i < a->block_height; ++i)
        std::memcpy(buffer + i * row_bytes, tile + a->pixel_offset[i][0], row_bytes);
    return whole ? ZEL_OK : ZEL_READ_FAILED;
}

int write_block94_pixels(FILE* stream, const Cp_blk_access* a, int r, int c, const unsigned char* buffer)
{
    unsigned char* tile = internal::ppt::scratch(static_cast<size_t>(a->stored_block_bytes), 1);
    if (!tile) return ZEL_NO_MEMORY;
    // Scratch memory may hold old data, and the margins are written to the file along with the
    // pixels, so they need a defined value.
    std::memset(tile, PPT_FILL, static_cast<size_t>(a->stored_block_bytes));
    const size_t row_bytes = static_cast<size_t>(a->block_row_bytes);
    for (int i = 0; i < a->block_height; ++i)
        std::memcpy(tile + a->pixel_offset[i][0], buffer + i * row_bytes, row_bytes);
    return write_samples(stream, *a, a->block_offset[r][c], static_cast<size_t>(a->stored_block_bytes), tile)
               ? ZEL_OK
               : ZEL_WRITE_FAILED;
}

// A 16-bit buffer from an 8-bit 1994 block.
int read_block94_wide(FILE* stream, const Cp_blk_access* a, int r, int c, uint16_t* buffer, int mode)
{
    // Must match what ppt_read_block94 writes for this mode: for three bands 786432 samples of the
    // stored tile, or 750000 of pixels.
    size_t n = mode == 1 ? static_cast<size_t>(a->stored_block_bytes) : a->block_bytes;
    std::vector<unsigned char> narrow;
    try {
        narrow.resize(n);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    int rc = ppt_read_block94(stream, a, r, c, narrow.data(), mode);
    // Runs whatever rc is, so the fill and the part of a short block reach the caller as well.
    // Values are widened, not scaled: 200 stays 200.
    std::copy(narrow.begin(), narrow.end(), buffer);
    return rc;
}

}  // namespace

int ppt_read_block95(FILE* stream, const Cp_blk_access* a, int r, int c, unsigned char* buffer)
{
    return read_block95(stream, a, r, c, buffer, PPT_FILL);
}

int ppt_read_block95(FILE* stream, const Cp_blk_access* a, int r, int c, uint16_t* buffer)
{
    // The fill depends on the image and not only on the buffer: 0x8000 for 16-bit samples, 128 for
    // 8-bit ones.
    return read_block95(stream, a, r, c, buffer, internal::ppt::fill_value16(*a));
}

int ppt_write_block95(FILE* stream, const Cp_blk_access* a, int r, int c, const unsigned char* buffer)
{
    return write_block95(stream, a, r, c, buffer);
}

int ppt_write_block95(FILE* stream, const Cp_blk_access* a, int r, int c, const uint16_t* buffer)
{
    return write_block95(stream, a, r, c, buffer);
}

// Mode 1 gives the stored tile with its margins; other modes give the bare pixels. The buffer must
// be sized to suit, as the fill outside the grid covers the same n bytes.
int ppt_read_block94(FILE* stream, const Cp_blk_access* a, int r, int c, unsigned char* buffer, int mode)
{
    size_t n = mode == 1 ? static_cast<size_t>(a->stored_block_bytes) : a->block_bytes;
    if (!a->good_block(r, c)) {
        std::memset(buffer, PPT_FILL, n);
        return 0;
    }
    if (mode == 1)
        return read_samples(stream, *a, a->block_offset[r][c], n, buffer, PPT_FILL) ? ZEL_OK : ZEL_READ_FAILED;
    return read_block94_pixels(stream, a, r, c, buffer);
}

int ppt_write_block94(FILE* stream, const Cp_blk_access* a, int r, int c, const unsigned char* buffer, int mode)
{
    if (!a->good_block(r, c)) return 0;
    if (mode == 1)
        return write_samples(stream, *a, a->block_offset[r][c], static_cast<size_t>(a->stored_block_bytes), buffer)
                   ? ZEL_OK
                   : ZEL_WRITE_FAILED;
    return write_block94_pixels(stream, a, r, c, buffer);
}

// Chooses the reader by the image's generation. The mode matters only for 1994 images; a version
// of neither kind gives ZEL_WRONG_FILE and leaves the buffer alone.
int ppt_read_block(FILE* stream, const Cp_blk_access* a, int r, int c, unsigned char* buffer, int mode)
{
    if (internal::ppt::is_1995(a->version)) return ppt_read_block95(stream, a, r, c, buffer);
    if (internal::ppt::is_1994(a->version)) return ppt_read_block94(stream, a, r, c, buffer, mode);
    return ZEL_WRONG_FILE;
}

int ppt_read_block(FILE* stream, const Cp_blk_access* a, int r, int c, uint16_t* buffer, int mode)
{
    if (internal::ppt::is_1995(a->version)) return ppt_read_block95(stream, a, r, c, buffer);
    if (internal::ppt::is_1994(a->version)) return read_block94_wide(stream, a, r, c, buffer, mode);
    return ZEL_WRONG_FILE;
}

int ppt_write_block(FILE* stream, const Cp_blk_access* a, int r, int c, const unsigned char* buffer, int mode)
{
    if (internal::ppt::is_1995(a->version)) return ppt_write_block95(stream, a, r, c, buffer);
    if (internal::ppt::is_1994(a->version)) return ppt_write_block94(stream, a, r, c, buffer, mode);
    return ZEL_WRONG_FILE;
}

int ppt_write_block(FILE* stream, const Cp_blk_access* a, int r, int c, const uint16_t* buffer, int /*mode*/)
{
    // Only 1995 images hold 16-bit samples.
    if (internal::ppt::is_1995(a->version)) return ppt_write_block95(stream, a, r, c, buffer);
    // A 1994 image ends up here too, although it can be read into a 16-bit buffer.
    return ZEL_WRONG_FILE;
}

int ppt_read_block_row(FILE* stream, const Cp_blk_access* a, int r, int c, int row, unsigned char* buffer)
{
    const size_t n = static_cast<size_t>(a->block_row_bytes);
    if (!a->good_block(r, c) || row < 0 || row >= a->block_height) {
        std::memset(buffer, PPT_FILL, n);
        return 0;
    }
    // pixel_offset counts samples and block_offset bytes, so only the first is multiplied. Row 2
    // of a 16-bit block with three bands lies 2 * 960 * 2 = 3840 bytes in. Widening first keeps
    // the product out of int range trouble.
    int64_t offset = a->block_offset[r][c] + int64_t{a->pixel_offset[row][0]} * a->sample_bytes;
    return read_samples(stream, *a, offset, n, buffer, PPT_FILL) ? ZEL_OK : ZEL_READ_FAILED;
}

// The buffer takes the row across all blocks, padding included: 700 columns in blocks of 320 need
// room for 960 pixels. The row itself must lie in the real picture, not in the padding below it.
int ppt_read_image_row(FILE* stream, const Cp_blk_access* a, int image_row, unsigned char* buffer)
{
    const size_t n = static_cast<size_t>(a->block_row_bytes);
    if (image_row < 0 || image_row >= a->nrows) {
        std::memset(buffer, PPT_FILL, n * a->block_cols);
        return 0;
    }
    const int r = a->row_block[image_row];
    const int row = a->row_in_block[image_row];
    int rc = ZEL_OK;
    for (int c = 0; c < a->block_cols; ++c) {
        int64_t offset = a->block_offset[r][c] + int64_t{a->pixel_offset[row][0]} * a->sample_bytes;
        // A failed block does not end the loop: the later ones are still tried, and one failure is
        // enough to change the result.
        if (!read_samples(stream, *a, offset, n, buffer + c * n, PPT_FILL)) rc = ZEL_READ_FAILED;
    }
    return rc;
}
