#pragma once
// Tests only (header only; link zelcommon): small 1995 tiled images written through the library's header and block
// writers, with pixels that differ between neighbours, bands and blocks, and the same pixels as a raw raster with a
// GDAL description, so that GDAL can judge map windows.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zelcommon/tiled_image.h"

namespace tiled_writer {

struct ImageShape {
    int ncols = 700;
    int nrows = 500;
    int nbands = 1;
    bool colours = false;
    double ulmap_x = 1000.5, ulmap_y = 2000.25, dim_x = 0.5, dim_y = 0.25;
};

inline unsigned char pattern(int band, int row, int col)
{
    const unsigned v = static_cast<unsigned>(row) * 977u + static_cast<unsigned>(col) * 31u + band * 12345u;
    return static_cast<unsigned char>((v ^ (v >> 8)) & 0xFF);
}

// Writes the image; 1 on success.
inline int write_image(const std::string& path, const ImageShape& s)
{
    Cp_ppt_head h;
    if (h.alloc(s.colours ? PPT_COLOR_TABLE : 0) != 1) return 0;
    h.version = PPT_IMAGE_1995;
    h.original_ncols = s.ncols;
    h.original_nrows = s.nrows;
    h.ncols = (s.ncols + 319) / 320 * 320;
    h.nrows = (s.nrows + 319) / 320 * 320;
    h.nbands = s.nbands;
    h.nbits = 8;
    h.ulmap_x = static_cast<float>(s.ulmap_x);
    h.ulmap_y = static_cast<float>(s.ulmap_y);
    h.dim_x = static_cast<float>(s.dim_x);
    h.dim_y = static_cast<float>(s.dim_y);
    if (s.colours)
        for (int i = 0; i < 256; ++i) {
            h.red[i] = static_cast<unsigned char>(255 - i);
            h.green[i] = static_cast<unsigned char>(i * 3);
            h.blue[i] = static_cast<unsigned char>(i ^ 0x33);
        }
    FILE* out = std::fopen(path.c_str(), "w+b");
    int ok = out && h.write(out) == 1;
    Cp_blk_access a;
    ok = ok && a.set(&h) == 1;
    std::vector<unsigned char> block(ok ? a.block_bytes : 0);
    for (int br = 0; ok && br < a.block_rows; ++br)
        for (int bc = 0; ok && bc < a.block_cols; ++bc) {
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 320; ++x) {
                    // The blocks' padding beyond the picture holds 128, as imports write it.
                    const int row = br * 320 + y, col = bc * 320 + x;
                    const bool inside = row < s.nrows && col < s.ncols;
                    for (int b = 0; b < s.nbands; ++b)
                        block[(static_cast<size_t>(y) * 320 + x) * s.nbands + b] = inside ? pattern(b, row, col) : 128;
                }
            ok = ppt_write_block95(out, &a, br, bc, block.data()) == 1;
        }
    if (out) std::fclose(out);
    h.release();
    return ok;
}

// The picture as a raw interleaved raster and a GDAL description of it (the map position of the
// outer corner and the pixel size); returns the description's path.
inline std::string write_gdal_twin(const std::string& stem, const ImageShape& s)
{
    {
        std::ofstream raw(stem + ".raw", std::ios::binary);
        for (int r = 0; r < s.nrows; ++r)
            for (int c = 0; c < s.ncols; ++c)
                for (int b = 0; b < s.nbands; ++b) raw.put(static_cast<char>(pattern(b, r, c)));
    }
    // The header stores single-precision positions: describe exactly those.
    const double ux = static_cast<float>(s.ulmap_x), uy = static_cast<float>(s.ulmap_y);
    const double dx = static_cast<float>(s.dim_x), dy = static_cast<float>(s.dim_y);
    std::ostringstream v;
    v.precision(17);
    v << "<VRTDataset rasterXSize=\"" << s.ncols << "\" rasterYSize=\"" << s.nrows << "\">\n";
    v << "<GeoTransform>" << ux - dx / 2 << "," << dx << ",0," << uy + dy / 2 << ",0," << -dy << "</GeoTransform>\n";
    for (int b = 0; b < s.nbands; ++b) {
        v << "<VRTRasterBand dataType=\"Byte\" band=\"" << b + 1 << "\" subClass=\"VRTRawRasterBand\">\n";
        const std::string leaf = stem.substr(stem.find_last_of('/') + 1);
        v << "<SourceFilename relativetoVRT=\"1\">" << leaf << ".raw</SourceFilename>\n";
        v << "<ImageOffset>" << b << "</ImageOffset><PixelOffset>" << s.nbands << "</PixelOffset><LineOffset>"
          << s.ncols * s.nbands << "</LineOffset>\n</VRTRasterBand>\n";
    }
    v << "</VRTDataset>\n";
    std::ofstream(stem + ".vrt") << v.str();
    return stem + ".vrt";
}

}  // namespace tiled_writer
