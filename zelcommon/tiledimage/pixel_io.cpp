// Single pixels, and where pixels and blocks lie.
#include "tiledimage/sample_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

namespace {

// Shared by the 8-bit and 16-bit overloads, with T as the sample type handed back. Outside the
// image it returns 2; on any failure the outputs stay as they were. Null band pointers are
// skipped, and a one-band image sets only band0.
template <typename T>
int read_single_pixel(FILE* stream, int column, int row, const Cp_blk_access* a, T* band0, T* band1, T* band2)
{
    if (column < 0 || column >= a->ncols || row < 0 || row >= a->nrows) return 2;
    T samples[3];
    bool whole = internal::ppt::read_samples(stream, *a, ppt_skip_to_pixel(column, row, a),
                                             static_cast<size_t>(a->nbands), samples, T{PPT_FILL});
    if (!whole) return ZEL_READ_FAILED;
    if (band0) *band0 = samples[0];
    if (a->nbands == 3) {
        if (band1) *band1 = samples[1];
        if (band2) *band2 = samples[2];
    }
    return ZEL_OK;
}

}  // namespace

// Does not check its arguments: column and row index the tables directly and must lie in the
// image. The block's start is in bytes, but pixel_offset counts samples, so an offset of 10 with
// two-byte samples adds 20.
int64_t ppt_skip_to_pixel(int column, int row, const Cp_blk_access* a)
{
    int64_t block = a->block_offset[a->row_block[row]][a->col_block[column]];
    return block + int64_t{a->pixel_offset[a->row_in_block[row]][a->col_in_block[column]]} * a->sample_bytes;
}

int ppt_read_single_pixel(FILE* stream, int column, int row, const Cp_blk_access* a, unsigned char* band0,
                          unsigned char* band1, unsigned char* band2)
{
    return read_single_pixel(stream, column, row, a, band0, band1, band2);
}

int ppt_read_single_pixel(FILE* stream, int column, int row, const Cp_blk_access* a, uint16_t* band0, uint16_t* band1,
                          uint16_t* band2)
{
    return read_single_pixel(stream, column, row, a, band0, band1, band2);
}

// Opens and closes the file for a single pixel, so for many pixels keep a stream and call
// ppt_read_single_pixel. Returns 0 when the file does not open.
int ppt_load_single_pixel(const char* path, int column, int row, const Cp_blk_access* a, unsigned char* band0,
                          unsigned char* band1, unsigned char* band2)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return 0;
    int rc = ppt_read_single_pixel(stream, column, row, a, band0, band1, band2);
    std::fclose(stream);
    return rc;
}

// Outside the image it returns 0 and leaves block and inside unset.
int ppt_image_loc_block(const Cp_int2* location, Cp_int2* block, Cp_int2* inside, const Cp_blk_access* a)
{
    if (location->x < 0 || location->x >= a->ncols || location->y < 0 || location->y >= a->nrows) return 0;
    block->x = a->col_block[location->x];
    block->y = a->row_block[location->y];
    inside->x = a->col_in_block[location->x];
    inside->y = a->row_in_block[location->y];
    return ZEL_OK;
}

// Plain division that keeps the id and makes no range check, so the location should already be
// known to lie in the image.
Cp_int2 ppt_image_loc_block2(const Cp_int2* location, const Cp_blk_access* a)
{
    return Cp_int2(location->id, location->x / a->block_width, location->y / a->block_height);
}

// Map y falls as block rows go down: with corner_y 1000 and block_map_height 128, block row 2
// spans 744 down to 616. The corners are set whatever good_block returns.
int ppt_block_image_area(const Cp_blk_access* a, const Cp_int2* block, Cp_dbl2* lower_left, Cp_dbl2* upper_right)
{
    double left = a->corner_x + block->x * a->block_map_width;
    double top = a->corner_y - block->y * a->block_map_height;
    lower_left->Set(left, top - a->block_map_height);
    upper_right->Set(left + a->block_map_width, top);
    return a->good_block(block->y, block->x);
}

// Both corners are inclusive: at width 256, block column 1 covers 256 to 511. Nothing is cut to
// the image, so a block on the edge can reach past it.
int ppt_block_image_rectangle(const Cp_blk_access* a, const Cp_int2* block, Cp_int2* first, Cp_int2* last)
{
    first->x = block->x * a->block_width;
    first->y = block->y * a->block_height;
    last->x = first->x + a->block_width - 1;
    last->y = first->y + a->block_height - 1;
    return ZEL_OK;
}

void PptImageLocToBlockLoc(int column, int row, int* block_col, int* block_row, int* col_in_block, int* row_in_block,
                           int version)
{
    // Blocks are taken as square. A version without a positive width sets all four outputs to -1;
    // with width 256, column 300 is column 44 of block 1.
    int size = ppt_block_width(version);
    if (size <= 0) {
        *block_col = *block_row = *col_in_block = *row_in_block = -1;
        return;
    }
    *block_col = column / size;
    *block_row = row / size;
    *col_in_block = column % size;
    *row_in_block = row % size;
}
