#pragma once
// The image a view shows: a 1995 tiled image open for reading, and the display blocks of a zoom
// code as the scroll control takes them.

#include <cstdio>
#include <string>

#include "zelcommon/tiled_image.h"
#include "zelwincommon/scroll_ctrl.h"

namespace zelview {

class ViewImage {
public:
    ViewImage() = default;
    ~ViewImage();
    ViewImage(const ViewImage&) = delete;
    ViewImage& operator=(const ViewImage&) = delete;

    // "" when open, else the one-line reason. The pyramid is used when its three levels are there;
    // without it the reduced codes are read from the image itself (the same pixels).
    std::string open(const std::string& path);
    bool has_pyramid() const { return pyramid_.is_set(); }
    // Opens the pyramid once its levels exist (made meanwhile by ppt_create_compressed): the result.
    // Not while a view reads from this image.
    int attach_pyramid();
    void close();
    bool is_open() const { return stream_ != nullptr; }
    const std::string& path() const { return path_; }
    const Cp_blk_access& access() const { return access_; }
    int bands() const { return access_.nbands; }

    // Zoom codes this image can show now, and the next one in or out (direction 1 or -1).
    bool supports(int code) const;
    int next_code(int code, int direction) const;
    // The blocks of a code read with the interpolation kind.
    ZelDisplayBlockSource source(int code, int kind);
    // The position of display block (row, column) of a code, counted from block (0, 0).
    ZelBlockPosition position_of(int code, int row, int column) const;
    // Display blocks of the whole picture at a code, across and down.
    int display_blocks_across(int code) const;
    int display_blocks_down(int code) const;
    // Map point of a pixel (column u, row v) of the zoomed picture, and back.
    Cp_dbl2 zoomed_to_map(int code, double u, double v) const;
    void map_to_zoomed(int code, const Cp_dbl2& point, double* u, double* v) const;

private:
    std::string path_;
    FILE* stream_ = nullptr;
    Cp_blk_access access_;
    C_img_pyramid pyramid_;
};

}  // namespace zelview
