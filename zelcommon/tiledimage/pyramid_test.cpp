/*
 * Builds tiled images in a temporary directory, has C_img_pyramid make the 1/2, 1/4 and 1/8 levels
 * beside them, and checks the headers, pixels, refusals and block geometry that result. An image
 * goes from a TiledShape through the fixture's save to disk, and set_compressed then writes or
 * reuses the level files next to it, with the extensions pps, ppt and ppu. What was written or
 * left alone is judged by file bytes and modification times. In the test of foreign and stale
 * files the order of steps matters, because later stages start from the files that earlier ones
 * left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "tiledimage/tiled_test_open.h"

using zeltest::TiledShape;

namespace {

// Keeps just the latest range and position, so a test sees where the progress ended but not the
// steps between. A field still at -1 points to a setter that was not called.
struct RecordedProgress : ZelProgress {
    int lower = -1, upper = -1, last = -1;
    void SetRange(int lo, int up) override { lower = lo, upper = up; }
    void SetPos(int pos) override { last = pos; }
};

class Pyramid : public ::testing::Test {
protected:
    std::string save(const TiledShape& s, const std::string& name = "a")
    {
        const std::string path = dir.file(name + ".pp2");
        zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
        return path;
    }
    // Replaces the last three characters, so the image path must end in a three-letter extension
    // and ext comes without a dot: "a.pp2" with "pps" gives "a.pps".
    std::string level(const std::string& image, const char* ext) { return image.substr(0, image.size() - 3) + ext; }
    // Returns -1 when the file cannot be examined, which lets the tests use the sign as an
    // existence check: above 0 the file is there, below 0 it is missing. Nanoseconds are kept
    // because a level may be rebuilt within the same second as the image was saved.
    static int64_t mtime_ns(const std::string& path)
    {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return -1;
        return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    }
    // Moves both times back, relative to what the file has now. A failed ASSERT in here leaves
    // this helper but not the test that called it, so the test would go on with the file's age
    // unchanged.
    static void age(const std::string& path, int seconds)
    {
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        times[0].tv_sec -= seconds;
        times[1].tv_sec -= seconds;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    zel_test::TempDir dir;
};

// The map origin is the centre of the first cell, so it shifts as cells grow: by (2^l - 1) / 2
// image pixels at level l. With x 100 and dim_x 1 that gives 100.5, 101.5 and 103.5. In y the map
// runs downwards and dim_y is 2, so 500 becomes 499, 497 and 493.
TEST_F(Pyramid, LevelHeadersHalveTheSizesAndCentreTheFirstCell)
{
    TiledShape s;
    s.ncols = 1000;
    s.nrows = 700;
    s.ulmap_x = 100.0f;
    s.ulmap_y = 500.0f;
    s.dim_x = 1.0f;
    s.dim_y = 2.0f;
    const std::string path = save(s);
    C_img_pyramid p;
    RecordedProgress progress;
    ASSERT_EQ(p.set_compressed(path.c_str(), &progress, 0), 1);
    EXPECT_EQ(progress.upper, 7);
    EXPECT_EQ(progress.last, 7);
    struct Want {
        int cols, rows, stored_cols, stored_rows;
        float ulx, uly, dx, dy;
    };
    // Sizes are halved with the remainder dropped, so 700 rows end at 87 and not 88. The stored
    // sizes are then rounded up to whole 320-pixel blocks: 500 x 350 needs 2 x 2 blocks, hence 640
    // x 640, while 250 x 175 fits in one.
    const Want want[3] = {{500, 350, 640, 640, 100.5f, 499.0f, 2, 4},
                          {250, 175, 320, 320, 101.5f, 497.0f, 4, 8},
                          {125, 87, 320, 320, 103.5f, 493.0f, 8, 16}};
    for (int l = 0; l < 3; ++l) {
        const PPT_IMAGE_Head& h = p.level_heads[l + 1];
        SCOPED_TRACE(l + 1);
        EXPECT_EQ(h.version, 2023);
        EXPECT_EQ(h.original_ncols, want[l].cols);
        EXPECT_EQ(h.original_nrows, want[l].rows);
        EXPECT_EQ(h.ncols, want[l].stored_cols);
        EXPECT_EQ(h.nrows, want[l].stored_rows);
        EXPECT_EQ(h.ulmap_x, want[l].ulx);
        EXPECT_EQ(h.ulmap_y, want[l].uly);
        EXPECT_EQ(h.dim_x, want[l].dx);
        EXPECT_EQ(h.dim_y, want[l].dy);
        EXPECT_EQ(h.nbands, 1);
        EXPECT_STREQ(h.camera, "RC30-153");
    }
    EXPECT_EQ(std::string(p.level_paths[2]), level(path, "ppt"));
    char index[PPT_NAME_SIZE];
    ASSERT_TRUE(pp_index_image_name(path.c_str(), index));
    EXPECT_GT(mtime_ns(index), 0) << "the index comes from the same pass";
}

// Every level block equals the reduced display block read directly, in one and three bands, at 16
// bits (shown by the high byte) and with a colour table; reads through the pyramid agree too.
TEST_F(Pyramid, LevelsAndPyramidReadsEqualTheDirectReducedReads)
{
    struct Case {
        int cols, rows, bands, bits;
        bool colours;
    };
    // The sizes are chosen around block edges. 641 columns take three full-size blocks, yet half
    // of that is 320, exactly one level block, so the odd last column has no cell of its own. 2601
    // x 333 still has two blocks across at level 1/8 (325 columns).
    const Case cases[] = {
        {1000, 700, 1, 8, false}, {641, 320, 3, 8, false}, {2601, 333, 1, 16, false}, {977, 661, 1, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " bands " + std::to_string(c.bands));
        TiledShape s;
        s.ncols = c.cols;
        s.nrows = c.rows;
        s.nbands = c.bands;
        s.nbits = c.bits;
        s.colours = c.colours;
        // Table indices stay within 0 to 5, and the pattern changes every 3 rows and 5 columns, so
        // reduced cells often cover more than one index.
        if (c.colours) s.values = [](int, int row, int col) -> uint16_t { return ((row / 3) * 7 + (col / 5)) % 6; };
        const std::string path = save(s, "img" + std::to_string(c.cols));
        C_img_pyramid p;
        ASSERT_EQ(ppt_set_compressed_pyramid(path.c_str(), &p, nullptr, 1), 1);
        zeltest::OpenTiled img(path);
        ASSERT_EQ(img.status, 1);
        const size_t n = size_t{320} * 320 * c.bands;
        std::vector<unsigned char> direct(n), level(n), through(n);
        for (int l = 1; l <= 3; ++l) {
            // A level block spans k x k full-size blocks, so level block (r, col) begins at
            // full-size block (r * k, col * k). At level 2, k is 4 and the code is 22: level block
            // (0, 1) is compared with the direct read that starts at block (0, 4).
            const int k = 1 << l, code = 20 + l;
            const Cp_blk_access& la = p.level_access[l];
            EXPECT_EQ(la.nbands, c.bands);
            int wrong = 0;
            for (int r = 0; r < la.block_rows; ++r)
                for (int col = 0; col < la.block_cols; ++col) {
                    ASSERT_EQ(
                        ppt_read_zoom_block(img.stream, &img.access, r * k, col * k, 0, 0, code, 0, direct.data()), 1);
                    ASSERT_EQ(ppt_read_block(p.level_files[l], &la, r, col, level.data(), 0), 1);
                    ASSERT_EQ(ppt_read_zoom_cmpd_block(&p, r, col, 0, 0, code, 0, through.data()), 1);
                    // Mismatches are counted and checked once per level, so a broken level gives
                    // one failure rather than one for each block.
                    wrong += direct != level;
                    wrong += level != through;
                }
            EXPECT_EQ(wrong, 0) << "level " << l;
        }
        // These codes do not reduce, so the pyramid has to give the same pixels as the image
        // itself, here for a sub-block and with a non-zero argument before the buffer.
        for (int code : {0, 12}) {
            ASSERT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 1, 0, 1, code, 20, direct.data()), 1);
            ASSERT_EQ(ppt_read_zoom_cmpd_block(&p, 0, 1, 0, 1, code, 20, through.data()), 1);
            EXPECT_EQ(direct, through) << code;
        }
        // An unsupported code is answered with 0, not with one of the error numbers.
        EXPECT_EQ(ppt_read_zoom_cmpd_block(&p, 0, 0, 0, 0, 5, 0, through.data()), 0);
    }
}

TEST_F(Pyramid, ForeignFilesAtLevelPathsAreNeverTouchedAndStaleLevelsAreRebuilt)
{
    TiledShape s;
    s.ncols = 700;
    s.nrows = 500;
    const std::string path = save(s);
    // An old image of the same name as the 1/4 level.
    TiledShape old;
    old.version = 2021;
    const std::string quarter = level(path, "ppt");
    zeltest::save_bytes(quarter, zeltest::encode_tiled_image(old));
    const std::vector<unsigned char> before = zeltest::file_bytes(quarter);
    C_img_pyramid p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.set_compressed(path.c_str(), nullptr, 0), 0);
    // The last argument does not override the refusal: with 0 or 1 the foreign file stays and the
    // pyramid remains unset.
    EXPECT_EQ(p.set_compressed(path.c_str(), nullptr, 1), 0);
    EXPECT_EQ(ppt_create_compressed(path.c_str(), nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(quarter), std::string::npos) << err;
    EXPECT_FALSE(p.is_set());
    EXPECT_EQ(zeltest::file_bytes(quarter), before);
    EXPECT_LT(mtime_ns(level(path, "pps")), 0) << "nothing made beside a foreign file";

    // With the way clear: made once, then kept while current.
    ASSERT_EQ(std::remove(quarter.c_str()), 0);
    ASSERT_EQ(p.set_compressed(path.c_str(), nullptr, 0), 1);
    const int64_t made[3] = {mtime_ns(level(path, "pps")), mtime_ns(quarter), mtime_ns(level(path, "ppu"))};
    // Releasing twice must succeed, so cleanup code need not track whether a pyramid is still set.
    ASSERT_EQ(p.release(), 1);
    ASSERT_EQ(p.release(), 1);
    ASSERT_EQ(p.set_compressed(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(mtime_ns(level(path, "pps")), made[0]);
    EXPECT_EQ(mtime_ns(quarter), made[1]);
    EXPECT_EQ(mtime_ns(level(path, "ppu")), made[2]);

    // A level older than the image, or cut short, is made anew and read right.
    p.release();
    // The level was made just after the image, so moving it back 100 seconds makes it older than
    // the image and therefore stale.
    age(level(path, "ppu"), 100);
    const std::vector<unsigned char> quarter_bytes = zeltest::file_bytes(quarter);
    // The header stays whole and only the end of the raster goes, so the damage can be noticed by
    // the file's length but not by its header.
    zeltest::save_bytes(quarter, quarter_bytes, quarter_bytes.size() - 1000);
    ASSERT_EQ(p.set_compressed(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(zeltest::file_bytes(quarter), quarter_bytes);
    // The - 1 turns the comparison into "not older than", since both files may carry the same time
    // on a file system with coarse time stamps.
    EXPECT_GT(mtime_ns(level(path, "ppu")), mtime_ns(path) - 1);

    // A level of another image (other sizes) at the path is foreign too.
    p.release();
    TiledShape other;
    // Half of the 700-column image is 350 columns, so a 333-column file cannot be its 1/2 level,
    // even though it is a readable tiled image.
    other.ncols = 333;
    zeltest::save_bytes(level(path, "pps"), zeltest::encode_tiled_image(other));
    const std::vector<unsigned char> other_bytes = zeltest::file_bytes(level(path, "pps"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.set_compressed(path.c_str(), nullptr, 0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(zeltest::file_bytes(level(path, "pps")), other_bytes);
}

TEST_F(Pyramid, RefusalsAndTheirCodes)
{
    C_img_pyramid p;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(p.set_compressed(dir.file("none.pp2").c_str(), nullptr, 0), 42);
    EXPECT_EQ(ppt_create_compressed(dir.file("none.pp2").c_str(), nullptr), 42);
    TiledShape old;
    old.version = 2021;
    const std::string old_path = dir.file("old.ppt");
    zeltest::save_bytes(old_path, zeltest::encode_tiled_image(old));
    // The same old image gives 0 here but 3 from ppt_create_compressed, so callers cannot treat
    // the two functions' codes alike.
    EXPECT_EQ(p.set_compressed(old_path.c_str(), nullptr, 0), 0);
    EXPECT_EQ(ppt_create_compressed(old_path.c_str(), nullptr), 3);
    const std::string junk = dir.file("junk.pp2");
    zeltest::save_bytes(junk, std::vector<unsigned char>(100, 7));
    EXPECT_EQ(p.set_compressed(junk.c_str(), nullptr, 0), 3);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Doesn't Work for 94 Version of PPT.\n"), std::string::npos);
    std::vector<unsigned char> buffer(320 * 320);
    // None of the calls above set the pyramid, and reading through an unset one gives 44.
    EXPECT_EQ(ppt_read_zoom_cmpd_block(&p, 0, 0, 0, 0, 0, 0, buffer.data()), 44);
}

TEST_F(Pyramid, GeometryAddressesReducedLevelsInTheirOwnGrid)
{
    TiledShape s;
    s.ncols = 2000;
    s.nrows = 1300;
    s.ulmap_x = 100.0f;
    s.ulmap_y = 900.0f;
    s.dim_x = 1.0f;
    s.dim_y = 1.0f;
    const std::string path = save(s);
    C_img_pyramid p;
    ASSERT_EQ(p.set_compressed(path.c_str(), nullptr, 0), 1);
    // 2000 x 1300 -> 1/2: 1000 x 650 (4 x 3 blocks), 1/8: 250 x 162 (1 block).
    EXPECT_EQ(ppt_pyramid_good_block(5, 99, 99, 9, 9, &p), 1);
    // The arguments after the code are row, column, sub-row and sub-column. The full image has 5 x
    // 7 blocks (1300 / 320 and 2000 / 320 rounded up), so (4, 6) is the last one and row 5 is
    // outside.
    EXPECT_EQ(ppt_pyramid_good_block(0, 4, 6, 0, 0, &p), 1);
    EXPECT_EQ(ppt_pyramid_good_block(0, 5, 0, 0, 0, &p), 0);
    // Code 12 splits a block into 4 x 4 sub-blocks, so sub-indices run from 0 to 3.
    EXPECT_EQ(ppt_pyramid_good_block(12, 0, 0, 3, 3, &p), 1);
    EXPECT_EQ(ppt_pyramid_good_block(12, 0, 0, 4, 0, &p), 0);
    EXPECT_EQ(ppt_pyramid_good_block(21, 2, 3, 0, 0, &p), 1);
    EXPECT_EQ(ppt_pyramid_good_block(21, 3, 0, 0, 0, &p), 0);
    EXPECT_EQ(ppt_pyramid_good_block(23, 0, 1, 0, 0, &p), 0);

    // A map point through level 1/2: the pixel of the level that holds it.
    const Cp_dbl2 point(100.0 + 700.0, 900.0 - 401.0);  // image pixel (700, 401)
    Cp_int2 block, sub, pixel;
    // Pixel (700, 401) halves to level cell (350, 200). Column 350 lies in block 1 at offset 30,
    // and row 200 lies in block 0.
    ASSERT_EQ(ppt_pyramid_image_coo_zoomed_block(21, &point, &block, &sub, &pixel, &p), 1);
    EXPECT_EQ(block.x, 1);
    EXPECT_EQ(block.y, 0);
    EXPECT_EQ(pixel.x, 350 - 320);
    EXPECT_EQ(pixel.y, 200);
    Cp_dbl2 back;
    ASSERT_EQ(ppt_pyramid_zoomed_block_image_coo(21, &back, &block, &sub, &pixel, &p), 1);
    // The way back gives the cell's centre, not the point put in: 800 comes back as 800.5 and 499
    // as 499.5.
    EXPECT_DOUBLE_EQ(back.x, 100.5 + 2 * 350);  // the centre of the cell (700, 400)
    EXPECT_DOUBLE_EQ(back.y, 899.5 - 2 * 200);
    EXPECT_EQ(ppt_pyramid_zoomed_block_image_coo(5, &back, &block, &sub, &pixel, &p), 0);
    const Cp_int2 loc(0, 701, 401);
    const Cp_int2 in_level = ppt_pyramid_image_loc(22, &loc);
    // Integer division by 4: 701 gives 175 and 401 gives 100.
    EXPECT_EQ(in_level.x, 175);
    EXPECT_EQ(in_level.y, 100);
    const Cp_dbl2 at = pp_pyramid_image_loc_image_coo(&in_level, 22, &p);
    EXPECT_DOUBLE_EQ(at.x, 101.5 + 4 * 175);
    EXPECT_DOUBLE_EQ(at.y, 898.5 - 4 * 100);

    Cp_dbl2 ll, ur;
    const Cp_int2 b11(0, 1, 1), s00(0, 0, 0);
    ASSERT_EQ(ppt_pyramid_zoomed_block_img_extent(21, &b11, &s00, &ll, &ur, &p), 1);
    // An extent runs along outer cell edges, half an image pixel beyond the centre-based origin.
    // Level block (1, 1) starts at level cell 320, which is image pixel 640.
    EXPECT_DOUBLE_EQ(ll.x, 100.0 - 0.5 + 640);
    EXPECT_DOUBLE_EQ(ur.x, 100.0 - 0.5 + 1280);
    EXPECT_DOUBLE_EQ(ur.y, 900.0 + 0.5 - 640);
    EXPECT_DOUBLE_EQ(ll.y, 900.0 + 0.5 - 1280);

    // Stepping: level blocks one at a time, sub-blocks when enlarging.
    struct Step {
        int code, steps_x, steps_y;
        Cp_int2 block, sub;
    };
    // At code 11 a block holds two sub-blocks a side, so three steps make one block and one
    // sub-block. Results are not held inside the image: negative blocks come back with status 1,
    // and ppt_pyramid_good_block is the check for range.
    const Step steps[] = {{21, 2, 1, {0, 2, 1}, {0, 0, 0}},
                          {23, -1, 0, {0, -1, 0}, {0, 0, 0}},
                          {11, 3, 0, {0, 1, 0}, {0, 1, 0}},
                          {0, 0, -2, {0, 0, -2}, {0, 0, 0}}};
    for (const Step& st : steps) {
        Cp_int2 b(0, 0, 0), sb(0, 0, 0);
        EXPECT_EQ(ppt_pyramid_distant_block(st.code, st.steps_x, st.steps_y, &b, &sb), 1) << st.code;
        EXPECT_EQ(b.x, st.block.x) << st.code;
        EXPECT_EQ(b.y, st.block.y) << st.code;
        EXPECT_EQ(sb.x, st.sub.x) << st.code;
        EXPECT_EQ(sb.y, st.sub.y) << st.code;
    }
    int r = 0, c = 0, sr = 0, sc = 0;
    EXPECT_EQ(ppt_pyramid_nbr_block(22, 0, 0, &r, &c, &sr, &sc), 0);
}

}  // namespace
