/*
 * Checks the picture drawing functions from source bytes to stored pixels. The broad test runs
 * seven source kinds at three depths and compares each pixel with a colour worked out separately
 * from the same input. Smaller tests pin down the exact bytes of single pixels, the form that
 * takes a header, and sources larger or smaller than the bitmap. The last one goes through inputs
 * that must be refused and checks that the picture survives them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "zelwincommon/raster_plot.h"

namespace {

// Colour tables in which red, green and blue follow different patterns, so that swapped tables
// give wrong colours.
struct Tables {
    std::array<unsigned char, 256> red{}, green{}, blue{};
    Tables()
    {
        for (int i = 0; i < 256; ++i) {
            red[i] = static_cast<unsigned char>(255 - i);
            green[i] = static_cast<unsigned char>(i * 7);
            blue[i] = static_cast<unsigned char>(i ^ 0x5A);
        }
        // Entry 7 is set to round numbers so that the single-pixel test can state its bytes by
        // hand.
        red[7] = 10;
        green[7] = 20;
        blue[7] = 30;
    }
};

// What a colour becomes in a bitmap of the given depth.
COLORREF stored(COLORREF c, int bpp) { return bpp == 16 ? zel_unpack_555(zel_pack_555(c)) : c; }

// A fixed seed gives the same bytes on every run, so a failure can be repeated.
std::vector<unsigned char> random_bytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(gen());
    return v;
}

// The pointers refer into plane, which must outlive them and must not be resized while they are in
// use.
std::vector<unsigned char*> rows_of(std::vector<unsigned char>& plane, int width, int height)
{
    std::vector<unsigned char*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = plane.data() + static_cast<size_t>(y) * width;
    return rows;
}

// The kinds with Planes in their name go through plot_mapped_buffer, MappedRows calls
// pw_plot_mapped_pixles directly, and the first three use one contiguous buffer.
enum class Source { Grey, Rgb, Indexed, GreyPlanes, RgbPlanes, IndexedPlanes, MappedRows };

// Every source kind at every depth shows the colours its pixels name, in the bitmap's format.
TEST(PixelTransfer, EverySourceAtEveryDepthShowsItsColours)
{
    const int w = 37, h = 23;  // odd sizes: no row padding may creep in
    Tables t;
    for (int bpp : {16, 24, 32}) {
        for (Source kind : {Source::Grey, Source::Rgb, Source::Indexed, Source::GreyPlanes, Source::RgbPlanes,
                            Source::IndexedPlanes, Source::MappedRows}) {
            // Names the depth and kind in a failure message, which would otherwise show only the
            // pixel position.
            SCOPED_TRACE(testing::Message() << "bpp " << bpp << " kind " << static_cast<int>(kind));
            CBitmap bm;
            ASSERT_EQ(bm.CreateBitmap(w, h, 1, bpp, nullptr), 1);
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            const size_t n = static_cast<size_t>(w) * h;
            // The buffer has room for three bytes a pixel; the grey and indexed kinds read just
            // the first third of it.
            auto interleaved = random_bytes(n * 3, bpp + static_cast<int>(kind));
            // Each plane has its own seed, so mixing up two planes changes the colours.
            auto p1 = random_bytes(n, 1), p2 = random_bytes(n, 2), p3 = random_bytes(n, 3);
            auto r1 = rows_of(p1, w, h), r2 = rows_of(p2, w, h), r3 = rows_of(p3, w, h);
            int result = -1;
            // Works out the colour straight from the source bytes, without the row functions under
            // test. Pixel (2, 1) has i = 39 here, so an interleaved source takes its red from byte
            // 117.
            auto expected = [&](int x, int y) -> COLORREF {
                const size_t i = static_cast<size_t>(y) * w + x;
                switch (kind) {
                    case Source::Grey:
                        return RGB(interleaved[i], interleaved[i], interleaved[i]);
                    case Source::Rgb:
                        return RGB(interleaved[i * 3], interleaved[i * 3 + 1], interleaved[i * 3 + 2]);
                    case Source::Indexed:
                        return RGB(t.red[interleaved[i]], t.green[interleaved[i]], t.blue[interleaved[i]]);
                    case Source::GreyPlanes:
                        return RGB(p1[i], p1[i], p1[i]);
                    case Source::RgbPlanes:
                        return RGB(p1[i], p2[i], p3[i]);
                    // Both remaining kinds look up the first plane in the tables, so they share
                    // one expectation.
                    default:
                        return RGB(t.red[p1[i]], t.green[p1[i]], t.blue[p1[i]]);
                }
            };
            switch (kind) {
                case Source::Grey:
                    // The tables are null on purpose: without the table flag they must not be
                    // needed.
                    result = pw_plot_pixles(&dc, &bm, 1, 0, nullptr, nullptr, nullptr, w, h, interleaved.data());
                    break;
                case Source::Rgb:
                    result = pw_plot_pixles(&dc, &bm, 3, 0, nullptr, nullptr, nullptr, w, h, interleaved.data());
                    break;
                case Source::Indexed:
                    result = pw_plot_pixles(&dc, &bm, 1, PW_COLOR_TABLE_FLAG, t.red.data(), t.green.data(),
                                            t.blue.data(), w, h, interleaved.data());
                    break;
                case Source::GreyPlanes:
                    // One band needs the first plane only, so the other two are passed as null.
                    result = plot_mapped_buffer(&dc, &bm, 1, 0, nullptr, nullptr, nullptr, w, h, r1.data(), nullptr,
                                                nullptr);
                    break;
                case Source::RgbPlanes:
                    result = plot_mapped_buffer(&dc, &bm, 3, 0, nullptr, nullptr, nullptr, w, h, r1.data(), r2.data(),
                                                r3.data());
                    break;
                case Source::IndexedPlanes:
                    result = plot_mapped_buffer(&dc, &bm, 1, PW_COLOR_TABLE_FLAG, t.red.data(), t.green.data(),
                                                t.blue.data(), w, h, r1.data(), nullptr, nullptr);
                    break;
                case Source::MappedRows:
                    result =
                        pw_plot_mapped_pixles(&dc, &bm, t.red.data(), t.green.data(), t.blue.data(), w, h, r1.data());
                    break;
            }
            // Stops before the pixel comparison, which would only bury a refused call under colour
            // mismatches.
            ASSERT_EQ(result, 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(bm.GetPixelColor(x, y), stored(expected(x, y), bpp)) << x << "," << y;
        }
    }
}

// Compares raw bytes, because a mistake in channel order made both when writing and when reading a
// colour would cancel out in GetPixelColor.
TEST(PixelTransfer, StoredBytesOfSingleValues)
{
    struct Case {
        int bpp, bands, flag;
        std::array<unsigned char, 3> pixel;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {16, 1, 0, {200, 0, 0}, {0x39, 0x67}},     // (200 / 8) x 1057 = 0x6739
        {24, 3, 0, {255, 128, 0}, {0, 128, 255}},  // blue, green, red
        {32, 3, 0, {255, 128, 0}, {0, 128, 255, 0}},
        {32, 1, 0, {77, 0, 0}, {77, 77, 77, 77}},               // grey fills the fourth byte too
        {16, 1, PW_COLOR_TABLE_FLAG, {7, 0, 0}, {0x43, 0x04}},  // index 7 -> (10, 20, 30): 1 << 10 | 2 << 5 | 3
        {24, 1, PW_COLOR_TABLE_FLAG, {7, 0, 0}, {30, 20, 10}},
    };
    Tables t;
    for (const Case& c : cases) {
        CBitmap bm;
        ASSERT_EQ(bm.CreateBitmap(1, 1, 1, c.bpp, nullptr), 1);
        std::array<unsigned char, 3> px = c.pixel;
        // A null device is enough, since these functions write to the bitmap without using the
        // device.
        ASSERT_EQ(
            pw_plot_pixles(nullptr, &bm, c.bands, c.flag, t.red.data(), t.green.data(), t.blue.data(), 1, 1, px.data()),
            1);
        std::vector<unsigned char> got(bm.ByteSize());
        bm.GetBitmapBits(bm.ByteSize(), got.data());
        EXPECT_EQ(got, c.bytes) << "bpp " << c.bpp << " bands " << c.bands;
    }
}

// Two pixels with index 3 must come out in the colour of entry 3 of the header's tables.
TEST(PixelTransfer, HeaderFormTakesBandsAndTablesFromTheHeader)
{
    Cp_ppt_head head;
    // The test sets nbands itself but not color_table, so the table colours appear only if alloc
    // has recorded the flag; otherwise the pixels would be drawn as grey 3.
    ASSERT_EQ(head.alloc(PW_COLOR_TABLE_FLAG), 1);
    head.nbands = 1;
    head.red[3] = 9;
    head.green[3] = 99;
    head.blue[3] = 199;
    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(2, 1, 1, 24, nullptr), 1);
    unsigned char px[2] = {3, 3};
    EXPECT_EQ(pw_plot_pixles(nullptr, &bm, &head, 2, 1, px), 1);
    // Checks the second pixel, which also shows that the row advances by one byte a pixel.
    EXPECT_EQ(bm.GetPixelColor(1, 0), RGB(9, 99, 199));
    head.release();
}

// A source of another size fills the overlap from the top left and reads nothing beyond itself.
TEST(PixelTransfer, SourceOfAnotherSizeFillsTheOverlapOnly)
{
    // bw and bh are the bitmap's size, sw and sh the source's. The four cases make the source
    // smaller both ways, larger both ways, and larger in one direction only.
    struct Case {
        int bw, bh, sw, sh;
    } cases[] = {{10, 8, 4, 3}, {10, 8, 20, 30}, {10, 8, 20, 3}, {10, 8, 4, 30}};
    for (const Case& c : cases) {
        CBitmap bm;
        ASSERT_EQ(bm.CreateBitmap(c.bw, c.bh, 1, 32, nullptr), 1);
        for (int y = 0; y < c.bh; ++y)
            for (int x = 0; x < c.bw; ++x) bm.SetPixelColor(x, y, RGB(1, 2, 3));
        // Exactly the source's bytes on the heap: ASan sees any read past them.
        std::vector<unsigned char> src(static_cast<size_t>(c.sw) * c.sh, 250);
        ASSERT_EQ(pw_plot_pixles(nullptr, &bm, 1, 0, nullptr, nullptr, nullptr, c.sw, c.sh, src.data()), 1);
        for (int y = 0; y < c.bh; ++y)
            for (int x = 0; x < c.bw; ++x) {
                // For a 4 x 3 source in a 10 x 8 bitmap, pixel (3, 2) is covered, while (4, 2) and
                // (3, 3) keep the background.
                const bool covered = x < c.sw && y < c.sh;
                ASSERT_EQ(bm.GetPixelColor(x, y), covered ? RGB(250, 250, 250) : RGB(1, 2, 3)) << x << "," << y;
            }
    }
}

// Each call has one thing wrong with it and otherwise usable arguments, so the 0 can be traced to
// that one cause.
TEST(PixelTransfer, RefusalsLeaveTheBitmapAlone)
{
    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(4, 4, 1, 24, nullptr), 1);
    // Differs from the 9s in the source buffer, so an accidental write would show.
    bm.SetPixelColor(0, 0, RGB(5, 6, 7));
    std::vector<unsigned char> buf(4 * 4 * 3, 9);
    auto rows = rows_of(buf, 4, 4);
    EXPECT_EQ(pw_plot_pixles(nullptr, &bm, 2, 0, nullptr, nullptr, nullptr, 4, 4, buf.data()), 0);
    EXPECT_EQ(pw_plot_pixles(nullptr, &bm, 4, 0, nullptr, nullptr, nullptr, 4, 4, buf.data()), 0);
    // All three planes are present, so the refusal comes from the band count of 2 and not from a
    // missing plane.
    EXPECT_EQ(
        plot_mapped_buffer(nullptr, &bm, 2, 0, nullptr, nullptr, nullptr, 4, 4, rows.data(), rows.data(), rows.data()),
        0);
    // The table flag without tables has to fail, not fall back to grey.
    EXPECT_EQ(pw_plot_pixles(nullptr, &bm, 1, PW_COLOR_TABLE_FLAG, nullptr, nullptr, nullptr, 4, 4, buf.data()), 0);
    // pw_plot_pixles itself turns away the zero width; the negative height in the next call is
    // caught in write_picture.
    EXPECT_EQ(pw_plot_pixles(nullptr, &bm, 1, 0, nullptr, nullptr, nullptr, 0, 4, buf.data()), 0);
    EXPECT_EQ(pw_plot_pixles(nullptr, &bm, 1, 0, nullptr, nullptr, nullptr, 4, -1, buf.data()), 0);
    EXPECT_EQ(bm.GetPixelColor(0, 0), RGB(5, 6, 7));
    // This bitmap was never created and so has no pixels to write to.
    CBitmap none;
    EXPECT_EQ(pw_plot_pixles(nullptr, &none, 1, 0, nullptr, nullptr, nullptr, 4, 4, buf.data()), 0);
    // Here the bitmap pointer itself is null, which write_picture checks before anything else.
    EXPECT_EQ(pw_plot_16_mapped_buffer(0, nullptr, 1, 4, 4, rows.data(), nullptr, nullptr), 0);
}

}  // namespace
