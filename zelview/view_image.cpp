#include "view_image.h"

#include <cerrno>
#include <cstring>

namespace zelview {

ViewImage::~ViewImage() { close(); }

std::string ViewImage::open(const std::string& path)
{
    close();
    const int rc = ppt_load_block_access(path.c_str(), &access_);
    if (rc == 42) return "cannot open " + path;
    if (rc == 0) return path + " is no 1995 tiled image (.pp2)";
    if (rc != 1) return "cannot read the header of " + path + " (code " + std::to_string(rc) + ")";
    stream_ = std::fopen(path.c_str(), "rb");
    if (!stream_) {
        access_.release();
        return "cannot open " + path + ": " + std::strerror(errno);
    }
    path_ = path;
    return "";
}

void ViewImage::close()
{
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    access_.release();
    path_.clear();
}

bool ViewImage::supports(int code) const { return is_open() && code == 0; }

int ViewImage::next_code(int code, int /*direction*/) const { return code; }

ZelDisplayBlockSource ViewImage::source(int /*code*/, int /*kind*/)
{
    ZelDisplayBlockSource s;
    s.bands = access_.nbands;
    const Cp_blk_access* access = &access_;
    FILE* stream = stream_;
    s.exists = [access](const ZelBlockPosition& p) { return ppt_good_block(access, p.block_row, p.block_col) == 1; };
    s.read = [access, stream](const ZelBlockPosition& p, unsigned char* buffer) {
        return ppt_read_block95(stream, access, p.block_row, p.block_col, buffer);
    };
    s.step = [](ZelBlockPosition& p, int row_step, int col_step) {
        p.block_row += row_step;
        p.block_col += col_step;
    };
    s.extent = [access](const ZelBlockPosition& p, Cp_dbl2* lower_left, Cp_dbl2* upper_right) {
        const Cp_int2 block(p.block_col, p.block_row);
        ppt_block_image_area(access, &block, lower_left, upper_right);
    };
    return s;
}

ZelBlockPosition ViewImage::position_of(int /*code*/, int row, int column) const
{
    return ZelBlockPosition{row, column, 0, 0};
}

int ViewImage::display_blocks_across(int /*code*/) const { return access_.block_cols; }
int ViewImage::display_blocks_down(int /*code*/) const { return access_.block_rows; }

Cp_dbl2 ViewImage::zoomed_to_map(int /*code*/, double u, double v) const
{
    // Pixel u, v (continuous, 0 at the outer corner) of the 1:1 picture.
    return Cp_dbl2(access_.corner_x + u * access_.dim_x, access_.corner_y - v * access_.dim_y);
}

void ViewImage::map_to_zoomed(int /*code*/, const Cp_dbl2& point, double* u, double* v) const
{
    *u = (point.x - access_.corner_x) / access_.dim_x;
    *v = (access_.corner_y - point.y) / access_.dim_y;
}

}  // namespace zelview
