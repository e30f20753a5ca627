/*
 * Opens a tiled image and serves its display blocks for a zoom code, either from the compressed
 * pyramid or from the image itself. open fills access_, stream_ and, when possible, pyramid_;
 * source then packs the matching read functions into callbacks for the scroll control. position_of
 * must follow the same choice between pyramid and image, because the two name reduced blocks
 * differently. The callbacks point into this object, so they must not be used after close or once
 * the object is gone.
 */
#include "view_image.h"

#include "zelcommon/language.h"

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace zelview {

namespace {

bool is_enlarging(int code) { return code >= 11 && code <= 13; }
bool is_reducing(int code) { return code >= 21 && code <= 23; }

// The three level files beside the image (.pps, .ppt, .ppu).
bool levels_present(const std::string& image)
{
    // Swaps the extension, so "a/b.pp2" is looked up as "a/b.pps" and so on; one unreadable level
    // is enough for false.
    const size_t dot = image.rfind('.');
    if (dot == std::string::npos) return false;
    for (const char* ext : {".pps", ".ppt", ".ppu"})
        if (::access((image.substr(0, dot) + ext).c_str(), R_OK) != 0) return false;
    return true;
}

// Division rounding down, where C++ rounds toward zero. With k = 4, -1 gives -1, -4 gives -1 and
// -5 gives -2, so v minus the result times k always lies in 0 ... k - 1.
int floor_div(int v, int k) { return v >= 0 ? v / k : -((-v + k - 1) / k); }

}  // namespace

ViewImage::~ViewImage() { close(); }

// Closes the previous image first, so a failed open leaves none open. path_ is set only after the
// header and the stream are both there.
std::string ViewImage::open(const std::string& path)
{
    close();
    const int rc = ppt_load_block_access(path.c_str(), &access_);
    if (rc == 42) return "cannot open " + path;
    if (rc == 0) return path + " is no 1995 tiled image (.pp2)";
    if (rc != 1) return "cannot read the header of " + path + " (code " + std::to_string(rc) + ")";
    stream_ = std::fopen(path.c_str(), "rb");
    if (!stream_) {
        // The header is already loaded at this point, so it is released to leave the object fully
        // closed.
        access_.release();
        return "cannot open " + path + ": " + std::strerror(errno);
    }
    path_ = path;
    // Levels that are there and this image's are used; stale ones are made anew by the open.
    if (levels_present(path) && ppt_set_compressed_pyramid(path.c_str(), &pyramid_, nullptr, 0) != 1)
        ppt_release_compressed_pyramid(&pyramid_);
    return "";
}

// Returns 0 with no image open and 1 when a pyramid is already attached, else the library's
// result. A failed attempt is released, so the image goes on being read directly.
int ViewImage::attach_pyramid()
{
    if (!is_open()) return 0;
    if (pyramid_.is_set()) return 1;
    const int rc = ppt_set_compressed_pyramid(path_.c_str(), &pyramid_, nullptr, 0);
    if (rc != 1) ppt_release_compressed_pyramid(&pyramid_);
    return rc;
}

// May be called repeatedly, as open and the destructor do: the stream pointer is cleared and the
// pyramid is released only when set.
void ViewImage::close()
{
    if (pyramid_.is_set()) ppt_release_compressed_pyramid(&pyramid_);
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    access_.release();
    path_.clear();
}

bool ViewImage::supports(int code) const { return is_open() && (code == 0 || is_enlarging(code) || is_reducing(code)); }

int ViewImage::next_code(int code, int direction) const { return ppt_next_zoom_rate(code, direction); }

// The choice between pyramid and image is made once, at this call. A source taken before
// attach_pyramid keeps reading the image itself, so a view needs a new source to use the pyramid.
ZelDisplayBlockSource ViewImage::source(int code, int kind)
{
    ZelDisplayBlockSource s;
    s.bands = access_.nbands;
    if (pyramid_.is_set()) {
        C_img_pyramid* p = &pyramid_;
        s.exists = [p, code](const ZelBlockPosition& b) {
            return ppt_pyramid_good_block(code, b.block_row, b.block_col, b.sub_row, b.sub_col, p) == 1;
        };
        s.read = [p, code, kind](const ZelBlockPosition& b, unsigned char* buffer) {
            return ppt_read_zoom_cmpd_block(p, b.block_row, b.block_col, b.sub_row, b.sub_col, code, kind, buffer);
        };
        s.step = [code](ZelBlockPosition& b, int row_step, int col_step) {
            ppt_pyramid_nbr_block(code, row_step, col_step, &b.block_row, &b.block_col, &b.sub_row, &b.sub_col);
        };
        s.extent = [p, code](const ZelBlockPosition& b, Cp_dbl2* lower_left, Cp_dbl2* upper_right) {
            // Cp_int2 takes the column first and the row second, the reverse of the block calls
            // above.
            const Cp_int2 block(b.block_col, b.block_row), sub(b.sub_col, b.sub_row);
            ppt_pyramid_zoomed_block_img_extent(code, &block, &sub, lower_left, upper_right, p);
        };
        return s;
    }
    const Cp_blk_access* access = &access_;
    FILE* stream = stream_;
    const int k = ppt_zoom_sub_block_cnt(code);
    // Besides the block itself, the sub-block must lie in the k x k division of that block; with k
    // = 2 only 0 and 1 pass.
    s.exists = [access, k](const ZelBlockPosition& b) {
        return ppt_good_block(access, b.block_row, b.block_col) == 1 && b.sub_row >= 0 && b.sub_col >= 0 &&
               b.sub_row < k && b.sub_col < k;
    };
    s.read = [access, stream, code, kind](const ZelBlockPosition& b, unsigned char* buffer) {
        int unreadable = 0;
        const int rc = ppt_read_zoom_block(stream, access, b.block_row, b.block_col, b.sub_row, b.sub_col, code, kind,
                                           buffer, &unreadable);
        // The reader can return 1 although parts were unreadable; that is turned into a failure so
        // the block does not count as fully read.
        return rc == 1 && unreadable > 0 ? ZEL_READ_FAILED : rc;
    };
    s.step = [code](ZelBlockPosition& b, int row_step, int col_step) {
        ppt_nbr_block(code, row_step, col_step, &b.block_row, &b.block_col, &b.sub_row, &b.sub_col);
    };
    s.extent = [access, code](const ZelBlockPosition& b, Cp_dbl2* lower_left, Cp_dbl2* upper_right) {
        const Cp_int2 block(b.block_col, b.block_row), sub(b.sub_col, b.sub_row);
        ppt_zoomed_block_img_extent(code, &block, &sub, lower_left, upper_right, access);
    };
    return s;
}

// Splits an enlarged row into image block and sub-block: with k = 2, row 5 is block 2, sub-row 1,
// and row -1 is block -1, sub-row 1. Positions outside the picture thus stay consistent, and
// exists can refuse them.
ZelBlockPosition ViewImage::position_of(int code, int row, int column) const
{
    if (is_enlarging(code)) {
        const int k = ppt_zoom_sub_block_cnt(code);
        const int br = floor_div(row, k), bc = floor_div(column, k);
        return ZelBlockPosition{br, bc, row - br * k, column - bc * k};
    }
    if (is_reducing(code) && !pyramid_.is_set()) {
        // The reducing reader names a display block by the first of its k x k image blocks.
        const int k = ppt_zoom_block_count(code);
        // With k = 4, display row 3 starts at image block row 12. With a pyramid the row and
        // column are used unchanged, as in the return below.
        return ZelBlockPosition{row * k, column * k, 0, 0};
    }
    return ZelBlockPosition{row, column, 0, 0};
}

// Reduced counts round up so that a partly filled last block is included: 10 block columns with k
// = 4 give (10 + 3) / 4 = 3.
int ViewImage::display_blocks_across(int code) const
{
    if (is_enlarging(code)) return access_.block_cols * ppt_zoom_sub_block_cnt(code);
    if (is_reducing(code)) {
        const int k = ppt_zoom_block_count(code);
        return (access_.block_cols + k - 1) / k;
    }
    return access_.block_cols;
}

int ViewImage::display_blocks_down(int code) const
{
    if (is_enlarging(code)) return access_.block_rows * ppt_zoom_sub_block_cnt(code);
    if (is_reducing(code)) {
        const int k = ppt_zoom_block_count(code);
        return (access_.block_rows + k - 1) / k;
    }
    return access_.block_rows;
}

// The pitch is the number of image pixels per zoomed pixel: with pitch 2 and dim_x 0.5, u = 100
// lies 100 map units right of the corner. v is subtracted because rows run down while map y runs
// up.
Cp_dbl2 ViewImage::zoomed_to_map(int code, double u, double v) const
{
    // Pixel u, v (continuous, 0 at the outer corner) of the zoomed picture; every code's picture starts
    // at the image's outer corner.
    const double pitch = ppt_zoom_pixel_pitch(code);
    return Cp_dbl2(access_.corner_x + u * pitch * access_.dim_x, access_.corner_y - v * pitch * access_.dim_y);
}

// The exact inverse of zoomed_to_map, neither rounded nor clamped: a point left of or above the
// image gives negative values. The caller has to round down and check the range before using them
// as pixel numbers.
void ViewImage::map_to_zoomed(int code, const Cp_dbl2& point, double* u, double* v) const
{
    const double pitch = ppt_zoom_pixel_pitch(code);
    *u = (point.x - access_.corner_x) / (pitch * access_.dim_x);
    *v = (access_.corner_y - point.y) / (pitch * access_.dim_y);
}

}  // namespace zelview
