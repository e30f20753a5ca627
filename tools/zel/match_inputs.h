#pragma once
// The pictures and grids zel match reads and writes: 8-bit PGM (P5) images and ESRI ASCII grids.
// Readers take the whole file as bytes and check every size against what the bytes can hold
// before anything is allocated; a refusal is a one-line reason.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelmatch_cli {

struct GrayImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row by row
    const uint8_t* row(int r) const { return pixels.data() + static_cast<size_t>(r) * width; }
};

// "" and the image, or the reason the bytes are no 8-bit P5 picture.
std::string parse_pgm(std::string_view bytes, GrayImage* out);

// 8-bit grey TIFF pictures are read by the display library; its reader registers here when zel is
// built with it (tiff_gray_input.cpp).
using TiffReader = std::string (*)(const std::string& path, GrayImage* out);
bool register_tiff_reader(TiffReader reader);
// The reader registered, or null.
TiffReader registered_tiff_reader();
// True when the bytes begin as a TIFF file does.
bool is_tiff(std::string_view bytes);

// A north-up grid: node (r, k) at (x0 + k dx, y0 - r dy), row 0 the northern; undefined values are
// -99999999.0 in memory whatever the file's NODATA_value.
struct HeightGrid {
    double x0 = 0, y0 = 0, dx = 1, dy = 1;
    int ncols = 0, nrows = 0;
    std::vector<double> values;
    std::vector<double*> row_pointers();
};

// "" and the grid, or the reason the text is no ESRI ASCII grid (ncols, nrows, xllcenter or
// xllcorner, yllcenter or yllcorner, cellsize or dx and dy, an optional NODATA_value, the values).
std::string parse_ascii_grid(std::string_view text, HeightGrid* out);
// The grid as ESRI ASCII text: the south-west node's centre, dx and dy, NODATA_value -99999999.
std::string ascii_grid_text(const HeightGrid& grid);

// Shortest text that reads back as the same double.
std::string number_text(double v);

}  // namespace zelmatch_cli
