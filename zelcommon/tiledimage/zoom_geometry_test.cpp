/*
 * Checks the zoom functions against values worked out by hand and against each other. The code
 * tables and window overlaps need no image; the other tests share a fixture that encodes one,
 * saves it and opens it, then pass its access record to each conversion. Forward and inverse
 * conversions are also run in turn over random locations, so an offset error in one that the other
 * does not mirror shows up.
 */
#include <gtest/gtest.h>

#include <random>

#include "tiledimage/tiled_test_open.h"

using zeltest::TiledShape;

namespace {

TEST(ZoomCodes, TableOfCodes)
{
    struct Row {
        int code;
        double pitch;
        int sub_count, sub_size, blocks;
    };
    // The rows cover code 0, both families and two unknown codes. An unknown code must give the
    // unset pitch and -1 for the counts, while ppt_check_zoom_rate_value accepts it and returns 1.
    for (Row r : {Row{0, 1, 1, 320, 1}, Row{11, 0.5, 2, 160, 1}, Row{12, 0.25, 4, 80, 1}, Row{13, 0.125, 8, 40, 1},
                  Row{21, 2, 1, 320, 2}, Row{22, 4, 1, 320, 4}, Row{23, 8, 1, 320, 8}, Row{5, -99999999.0, -1, -1, -1},
                  Row{24, -99999999.0, -1, -1, -1}}) {
        EXPECT_EQ(ppt_zoom_pixel_pitch(r.code), r.pitch) << r.code;
        EXPECT_EQ(ppt_zoom_sub_block_cnt(r.code), r.sub_count) << r.code;
        EXPECT_EQ(ppt_zoom_sub_block_size(r.code), r.sub_size) << r.code;
        EXPECT_EQ(ppt_zoom_block_count(r.code), r.blocks) << r.code;
        EXPECT_EQ(ppt_check_zoom_rate_value(r.code), 1);
    }
}

TEST(ZoomCodes, StepsAlongTheCodes)
{
    struct Step {
        int code, direction, next;
    };
    // Covers the stops at 13 and 23, the crossing of code 0 from both sides, directions larger
    // than one, and unknown code 5, which returns its direction.
    for (Step s : {Step{0, 1, 11}, Step{11, -1, 0}, Step{13, 1, 13}, Step{21, 1, 0}, Step{23, -1, 23}, Step{5, -1, -1},
                   Step{22, 0, 22}, Step{0, -3, 21}, Step{12, 7, 13}, Step{22, -1, 23}, Step{5, 0, 0}})
        EXPECT_EQ(ppt_next_zoom_rate(s.code, s.direction), s.next) << s.code << " " << s.direction;
}

// Opens a 1000 x 700 picture stored in whole blocks: 4 x 3 blocks, or 1280 x 960 pixels.
// Conversions accept locations in that stored raster, beyond the picture itself.
class ZoomGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        shape.ncols = 1000;
        shape.nrows = 700;
        path = dir.file("geo.pp2");
        zeltest::save_bytes(path, zeltest::encode_tiled_image(shape));
        image = std::make_unique<zeltest::OpenTiled>(path);
        // A fatal failure in SetUp keeps the test body from running on an access record that was
        // not set.
        ASSERT_EQ(image->status, 1);
    }
    const Cp_blk_access* access() const { return &image->access; }

    zel_test::TempDir dir;
    TiledShape shape;
    std::string path;
    // Declared after dir, so it is destroyed first and the stream is closed before the directory
    // object goes.
    std::unique_ptr<zeltest::OpenTiled> image;
};

TEST_F(ZoomGeometry, LocationsToDisplayBlocks)
{
    struct Case {
        int code;
        double x, y;
        int rc, block_x, block_y, sub_x, sub_y, pixel_x, pixel_y;
    };
    // In the code 13 row, x = 679.9 rounds to column 680: block 2, 40 columns in, so sub-block 1
    // at offset 0. The pixel is trunc(3.5 - 0.1 * 8 + 0.5) = 3. Row 699 is 59 rows into block 2,
    // so sub-block 1 at offset 19, and trunc(3.5 + 152 + 0.5) = 156.
    for (Case c : {
             Case{11, 0.0, 0.0, 1, 0, 0, 0, 0, 1, 1},      // trunc(0.5 + 0 * 2 + 0.5)
             Case{11, -0.49, 0.0, 1, 0, 0, 0, 0, 0, 1},    // column 0, display column 0
             Case{11, -1.2, 0.0, 0, 0, 0, 0, 0, 0, 0},     // column -1: outside
             Case{11, 0.0, -0.51, 0, 0, 0, 0, 0, 0, 0},    // row -1
             Case{0, 330.4, 10.0, 1, 1, 0, 0, 0, 10, 10},  // block 1, pixel 10
             Case{12, 85.0, 3.0, 1, 0, 0, 1, 0, 22, 14},   // sub-block 1 of 80: trunc(1.5 + 5 * 4 + 0.5)
             Case{13, 679.9, 699.0, 1, 2, 2, 1, 1, 3, 156},
             Case{21, 333.0, 641.0, 1, 1, 2, 0, 0, 6, 0},
             Case{23, 999.4, 0.0, 1, 3, 0, 0, 0, 4, 0},
             Case{0, 1279.4, 0.0, 1, 3, 0, 0, 0, 319, 0},  // the stored raster's last column
             Case{0, 1279.5, 0.0, 0, 0, 0, 0, 0, 0, 0},
             Case{5, 10.0, 10.0, 0, 0, 0, 0, 0, 0, 0},
         }) {
        Cp_dbl2 at(c.x, c.y);
        Cp_int2 block, sub, pixel;
        ASSERT_EQ(ppt_image_loc_zoomed_block(c.code, &at, &block, &sub, &pixel, access()), c.rc)
            << c.code << " " << c.x;
        // A refused location leaves the outputs unwritten, so there is nothing to compare.
        if (c.rc != 1) continue;
        EXPECT_EQ(block.x, c.block_x) << c.code << " " << c.x;
        EXPECT_EQ(block.y, c.block_y) << c.code << " " << c.x;
        EXPECT_EQ(sub.x, c.sub_x) << c.code << " " << c.x;
        EXPECT_EQ(sub.y, c.sub_y) << c.code << " " << c.x;
        EXPECT_EQ(pixel.x, c.pixel_x) << c.code << " " << c.x;
        EXPECT_EQ(pixel.y, c.pixel_y) << c.code << " " << c.x;
    }
}

TEST_F(ZoomGeometry, DisplayPixelsShowTheLocationsThatNameThem)
{
    // Enlarging: back to within half a display pixel; reducing: the centre of the cell.
    std::mt19937 rng(7);
    // The ranges reach half a pixel before the first pixel and almost half past the last, so
    // locations round to columns 0 to 999 and rows 0 to 699 and must be accepted.
    std::uniform_real_distribution<double> xs(-0.5, 999.49), ys(-0.5, 699.49);
    for (int code : {0, 11, 12, 13}) {
        // The pitch is 1 / k for these codes, so this gives back k: 1, 2, 4 or 8.
        const double k = 1 / ppt_zoom_pixel_pitch(code);
        for (int n = 0; n < 500; ++n) {
            Cp_dbl2 at(xs(rng), ys(rng)), back;
            Cp_int2 block, sub, pixel;
            ASSERT_EQ(ppt_image_loc_zoomed_block(code, &at, &block, &sub, &pixel, access()), 1);
            ASSERT_GE(pixel.x, 0);
            ASSERT_LT(pixel.x, 320);
            ASSERT_EQ(ppt_zoomed_block_image_loc(code, &back, &block, &sub, &pixel, access()), 1);
            // The nearest display pixel centre is at most half a display pixel away, which is 0.5
            // / k image pixels: 0.0625 at code 13. The small allowance covers rounding in the
            // divisions.
            EXPECT_LE(std::abs(back.x - at.x), code == 0 ? 0.5 : 0.5 / k + 1e-9) << code << " " << at.x;
            EXPECT_LE(std::abs(back.y - at.y), code == 0 ? 0.5 : 0.5 / k + 1e-9) << code << " " << at.y;
        }
    }
    struct Back {
        int code, block_x, block_y, pixel_x, pixel_y;
        double x, y;
    };
    // Pixel 39 at code 23 is the last cell of a stored block: 39 * 8 + 3.5 = 315.5. In the code 11
    // row, sub-block 0 has its last display row at 319 / 2 - 0.25 = 159.25 below row 320.
    for (Back b : {Back{21, 0, 0, 0, 0, 0.5, 0.5}, Back{22, 1, 0, 3, 1, 333.5, 5.5}, Back{23, 0, 0, 39, 0, 315.5, 3.5},
                   Back{11, 1, 1, 0, 319, 320 - 0.25, 320 + 159.5 - 0.25}}) {
        Cp_int2 block(b.block_x, b.block_y), sub(0, 0), pixel(b.pixel_x, b.pixel_y);
        Cp_dbl2 at;
        ASSERT_EQ(ppt_zoomed_block_image_loc(b.code, &at, &block, &sub, &pixel, access()), 1);
        EXPECT_DOUBLE_EQ(at.x, b.x) << b.code;
        EXPECT_DOUBLE_EQ(at.y, b.y) << b.code;
        Cp_dbl2 map;
        ASSERT_EQ(ppt_zoomed_block_image_coo(b.code, &map, &block, &sub, &pixel, access()), 1);
        EXPECT_DOUBLE_EQ(map.x, shape.ulmap_x + shape.dim_x * b.x);
        // Map y decreases down the image, so the row term is subtracted from the upper left
        // corner.
        EXPECT_DOUBLE_EQ(map.y, shape.ulmap_y - shape.dim_y * b.y);
        Cp_int2 got_block, got_sub, got_pixel;
        ASSERT_EQ(ppt_image_coo_zoomed_block(b.code, &map, &got_block, &got_sub, &got_pixel, access()), 1);
        // The code 11 location, x = 319.75, lies before the centre of column 320 but still rounds
        // to it, so block 1 must come back.
        EXPECT_EQ(got_block.x, b.block_x);
    }
    // Block columns run from 0 to 3, so 4 is the first one outside. Code 11 has sub-blocks 0 and
    // 1, so 2 is refused.
    Cp_int2 outside(4, 0), sub(0, 0), pixel(0, 0), wrong_sub(2, 0);
    Cp_dbl2 at;
    EXPECT_EQ(ppt_zoomed_block_image_loc(0, &at, &outside, &sub, &pixel, access()), 0);
    Cp_int2 block(0, 0);
    EXPECT_EQ(ppt_zoomed_block_image_loc(11, &at, &block, &wrong_sub, &pixel, access()), 0);
}

TEST_F(ZoomGeometry, ExtentsAndRectangles)
{
    const Cp_blk_access* a = access();
    Cp_int2 block(1, 0), sub(1, 1), first, last;
    Cp_dbl2 ll, ur, bll, bur;
    ASSERT_EQ(ppt_block_image_area(a, &block, &bll, &bur), 1);
    EXPECT_EQ(ppt_zoomed_block_img_extent(0, &block, &sub, &ll, &ur, a), 1);
    EXPECT_EQ(ll.x, bll.x);
    EXPECT_EQ(ur.y, bur.y);
    ASSERT_EQ(ppt_zoomed_block_img_extent(12, &block, &sub, &ll, &ur, a), 1);
    // Sub-block (1, 1) at code 12 starts a quarter block to the right of the stored block's left
    // edge and a quarter below its top edge.
    EXPECT_DOUBLE_EQ(ll.x, bll.x + a->block_map_width / 4);
    EXPECT_DOUBLE_EQ(ur.x - ll.x, a->block_map_width / 4);
    EXPECT_DOUBLE_EQ(ur.y, bur.y - a->block_map_height / 4);
    EXPECT_EQ(ppt_zoomed_block_img_extent(22, &block, &sub, &ll, &ur, a), 0);  // as it always has
    EXPECT_DOUBLE_EQ(ur.x - ll.x, 4 * a->block_map_width);
    // A reduced extent grows right and down from the stored block, so its top edge stays where it
    // was.
    EXPECT_DOUBLE_EQ(ur.y, bur.y);

    ASSERT_EQ(ppt_zoomed_block_img_rectangle(11, &block, &sub, &first, &last, a), 1);
    EXPECT_EQ(first.x, 480);
    EXPECT_EQ(first.y, 160);
    EXPECT_EQ(last.x, 639);
    EXPECT_EQ(last.y, 319);
    ASSERT_EQ(ppt_zoomed_block_img_rectangle(21, &block, &sub, &first, &last, a), 1);
    // Two blocks of 320 from column 320 end at 320 + 640 - 1 = 959. The sub-block of (1, 1) has no
    // effect at a reducing code.
    EXPECT_EQ(first.x, 320);
    EXPECT_EQ(last.x, 959);
    EXPECT_EQ(last.y, 639);
    // 1280 x 960 stored: 4 image pixels an index pixel.
    ASSERT_EQ(ppt_zoomed_block_idx_rectangle(21, &block, &sub, &first, &last, a), 1);
    // Each inclusive corner is divided by 4 with the fraction dropped: 320 / 4 = 80, 959 / 4 = 239
    // and 639 / 4 = 159.
    EXPECT_EQ(first.x, 80);
    EXPECT_EQ(last.x, 239);
    EXPECT_EQ(last.y, 159);
    EXPECT_EQ(ppt_zoomed_block_img_rectangle(7, &block, &sub, &first, &last, a), 0);
}

TEST_F(ZoomGeometry, NeighboursAndMosaics)
{
    struct Step {
        int code, row_step, col_step;
        int br, bc, sr, sc;  // before
        int rc, br2, bc2, sr2, sc2;
    };
    // The diagonal step at code 12 raises sub-row 2 to 3 inside the block, while sub-column 3
    // passes the end and becomes 0 of the next block. Code 0 clears the sub-block it was given,
    // and the step of (0, 0) returns 0 with all four values unchanged.
    for (Step s : {Step{11, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0}, Step{11, -1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0},
                   Step{13, 0, -1, 0, 2, 0, 0, 1, 0, 1, 0, 7}, Step{12, 1, 1, 0, 0, 2, 3, 1, 0, 1, 3, 0},
                   Step{22, 1, -1, 4, 4, 0, 0, 1, 8, 0, 0, 0}, Step{0, 0, 1, 2, 3, 1, 1, 1, 2, 4, 0, 0},
                   Step{11, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1}}) {
        int br = s.br, bc = s.bc, sr = s.sr, sc = s.sc;
        EXPECT_EQ(ppt_nbr_block(s.code, s.row_step, s.col_step, &br, &bc, &sr, &sc), s.rc) << s.code;
        EXPECT_EQ(br, s.br2) << s.code;
        EXPECT_EQ(bc, s.bc2) << s.code;
        EXPECT_EQ(sr, s.sr2) << s.code;
        EXPECT_EQ(sc, s.sc2) << s.code;
    }
    const Cp_blk_access* a = access();
    Cp_int2 block(0, 0), sub(1, 0), at;
    // Display column 330 of a mosaic from sub-block 1 at 2x: the next display block is block 1's
    // sub-block 0, whose column 10 shows image column 320 + 5 - 0.25.
    Cp_int2 pixel(330, 12);
    ASSERT_EQ(ppt_zoomed_blocks_image_coo(11, &block, &sub, 3, 3, &pixel, &at, a), 1);
    EXPECT_EQ(at.x, 324);
    // Display row 12 shows image row 12 / 2 - 0.25 = 5.75, which is truncated to 5.
    EXPECT_EQ(at.y, 5);
    Cp_int2 negative(-1, 0);
    // A negative pixel is refused before any stepping, and so is a negative block count in the
    // next call.
    EXPECT_EQ(ppt_zoomed_blocks_image_coo(11, &block, &sub, 3, 3, &negative, &at, a), 0);
    EXPECT_EQ(ppt_zoomed_blocks_image_coo(11, &block, &sub, -1, 3, &pixel, &at, a), 0);
    Cp_int2 first, last;
    Cp_int2 origin(0, 0), no_sub(0, 0);
    ASSERT_EQ(ppt_zoomed_blocks_idx_rectangle(0, &origin, &no_sub, 2, 1, &first, &last, a), 1);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(last.x, (3 * 320 - 1) / 4);  // two steps right, one down: block (2, 1)
    EXPECT_EQ(last.y, (2 * 320 - 1) / 4);
}

TEST(ZoomGeometryArea, ActiveAreaOfAWindow)
{
    PPT_ACTIVE_AREA area[9];
    CPoint centre(0, 0);
    ASSERT_EQ(ppt_active_area2(&centre, area), 1);
    // A window at the origin coincides with the centre block. The eight others only touch its
    // edges or corners, which must not count as overlap.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(area[i].flag, i == 4 ? 1 : 0) << i;
    EXPECT_EQ(area[4].width, 320);
    EXPECT_EQ(area[4].height, 320);

    CPoint moved(10, 20);
    ASSERT_EQ(ppt_active_area2(&moved, area), 1);
    struct Entry {
        int i, block_x, block_y, width, height, window_x, window_y;
    };
    // With the window at (10, 20), entry 1 starts at (0, 320). The overlap runs over x from 10 to
    // 320 and y from 320 to 340: 310 x 20, at (10, 0) in the block and (0, 300) in the window.
    for (Entry e : {Entry{1, 10, 0, 310, 20, 0, 300}, Entry{2, 0, 0, 10, 20, 310, 300},
                    Entry{4, 10, 20, 310, 300, 0, 0}, Entry{5, 0, 20, 10, 300, 310, 0}}) {
        const PPT_ACTIVE_AREA& got = area[e.i];
        EXPECT_EQ(got.flag, 1) << e.i;
        EXPECT_EQ(got.block_x, e.block_x) << e.i;
        EXPECT_EQ(got.block_y, e.block_y) << e.i;
        EXPECT_EQ(got.width, e.width) << e.i;
        EXPECT_EQ(got.height, e.height) << e.i;
        EXPECT_EQ(got.window_x, e.window_x) << e.i;
        EXPECT_EQ(got.window_y, e.window_y) << e.i;
    }
    for (int i : {0, 3, 6, 7, 8}) EXPECT_EQ(area[i].flag, 0) << i;
    // This window ends at x = -700 + 320 = -380, left of the grid's first column at -320. The call
    // still succeeds, and it must clear the flags left by the previous window.
    CPoint far(-700, 0);
    ASSERT_EQ(ppt_active_area2(&far, area), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(area[i].flag, 0) << i;
}

}  // namespace
