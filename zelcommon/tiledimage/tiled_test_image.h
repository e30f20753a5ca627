#pragma once
// Tests only: tiled images encoded from the format alone, independently of the library: the header
// from its tag table, the blocks from the layout (row-major blocks after the header; 1995 blocks of
// 320 x 320 pixels, 1994 blocks of 500 x 500 in 512 x 512 tiles with margins of 128), samples
// interleaved per pixel, 16-bit samples in the marker's byte order.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "projectfiles/tagged_test_encoder.h"

namespace zeltest {

struct TiledShape {
    int version = 2023;
    int ncols = 641;  // the picture
    int nrows = 320;
    int nbands = 1;
    int nbits = 8;
    bool big = false;      // marker M
    bool padded = true;    // stored size in whole blocks, else the picture's
    bool colours = false;  // an 8208 colour table
    std::string camera = "RC30-153";
    std::string input_path;  // a source record when not empty
    float ulmap_x = 1000.5f, ulmap_y = 2000.25f, dim_x = 0.5f, dim_y = 0.25f;
    double affin[6] = {1, 0, 10, 0, 1, 20};
    // The samples, when not the pattern below: (band, row, col) -> value.
    std::function<uint16_t(int, int, int)> values;

    int block() const { return version <= 2021 ? 500 : 320; }
    int tile() const { return version <= 2021 ? 512 : 320; }
    int block_cols() const { return (ncols + block() - 1) / block(); }
    int block_rows() const { return (nrows + block() - 1) / block(); }
    int stored_cols() const { return padded ? block_cols() * block() : ncols; }
    int stored_rows() const { return padded ? block_rows() * block() : nrows; }
    int sample_bytes() const { return nbits / 8; }
    int64_t tile_bytes() const { return int64_t{tile()} * tile() * nbands * sample_bytes(); }
};

// A sample of the picture that fills both bytes of a 16-bit sample and differs between neighbours,
// bands and blocks.
inline uint16_t tiled_pattern(const TiledShape& s, int band, int row, int col)
{
    if (s.values) return s.values(band, row, col);
    uint32_t v =
        static_cast<uint32_t>(row) * 977u + static_cast<uint32_t>(col) * 31u + static_cast<uint32_t>(band) * 12345u;
    return s.nbits == 16 ? static_cast<uint16_t>(v * 2654435761u >> 16) : static_cast<uint16_t>((v ^ (v >> 8)) & 0xFF);
}

inline TaggedEncoder encode_tiled_head(const TiledShape& s)
{
    const int32_t offset = 0x2000;  // the widened-name offset of the project files
    TaggedEncoder e(s.big);
    e.header(s.version);
    e.i32(20001).i32(s.stored_rows()).i32(20000).i32(s.stored_cols());
    e.i32(20014).i32(s.nrows).i32(20013).i32(s.ncols);
    e.i32(20002).f32(s.ulmap_x).i32(20003).f32(s.ulmap_y).i32(20004).f32(s.dim_x).i32(20005).f32(s.dim_y);
    e.i32(20006).i32(s.nbands).i32(20022).i32(s.nbits);
    e.i32(20007);
    for (double a : s.affin) e.f64(a);
    char camera[16] = {}, exposure[8] = {'E', 'X', 'P', '1'}, digitized[8] = {'D', 'I', 'G'};
    std::memcpy(camera, s.camera.data(), std::min(s.camera.size(), sizeof camera));
    e.i32(20008).name(camera, 16, offset).i32(20009).name(exposure, 8, offset).i32(20010).name(digitized, 8, offset);
    e.i32(20011).i32(1).i32(20020).i32(s.colours ? 8208 : 0);
    if (s.colours) {
        e.i32(20021);
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 256; ++v) e.raw(std::string(1, static_cast<char>(255 - v - k)).data(), 1);
    }
    if (!s.input_path.empty()) {
        char path[256] = {};
        std::memcpy(path, s.input_path.data(), std::min(s.input_path.size(), sizeof path - 1));
        e.i32(20040).name(path, 256, offset).i32(20041).i32(1234567).i32(20042).i32(-7654321);
    }
    e.i32(9999);
    return e;
}

// The header followed by every block.
inline std::vector<unsigned char> encode_tiled_image(const TiledShape& s)
{
    std::vector<unsigned char> bytes = encode_tiled_head(s).bytes();
    const int b = s.block(), t = s.tile(), margin = (t - b) / 2, sb = s.sample_bytes();
    for (int br = 0; br < s.block_rows(); ++br)
        for (int bc = 0; bc < s.block_cols(); ++bc) {
            std::vector<unsigned char> tile(static_cast<size_t>(s.tile_bytes()), 128);
            for (int i = 0; i < b; ++i)
                for (int j = 0; j < b; ++j) {
                    const int row = br * b + i, col = bc * b + j;
                    for (int k = 0; k < s.nbands; ++k) {
                        // Pixels of the padding carry the pattern too: the file holds whole blocks.
                        uint16_t v = tiled_pattern(s, k, row, col);
                        size_t at = (static_cast<size_t>((margin + i) * t + margin + j) * s.nbands + k) * sb;
                        if (sb == 1) {
                            tile[at] = static_cast<unsigned char>(v);
                        } else {
                            tile[at + (s.big ? 0 : 1)] = static_cast<unsigned char>(v >> 8);
                            tile[at + (s.big ? 1 : 0)] = static_cast<unsigned char>(v);
                        }
                    }
                }
            bytes.insert(bytes.end(), tile.begin(), tile.end());
        }
    return bytes;
}

}  // namespace zeltest
