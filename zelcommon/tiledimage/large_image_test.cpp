// A 40,000 x 40,000 RGB image (4.8 GB) held as a sparse file: a few blocks written past 2 and 4 GB,
// holes elsewhere. Nothing of it but those blocks is ever written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"

namespace {

// The value depends on the position in the whole image and wraps at 256. The step of 85 gives the
// three bands different values at the same pixel, so swapped bands show up.
unsigned char pattern(int band, int row, int col) { return static_cast<unsigned char>(row * 7 + col * 3 + band * 85); }

struct Placed {
    int br, bc;
};

// Across 2 GiB, past 2 GiB, across 4 GiB, past 4 GiB, the last block.
const Placed kPlaced[] = {{55, 115}, {56, 10}, {111, 106}, {112, 3}, {124, 124}};

class LargeImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("large.pp2");
        Cp_ppt_head h;
        ASSERT_EQ(h.alloc(0), 1);
        h.version = 2023;
        h.nbands = 3;
        h.nbits = 8;
        h.nrows = h.ncols = h.original_nrows = h.original_ncols = 40000;
        // Opened for reading as well as writing, and kept open so that header and blocks go
        // through the same stream.
        FILE* f = std::fopen(path.c_str(), "w+b");
        ASSERT_EQ(h.write(f), 1);
        Cp_blk_access a;
        ASSERT_EQ(a.set(&h), 1);
        ASSERT_EQ(a.block_cols, 125);
        // Extends the file to its full length without writing data; the added range is a hole that
        // reads as zero. 40000 / 320 is exactly 125, so there is no padding.
        ASSERT_EQ(::ftruncate(fileno(f), h.index_loc + int64_t{125} * 125 * a.stored_block_bytes), 0);
        std::vector<unsigned char> block(a.block_bytes);
        for (Placed p : kPlaced) {
            for (int i = 0; i < 320; ++i)
                for (int j = 0; j < 320; ++j)
                    for (int k = 0; k < 3; ++k)
                        block[(static_cast<size_t>(i) * 320 + j) * 3 + k] = pattern(k, p.br * 320 + i, p.bc * 320 + j);
            ASSERT_EQ(ppt_write_block(f, &a, p.br, p.bc, block.data(), 0), 1);
        }
        std::fclose(f);
        h.release();
    }

    zel_test::TempDir dir;
    std::string path;
};

TEST_F(LargeImageTest, BlocksPastTwoAndFourGigabytesReadBackThroughEveryReader)
{
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, int64_t{4800000000});
    // The five blocks written take 5 * 307200 = 1536000 bytes, which leaves ample room below 16
    // MiB for the file system's own rounding.
    EXPECT_LT(int64_t{st.st_blocks} * 512, int64_t{16} << 20) << "the file stays sparse";

    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    const Cp_blk_access& a = img.access;
    // Block (111, 106) is number 111 * 125 + 106 = 13981. Its data begins 13981 * 307200 =
    // 4294963200 bytes after the first block's, 4096 short of 4 GiB, so it crosses the limit as
    // long as the header is shorter than that.
    EXPECT_GT(a.block_offset[111][106] + a.stored_block_bytes, int64_t{1} << 32);
    EXPECT_LT(a.block_offset[111][106], int64_t{1} << 32);
    std::vector<unsigned char> block(a.block_bytes), line(static_cast<size_t>(a.block_row_bytes) * a.block_cols);
    for (Placed p : kPlaced) {
        ASSERT_EQ(ppt_read_block(img.stream, &a, p.br, p.bc, block.data(), 0), 1);
        // The step of 613 pixels visits changing rows and columns across the block without
        // comparing all 102400 pixels.
        for (int probe = 0; probe < 320 * 320; probe += 613)
            ASSERT_EQ(block[size_t(probe) * 3 + 2], pattern(2, p.br * 320 + probe / 320, p.bc * 320 + probe % 320));
        // The block's last pixel is the farthest from its start, 319 * 320 + 319 = 102399 pixels
        // in.
        const int row = p.br * 320 + 319, col = p.bc * 320 + 319;
        unsigned char v[3];
        ASSERT_EQ(ppt_read_single_pixel(img.stream, col, row, &a, &v[0], &v[1], &v[2]), 1);
        EXPECT_EQ(v[1], pattern(1, row, col));
        EXPECT_EQ(ppt_skip_to_pixel(col, row, &a), a.block_offset[p.br][p.bc] + (319 * 320 + 319) * 3);
        // An image row passes through all 125 blocks of its block row, most of them holes here,
        // and both the last and the first pixel of the written block must come out at their place.
        ASSERT_EQ(ppt_read_image_row(img.stream, &a, row, line.data()), 1);
        EXPECT_EQ(line[size_t(col) * 3], pattern(0, row, col));
        EXPECT_EQ(line[size_t(p.bc) * 320 * 3 + 1], pattern(1, row, p.bc * 320));
    }

    // A window across the block at 4 GiB and its unwritten neighbours (holes read as 0).
    const int r0 = 111 * 320 + 300, c0 = 106 * 320 + 310, rows = 40, cols = 30;
    std::vector<unsigned char> planes(3 * rows * cols);
    std::vector<unsigned char*> p[3];
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < rows; ++r) p[k].push_back(planes.data() + (static_cast<size_t>(k) * rows + r) * cols);
    int unreadable = -1;
    ASSERT_EQ(ppt_read_clip_buffer(img.stream, &a, r0, c0, rows, cols, p[0].data(), p[1].data(), p[2].data(), 0,
                                   nullptr, &unreadable),
              1);
    // Holes inside the file read as zeros and do not count as unreadable.
    EXPECT_EQ(unreadable, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const bool written = r0 + r < 112 * 320 && c0 + c < 107 * 320;
            ASSERT_EQ(p[2][r][c], written ? pattern(2, r0 + r, c0 + c) : 0) << r << "," << c;
        }

    // The index reads only the rows it samples; one index pixel covers 125 image pixels.
    ASSERT_EQ(ppt_create_index(path.c_str(), nullptr), 1);
    FILE* f = std::fopen(dir.file("large.in2").c_str(), "rb");
    std::vector<unsigned char> raster(320 * 320 * 3);
    ASSERT_EQ(ppt_read_index(f, raster.data(), int64_t(raster.size())), 1);
    std::fclose(f);
    // Index pixel (141, 295) samples image pixel (17625, 36875), which lies in the written block
    // (55, 115).
    EXPECT_EQ(raster[(size_t(141) * 320 + 295) * 3], pattern(0, 141 * 125, 295 * 125));
    // Image pixel (1250, 1250) lies in a hole. Its value is the 0 that was read and not the fill,
    // because the read succeeded.
    EXPECT_EQ(raster[(size_t(10) * 320 + 10) * 3], 0);
}

}  // namespace
