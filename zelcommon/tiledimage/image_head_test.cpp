/*
 * Exercises the image header without going through a pixel reader: block and index sizes by
 * version, deep copies and release of headers, conversion of the old record, the arithmetic
 * between pixels and map coordinates, index file names, the stored source record and the disk
 * space check. Headers are filled by hand and the results compared with figures worked out from
 * those fields. The shared fixture adds a temporary directory, which the source record and disk
 * space tests need. Headers whose arrays were allocated are released by the test itself, because
 * the plain structures carry owned pointers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "test_files.h"
#include "tiledimage/tiled_test_image.h"
#include "zelcommon/files.h"
#include "zelcommon/tiled_image.h"

namespace {

class TiledRecordTest : public ::testing::Test {
protected:
    zel_test::TempDir dir;
};

// Versions 2020 and 2021 answer with 500-pixel blocks and 2022 with 320. A version outside the
// known range gives -1 on either side (2019, 2024), so callers must test for a positive size
// before multiplying with it.
TEST_F(TiledRecordTest, GenerationsKnowTheirSizes)
{
    EXPECT_EQ(ppt_block_width(2020), 500);
    EXPECT_EQ(ppt_block_height(2021), 500);
    EXPECT_EQ(ppt_block_width(2022), 320);
    EXPECT_EQ(ppt_index_size(2021), 300);
    EXPECT_EQ(ppt_index_size(2023), 320);
    EXPECT_EQ(ppt_block_width(2024), -1);
    EXPECT_EQ(ppt_index_size(2019), -1);
}

TEST_F(TiledRecordTest, CopiesDuplicateTheHeapMembersAndClearKeepsThem)
{
    Cp_ppt_head a;
    ASSERT_EQ(a.alloc(PPT_COLOR_TABLE), 1);
    EXPECT_EQ(a.version, 2021);
    EXPECT_EQ(a.color_table, 8208);
    a.nbands = 2;  // copies know only one or three bands
    a.nrows = 77;
    a.red[5] = 9;
    a.affin[1][1] = 3.5;
    std::strcpy(a.input_path, "/src/a.tif");
    a.input_size = 42;

    Cp_ppt_head b;
    ASSERT_EQ(b.copy(&a), 1);
    // Different pointers with equal contents show a deep copy. Both headers own their arrays, so
    // both must be released.
    EXPECT_NE(b.red, a.red);
    EXPECT_NE(b.affin, a.affin);
    EXPECT_EQ(b.red[5], 9);
    EXPECT_EQ(b.affin[1][1], 3.5);
    // The two bands set above come out as one, while the other fields are carried over unchanged.
    EXPECT_EQ(b.nbands, 1);
    EXPECT_EQ(b.nrows, 77);
    EXPECT_STREQ(b.input_path, "/src/a.tif");
    EXPECT_EQ(b.input_size, 42);

    PPT_IMAGE_Head plain;
    // The plain header has no room for the source record, so going through it loses the path and
    // size: the header built from it starts with an empty path and size -1, yet still has the
    // colour table entry 9.
    ASSERT_EQ(b.to_head(&plain), 1);
    Cp_ppt_head c(&plain);
    EXPECT_EQ(c.input_path[0], '\0');
    EXPECT_EQ(c.input_size, -1);
    EXPECT_EQ(c.red[5], 9);

    // Clearing resets the values but keeps the arrays allocated, so the header can be filled again
    // without another alloc(). The modification time goes to -1 and not to 0, as 0 is a valid
    // time.
    b.clear();
    EXPECT_EQ(b.nrows, 0);
    EXPECT_EQ(b.affin[1][1], 0.0);
    EXPECT_EQ(b.red[5], 0);
    EXPECT_EQ(b.input_mtime, -1);
    ASSERT_NE(b.red, nullptr);
    // The copies are independent, so the order of release does not matter; release() also nulls
    // the pointers, as the last check shows.
    for (Cp_ppt_head* h : {&a, &b, &c}) h->release();
    ppt_relse_img_head(&plain);
    EXPECT_EQ(a.red, nullptr);
}

TEST_F(TiledRecordTest, LegacyRecordFillsAHeader)
{
    // Layout used here: three ints at byte 0, four floats at 12, the camera name at 48 and six
    // doubles at 64, which end at 64 + 48 = 112. Bytes 28 to 47 stay zero.
    unsigned char raw[112] = {};
    int32_t ints[3] = {1500, 2000, 99};
    float floats[4] = {10.5f, 20.5f, 0.25f, 0.5f};
    double affin[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(raw, ints, 12);
    std::memcpy(raw + 12, floats, 16);
    std::memcpy(raw + 48, "CAMERA-LEGACY-16", 16);
    std::memcpy(raw + 64, affin, 48);
    _old_brenn_image_header_ old;
    // The raw bytes are copied over the whole structure, so its size must match the record
    // exactly; padding added by a changed member would shift the fields.
    static_assert(sizeof old == 112);
    std::memcpy(&old, raw, sizeof old);

    PPT_IMAGE_Head h;
    ASSERT_EQ(ppt_alloc_img_head(&h), 1);
    // Nonzero values are planted before the conversion to prove that it resets fields the old
    // record does not supply, and does not merely leave them alone.
    h.rectified = 4;
    h.index_loc = 99;
    ppt_trans_head_from_old(&h, &old);
    EXPECT_EQ(h.nrows, 1500);
    EXPECT_EQ(h.ncols, 2000);
    EXPECT_EQ(h.ulmap_y, 20.5f);
    EXPECT_EQ(h.dim_y, 0.5f);
    // The name fills all 16 bytes and has no terminator, hence memcmp and not a string comparison.
    EXPECT_EQ(std::memcmp(h.camera, "CAMERA-LEGACY-16", 16), 0);
    // The six doubles fill the matrix row by row, three to a row, so the fourth one lands in
    // [1][0].
    EXPECT_EQ(h.affin[1][0], 4.0);
    EXPECT_EQ(h.nbands, 1);
    EXPECT_EQ(h.nbits, 8);
    EXPECT_EQ(h.rectified, 0);
    EXPECT_EQ(h.index_loc, 0);
    EXPECT_TRUE(pp_affin_given(&h));
    // One unset coefficient is enough for the whole transformation to count as not given.
    h.affin[0][2] = ZEL_UNSET;
    EXPECT_FALSE(pp_affin_given(&h));
    ppt_relse_img_head(&h);
}

TEST_F(TiledRecordTest, PixelsAndMapCoordinates)
{
    PPT_IMAGE_Head h;
    // The upper left map position is the centre of pixel (0, 0). X grows with the column and y
    // falls with the row: column 3 lies at 100 + 3 * 2 = 106, row 4 at 500 - 4 * 0.5 = 498.
    h.ulmap_x = 100.0f;
    h.ulmap_y = 500.0f;
    h.dim_x = 2.0f;
    h.dim_y = 0.5f;
    h.ncols = 640;
    h.nrows = 320;
    h.original_ncols = 600;
    h.original_nrows = 300;
    h.version = 2023;
    EXPECT_EQ(pp_image_col_to_xcoo(3, &h), 106.0f);
    EXPECT_EQ(pp_image_row_to_ycoo(4, &h), 498.0f);
    EXPECT_EQ(pp_image_xcoo_to_col(100.99, &h), 0);  // within half a pixel of column 0
    EXPECT_EQ(pp_image_xcoo_to_col(101.01, &h), 1);
    // The offset is (98.9 - 100) / 2 = -0.55, which rounds to -1. Positions left of the image are
    // thus not clamped, and the caller has to check the range.
    EXPECT_EQ(pp_image_xcoo_to_col(98.9, &h), -1);
    EXPECT_EQ(pp_image_ycoo_to_row(499.76, &h), 0);
    EXPECT_EQ(pp_image_ycoo_to_row(499.74, &h), 1);
    Cp_int2 loc(7, 10, 20);
    Cp_dbl2 p = pp_image_loc_image_coo(&loc, &h);
    EXPECT_EQ(p.id, 7);
    EXPECT_DOUBLE_EQ(p.x, 120.0);
    EXPECT_DOUBLE_EQ(p.y, 490.0);
    // The column is (121.2 - 100) / 2 = 10.6 and the row (500 - 489.6) / 0.5 = 20.8. The integer
    // conversion rounds them to 11 and 21, the fractional one keeps them.
    Cp_dbl2 q(8, 121.2, 489.6);
    Cp_int2 back = pp_image_coo_image_loc(&q, &h);
    EXPECT_EQ(back.id, 8);
    EXPECT_EQ(back.x, 11);
    EXPECT_EQ(back.y, 21);
    Cp_dbl2 frac = pp_image_coo_image_dblloc(&q, &h);
    EXPECT_NEAR(frac.x, 10.6, 1e-5);
    EXPECT_NEAR(frac.y, 20.8, 1e-4);

    Cp_dbl2 ll, ur;
    // The extent runs along the outer pixel edges, half a pixel beyond the centres, and covers the
    // original 600 x 300 picture, not the padded 640 x 320 raster. The lower edge is 500 - 299.5 *
    // 0.5 = 350.25 and the right edge 100 + 599.5 * 2 = 1299.
    pp_image_extent(&h, &ll, &ur);
    EXPECT_DOUBLE_EQ(ll.x, 99.0);
    EXPECT_DOUBLE_EQ(ll.y, 500.0 - 299.5 * 0.5);
    EXPECT_DOUBLE_EQ(ur.x, 100.0 + 599.5 * 2.0);
    EXPECT_DOUBLE_EQ(ur.y, 500.25);

    // One index pixel covers 640 / 320 = 2 image pixels.
    Cp_int2 index(1, 5, 7);
    Cp_int2 image = ppt_index_image_loc(&index, &h);
    EXPECT_EQ(image.x, 10);
    EXPECT_EQ(image.y, 14);
    // Going to the index truncates: 11 / 2 gives 5 and 15 / 2 gives 7, so both image pixels of a
    // pair map to the same index pixel.
    Cp_int2 odd(1, 11, 15);
    Cp_int2 in_index = ppt_image_index_loc(&odd, &h);
    EXPECT_EQ(in_index.x, 5);
    EXPECT_EQ(in_index.y, 7);

    // The test for being inside goes by the padded size: column 639 counts as inside although the
    // picture itself ends at column 599.
    Cp_int2 inside(0, 639, 319), outside(0, 640, 0);
    EXPECT_TRUE(pixel_in_image(&inside, &h));
    EXPECT_FALSE(pixel_in_image(&outside, &h));
}

// Only the ending of the file name counts, and its case matters. A directory called d.pp2 does not
// turn the file within it into an image.
TEST_F(TiledRecordTest, IndexFileNames)
{
    struct Case {
        const char* image;
        const char* index;  // null: no index name
    };
    const Case cases[] = {{"/d/photo.pp2", "/d/photo.in2"}, {"photo.ppt", "photo.inf"},
                          {"/a.b/c.d.pp2", "/a.b/c.d.in2"}, {"/d/photo.tif", nullptr},
                          {"/d.pp2/photo", nullptr},        {"/d/photo.PP2", nullptr}};
    for (const Case& c : cases) {
        char out[PPT_NAME_SIZE] = "untouched";
        int rc = pp_index_image_name(c.image, out);
        EXPECT_EQ(rc, c.index ? 1 : 0) << c.image;
        if (c.index) {
            EXPECT_STREQ(out, c.index);
        }
    }
    // A name that cannot fit into PPT_NAME_SIZE characters is refused with 0, so the output array
    // is not overrun.
    std::string longest(PPT_NAME_SIZE, 'x');
    char out[PPT_NAME_SIZE];
    EXPECT_EQ(pp_index_image_name((longest + ".pp2").c_str(), out), 0);
}

TEST_F(TiledRecordTest, SourceRecordMatchesOnlyTheSameFileAsItIsNow)
{
    std::string source = dir.file("Source.raw");
    FILE* f = std::fopen(source.c_str(), "wb");
    std::fputs("twelve bytes", f);
    std::fclose(f);
    Cp_ppt_head h;
    ASSERT_EQ(h.alloc(0), 1);
    EXPECT_EQ(h.sSetInputInfo(dir.file("none").c_str()), 0);
    ASSERT_EQ(h.sSetInputInfo(source.c_str()), 1);
    EXPECT_EQ(h.input_size, 12);
    EXPECT_EQ(h.input_path[0], '/');
    h.version = 2023;
    h.nbands = 1;
    h.nbits = 8;
    h.nrows = h.ncols = h.original_nrows = h.original_ncols = 320;
    std::string image = dir.file("img.pp2");
    FILE* out = std::fopen(image.c_str(), "wb");
    ASSERT_EQ(h.write(out), 1);
    std::fclose(out);

    EXPECT_EQ(Cp_ppt_head::sCheckInputInfo(image.c_str(), source.c_str()), 1);
    // The stored path is compared without regard to ASCII case.
    std::string upper = h.input_path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Upper-casing ASCII keeps the length, so the changed path still fits where the old one stood.
    std::strcpy(h.input_path, upper.c_str());
    out = std::fopen(image.c_str(), "wb");
    ASSERT_EQ(h.write(out), 1);
    std::fclose(out);
    EXPECT_EQ(Cp_ppt_head::sCheckInputInfo(image.c_str(), source.c_str()), 1);

    // One appended byte makes the source 13 bytes long against the 12 recorded, so the record no
    // longer matches. A source that does not exist gives 0 as well.
    f = std::fopen(source.c_str(), "ab");
    std::fputs("!", f);
    std::fclose(f);
    EXPECT_EQ(Cp_ppt_head::sCheckInputInfo(image.c_str(), source.c_str()), 0);
    EXPECT_EQ(Cp_ppt_head::sCheckInputInfo(image.c_str(), dir.file("none").c_str()), 0);
    h.release();
}

TEST_F(TiledRecordTest, DiskSpaceCountsWholeSamplesAndTheAllowance)
{
    Cp_ppt_head h;
    ASSERT_EQ(h.alloc(0), 1);
    h.version = 2023;
    h.nbands = 3;
    h.nbits = 16;
    h.original_ncols = h.ncols = 320;
    h.original_nrows = h.nrows = 320;
    // 0 means that the image fits; otherwise the result is the missing space in KiB.
    EXPECT_EQ(h.chk_disk_space(dir.path().c_str()), 0);
    // 2^24 blocks of 16-bit RGB take 9.4 TiB: no test machine has that free.
    h.original_ncols = h.ncols = 4096 * 320;
    h.original_nrows = h.nrows = 4096 * 320;
    // The free space moves while others write: the shortfall lies between the figures of before and after.
    auto between = [&](int64_t allowance, int64_t shortfall, int64_t free_before, int64_t free_after) {
        // A block takes 320 * 320 pixels * 3 bands * 2 bytes = 614400 bytes. The 64-bit literal
        // keeps the product from overflowing int.
        const int64_t need_kb = (int64_t{4096} * 4096 * 614400 + allowance) / 1024;
        // The larger free figure gives the smaller shortfall, hence max for the lower bound and
        // min for the upper.
        const int64_t lo = need_kb - std::max(free_before, free_after) / 1024;
        const int64_t hi = need_kb - std::min(free_before, free_after) / 1024;
        EXPECT_GE(shortfall, lo);
        EXPECT_LE(shortfall, hi);
    };
    int64_t before = pp_get_disk_space(dir.path().c_str());
    int64_t shortfall = h.chk_disk_space(dir.path().c_str());
    between(368, shortfall, before, pp_get_disk_space(dir.path().c_str()));
    before = pp_get_disk_space(dir.path().c_str());
    shortfall = ppt_chk_disk_space(&h, dir.path().c_str());
    between(4, shortfall, before, pp_get_disk_space(dir.path().c_str()));
    h.release();
}

}  // namespace
