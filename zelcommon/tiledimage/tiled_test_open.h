/*
 * Saves encoded images to disk and opens them through the library, so tests can compare what it
 * reads with what the encoder wrote. A test saves the bytes, constructs OpenTiled on the path and
 * checks for status 1 before using its head or access. The last functions predict a sample's place
 * and 8-bit value from the shape alone.
 */
#pragma once
// Tests only: an encoded image on disk, opened, with its header and block access record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_files.h"
#include "tiledimage/tiled_test_image.h"
#include "zelcommon/tiled_image.h"

namespace zeltest {

inline std::vector<unsigned char> file_bytes(const std::string& path)
{
    std::string bytes = zel_test::slurp(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// A length below the size cuts the file short. A failed open ends only this function, not the
// calling test.
inline void save_bytes(const std::string& path, const std::vector<unsigned char>& bytes, size_t length = SIZE_MAX)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, std::min(length, bytes.size()), f);
    std::fclose(f);
}

struct OpenTiled {
    FILE* stream = nullptr;
    Cp_ppt_head head;
    Cp_blk_access access;
    int status = 0;

    explicit OpenTiled(const std::string& path, const char* mode = "rb")
    {
        stream = std::fopen(path.c_str(), mode);
        if (!stream) return;
        status = head.read(stream);
        // Access is set from the head, so it waits for a read that returned 1; otherwise the
        // failing status stands.
        if (status == 1) status = access.set(&head);
    }
    ~OpenTiled()
    {
        if (stream) std::fclose(stream);
        head.release();
    }
    OpenTiled(const OpenTiled&) = delete;
    OpenTiled& operator=(const OpenTiled&) = delete;
};

// Where the encoder put a sample.
inline int64_t tiled_sample_offset(const TiledShape& s, int64_t index_loc, int band, int row, int col)
{
    const int b = s.block(), t = s.tile(), m = (t - b) / 2;
    // With 320-pixel blocks and 641 columns, row 330 and column 5 fall in block 1 * 3 + 0 = 3.
    int64_t block = int64_t{row / b} * s.block_cols() + col / b;
    return index_loc + block * s.tile_bytes() +
           (int64_t{(m + row % b) * t + m + col % b} * s.nbands + band) * s.sample_bytes();
}

// What an 8-bit buffer shows of a sample.
inline unsigned char tiled_narrow(const TiledShape& s, int band, int row, int col)
{
    uint16_t v = tiled_pattern(s, band, row, col);
    return static_cast<unsigned char>(s.nbits == 16 ? v >> 8 : v);
}

}  // namespace zeltest
