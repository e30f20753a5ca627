/*
 * Checks the plotting functions pixel by pixel against independent references. Images are written
 * to a temporary directory, opened through OpenImage and drawn into memory bitmaps. The expected
 * colours come from gdalwarp for map windows, from the writer's pattern formula for palettes and
 * stretched rectangles, and from the raw index raster for index pictures. Failure cases check the
 * returned code and, for the zoom functions, that the bitmap keeps its earlier content.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_files.h"
#include "tiled_image_writer.h"
#include "zelwincommon/raster_plot.h"

namespace {

using tiled_writer::ImageShape;
using tiled_writer::pattern;

// Holds the block table and a separately opened stream, as the plot functions take both. The
// destructor closes the one and releases the other, also when an ASSERT leaves the test early.
struct OpenImage {
    FILE* stream = nullptr;
    Cp_blk_access access;
    explicit OpenImage(const std::string& path)
    {
        EXPECT_EQ(ppt_load_block_access(path.c_str(), &access), 1);
        stream = std::fopen(path.c_str(), "rb");
    }
    ~OpenImage()
    {
        if (stream) std::fclose(stream);
        access.release();
    }
};

// Seventeen significant digits bring a double back unchanged, so gdalwarp computes with exactly
// the window given to the plot function. The six decimals of std::to_string could move a sample
// across a pixel edge.
std::string fmt(double v)
{
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

// GDAL's nearest-neighbour warp of the same pixels to the window, band after band; 128 where no
// image pixel lies.
std::vector<unsigned char> gdalwarp_near(const std::string& vrt, double minx, double miny, double maxx, double maxy,
                                         int w, int h)
{
    const std::string out = vrt + ".warp.raw";
    // The windows of one image share this output name. Removing the old result first keeps a
    // failed run from being compared with the previous window's pixels.
    std::remove(out.c_str());
    // An error threshold of 0 makes gdalwarp transform every pixel exactly rather than interpolate
    // positions, which nearest-neighbour results need in order to match.
    run_command("gdalwarp -q -overwrite -of ENVI -r near -et 0 -wo INIT_DEST=128 -te " + fmt(minx) + " " + fmt(miny) +
                " " + fmt(maxx) + " " + fmt(maxy) + " -ts " + std::to_string(w) + " " + std::to_string(h) + " '" + vrt +
                "' '" + out + "'");
    const std::string bytes = zel_test::slurp(out);
    return {bytes.begin(), bytes.end()};
}

TEST(PlotZoomedCooImage, MapWindowsEqualGdalwarpNearest)
{
    zel_test::TempDir dir;
    struct Window {
        double minx, miny, maxx, maxy;
        int w, h;
    } windows[] = {
        {1010.3, 1950.1, 1170.7, 2000.0, 200, 120},  // inside, enlarged about 2.5 times
        {990.2, 1900.3, 1340.9, 2010.1, 160, 100},   // beyond the left and top edges, reduced
        {1200.1, 1870.2, 1400.3, 1930.6, 97, 61},    // beyond the right and bottom edges
        {500.0, 100.0, 600.0, 200.0, 32, 32},        // wholly outside
    };
    for (int bands : {1, 3}) {
        ImageShape s;
        s.nbands = bands;
        const std::string stem = dir.file("img" + std::to_string(bands));
        ASSERT_EQ(tiled_writer::write_image(stem + ".pp2", s), 1);
        const std::string vrt = tiled_writer::write_gdal_twin(stem, s);
        OpenImage img(stem + ".pp2");
        ASSERT_NE(img.stream, nullptr);
        for (const Window& win : windows) {
            SCOPED_TRACE(testing::Message() << "bands " << bands << " window " << win.minx << "," << win.miny);
            CBitmap bm;
            ASSERT_EQ(bm.CreateBitmap(win.w, win.h, 1, 32, nullptr), 1);
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            Cp_dbl2 lo(win.minx, win.miny), hi(win.maxx, win.maxy);
            // The window wholly outside must return 1 as well, with the fill value in every pixel.
            ASSERT_EQ(plot_zoomed_coo_image(&img.access, &lo, &hi, img.stream, &dc, &bm, 0, nullptr), 1);
            const std::vector<unsigned char> ref =
                gdalwarp_near(vrt, win.minx, win.miny, win.maxx, win.maxy, win.w, win.h);
            const size_t plane = static_cast<size_t>(win.w) * win.h;
            // Catches a missing or short gdalwarp result before the loops index into it.
            ASSERT_EQ(ref.size(), plane * bands);
            int differ = 0;
            for (int y = 0; y < win.h; ++y)
                for (int x = 0; x < win.w; ++x) {
                    const size_t i = static_cast<size_t>(y) * win.w + x;
                    // The reference stores whole bands in turn. For 200 x 120 pixels a plane has
                    // 24000 bytes, so the first pixel's green is at 24000 and its blue at 48000.
                    const COLORREF want =
                        bands == 1 ? RGB(ref[i], ref[i], ref[i]) : RGB(ref[i], ref[plane + i], ref[2 * plane + i]);
                    // Every mismatch is counted, but only the first three are printed, so a
                    // shifted picture does not flood the log.
                    if (bm.GetPixelColor(x, y) != want && differ++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << bm.GetPixelColor(x, y)
                                      << " gdal " << want;
                }
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(PlotZoomedCooImage, ColourTableAndReadFailures)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.colours = true;
    const std::string path = dir.file("pal.pp2");
    ASSERT_EQ(tiled_writer::write_image(path, s), 1);
    {
        OpenImage img(path);
        CBitmap bm;
        ASSERT_EQ(bm.CreateBitmap(20, 10, 1, 24, nullptr), 1);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // One image pixel per bitmap pixel from the upper-left pixel's outer corner.
        Cp_dbl2 lo(1000.25, 2000.375 - 10 * 0.25), hi(1000.25 + 20 * 0.5, 2000.375);
        ASSERT_EQ(plot_zoomed_coo_image(&img.access, &lo, &hi, img.stream, &dc, &bm, 0, nullptr), 1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const unsigned char v = pattern(0, y, x);
                // The stored value is an index into the palette. For v = 100 the colour is (155,
                // 44, 87), as 300 & 255 is 44 and 100 ^ 0x33 is 87.
                ASSERT_EQ(bm.GetPixelColor(x, y), RGB(255 - v, (v * 3) & 0xFF, v ^ 0x33)) << x << "," << y;
            }
    }
    // A file cut inside the first block: 40, and the bitmap keeps its pixels.
    const std::string bytes = zel_test::slurp(path);
    // The block table comes from the intact file and only the stream is the cut one, so the
    // failure occurs while reading pixels and not while opening.
    OpenImage img(path);
    const std::string cut =
        dir.write("cut.pp2", bytes.substr(0, static_cast<size_t>(img.access.block_offset[0][0]) + 1000));
    FILE* stream = std::fopen(cut.c_str(), "rb");
    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(20, 10, 1, 24, nullptr), 1);
    // A marker pixel, which must survive both failed calls because nothing is plotted until the
    // read has succeeded.
    bm.SetPixelColor(3, 3, RGB(9, 8, 7));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    Cp_dbl2 lo(1000.25, 1990), hi(1100, 2000.375);
    EXPECT_EQ(plot_zoomed_coo_image(&img.access, &lo, &hi, stream, &dc, &bm, 0, nullptr), 40);
    Cp_int2 a(0, 0), b(50, 40);
    EXPECT_EQ(pw_plot_zoomed_loc_image(&img.access, &a, &b, stream, &dc, &bm, 0, nullptr), 40);
    EXPECT_EQ(bm.GetPixelColor(3, 3), RGB(9, 8, 7));
    std::fclose(stream);
}

TEST(PlotZoomedLocImage, RectangleStretchedOverTheBitmapCornersInEitherOrder)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.nbands = 3;
    const std::string path = dir.file("rgb.pp2");
    ASSERT_EQ(tiled_writer::write_image(path, s), 1);
    OpenImage img(path);
    struct Case {
        Cp_int2 a, b;
    } cases[] = {{{300, 310}, {340, 330}}, {{340, 330}, {300, 310}}, {{300, 330}, {340, 310}}};
    CProgressCtrl progress;
    for (const Case& c : cases) {
        CBitmap bm;
        ASSERT_EQ(bm.CreateBitmap(100, 30, 1, 16, nullptr), 1);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // The function takes pointers to non-const corners, so the constant case is copied.
        Cp_int2 a = c.a, b = c.b;
        ASSERT_EQ(pw_plot_zoomed_loc_image(&img.access, &a, &b, img.stream, &dc, &bm, 1, &progress), 1);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                // Nearest samples of 40 x 20 pixels over 100 x 30.
                const int col = 300 + static_cast<int>(0.4 * 0.5 - 0.5 + 0.4 * x);
                const int row = 310 + static_cast<int>(2.0 / 3 * 0.5 - 0.5 + 2.0 / 3 * y);
                const COLORREF want = RGB(pattern(0, row, col), pattern(1, row, col), pattern(2, row, col));
                ASSERT_EQ(bm.GetPixelColor(x, y), zel_unpack_555(zel_pack_555(want))) << x << "," << y;
            }
    }
    int lower = 0, upper = 0;
    progress.GetRange(lower, upper);
    // The control starts out unshown by the test, so its visibility comes from passing the flag
    // and the control to the plot function.
    EXPECT_TRUE(progress.IsWindowVisible());
}

TEST(IndexBitmap, ImageOrIndexPath)
{
    zel_test::TempDir dir;
    ImageShape s;
    const std::string image = dir.file("idx.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    // Creating the index writes idx.in2 beside the image, and that file is then opened directly.
    ASSERT_EQ(ppt_create_index(image.c_str(), nullptr), 1);
    const std::string index = dir.file("idx.in2");
    FILE* f = std::fopen(index.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One band of 320 x 320 bytes, read without the plot function, serves as the reference for
    // both paths.
    std::vector<unsigned char> raster(320 * 320);
    ASSERT_EQ(ppt_read_index(f, raster.data(), static_cast<int64_t>(raster.size())), 1);
    std::fclose(f);
    // The image path has to lead to its index and the index path to itself, so both must give the
    // same picture.
    for (const std::string& path : {image, index}) {
        CBitmap bm;
        ASSERT_EQ(bm.CreateBitmap(320, 320, 1, 32, nullptr), 1);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        ASSERT_EQ(pw_plot_index_bitmap(path.c_str(), &dc, &bm), 1);
        for (int y = 0; y < 320; y += 3)
            for (int x = 0; x < 320; x += 3) {
                const unsigned char v = raster[static_cast<size_t>(y) * 320 + x];
                ASSERT_EQ(bm.GetPixelColor(x, y), RGB(v, v, v));
            }
    }

    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(320, 320, 1, 24, nullptr), 1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // A missing file gives 42, whereas a file that opens but has no readable header gives 40.
    EXPECT_EQ(pw_plot_index_bitmap(dir.file("none.pp2").c_str(), &dc, &bm), 42);
    const std::string junk = dir.write("junk.in2", "not an index at all");
    EXPECT_EQ(pw_plot_index_bitmap(junk.c_str(), &dc, &bm), 40);
}

}  // namespace
