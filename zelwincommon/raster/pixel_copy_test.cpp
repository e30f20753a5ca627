/*
 * Holds blit_copy to the results of the device's own BitBlt. Each comparison prepares two equal
 * destinations, copies into one with blit_copy and into the other with BitBlt, and then compares
 * every pixel. The last test sets a clip region and checks that pixels outside it stay untouched.
 */
#include <gtest/gtest.h>

#include "raster/pixel_copy.h"

namespace {

// The seed shifts all three channels, so source and destination start with different pictures and
// an uncopied pixel can be told from a copied one.
void fill(CBitmap* bm, int seed)
{
    for (int y = 0; y < bm->Height(); ++y)
        for (int x = 0; x < bm->Width(); ++x) bm->SetPixelColor(x, y, RGB(x * 7 + seed, y * 5 + seed, (x ^ y) + seed));
}

// The straight copy gives what the device layer's own blit gives, clipped at every edge, between
// depths and within one bitmap both ways.
TEST(PixelCopy, MatchesTheDeviceBlit)
{
    // The cases cover a plain copy, a negative destination, a negative source, a size larger than
    // both bitmaps, a source rectangle running over the right and bottom edges, and a width of
    // zero.
    struct Case {
        int dx, dy, w, h, sx, sy;
    } cases[] = {{0, 0, 50, 40, 0, 0},    {-7, -3, 30, 20, 5, 4}, {40, 30, 30, 20, -6, -2},
                 {10, 5, 100, 100, 2, 3}, {3, 9, 20, 15, 44, 33}, {5, 2, 0, 10, 0, 0}};
    // Only the 32 to 32 pair takes the path that moves whole rows; the other two convert each
    // pixel.
    for (auto [sbpp, dbpp] : {std::pair{32, 32}, std::pair{24, 16}, std::pair{16, 32}}) {
        for (const Case& c : cases) {
            CBitmap src, a, b;
            ASSERT_EQ(src.CreateBitmap(50, 40, 1, sbpp, nullptr), 1);
            ASSERT_EQ(a.CreateBitmap(45, 35, 1, dbpp, nullptr), 1);
            ASSERT_EQ(b.CreateBitmap(45, 35, 1, dbpp, nullptr), 1);
            fill(&src, 1);
            fill(&a, 9);
            fill(&b, 9);
            CDC s, da, db;
            s.CreateCompatibleDC(nullptr);
            da.CreateCompatibleDC(nullptr);
            db.CreateCompatibleDC(nullptr);
            s.SelectObject(&src);
            da.SelectObject(&a);
            db.SelectObject(&b);
            zelwin::internal::blit_copy(&da, c.dx, c.dy, c.w, c.h, &s, c.sx, c.sy);
            db.BitBlt(c.dx, c.dy, c.w, c.h, &s, c.sx, c.sy, SRCCOPY);
            for (int y = 0; y < 35; ++y)
                for (int x = 0; x < 45; ++x)
                    ASSERT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y))
                        << sbpp << "->" << dbpp << " " << x << "," << y;
        }
    }
    // Source and destination are one bitmap here. Positive dy needs the bottom-up row order,
    // negative dy the top-down one, and (11, 0) overlaps within each row.
    for (auto [dx, dy] : {std::pair{7, 5}, std::pair{-7, -5}, std::pair{0, 9}, std::pair{11, 0}}) {
        CBitmap a, b;
        a.CreateBitmap(40, 30, 1, 24, nullptr);
        b.CreateBitmap(40, 30, 1, 24, nullptr);
        fill(&a, 3);
        fill(&b, 3);
        CDC da, db;
        da.CreateCompatibleDC(nullptr);
        db.CreateCompatibleDC(nullptr);
        da.SelectObject(&a);
        db.SelectObject(&b);
        zelwin::internal::blit_copy(&da, dx, dy, 40, 30, &da, 0, 0);
        db.BitBlt(dx, dy, 40, 30, &db, 0, 0, SRCCOPY);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y)) << dx << "," << dy;
    }
}

TEST(PixelCopy, ClipRegionOfTheDestinationHolds)
{
    CBitmap src, dst;
    src.CreateBitmap(20, 20, 1, 32, nullptr);
    dst.CreateBitmap(20, 20, 1, 32, nullptr);
    fill(&src, 1);
    CDC s, d;
    s.CreateCompatibleDC(nullptr);
    d.CreateCompatibleDC(nullptr);
    s.SelectObject(&src);
    d.SelectObject(&dst);
    CRgn clip;
    clip.CreateRectRgn(5, 5, 10, 10);
    // The region is smaller than the 20 x 20 bitmap, so blit_copy has to leave the drawing to
    // BitBlt.
    d.SelectClipRgn(&clip);
    zelwin::internal::blit_copy(&d, 0, 0, 20, 20, &s, 0, 0);
    EXPECT_EQ(dst.GetPixelColor(6, 6), src.GetPixelColor(6, 6));
    // (2, 2) lies above and left of the region and (12, 6) to the right of it; both keep the black
    // the new bitmap started with.
    EXPECT_EQ(dst.GetPixelColor(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(dst.GetPixelColor(12, 6), RGB(0, 0, 0));
}

}  // namespace
