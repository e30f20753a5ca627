/*
 * Reads blocks of an image pyramid and draws from it. One function joins neighbouring zoom blocks
 * into a mosaic in memory, another reads a single display block and plots it into a bitmap, and
 * the last plots a coordinate rectangle from the level that suits the bitmap's size. The two that
 * take a pyramid return 0 when it is not set.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "zelcommon/language.h"
#include "zelwincommon/raster_plot.h"

// mosaic must hold down * across blocks of block_width x block_height pixels with nbands bytes
// each. The result is 1 or the first failure met; a failed part does not stop the loop, so the
// parts after it are still read.
int ppt_read_zoom_blocks(FILE* stream, Cp_blk_access* access, int block_row, int block_col, int sub_row, int sub_col,
                         int code, int kind, int down, int across, unsigned char* mosaic)
{
    if (!access || !mosaic || down <= 0 || across <= 0) return 0;
    const size_t bands = static_cast<size_t>(access->nbands);
    const size_t row_bytes = static_cast<size_t>(access->block_width) * bands;
    const size_t stride = static_cast<size_t>(across) * row_bytes;
    std::vector<unsigned char> block;
    try {
        block.resize(access->block_bytes);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    int first_failure = 1;
    for (int r = 0; r < down; ++r) {
        // ppt_nbr_block moves the position in place, so the start of the row is kept for the step
        // down to the next one.
        const int row_first_col = block_col, row_first_sub_col = sub_col;
        for (int q = 0; q < across; ++q) {
            int unreadable = 0;
            const int rc = ppt_read_zoom_block(stream, access, block_row, block_col, sub_row, sub_col, code, kind,
                                               block.data(), &unreadable);
            // Outside the grid (0) the part stays as the reader left it, and is no failure.
            if (first_failure == 1 && rc != 1 && rc != 0) first_failure = rc;
            // A read can return 1 and still report unreadable parts, which counts as a failure
            // too.
            if (first_failure == 1 && unreadable > 0) first_failure = ZEL_READ_FAILED;
            // With 320 x 320 blocks of three bands and across 3, row_bytes is 960 and stride 2880,
            // so part r 1, q 2 starts at 320 * 2880 + 2 * 960 = 923520.
            unsigned char* to = mosaic + static_cast<size_t>(r) * access->block_height * stride + q * row_bytes;
            for (int y = 0; y < access->block_height; ++y)
                std::memcpy(to + y * stride, block.data() + y * row_bytes, row_bytes);
            ppt_nbr_block(code, 0, 1, &block_row, &block_col, &sub_row, &sub_col);
        }
        // Goes back to the first column before stepping down; otherwise each row would start where
        // the last one ended.
        block_col = row_first_col;
        sub_col = row_first_sub_col;
        ppt_nbr_block(code, 1, 0, &block_row, &block_col, &sub_row, &sub_col);
    }
    return first_failure;
}

int pw_pyramid_plot_buffers_95(CDC* dc, CBitmap* bitmap, C_img_pyramid* pyramid, int block_row, int block_col,
                               int sub_row, int sub_col, int code, int kind)
{
    if (!pyramid || !pyramid->is_set()) return 0;
    const PPT_IMAGE_Head& head = pyramid->level_heads[0];
    std::vector<unsigned char> buffer;
    try {
        // Three bytes a pixel for three bands and one for anything else, the two layouts that
        // pw_plot_pixles reads.
        buffer.resize(static_cast<size_t>(PW_DISPLAY_BLOCK) * PW_DISPLAY_BLOCK * (head.nbands == 3 ? 3 : 1));
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    if (ppt_pyramid_good_block(code, block_row, block_col, sub_row, sub_col, pyramid) != 1) return 0;
    const int rc = ppt_read_zoom_cmpd_block(pyramid, block_row, block_col, sub_row, sub_col, code, kind, buffer.data());
    // Nothing is drawn unless the read returned 1, so the bitmap keeps its picture on failure.
    if (rc != 1) return rc;
    return pw_plot_pixles(dc, bitmap, head.nbands, head.color_table, head.red, head.green, head.blue, PW_DISPLAY_BLOCK,
                          PW_DISPLAY_BLOCK, buffer.data());
}

namespace {

// The level whose pixels come nearest to one a bitmap pixel: 0 the image ... 3 the 1/8 level.
int level_for(C_img_pyramid* pyramid, const Cp_dbl2* minimum, const Cp_dbl2* maximum, int bitmap_width,
              int bitmap_height)
{
    if (!pyramid || !pyramid->is_set() || bitmap_width <= 0 || bitmap_height <= 0) return 0;
    const Cp_int2 a = pp_ac_image_coo_image_loc(minimum, &pyramid->level_access[0]);
    const Cp_int2 b = pp_ac_image_coo_image_loc(maximum, &pyramid->level_access[0]);
    // The corners may run either way along an axis, hence the absolute value; subtracting as
    // double avoids integer overflow.
    const double rows = std::abs(static_cast<double>(b.y) - a.y);
    const double columns = std::abs(static_cast<double>(b.x) - a.x);
    // The more crowded axis decides: 4000 columns on 800 pixels give 5 and 1200 rows on 600 give
    // 2, so the ratio is 5 and the level 2.
    const double ratio = std::max(rows / bitmap_height, columns / bitmap_width);
    if (ratio >= 8) return 3;
    if (ratio >= 4) return 2;
    if (ratio >= 2) return 1;
    return 0;
}

}  // namespace

int pyramid_plot_zoomed_coo_image(C_img_pyramid* pyramid, Cp_dbl2* minimum, Cp_dbl2* maximum, CDC* dc, CBitmap* bitmap,
                                  int progress_flag, CProgressCtrl* progress)
{
    if (!pyramid || !pyramid->is_set() || !bitmap || !minimum || !maximum) return 0;
    const int level = level_for(pyramid, minimum, maximum, bitmap->Width(), bitmap->Height());
    // The corners are coordinates and not pixel positions, so they are passed on unchanged
    // whichever level is chosen; access and file must come from the same level.
    return plot_zoomed_coo_image(&pyramid->level_access[level], minimum, maximum, pyramid->level_files[level], dc,
                                 bitmap, progress_flag, progress);
}
