/*
 * Tests two mappings between bitmap pixels and image positions: Cpp_bm_image, with a
 * floating-point area whose y grows upwards, and Cpp_image_bm_geometry, with integer corners and
 * rows that run the same way as the bitmap's. The tests set a bitmap size and an area, compute the
 * scale from them, and compare conversions with values worked out by hand. The scale has to be
 * computed after the size and area, because the conversions depend on it. Edge cases cover
 * positions outside the bitmap, empty areas and values too large for a pixel number.
 */
#include <gtest/gtest.h>

#include "zelwincommon/bitmap_geometry.h"

namespace {

// 200 columns over 100 units and 100 rows over 50 units give a scale of 2 on both axes. The scale
// is computed here, so callers can convert at once.
Cpp_bm_image area_0_0_100_50_on_200x100()
{
    Cpp_bm_image bm;
    bm.pw_set_bitmap_size(200, 100);
    Cp_dbl2 lo(0, 0), hi(100, 50);
    bm.set_bitmap_range(&lo, &hi);
    EXPECT_EQ(bm.get_bitmap_scale(), 1);
    return bm;
}

TEST(BitmapImage, OddWidthsLoseALastColumnHeightsStay)
{
    Cpp_bm_image bm;
    EXPECT_EQ(bm.pw_get_bitmap_xsize(), 0);
    EXPECT_EQ(bm.area_min.x, ZEL_UNSET);
    bm.pw_set_bitmap_size(101, 75);
    EXPECT_EQ(bm.pw_get_bitmap_xsize(), 100);
    EXPECT_EQ(bm.pw_get_bitmap_ysize(), 75);
    bm.pw_set_bitmap_size(100, 75);
    EXPECT_EQ(bm.pw_get_bitmap_xsize(), 100);
}

TEST(BitmapImage, EmptyAreaHasNoScale)
{
    // The first area has no width, the second no height. Either is enough to unset both scales.
    struct Case {
        Cp_dbl2 lo, hi;
    } cases[] = {{{5, 0}, {5, 10}}, {{0, 7}, {10, 7}}};
    for (const Case& c : cases) {
        Cpp_bm_image bm;
        bm.pw_set_bitmap_size(200, 100);
        bm.set_bitmap_range(&c.lo, &c.hi);
        EXPECT_EQ(bm.get_bitmap_scale(), 0);
        EXPECT_EQ(bm.pw_get_xscale(), ZEL_UNSET);
        EXPECT_EQ(bm.pw_get_yscale(), ZEL_UNSET);
    }
}

TEST(BitmapImage, PixelCentresAndThePixelAPositionFallsInto)
{
    const Cpp_bm_image bm = area_0_0_100_50_on_200x100();
    EXPECT_DOUBLE_EQ(bm.pw_get_xscale(), 2.0);
    // The centre lies half a pixel inside the corner: 0.5 / 2 = 0.25 to the right of 0, and 0.25
    // below the top edge at 50, which gives 49.75.
    const Cp_dbl2 c = bm.pw_bitmap_loc_image_dblloc(0, 0);
    EXPECT_DOUBLE_EQ(c.x, 0.25);
    EXPECT_DOUBLE_EQ(c.y, 49.75);
    CPoint p(199, 99);
    EXPECT_DOUBLE_EQ(bm.pw_bitmap_loc_image_dblloc(&p).x, 99.75);

    // Positions are scaled and then rounded down. For the first case 99.9 * 2 = 199.8 gives column
    // 199, and (50 - 0.1) * 2 = 99.8 gives row 99.
    struct Case {
        Cp_dbl2 pos;
        int col, row;
    } cases[] = {
        {{99.9, 0.1}, 199, 99},               // inside, near the lower right
        {{-0.25, 25}, -1, 50},                // half a pixel left of the area: column -1, not 0
        {{0, 50}, 0, 0},                      // the upper-left corner itself
        {{100, 0}, 200, 100},                 // the lower-right corner lies just outside
        {{50, 50.2}, 100, -1},                // just above the top
        {{1e300, -1e300}, 1 << 30, 1 << 30},  // saturated, never wrapped
        {{-1e300, 1e300}, -(1 << 30), -(1 << 30)},
    };
    for (const Case& k : cases) {
        const Cp_int2 q = bm.pw_image_dblloc_bitmap_loc(&k.pos);
        EXPECT_EQ(q.x, k.col) << k.pos.x << "," << k.pos.y;
        EXPECT_EQ(q.y, k.row) << k.pos.x << "," << k.pos.y;
        EXPECT_EQ(q.id, 0);
    }
}

TEST(BitmapImage, EveryPixelCentreComesBackToItsPixel)
{
    Cpp_bm_image bm;
    bm.pw_set_bitmap_size(640, 480);
    Cp_dbl2 lo(-12345.678, 3333.25), hi(-11000.5, 4100.125);  // scales 0.476 and 0.626, not round
    bm.set_bitmap_range(&lo, &hi);
    ASSERT_EQ(bm.get_bitmap_scale(), 1);
    // Both loops start before 0 and run past the last row and column, so pixels outside the bitmap
    // must survive the round trip too. Centres lie half a pixel from each edge, which keeps small
    // floating-point errors from changing the pixel.
    for (int row = -3; row < 483; row += 7) {
        for (int col = -5; col < 645; col += 3) {
            Cp_int2 loc(col, row);
            const Cp_dbl2 pos = bm.pw_bitmap_loc_image_dblloc(&loc);
            const Cp_int2 back = bm.pw_image_dblloc_bitmap_loc(&pos);
            ASSERT_EQ(back.x, col) << row;
            ASSERT_EQ(back.y, row) << col;
        }
    }
}

TEST(BitmapImage, AreaQueriesAndTheFirstArea)
{
    Cpp_bm_image bm = area_0_0_100_50_on_200x100();
    Cp_dbl2 lo, hi, sc;
    bm.pw_get_orig_bitmap_range(&lo, &hi);  // never set: the current area
    EXPECT_EQ(hi.x, 100);
    EXPECT_EQ(hi.y, 50);
    Cp_dbl2 first_lo(-1, -2), first_hi(3, 4);
    bm.set_orig_bitmap_range(&first_lo, &first_hi);
    // An id of 1 marks the first area as set; from then on the query returns it instead of the
    // current area.
    EXPECT_EQ(bm.orig_min.id, 1);
    EXPECT_EQ(bm.orig_max.id, 1);
    bm.pw_get_orig_bitmap_range(&lo, &hi);
    EXPECT_EQ(lo.x, -1);
    EXPECT_EQ(hi.y, 4);
    // Setting the first area must leave the current area and its scale as they were.
    bm.pw_get_bitmap_range(&lo, &hi, &sc);
    EXPECT_EQ(hi.x, 100);
    EXPECT_EQ(sc.y, 2.0);
    EXPECT_EQ(bm.pw_get_area_center().x, 50);
    EXPECT_EQ(bm.pw_get_area_center().y, 25);
    EXPECT_EQ(bm.pw_get_area_dimension().y, 50);

    Cpp_bm_image copy;
    copy = bm;
    EXPECT_EQ(copy.orig_min.x, -1);
    EXPECT_EQ(copy.pw_get_bitmap_xsize(), 200);

    // The borders belong to the area, so (100, 50) counts as on it, although the pixel conversion
    // puts x = 100 in column 200, one past the last.
    struct Case {
        Cp_dbl2 p;
        int on;
    } cases[] = {{{0, 0}, 1}, {{100, 50}, 1}, {{50, 25}, 1}, {{-1e-9, 25}, 0}, {{50, 50.000001}, 0}};
    for (const Case& c : cases) EXPECT_EQ(bm.pw_is_point_on_zoomed(&c.p), c.on) << c.p.x << "," << c.p.y;
}

TEST(BitmapImage, ModifyPlotAreaKeepsTheBitmapAspect)
{
    // The 200 x 100 bitmap has a height-to-width ratio of 0.5. A 20 x 20 request needs a width of
    // 20 / 0.5 = 40 around x = 20, so 0 to 40. A 100 x 10 request needs a height of 50 around y =
    // 5, so -20 to 30.
    struct Case {
        int w, h;
        Cp_dbl2 p, q;
        int result;
        double xa, ya, xb, yb;
    } cases[] = {
        {200, 100, {10, 10}, {30, 30}, 1, 0, 10, 40, 30},   // tall request: x widened
        {200, 100, {30, 30}, {10, 10}, 1, 0, 10, 40, 30},   // corners in either order
        {200, 100, {0, 0}, {100, 10}, 1, 0, -20, 100, 30},  // wide request: y widened
        {200, 100, {0, 0}, {100, 50}, 1, 0, 0, 100, 50},    // already the bitmap's shape
        {200, 100, {10, 10}, {10, 30}, 0, 10, 10, 10, 30},  // no width
        {0, 100, {10, 10}, {30, 30}, 0, 10, 10, 30, 30},    // no bitmap
        {200, -1, {10, 10}, {30, 30}, 0, 10, 10, 30, 30},
    };
    for (const Case& c : cases) {
        Cpp_bm_image bm;
        bm.pw_set_bitmap_size(c.w, c.h);
        Cp_dbl2 p = c.p, q = c.q;
        EXPECT_EQ(bm.modify_plot_area(&p, &q), c.result);
        if (c.result == 1) {
            EXPECT_DOUBLE_EQ(p.x, c.xa);
            EXPECT_DOUBLE_EQ(p.y, c.ya);
            EXPECT_DOUBLE_EQ(q.x, c.xb);
            EXPECT_DOUBLE_EQ(q.y, c.yb);
        } else {
            // A refused request must leave the corners as the caller passed them.
            EXPECT_EQ(p.x, c.p.x);
            EXPECT_EQ(q.y, c.q.y);
        }
    }
}

TEST(ImageBitmapGeometry, ScaleFromCornersInEitherOrder)
{
    Cpp_image_bm_geometry g;
    EXPECT_EQ(g.scale_set, 0);
    CBitmap bitmap;
    ASSERT_EQ(bitmap.CreateBitmap(301, 100, 1, 32, nullptr), 1);
    EXPECT_EQ(g.pp_get_bitmap_size(&bitmap), 1);
    EXPECT_EQ(g.bitmap_size.x, 301);  // the image geometry keeps odd widths
    EXPECT_EQ(g.bitmap_size.y, 100);
    CBitmap none;
    EXPECT_EQ(g.pp_get_bitmap_size(&none), 0);
    // A bitmap that was never created is refused, and the size read before stays in place.
    EXPECT_EQ(g.bitmap_size.x, 301);

    // Both corners share column 10, so there is no width to scale by.
    Cp_int2 a(10, 20), b(10, 40);
    EXPECT_EQ(g.pp_get_scale(&a, &b), 0);
    EXPECT_EQ(g.scale_set, 0);
    // The span is 4294967295 columns. In 32-bit arithmetic it would wrap to -1 and make the scale
    // negative, which the check on scale.x would catch.
    Cp_int2 c(-2147483647 - 1, 0), d(2147483647, 5);  // a span wider than int
    EXPECT_EQ(g.pp_get_scale(&c, &d), 1);
    EXPECT_GT(g.scale.x, 0.0);
    // The lower-right corner comes first and has to be sorted. The scales are 301 / (311 - 10) = 1
    // and 100 / (70 - 20) = 2.
    Cp_int2 lr(311, 70), ul(10, 20);
    EXPECT_EQ(g.pp_get_scale(&lr, &ul), 1);
    EXPECT_EQ(g.scale_set, 1);
    EXPECT_EQ(g.min_loc.x, 10);
    EXPECT_EQ(g.min_loc.y, 20);
    EXPECT_EQ(g.max_loc.x, 311);
    EXPECT_EQ(g.max_loc.y, 70);
    EXPECT_DOUBLE_EQ(g.scale.x, 1.0);
    EXPECT_DOUBLE_EQ(g.scale.y, 2.0);
}

TEST(ImageBitmapGeometry, RowsUseTheRowScale)
{
    // 400 x 100 bitmap over columns 100 ... 300 and rows 50 ... 150: sx = 2, sy = 1.
    Cpp_image_bm_geometry g;
    g.bitmap_size = Cp_int2(400, 100);
    Cp_int2 a(100, 50), b(300, 150);
    ASSERT_EQ(g.pp_get_scale(&a, &b), 1);

    // Column 150 is 50 past the left edge and lands on 50 * 2 = 100, while row 90 is 40 past the
    // top and stays 40. Swapping the two scales would fail here.
    struct Case {
        Cp_int2 image;
        Cp_int2 bitmap;
    } ints[] = {{{100, 50}, {0, 0}}, {{150, 90}, {100, 40}}, {{300, 150}, {400, 100}}, {{99, 49}, {-2, -1}}};
    for (const Case& c : ints) {
        const Cp_int2 z = g.pp_image_loc_zoomed_loc(&c.image);
        EXPECT_EQ(z.x, c.bitmap.x);
        EXPECT_EQ(z.y, c.bitmap.y);
    }
    // Fractions round down, also below zero: 0.75 * 2 = 1.5 gives 1, and -0.25 * 2 = -0.5 gives
    // -1. Huge values stop at 2^30 in either direction.
    struct DblCase {
        Cp_dbl2 image;
        Cp_int2 bitmap;
    } dbls[] = {{{100.75, 50.75}, {1, 0}}, {{99.75, 49.5}, {-1, -1}}, {{1e12, -1e12}, {1 << 30, -(1 << 30)}}};
    for (const DblCase& c : dbls) {
        const Cp_int2 z = g.pp_image_loc_zoomed_loc(&c.image);
        EXPECT_EQ(z.x, c.bitmap.x);
        EXPECT_EQ(z.y, c.bitmap.y);
    }
    // Two bitmap columns share one image column: column 1 gives 100 + 0.5, rounded down to 100,
    // and column 399 gives 100 + 199.5, rounded down to 299. Column -1 has to give 99, not 100.
    struct Back {
        Cp_int2 bitmap;
        Cp_int2 image;
    } backs[] = {{{0, 0}, {100, 50}}, {{1, 1}, {100, 51}}, {{399, 99}, {299, 149}}, {{-1, -1}, {99, 49}}};
    for (const Back& c : backs) {
        const Cp_int2 i = g.pp_zoomed_loc_image_loc(&c.bitmap);
        EXPECT_EQ(i.x, c.image.x);
        EXPECT_EQ(i.y, c.image.y);
    }
}

}  // namespace
