#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_files.h"
#include "tiled_image_writer.h"
#include "zelwincommon/raster_plot.h"
#include "zelwincommon/scroll_ctrl.h"

namespace {

using tiled_writer::ImageShape;
using tiled_writer::pattern;

std::string fmt(double v)
{
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::vector<unsigned char> read_all(const std::string& path)
{
    const std::string bytes = zel_test::slurp(path);
    return {bytes.begin(), bytes.end()};
}

// The mean of a k x k cell, rounded half up: what a reduced view shows.
int cell_mean(int band, int row, int col, int k)
{
    int sum = 0;
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) sum += pattern(band, row * k + y, col * k + x);
    return (sum + k * k / 2) / (k * k);
}

struct Pyramid {
    ImageShape shape;
    std::string image;
    C_img_pyramid pyramid;
    Pyramid(const zel_test::TempDir& dir, int bands)
    {
        shape.ncols = 1500;
        shape.nrows = 1100;
        shape.nbands = bands;
        image = dir.file("pyr" + std::to_string(bands) + ".pp2");
        EXPECT_EQ(tiled_writer::write_image(image, shape), 1);
        EXPECT_EQ(ppt_set_compressed_pyramid(image.c_str(), &pyramid, nullptr, 0), 1);
    }
    ~Pyramid() { ppt_release_compressed_pyramid(&pyramid); }
};

// A map window through the pyramid equals GDAL's nearest warp of the level it should take, that level
// made by GDAL's average of the same pixels (whole k x k cells from the corner).
TEST(PyramidPlot, MapWindowsEqualGdalOnTheChosenLevel)
{
    zel_test::TempDir dir;
    for (int bands : {1, 3}) {
        Pyramid p(dir, bands);
        const std::string vrt = tiled_writer::write_gdal_twin(dir.file("twin" + std::to_string(bands)), p.shape);
        struct Case {
            int level;
            double minx, miny, maxx, maxy;
            int w, h;
        } cases[] = {
            {0, 1010.3, 1950.1, 1170.7, 2000.0, 200, 120},  // 321 columns over 200, 200 rows over 120: the image
            {1, 1001.1, 1900.3, 1301.1, 2000.3, 250, 200},  // 600 columns over 250: ratio 2.4, the 1/2 level
            {2, 1000.6, 1730.2, 1700.4, 2000.2, 300, 270},  // 1400 columns over 300: 4.67, the 1/4 level
            {3, 1000.3, 1730.2, 1749.2, 2000.2, 100, 80},   // 1498 columns over 100: 15, the 1/8 level
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "bands " << bands << " level " << c.level);
            std::string source = vrt;
            if (c.level > 0) {
                const int k = 1 << c.level;
                const int w = p.shape.ncols / k, h = p.shape.nrows / k;
                source = dir.file("level" + std::to_string(c.level) + ".tif");
                run_command("gdal_translate -q -r average -srcwin 0 0 " + std::to_string(w * k) + " " +
                            std::to_string(h * k) + " -outsize " + std::to_string(w) + " " + std::to_string(h) + " '" +
                            vrt + "' '" + source + "'");
            }
            const std::string out = dir.file("warp.raw");
            std::remove(out.c_str());
            run_command("gdalwarp -q -overwrite -of ENVI -r near -et 0 -wo INIT_DEST=128 -te " + fmt(c.minx) + " " +
                        fmt(c.miny) + " " + fmt(c.maxx) + " " + fmt(c.maxy) + " -ts " + std::to_string(c.w) + " " +
                        std::to_string(c.h) + " '" + source + "' '" + out + "'");
            const std::vector<unsigned char> ref = read_all(out);
            const size_t plane = static_cast<size_t>(c.w) * c.h;
            ASSERT_EQ(ref.size(), plane * bands);
            CBitmap bm;
            ASSERT_EQ(bm.CreateBitmap(c.w, c.h, 1, 32, nullptr), 1);
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            Cp_dbl2 lo(c.minx, c.miny), hi(c.maxx, c.maxy);
            ASSERT_EQ(pyramid_plot_zoomed_coo_image(&p.pyramid, &lo, &hi, &dc, &bm, 0, nullptr), 1);
            int differ = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const size_t i = static_cast<size_t>(y) * c.w + x;
                    const COLORREF want =
                        bands == 1 ? RGB(ref[i], ref[i], ref[i]) : RGB(ref[i], ref[plane + i], ref[2 * plane + i]);
                    if (bm.GetPixelColor(x, y) != want && differ++ < 3)
                        ADD_FAILURE() << x << "," << y << " " << std::hex << bm.GetPixelColor(x, y) << " gdal " << want;
                }
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(PyramidPlot, DisplayBlocksOfThePyramidAndOfTheImage)
{
    zel_test::TempDir dir;
    Pyramid p(dir, 3);
    // One reduced display block of the pyramid: block (1, 0) of the 1/2 level.
    CBitmap bm;
    ASSERT_EQ(bm.CreateBitmap(320, 320, 1, 24, nullptr), 1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ASSERT_EQ(pw_pyramid_plot_buffers_95(&dc, &bm, &p.pyramid, 1, 0, 0, 0, 21, 11), 1);
    for (int y = 0; y < 230; y += 7)  // the level has 550 rows: 230 of them in this block
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(bm.GetPixelColor(x, y),
                      RGB(cell_mean(0, 320 + y, x, 2), cell_mean(1, 320 + y, x, 2), cell_mean(2, 320 + y, x, 2)));
    EXPECT_EQ(pw_pyramid_plot_buffers_95(&dc, &bm, &p.pyramid, 9, 0, 0, 0, 21, 11), 0);  // no such block

    // 2 x 3 display blocks at 1/2 from the image itself, side by side: the last column lies beyond the
    // picture's grid and is no failure.
    Cp_blk_access a;
    ASSERT_EQ(ppt_load_block_access(p.image.c_str(), &a), 1);
    FILE* stream = std::fopen(p.image.c_str(), "rb");
    std::vector<unsigned char> mosaic(static_cast<size_t>(2 * 320) * (3 * 320) * 3, 0);
    EXPECT_EQ(ppt_read_zoom_blocks(stream, &a, 0, 0, 0, 0, 21, 11, 2, 3, mosaic.data()), 1);
    for (int y = 0; y < 540; y += 11)        // 1100 / 2 rows of the picture
        for (int x = 0; x < 740; x += 13) {  // 1500 / 2 columns, away from the padded edge
            const unsigned char* px = &mosaic[(static_cast<size_t>(y) * 960 + x) * 3];
            ASSERT_EQ(px[0], cell_mean(0, y, x, 2)) << x << "," << y;
            ASSERT_EQ(px[2], cell_mean(2, y, x, 2)) << x << "," << y;
        }
    std::fclose(stream);
    // A file cut after its first block row: the first failure comes back, the blocks before it are read.
    const std::string bytes = zel_test::slurp(p.image);
    const std::string cut = dir.write("cut.pp2", bytes.substr(0, static_cast<size_t>(a.block_offset[1][0])));
    stream = std::fopen(cut.c_str(), "rb");
    std::fill(mosaic.begin(), mosaic.end(), 0);
    EXPECT_EQ(ppt_read_zoom_blocks(stream, &a, 0, 0, 0, 0, 0, 11, 2, 2, mosaic.data()), 40);
    EXPECT_EQ(mosaic[(static_cast<size_t>(5) * 640 + 400) * 3], pattern(0, 5, 400));  // block (0, 1) was read
    std::fclose(stream);
    a.release();
}

TEST(PyramidPlot, ScrollControlOnThePyramid)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.ncols = 1500;
    s.nrows = 1100;
    const std::string image = dir.file("scroll.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    C_scroll_ctrl c;
    ASSERT_EQ(c.func_initialize(3, 3), 1);
    EXPECT_EQ(c.func_block_size_on_index(), 0);  // no pyramid yet
    ASSERT_EQ(c.func_init_bitmaps(nullptr), 1);
    ASSERT_EQ(c.func_set_compressed_pyramid(image.c_str()), 1);
    EXPECT_EQ(c.pyramid_set, 1);
    EXPECT_EQ(c.func_block_size_on_index(), 32);  // 320 x 320 / 1600 x 0.5 at 1:1
    c.zoom_code = 22;
    c.func_use_pyramid_source();
    c.func_set_patch_block_loc(0, 0, 0, 0);
    EXPECT_EQ(c.pos_block_col[0][1], 1);  // the 1/4 level's own grid
    c.src_x = 20;
    c.src_y = 10;
    c.func_set_load_matrix();
    std::vector<unsigned char> buffer(320 * 320);
    for (int status : {SCROLL_VISIBLE, SCROLL_NEXT}) EXPECT_EQ(c.func_load_patches_by_mode(status, buffer.data()), 1);
    CBitmap shown;
    shown.CreateBitmap(300, 250, 1, 32, nullptr);
    CDC target;
    target.CreateCompatibleDC(nullptr);
    target.SelectObject(&shown);
    c.func_refresh_block_image(&target, 300, 250);
    for (int y = 0; y < 250; y += 5)
        for (int x = 0; x < 300; x += 5) {
            const int v = cell_mean(0, 10 + y, 20 + x, 4);
            ASSERT_EQ(shown.GetPixelColor(x, y), RGB(v, v, v)) << x << "," << y;
        }
    Cpp_bm_image area;
    area.pw_set_bitmap_size(960, 960);
    c.func_set_scale(&area);
    EXPECT_DOUBLE_EQ(area.area_min.x, s.ulmap_x - s.dim_x / 2);
    EXPECT_DOUBLE_EQ(area.pw_get_xscale(), 960 / (3 * 320 * 4 * s.dim_x));
    c.func_delete_bitmaps();
    c.func_release();
    c.func_release_compressed_pyramid();
    EXPECT_EQ(c.pyramid_set, 0);
    EXPECT_EQ(c.func_block_size_on_index(), 0);
}

TEST(PyramidPlot, MosaicFitsTheImage)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.ncols = 1500;  // 5 x 4 blocks
    s.nrows = 1100;
    const std::string image = dir.file("fit.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    Cp_blk_access a;
    ASSERT_EQ(ppt_load_block_access(image.c_str(), &a), 1);
    struct Case {
        int code, rows, cols, br, bc, sr, sc, rstep, cstep, fits;
    } cases[] = {
        {0, 2, 2, 0, 0, 0, 0, 0, 1, 1},   // to (0, 1), then (2, 3)
        {0, 3, 2, 0, 2, 0, 0, 0, 1, 0},   // to (0, 3), then (3, 5): column 5 is outside
        {0, 2, 2, 0, 0, 0, 0, -1, 0, 0},  // one block up leaves the grid
        {0, 3, 4, 0, 0, 0, 0, 0, 1, 0},   // to (0, 1), then (3, 5)
        {11, 2, 2, 1, 1, 1, 1, 0, 1, 1},  // sub-blocks: to block (1, 2) sub (1, 0), then block (2, 3)
    };
    for (const Case& c : cases)
        EXPECT_EQ(zel_check_block_loc(&a, c.code, c.rows, c.cols, c.br, c.bc, c.sr, c.sc, c.rstep, c.cstep), c.fits)
            << c.code << " " << c.br << "," << c.bc << " steps " << c.rows << "x" << c.cols;
    a.release();
}

}  // namespace
