/*
 * Pins down the value types that drawing code relies on: the byte order of colours, half-open
 * rectangles, and the packing, bounds checks and lifetime of CBitmap.
 */
#include "zelcommon/platform_types.h"

#include <gtest/gtest.h>

TEST(PlatformTypes, ColourLayoutPutsRedInTheLowestByte)
{
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(0x00563412u), 0x12u);
    EXPECT_EQ(GetGValue(0x00563412u), 0x34u);
    // The top byte, here 0xFF, must not leak into blue.
    EXPECT_EQ(GetBValue(0xFF563412u), 0x56u);
    EXPECT_EQ(RGB(300, 0, 0), RGB(44, 0, 0));  // each channel keeps its low byte
}

TEST(PlatformTypes, RectanglesExcludeRightAndBottom)
{
    CRect r(10, 20, 30, 25);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 5);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 22)));
    EXPECT_FALSE(r.PtInRect(CPoint(15, 25)));
    // With left beyond right and top beyond bottom the rectangle counts as empty until
    // NormalizeRect swaps the edges.
    CRect flipped(30, 25, 10, 20);
    EXPECT_TRUE(flipped.IsRectEmpty());
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, r);
    CRect both;
    EXPECT_TRUE(both.IntersectRect(r, CRect(25, 0, 100, 21)));
    // The larger left and top, 25 and 20, meet the smaller right and bottom, 30 and 21.
    EXPECT_EQ(both, CRect(25, 20, 30, 21));
    EXPECT_FALSE(both.IntersectRect(r, CRect(30, 20, 40, 25)));  // touching edges share nothing
    EXPECT_TRUE(both.IsRectNull());
    r.OffsetRect(-10, -20);
    r.InflateRect(1, 2);
    // The offset gives (0, 0, 20, 5); inflating then moves each side outwards, by 1 across and 2
    // down. The centre's y is (-2 + 7) / 2, cut to 2.
    EXPECT_EQ(r, CRect(-1, -2, 21, 7));
    EXPECT_EQ(r.CenterPoint(), CPoint(10, 2));
}

TEST(PlatformTypes, BitmapModelPacksAndValidates)
{
    struct Case {
        COLORREF c;
        uint16_t packed;
    } cases[] = {{RGB(200, 200, 200), 26425}, {RGB(255, 255, 255), 0x7FFF}, {RGB(255, 0, 0), 0x7C00},
                 {RGB(0, 255, 0), 0x03E0},    {RGB(0, 0, 255), 0x001F},     {RGB(7, 7, 7), 0}};
    for (const Case& k : cases) EXPECT_EQ(zel_pack_555(k.c), k.packed) << std::hex << k.c;
    EXPECT_EQ(zel_unpack_555(0x7C00), RGB(255, 0, 0));
    CBitmap bm;
    EXPECT_EQ(bm.CreateBitmap(100000, 100000, 1, 32, nullptr), 0);  // beyond a 32-bit byte count
    // The refused creation left no bitmap, so even (0, 0) is outside.
    EXPECT_EQ(bm.GetPixelColor(0, 0), CLR_INVALID);
    ASSERT_EQ(bm.CreateBitmap(3, 2, 1, 24, nullptr), 1);
    bm.SetPixelColor(2, 1, RGB(1, 2, 3));
    bm.SetPixelColor(3, 1, RGB(9, 9, 9));  // outside: ignored
    // Pixel (2, 1) begins at byte 15 and is stored blue, green, red, so 3 comes first and 1 last.
    EXPECT_EQ(bm.Bits()[15], 3);
    EXPECT_EQ(bm.Bits()[17], 1);
    EXPECT_EQ(bm.GetPixelColor(2, 1), RGB(1, 2, 3));
    EXPECT_EQ(bm.GetPixelColor(-1, 0), CLR_INVALID);
    uint64_t gen = bm.Generation();
    EXPECT_EQ(bm.DeleteObject(), 1);
    EXPECT_NE(bm.Generation(), gen);
    EXPECT_EQ(bm.DeleteObject(), 0);
    EXPECT_EQ(bm.Bits(), nullptr);
}
