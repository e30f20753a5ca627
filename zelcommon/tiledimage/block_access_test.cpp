/*
 * Checks the access record that is built from an image header: grid size, padding, offsets, shared
 * tables and refusals. The tests encode a small picture, save it, open it through OpenTiled and
 * compare the record's fields with numbers worked out by hand. Failures are checked by their
 * numeric return codes.
 */
#include <gtest/gtest.h>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"

using zeltest::TiledShape;

namespace {

class BlockAccessTest : public ::testing::Test {
protected:
    zel_test::TempDir dir;

    // The file name is the same for each call, so a later picture takes the place of the earlier
    // one.
    std::string save(const TiledShape& s)
    {
        std::string path = dir.file("img.pp2");
        zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
        return path;
    }
};

// One column more than two blocks of 320 forces a third block column, which holds that single
// picture column and 319 of padding.
TEST_F(BlockAccessTest, BlockGridComesFromThePictureAndPadsTheHeader)
{
    TiledShape s;
    s.ncols = 641;
    s.nrows = 320;
    s.padded = false;
    zeltest::OpenTiled img(save(s));
    ASSERT_EQ(img.status, 1);
    const Cp_blk_access& a = img.access;
    EXPECT_EQ(a.block_cols, 3);
    EXPECT_EQ(a.block_rows, 1);
    EXPECT_EQ(img.head.ncols, 960);
    EXPECT_EQ(img.head.nrows, 320);
    EXPECT_EQ(a.ncols, 641);  // the record keeps the header's size from before
    EXPECT_EQ(a.col_block[640], 2);
    EXPECT_EQ(a.col_in_block[640], 0);
    EXPECT_EQ(a.col_in_block[639], 319);
    EXPECT_EQ(a.block_col_start[2], 640);
    EXPECT_EQ(a.block_pixels, 102400);
    EXPECT_EQ(a.block_bytes, 102400u);
    EXPECT_EQ(a.block_row_bytes, 320);
    EXPECT_DOUBLE_EQ(a.corner_x, 1000.25);
    EXPECT_DOUBLE_EQ(a.corner_y, 2000.375);
    EXPECT_DOUBLE_EQ(a.block_map_width, 160.0);
    EXPECT_DOUBLE_EQ(a.index_scale, 641.0 / 320);

    // The form on a plain header leaves it as it was.
    PPT_IMAGE_Head plain;
    // The header was padded to 960 columns by the opening, so the picture's own width is put back
    // before the second form is tried.
    ASSERT_EQ(img.head.to_head(&plain), 1);
    plain.ncols = 641;
    Cp_blk_access b;
    ASSERT_EQ(b.set(&plain), 1);
    EXPECT_EQ(plain.ncols, 641);
    ppt_relse_img_head(&plain);
}

TEST_F(BlockAccessTest, BlocksAndPixelsLieWhereTheLayoutPutsThem)
{
    TiledShape s;
    s.ncols = 700;
    s.nrows = 500;
    zeltest::OpenTiled img(save(s));
    ASSERT_EQ(img.status, 1);
    EXPECT_EQ(img.access.block_cols, 3);
    EXPECT_EQ(img.access.block_rows, 2);
    // Blocks lie row by row: with three across, block (1, 2) is number 1 * 3 + 2 = 5.
    EXPECT_EQ(img.access.block_offset[1][2], img.head.index_loc + 5 * 102400);

    s.version = 2021;
    s.nbands = 3;
    zeltest::OpenTiled old(save(s));
    ASSERT_EQ(old.status, 1);
    // 3078 is 6 * 512 + 6: the 500 x 500 pixels start six rows and six columns into the 512-wide
    // tile. The factor 3 is for the interleaved bands.
    EXPECT_EQ(old.access.pixel_offset[0][0], 3 * 3078);
    EXPECT_EQ(old.access.stored_block_bytes, 3 * 262144);
    EXPECT_EQ(old.access.block_bytes, 3u * 250000);

    s.version = 2023;
    s.nbits = 16;
    zeltest::OpenTiled wide(save(s));
    ASSERT_EQ(wide.status, 1);
    EXPECT_EQ(wide.access.stored_block_bytes, 614400);
    EXPECT_EQ(wide.access.block_bytes, 307200u);
    EXPECT_EQ(wide.access.block_offset[1][2], wide.head.index_loc + 5 * 614400);
    // ppt_skip_to_pixel takes the column first, the helper the row.
    EXPECT_EQ(ppt_skip_to_pixel(330, 321, &wide.access),
              zeltest::tiled_sample_offset(s, wide.head.index_loc, 0, 321, 330));
}

TEST_F(BlockAccessTest, CopiesShareTheTablesUntilTheLastLetsGo)
{
    TiledShape s;
    s.nbands = 3;
    zeltest::OpenTiled img(save(s));
    ASSERT_EQ(img.status, 1);
    Cp_blk_access copy = img.access;
    EXPECT_EQ(copy.block_offset, img.access.block_offset);
    img.access.release();
    // Releasing the original clears its own pointers, while the copy still reads through the
    // tables.
    EXPECT_EQ(img.access.block_offset, nullptr);
    unsigned char r, g, b;
    ASSERT_EQ(ppt_read_single_pixel(img.stream, 5, 6, &copy, &r, &g, &b), 1);
    EXPECT_EQ(g, zeltest::tiled_narrow(s, 1, 6, 5));
    {
        Cp_blk_access third = copy;
        third.release();
    }
    // One row of 320 pixels and one pixel more, times three bands.
    EXPECT_EQ(copy.pixel_offset[1][1], 3 * 321);
    copy.release();
    copy.release();
}

TEST_F(BlockAccessTest, OtherVersionsAndImpossibleHeadersAreRefused)
{
    Cp_ppt_head h;
    ASSERT_EQ(h.alloc(0), 1);
    h.version = 2019;
    Cp_blk_access a;
    EXPECT_EQ(a.set(&h), 3);
    h.version = 2023;
    h.nbands = 3;
    h.nbits = 8;
    EXPECT_EQ(a.set(&h), 48);  // no size
    h.release();
    EXPECT_EQ(ppt_load_block_access(dir.file("none.pp2").c_str(), &a), 42);
    TiledShape s;
    s.version = 2021;
    // A 2021 header is read without error, but this loader takes only the newer generation.
    EXPECT_EQ(ppt_load_block_access(save(s).c_str(), &a), 0);
    s.version = 2023;
    ASSERT_EQ(ppt_load_block_access(save(s).c_str(), &a), 1);
    EXPECT_EQ(a.block_cols, 3);
}

}  // namespace
