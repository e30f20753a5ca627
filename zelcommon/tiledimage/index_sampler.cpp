// The index raster of an image from its pixels as they pass.
#include <algorithm>
#include <cstring>
#include <new>

#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/replacing_file.h"

// Must succeed before any other method is used, since it sets the scale they divide by and
// allocates the raster.
int Cp_index_sampler::set(const Cp_blk_access* a)
{
    if (a->version != PPT_IMAGE_1995) return ZEL_WRONG_FILE;
    size_ = ppt_index_size(a->version);
    nbands_ = a->nbands;
    block_width_ = a->block_width;
    block_height_ = a->block_height;
    original_ncols_ = a->original_ncols;
    original_nrows_ = a->original_nrows;
    // Index pixel k samples image pixel scale * k: the padded raster's longer side over the index size.
    scale_ =
        std::max<int64_t>(int64_t{a->block_cols} * a->block_width, int64_t{a->block_rows} * a->block_height) / size_;
    try {
        // Filled in advance, so index pixels outside the picture or in blocks that could not be
        // read need no further handling.
        raster_.assign(static_cast<size_t>(size_) * size_ * nbands_, PPT_FILL);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    return ZEL_OK;
}

// With scale 4 these are image rows 0, 4, 8 and so on, as long as they lie in the picture; rows of
// padding are not sampled.
bool Cp_index_sampler::samples_row(int y) const
{
    return y >= 0 && y < original_nrows_ && y % scale_ == 0 && y / scale_ < size_;
}

// Finds the first index position whose image pixel lies in the block and in the picture, or size_
// when there is none. With scale 3 and a block starting at 320, k is (320 + 2) / 3 = 107, which
// samples pixel 321.
int64_t Cp_index_sampler::first_sample(int64_t first, int64_t block_size, int64_t original) const
{
    const int64_t k = (first + scale_ - 1) / scale_;
    return k < size_ && k * scale_ < std::min(first + block_size, original) ? k : size_;
}

// Lets a reader skip blocks without sampled pixels, such as those consisting of padding only.
bool Cp_index_sampler::samples_block(int block_row, int block_col) const
{
    return first_sample(int64_t{block_row} * block_height_, block_height_, original_nrows_) < size_ &&
           first_sample(int64_t{block_col} * block_width_, block_width_, original_ncols_) < size_;
}

// Expects one full block row of interleaved bytes, starting at the block's first column. Rows that
// are not sampled are ignored. For the block starting at 320 with scale 3, index column 107 takes
// pixel 321 - 320 = 1 of the row.
void Cp_index_sampler::add_row(int block_row, int block_col, int row_in_block, const unsigned char* pixels)
{
    const int y = block_row * block_height_ + row_in_block;
    if (!samples_row(y)) return;
    const int64_t j = y / scale_;
    const int64_t first = int64_t{block_col} * block_width_;
    const int64_t end = std::min<int64_t>(first + block_width_, original_ncols_);
    // The index columns whose sampled image column lies in this block and in the picture.
    for (int64_t i = first_sample(first, block_width_, original_ncols_); i < size_ && i * scale_ < end; ++i)
        std::memcpy(raster_.data() + (static_cast<size_t>(j) * size_ + i) * nbands_,
                    pixels + static_cast<size_t>(i * scale_ - first) * nbands_, static_cast<size_t>(nbands_));
}

// For callers that hold a whole block in memory; add_row serves those that read single rows. Both
// fill the same raster, and the order of blocks does not matter.
void Cp_index_sampler::add_block(int block_row, int block_col, const unsigned char* block)
{
    const size_t row_bytes = static_cast<size_t>(block_width_) * nbands_;
    for (int r = 0; r < block_height_; ++r)
        if (samples_row(block_row * block_height_ + r)) add_row(block_row, block_col, r, block + r * row_bytes);
}

int Cp_index_sampler::write(const char* index_path, const Cp_ppt_head* image_head) const
{
    // Works on a copy, because the version and bit depth are changed to those of an index while
    // the image's header must stay as it is.
    Cp_ppt_head head;
    if (head.copy(image_head) != ZEL_OK) {
        head.release();
        return ZEL_NO_MEMORY;
    }
    head.version = PPT_INDEX_1995;
    head.nbits = 8;
    int rc = ZEL_OK;
    {
        zelsupport::ReplacingFile out(index_path);
        if (!out.stream()) {
            rc = ZEL_CANNOT_CREATE;
        } else if (head.write(out.stream()) != ZEL_OK) {
            rc = ZEL_WRITE_FAILED;
        } else if (std::fwrite(raster_.data(), 1, raster_.size(), out.stream()) != raster_.size() || !out.commit()) {
            std::fputs("インデックス画像 書き込み失敗\n", stderr);
            rc = ZEL_WRITE_FAILED;
        }
    }
    head.release();
    return rc;
}
