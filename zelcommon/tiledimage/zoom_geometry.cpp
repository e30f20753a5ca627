// Zoom codes, and the geometry of display blocks: image locations, map points, extents, rectangles
// and neighbours.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tiledimage/zoom_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

using internal::ppt::enlargement;
using internal::ppt::reduction;

namespace {

bool known_code(int code) { return code == 0 || enlargement(code) || reduction(code); }

// The zoom codes from the most reduced to the most enlarged.
constexpr int kSteps[] = {23, 22, 21, 0, 11, 12, 13};

int truncated(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// Image pixels per display pixel along an axis: code 12 gives 1 / 4, code 22 gives 4. An unknown
// code gives ZEL_UNSET, unlike the integer queries below, which give -1.
double ppt_zoom_pixel_pitch(int code)
{
    if (code == 0) return 1.0;
    if (int k = enlargement(code)) return 1.0 / k;
    if (int k = reduction(code)) return k;
    return ZEL_UNSET;
}

// Display blocks that one stored block fills along each axis. enlargement() is 0 for code 0 and
// the reducing codes, so the max turns those into 1.
int ppt_zoom_sub_block_cnt(int code)
{
    if (!known_code(code)) return -1;
    return std::max(enlargement(code), 1);
}

// Image pixels a side of a sub-block: 320 / 4 = 80 for code 12, and the whole 320 when nothing is
// enlarged.
int ppt_zoom_sub_block_size(int code)
{
    if (!known_code(code)) return -1;
    return PPT_BLOCK_SIZE_1995 / std::max(enlargement(code), 1);
}

// Stored blocks along each axis that one display block covers: 8 for code 23, and 1 for code 0 and
// the enlarging codes.
int ppt_zoom_block_count(int code)
{
    if (!known_code(code)) return -1;
    return std::max(reduction(code), 1);
}

int ppt_check_zoom_rate_value(int) { return ZEL_OK; }

int ppt_next_zoom_rate(int code, int direction)
{
    const int* at = std::find(std::begin(kSteps), std::end(kSteps), code);
    // A code outside the table is answered with the direction itself, so code 5 with -1 gives -1.
    if (at == std::end(kSteps)) return direction;
    const int i = static_cast<int>(at - kSteps);
    // Only the sign of direction counts: 12 with 7 moves one step to 13. The ends hold, and the 6
    // is the last index of kSteps, so it has to change with the table.
    if (direction > 0) return kSteps[std::min(i + 1, 6)];
    if (direction < 0) return kSteps[std::max(i - 1, 0)];
    return code;
}

// Whole numbers are pixel centres, so column c covers c - 0.5 up to but not including c + 0.5. The
// outputs are written only once the code and both coordinates have passed.
int ppt_image_loc_zoomed_block(int code, const Cp_dbl2* location, Cp_int2* block, Cp_int2* sub_block, Cp_int2* pixel,
                               const Cp_blk_access* a)
{
    if (!known_code(code)) return 0;
    const double x = location->x, y = location->y;
    const double fc = std::floor(x + 0.5), fr = std::floor(y + 0.5);
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    if (!(fc >= 0 && fc < a->ncols)) {
        std::printf("INTERNAL ERROR: ");
        // Converting a double outside the int range is undefined, so the printed value is clamped,
        // and a non-finite one prints as -1.
        std::printf("col %d: ncols %d.\a\n", std::isfinite(fc) ? static_cast<int>(std::clamp(fc, -2e9, 2e9)) : -1,
                    a->ncols);
        return 0;
    }
    if (!(fr >= 0 && fr < a->nrows)) {
        std::printf("INTERNAL ERROR: ");
        std::printf("row %d: nrows %d.\a\n", std::isfinite(fr) ? static_cast<int>(std::clamp(fr, -2e9, 2e9)) : -1,
                    a->nrows);
        return 0;
    }
    const int c = static_cast<int>(fc), r = static_cast<int>(fr);
    block->x = a->col_block[c];
    block->y = a->row_block[r];
    const int ic = a->col_in_block[c], ir = a->row_in_block[r];
    if (const int k = enlargement(code)) {
        const int s = PPT_BLOCK_SIZE_1995 / k;
        // An image pixel becomes k display pixels whose middle is (k - 1) / 2 from the first. For
        // code 12 and x = 85, ic is 85 and s is 80, so the sub-block is 1 and the pixel is
        // trunc(1.5 + 5 * 4 + 0.5) = 22. At the lowest offset, x - c = -0.5, the sum is 0, so the
        // result does not go negative.
        const double w = (k - 1) / 2.0;
        sub_block->x = ic / s;
        sub_block->y = ir / s;
        pixel->x = truncated(w + (x - c + ic % s) * k + 0.5);
        pixel->y = truncated(w + (y - r + ir % s) * k + 0.5);
    } else {
        // The block stays the stored block that holds the location, and the pixel counts cells
        // inside that block. Column 333 at code 21 gives block 1 and pixel 13 / 2 = 6.
        const int n = std::max(reduction(code), 1);
        sub_block->x = sub_block->y = 0;
        pixel->x = ic / n;
        pixel->y = ir / n;
    }
    return ZEL_OK;
}

// The map point goes through the image location, so a point outside the image is refused by the
// same column and row tests.
int ppt_image_coo_zoomed_block(int code, const Cp_dbl2* point, Cp_int2* block, Cp_int2* sub_block, Cp_int2* pixel,
                               const Cp_blk_access* a)
{
    const Cp_dbl2 location = pp_ac_image_coo_image_dblloc(point, a);
    return ppt_image_loc_zoomed_block(code, &location, block, sub_block, pixel, a);
}

// The inverse of ppt_image_loc_zoomed_block: gives the location of a display pixel's centre. The
// block must exist and, when enlarging, the sub-block must lie in 0 to k - 1; otherwise the
// sub-block is ignored. The pixel is not range-checked.
int ppt_zoomed_block_image_loc(int code, Cp_dbl2* location, const Cp_int2* block, const Cp_int2* sub_block,
                               const Cp_int2* pixel, const Cp_blk_access* a)
{
    if (!known_code(code) || !a->good_block(block->y, block->x)) return 0;
    const double bx = static_cast<double>(block->x) * a->block_width,
                 by = static_cast<double>(block->y) * a->block_height;
    if (const int k = enlargement(code)) {
        if (sub_block->x < 0 || sub_block->x >= k || sub_block->y < 0 || sub_block->y >= k) return 0;
        // The first of k display pixels is centred (k - 1) / 2k before the image pixel's centre.
        // At code 11 that is 0.25, so pixel 0 of block 1, sub-block 0, lies at 320 - 0.25 =
        // 319.75.
        const double s = PPT_BLOCK_SIZE_1995 / k, o = (k - 1) / (2.0 * k);
        location->x = bx + sub_block->x * s + static_cast<double>(pixel->x) / k - o;
        location->y = by + sub_block->y * s + static_cast<double>(pixel->y) / k - o;
    } else {
        const int n = std::max(reduction(code), 1);
        // A cell of n pixels is centred (n - 1) / 2 past its first one: pixel 3 of block 1 at code
        // 22 gives 320 + 12 + 1.5 = 333.5.
        const double h = (n - 1) / 2.0;
        location->x = bx + static_cast<double>(pixel->x) * n + h;
        location->y = by + static_cast<double>(pixel->y) * n + h;
    }
    return ZEL_OK;
}

int ppt_zoomed_block_image_coo(int code, Cp_dbl2* point, const Cp_int2* block, const Cp_int2* sub_block,
                               const Cp_int2* pixel, const Cp_blk_access* a)
{
    Cp_dbl2 location;
    const int rc = ppt_zoomed_block_image_loc(code, &location, block, sub_block, pixel, a);
    if (rc == ZEL_OK) *point = pp_ac_image_dblloc_image_coo(&location, a);
    return rc;
}

int ppt_zoomed_block_img_extent(int code, const Cp_int2* block, const Cp_int2* sub_block, Cp_dbl2* lower_left,
                                Cp_dbl2* upper_right, const Cp_blk_access* a)
{
    if (code == 0) return ppt_block_image_area(a, block, lower_left, upper_right);
    const double left = a->corner_x + block->x * a->block_map_width;
    // Map y falls as block rows grow, so the corner is the top edge and heights are subtracted.
    const double top = a->corner_y - block->y * a->block_map_height;
    if (const int k = enlargement(code)) {
        const double w = a->block_map_width / k, h = a->block_map_height / k;
        const double l = left + sub_block->x * w, t = top - sub_block->y * h;
        lower_left->Set(l, t - h);
        upper_right->Set(l + w, t);
        return ZEL_OK;
    }
    if (const int n = reduction(code)) {
        lower_left->Set(left, top - n * a->block_map_height);
        upper_right->Set(left + n * a->block_map_width, top);
    }
    return 0;
}

int ppt_zoomed_block_img_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block, Cp_int2* first,
                                   Cp_int2* last, const Cp_blk_access* a)
{
    if (!known_code(code)) return 0;
    // The stored block's rectangle is the final answer for code 0 and supplies the first corner
    // for the other codes.
    ppt_block_image_rectangle(a, block, first, last);
    if (const int k = enlargement(code)) {
        // Both corners are inclusive, hence the - 1. Block 1 with sub-block 1 at code 11 spans
        // columns 320 + 160 = 480 to 639.
        const int s = PPT_BLOCK_SIZE_1995 / k;
        first->x += sub_block->x * s;
        first->y += sub_block->y * s;
        last->x = first->x + s - 1;
        last->y = first->y + s - 1;
    } else if (const int n = reduction(code)) {
        last->x = first->x + n * a->block_width - 1;
        last->y = first->y + n * a->block_height - 1;
    }
    return ZEL_OK;
}

int ppt_zoomed_block_idx_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block, Cp_int2* first,
                                   Cp_int2* last, const Cp_blk_access* a)
{
    // Local corners keep the caller's rectangle untouched when the code is unknown.
    Cp_int2 f, l;
    if (ppt_zoomed_block_img_rectangle(code, block, sub_block, &f, &l, a) != ZEL_OK) return 0;
    *first = pp_image_loc_index_loc(&f, a);
    *last = pp_image_loc_index_loc(&l, a);
    return ZEL_OK;
}

// Moves a block and sub-block position in place to the neighbouring display block. Nothing limits
// the result to the image, so a position may go negative or past the last block. A zero step
// returns 0 and changes nothing.
int ppt_nbr_block(int code, int row_step, int col_step, int* block_row, int* block_col, int* sub_row, int* sub_col)
{
    if (row_step == 0 && col_step == 0) return 0;
    if (!known_code(code)) return 0;
    const int k = enlargement(code);
    if (k == 0) {
        // A reduced display block covers n stored blocks, so the neighbour is n away: at code 22,
        // row 4 steps down to row 8.
        const int n = std::max(reduction(code), 1);
        *block_row += n * row_step;
        *block_col += n * col_step;
        *sub_row = *sub_col = 0;
        return ZEL_OK;
    }
    // One sub-block along each axis, into the next block past either end.
    auto step = [k](int s, int* block, int* sub) {
        *sub += s;
        // Both assignments belong to the if. At code 13, one step left from sub-block 0 of block 2
        // lands on sub-block 7 of block 1. An overshoot is not carried over, so steps must be -1,
        // 0 or 1.
        if (*sub < 0) *sub = k - 1, --*block;
        if (*sub >= k) *sub = 0, ++*block;
    };
    step(row_step, block_row, sub_row);
    step(col_step, block_col, sub_col);
    return ZEL_OK;
}

// across and down count steps from the first display block, not blocks, so 2 and 1 span 3 x 2
// blocks. The result joins the first corner of the starting block to the last corner of the end
// block.
int ppt_zoomed_blocks_idx_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block, int across, int down,
                                    Cp_int2* first, Cp_int2* last, const Cp_blk_access* a)
{
    Cp_int2 f, unused;
    if (ppt_zoomed_block_idx_rectangle(code, block, sub_block, &f, &unused, a) != ZEL_OK) return 0;
    int br = block->y, bc = block->x, sr = sub_block->y, sc = sub_block->x;
    for (int i = 0; i < down; ++i) ppt_nbr_block(code, 1, 0, &br, &bc, &sr, &sc);
    for (int j = 0; j < across; ++j) ppt_nbr_block(code, 0, 1, &br, &bc, &sr, &sc);
    const Cp_int2 end_block(bc, br), end_sub(sc, sr);
    Cp_int2 l;
    // The outputs are written only after both rectangles have succeeded.
    if (ppt_zoomed_block_idx_rectangle(code, &end_block, &end_sub, &unused, &l, a) != ZEL_OK) return 0;
    *first = f;
    *last = l;
    return ZEL_OK;
}

int ppt_zoomed_blocks_image_coo(int code, const Cp_int2* block, const Cp_int2* sub_block, int across, int down,
                                const Cp_int2* mosaic_pixel, Cp_int2* location, const Cp_blk_access* a)
{
    if (mosaic_pixel->x < 0 || mosaic_pixel->y < 0 || across < 0 || down < 0) return 0;
    int br = block->y, bc = block->x, sr = sub_block->y, sc = sub_block->x;
    // Whole display blocks become neighbour steps, which carry over from sub-blocks to blocks; the
    // remainder is the pixel inside the block reached.
    for (int i = 0; i < mosaic_pixel->y / PPT_DISPLAY_BLOCK; ++i) ppt_nbr_block(code, 1, 0, &br, &bc, &sr, &sc);
    for (int j = 0; j < mosaic_pixel->x / PPT_DISPLAY_BLOCK; ++j) ppt_nbr_block(code, 0, 1, &br, &bc, &sr, &sc);
    const Cp_int2 b(bc, br), s(sc, sr), p(mosaic_pixel->x % PPT_DISPLAY_BLOCK, mosaic_pixel->y % PPT_DISPLAY_BLOCK);
    Cp_dbl2 at;
    const int rc = ppt_zoomed_block_image_loc(code, &at, &b, &s, &p, a);
    if (rc != ZEL_OK) return rc;
    location->id = mosaic_pixel->id;
    // Truncation goes towards zero, so the first pixel at code 11, at -0.25, gives column 0, where
    // rounding down would give -1.
    location->x = truncated(at.x);
    location->y = truncated(at.y);
    return ZEL_OK;
}

// Intersects a display-sized window at origin with a 3 x 3 grid of display blocks whose centre,
// entry 4, starts at (0, 0). Entries run left to right, and entries 0 to 2 have the largest y.
// Each overlap is given relative to both its block and the window.
int ppt_active_area2(const CPoint* origin, PPT_ACTIVE_AREA area[9])
{
    // 64-bit sums keep an origin near the int limit from overflowing when side is added.
    const int64_t wx = origin->x, wy = origin->y, side = PPT_DISPLAY_BLOCK;
    for (int i = 0; i < 9; ++i) {
        const int64_t bx = (i % 3 - 1) * side, by = (1 - i / 3) * side;
        const int64_t x0 = std::max(wx, bx), x1 = std::min(wx + side, bx + side);
        const int64_t y0 = std::max(wy, by), y1 = std::min(wy + side, by + side);
        PPT_ACTIVE_AREA& e = area[i];
        e = PPT_ACTIVE_AREA{};
        // Ranges are half-open, so blocks that merely touch the window have no overlap and keep
        // the cleared entry with flag 0.
        if (x0 >= x1 || y0 >= y1) continue;
        e.flag = 1;
        e.block_x = static_cast<int32_t>(x0 - bx);
        e.block_y = static_cast<int32_t>(y0 - by);
        e.width = static_cast<int32_t>(x1 - x0);
        e.height = static_cast<int32_t>(y1 - y0);
        e.window_x = static_cast<int32_t>(x0 - wx);
        e.window_y = static_cast<int32_t>(y0 - wy);
    }
    return ZEL_OK;
}
