/*
 * Checks the blanking of one mosaic block and the one-block shifts on a 960 x 640 bitmap. Each
 * pixel starts with a colour computed from its position, so a wrong offset shows up as a wrong
 * colour. The shift test compares with a copy taken beforehand, and the last test shows that a
 * refused direction leaves the picture as it was.
 */
#include <gtest/gtest.h>

#include "zelwincommon/raster_plot.h"

namespace {

// A 3 x 2 mosaic of display blocks, each pixel naming its own position.
COLORREF marker(int x, int y) { return RGB(x % 251, y % 241, (x / 251 + 8 * (y / 241)) & 0xFF); }

void fill_markers(CBitmap* bm)
{
    for (int y = 0; y < bm->Height(); ++y)
        for (int x = 0; x < bm->Width(); ++x) bm->SetPixelColor(x, y, marker(x, y));
}

TEST(MosaicFill, BlockSquareTurnsOneOneOneWhateverThePen)
{
    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(960, 640, 1, 32, nullptr), 1);
    fill_markers(&bm);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // A wide pen in a loud colour would show at the rim of the square if the fill drew an outline
    // with it.
    CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    dc.SelectObject(&red);
    // The 99 and -5 land in the unused parameters; block row 1 and column 2 put the square at x
    // 640, y 320.
    EXPECT_EQ(pw_white_out_nm_buffer(&dc, &bm, 99, -5, 1, 2), 1);
    EXPECT_EQ(dc.GetCurrentBitmap(), nullptr);  // the device's selection is given back
    for (int y = 0; y < 640; y += 7)
        for (int x = 0; x < 960; x += 5) {
            const bool inside = x >= 640 && y >= 320;
            ASSERT_EQ(bm.GetPixelColor(x, y), inside ? RGB(1, 1, 1) : marker(x, y)) << x << "," << y;
        }
    // The sampling steps of 7 and 5 miss these pixels, since 320 and 639 are not multiples of 7,
    // so they are checked one by one.
    EXPECT_EQ(bm.GetPixelColor(640, 320), RGB(1, 1, 1));  // the corners: no outline of the pen
    EXPECT_EQ(bm.GetPixelColor(959, 639), RGB(1, 1, 1));
    EXPECT_EQ(bm.GetPixelColor(639, 639), marker(639, 639));
}

TEST(MosaicShift, ContentMovesOneDisplayBlock)
{
    struct Case {
        int direction, dx, dy;  // where a pixel's content goes
        bool horizontal;
    } cases[] = {{1, 320, 0, true}, {0, -320, 0, true}, {2, 0, -320, false}, {3, 0, 320, false}};
    for (int bpp : {16, 32}) {
        for (const Case& c : cases) {
            CBitmap bm;
            ASSERT_EQ(bm.CreateBitmap(960, 640, 1, bpp, nullptr), 1);
            fill_markers(&bm);
            // Expected colours come from this copy and not from marker(), because 16 bits a pixel
            // cannot hold the full marker colours.
            CBitmap copy;
            ASSERT_EQ(copy.CreateBitmap(960, 640, 1, bpp, bm.Bits()), 1);
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            // The bitmap is already selected here, so the shift must work with it in place and
            // leave it selected.
            dc.SelectObject(&bm);
            const int r = c.horizontal ? pw_plot_nm_shift_horizontal(&dc, &bm, c.direction)
                                       : pw_plot_nm_shift_vertical(&dc, &bm, c.direction);
            ASSERT_EQ(r, 1);
            EXPECT_EQ(dc.GetCurrentBitmap(), &bm);
            for (int y = 0; y < 640; y += 3)
                for (int x = 0; x < 960; x += 3) {
                    // Looks back from the target pixel: for direction 1, x 400 takes its colour
                    // from x 80, while x 100 would need x -220 and so keeps its own.
                    const int sx = x - c.dx, sy = y - c.dy;
                    const bool moved = sx >= 0 && sx < 960 && sy >= 0 && sy < 640;
                    // Where nothing moves in, the old content stays.
                    const COLORREF want = moved ? copy.GetPixelColor(sx, sy) : copy.GetPixelColor(x, y);
                    ASSERT_EQ(bm.GetPixelColor(x, y), want) << "dir " << c.direction << " at " << x << "," << y;
                }
        }
    }
}

TEST(MosaicShift, OtherDirectionsCopyNothing)
{
    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(960, 640, 1, 24, nullptr), 1);
    fill_markers(&bm);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bm);
    // 2 and 3 are valid for the vertical shift only, as 0 and 1 are for the horizontal one.
    for (int d : {5, -1, 2, 3}) EXPECT_EQ(pw_plot_nm_shift_horizontal(&dc, &bm, d), 2);
    for (int d : {0, 1, 4}) EXPECT_EQ(pw_plot_nm_shift_vertical(&dc, &bm, d), 2);
    for (int y = 0; y < 640; y += 11)
        for (int x = 0; x < 960; x += 13) ASSERT_EQ(bm.GetPixelColor(x, y), marker(x, y));
}

}  // namespace
