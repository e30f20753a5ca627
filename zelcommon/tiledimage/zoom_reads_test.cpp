/*
 * Checks the zoom reads, the printed weight tables, the resampled windows and the single-pixel
 * reads against values worked out in the tests. A test describes a picture with a TiledShape, the
 * fixture writes it to a temporary file and opens it, and the read's output is compared with
 * tiled_narrow at the matching source position, with cell_mean or with numbers worked by hand.
 * Return codes and the fill value 128 are written as plain numbers, so changing those constants
 * breaks these tests although the library code uses their names.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tiledimage/tiled_test_open.h"

using zeltest::tiled_narrow;
using zeltest::TiledShape;

namespace {

// Owns the files and open images of one test. Members are destroyed in reverse order, so the
// images go before the directory that holds their files; keep dir declared first.
class ZoomReads : public ::testing::Test {
protected:
    // The shape's image on disk, opened.
    zeltest::OpenTiled& open(const TiledShape& s)
    {
        // The counter gives each call its own file, so a test can open several pictures without
        // overwriting one that is still open.
        const std::string path = dir.file("image" + std::to_string(++count) + ".pp2");
        zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
        images.push_back(std::make_unique<zeltest::OpenTiled>(path));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a reference.
        EXPECT_EQ(images.back()->status, 1);
        paths.push_back(path);
        return *images.back();
    }
    std::vector<unsigned char> display(int nbands)
    {
        // Starts as zeros, so a 128 found later was written by the call under test.
        return std::vector<unsigned char>(static_cast<size_t>(320) * 320 * nbands);
    }

    zel_test::TempDir dir;
    int count = 0;
    // Held by pointer so that the references open() returned stay valid when a later call makes
    // the vector grow.
    std::vector<std::unique_ptr<zeltest::OpenTiled>> images;
    std::vector<std::string> paths;
};

TEST_F(ZoomReads, OneToOneIsTheBlockAndOtherCodesAreRefused)
{
    TiledShape s;
    s.nbands = 3;
    zeltest::OpenTiled& img = open(s);
    std::vector<unsigned char> got = display(3), block = display(3);
    ASSERT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 1, 0, 0, 0, 0, got.data()), 1);
    ASSERT_EQ(ppt_read_block(img.stream, &img.access, 0, 1, block.data(), 0), 1);
    EXPECT_EQ(got, block);
    // Code 5 is neither 0, an enlargement nor a reduction. The buffer still holds the block read
    // above, so the 128 shows that it is refilled before the code is refused.
    EXPECT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 0, 0, 0, 5, 0, got.data()), 0);
    EXPECT_EQ(got[0], 128);
    EXPECT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 9, 0, 0, 0, 0, got.data()), 0);

    TiledShape old;
    old.version = 2021;
    zeltest::OpenTiled& v94 = open(old);
    // Code 21 is a valid reduction; the version is checked before the code, so 44 comes back
    // instead of a read.
    EXPECT_EQ(ppt_read_zoom_block(v94.stream, &v94.access, 0, 0, 0, 0, 21, 0, got.data()), 44);
    EXPECT_EQ(ppt_read_shrink_block(v94.stream, &v94.access, 0, 0, 21, got.data()), 44);
}

TEST_F(ZoomReads, ReplicationRepeatsEverySourcePixel)
{
    TiledShape s;
    s.nbands = 3;
    zeltest::OpenTiled& img = open(s);
    std::vector<unsigned char> got = display(3);
    for (int code : {11, 12, 13}) {
        // Codes 11, 12, 13 give k = 2, 4, 8 and sub-blocks of 160, 80, 40 source pixels a side.
        const int k = 1 << (code - 10), size = 320 / k;
        // Differing row and column sub-blocks expose swapped arguments. For k = 8 they are 7 and
        // 4, so the source starts at row 280 and, block column 1 starting at 320, at column 480.
        const int sub_row = k - 1, sub_col = k / 2;
        ASSERT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 1, sub_row, sub_col, code, 0, got.data()), 1);
        int wrong = 0;
        for (int m = 0; m < 320; ++m)
            for (int i = 0; i < 320; ++i)
                for (int b = 0; b < 3; ++b)
                    wrong += got[(static_cast<size_t>(m) * 320 + i) * 3 + b] !=
                             tiled_narrow(s, b, sub_row * size + m / k, 320 + sub_col * size + i / k);
        EXPECT_EQ(wrong, 0) << code;
    }
    EXPECT_EQ(ppt_read_expand_block(img.stream, &img.access, 0, 0, 2, 0, 11, 0, got.data()), 0);  // sub-block 2 of 2
    EXPECT_EQ(ppt_read_expand_block(img.stream, &img.access, 1, 0, 0, 0, 11, 0, got.data()), 0);  // no block row 1
    EXPECT_EQ(got[5], 128);
}

TEST_F(ZoomReads, InterpolationWeightsByHand)
{
    // Block (0, 0) starts 10 20 / 30 40.
    TiledShape s;
    s.values = [](int, int row, int col) -> uint16_t {
        if (row < 2 && col < 2) return static_cast<uint16_t>(10 + 10 * col + 20 * row);
        return static_cast<uint16_t>((row * 3 + col * 5) % 256);
    };
    zeltest::OpenTiled& img = open(s);
    std::vector<unsigned char> got = display(1);
    // Bilinear, 2x, output (0, 0): its neighbours lie outside the block, so it is sample (0, 0);
    // output (1, 1): 9 * 10 + 3 * 20 + 3 * 30 + 40 over 16.
    ASSERT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 0, 0, 0, 11, 20, got.data()), 1);
    EXPECT_EQ(got[0], 10);
    // Index 321 is row 1, column 1 of a one-band block. The sum is 280, and 280 / 16 = 17.5 is
    // truncated to 17.
    EXPECT_EQ(got[321], (9 * 10 + 3 * 20 + 3 * 30 + 40) / 16);
    // Inverse square distance, output (0, 0): the samples at distances (1, 1), (1, 5), (5, 1), (5, 5)
    // weigh 49725, 3825, 3825, 1989; the mean 768060 / 59364 = 12.94 truncated.
    ASSERT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, 0, 0, 0, 11, 21, got.data()), 1);
    EXPECT_EQ(got[0], 12);

    TiledShape flat;
    flat.nbands = 3;
    // A constant picture must come back unchanged whatever the weights, provided the sum is
    // divided by the weights actually used. Sub-column 0 touches the block's left edge, where
    // neighbours drop out and that divisor shrinks.
    flat.values = [](int, int, int) -> uint16_t { return 3; };
    zeltest::OpenTiled& three = open(flat);
    std::vector<unsigned char> got3 = display(3);
    for (int kind : {20, 21, 0})
        for (int code : {11, 12, 13}) {
            ASSERT_EQ(ppt_read_zoom_block(three.stream, &three.access, 0, 1, 1, 0, code, kind, got3.data()), 1);
            EXPECT_EQ(std::count(got3.begin(), got3.end(), 3), static_cast<long>(got3.size())) << kind << " " << code;
        }
}

TEST_F(ZoomReads, BilinearTablesWeighFourTimesTheFactorSquared)
{
    for (int k : {2, 4, 8}) {
        testing::internal::CaptureStdout();
        if (k == 2) get_bilinear_wgt_2X2();
        if (k == 4) get_bilinear_wgt_4X4();
        if (k == 8) get_bilinear_wgt_8X8();
        std::istringstream lines(testing::internal::GetCapturedStdout());
        std::map<std::pair<int, int>, int> sums;
        std::string line;
        int count = 0, empty = 0;
        while (std::getline(lines, line)) {
            // One blank line ends each of the three arrays, hence the 3 expected below.
            if (line.empty()) {
                ++empty;
                continue;
            }
            ++count;
            int i, j, n, v;
            char name[8];
            ASSERT_EQ(
                std::sscanf(line.c_str(), "\t\ti = %d;\tj = %d;\tk = %d;\t%5s[i][j][k] = %d;", &i, &j, &n, name, &v), 5)
                << line;
            // Only the weights are summed; the other two arrays hold offsets of -1, 0 or 1.
            if (std::string(name) == "blwgt") sums[{i, j}] += v;
        }
        EXPECT_EQ(count, 3 * k * k * 4) << k;
        EXPECT_EQ(empty, 3);
        // Own and neighbour weights add up to 2k on each axis, so the four products add up to 2k *
        // 2k; for k = 2 that is 9 + 3 + 3 + 1 = 16.
        for (auto& [at, sum] : sums) EXPECT_EQ(sum, 4 * k * k) << k;
    }
    testing::internal::CaptureStdout();
    get_bilinear_wgt_2X2();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find(
            "\t\ti = 0;\tj = 0;\tk = 0;\tblwgt[i][j][k] =   9;\n\t\ti = 0;\tj = 0;\tk = 1;\tblwgt[i][j][k] =   3;"),
        std::string::npos);
    EXPECT_NE(out.find("\t\ti = 1;\tj = 0;\tk = 1;\tblrow[i][j][k] =   1;"), std::string::npos);
}

// The mean of each k x k cell rounded half up, from the picture's own samples.
unsigned char cell_mean(const TiledShape& s, int band, int row, int col, int k)
{
    int sum = 0;
    for (int y = row; y < row + k; ++y)
        for (int x = col; x < col + k; ++x) sum += tiled_narrow(s, band, y, x);
    // Adding half the divisor before the integer division rounds a half up: for k = 2 a sum of 2
    // gives (2 + 2) / 4 = 1.
    return static_cast<unsigned char>((sum + k * k / 2) / (k * k));
}

TEST_F(ZoomReads, ReductionsAreCellMeansAndMissingBlocksStay128)
{
    for (int bits : {8, 16}) {
        TiledShape s;
        s.ncols = 1000;
        s.nrows = 700;
        s.nbands = 3;
        s.nbits = bits;
        zeltest::OpenTiled& img = open(s);
        std::vector<unsigned char> got = display(3);
        for (int code : {21, 22, 23}) {
            const int k = 1 << (code - 20);
            // The display block of the last block column at 1/2 shows one block: its right half stays 128.
            const int bc = code == 21 ? 2 : 0;
            // Starts at -1 so that the 0 expected below must have been written by the call. Blocks
            // outside the picture are skipped without being counted as unreadable.
            int unreadable = -1;
            ASSERT_EQ(ppt_read_zoom_block(img.stream, &img.access, 0, bc, 0, 0, code, 0, got.data(), &unreadable), 1);
            EXPECT_EQ(unreadable, 0);
            int wrong = 0, filled = 0;
            for (int r = 0; r < 320; ++r)
                for (int c = 0; c < 320; ++c) {
                    const int row = r * k, col = bc * 320 + c * k;
                    // 1000 x 700 pixels occupy 4 x 3 whole blocks, so padding up to column 1280
                    // and row 960 counts as held. As k divides 320, a cell never straddles two
                    // blocks and testing its first sample is enough.
                    const bool held = row / 320 < 3 && col / 320 < 4;
                    for (int b = 0; b < 3; ++b) {
                        const unsigned char v = got[(static_cast<size_t>(r) * 320 + c) * 3 + b];
                        if (held)
                            wrong += v != cell_mean(s, b, row, col, k);
                        else
                            filled += v == 128;
                    }
                }
            EXPECT_EQ(wrong, 0) << bits << " " << code;
            const int held_rows = std::min(320, 960 / k), held_cols = std::min(320, (1280 - bc * 320) / k);
            // At code 22, k = 4 and 240 rows by 320 columns are held, leaving 3 * (102400 - 76800)
            // = 76800 filled bytes.
            EXPECT_EQ(filled, 3 * (320 * 320 - held_rows * held_cols)) << bits << " " << code;
        }
    }
}

TEST_F(ZoomReads, HalvesRoundUpAndColourTablesTakeTheFirstMostFrequentIndex)
{
    // Cells of 2 x 2 row by row: 0 0 / 1 1 (mean 0.5), 5 7 / 7 5 (7 reaches two first), 9 9 / 9 4.
    const uint16_t cells[3][4] = {{0, 0, 1, 1}, {5, 7, 7, 5}, {9, 9, 9, 4}};
    TiledShape s;
    s.values = [&cells](int, int row, int col) -> uint16_t {
        // The column pair picks the cell, and the parities of row and column pick the sample
        // within it.
        if (row < 2 && col < 6) return cells[col / 2][(row % 2) * 2 + col % 2];
        return 200;
    };
    zeltest::OpenTiled& grey = open(s);
    std::vector<unsigned char> got = display(1);
    ASSERT_EQ(ppt_read_shrink_block(grey.stream, &grey.access, 0, 0, 21, got.data()), 1);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 6);  // 24 / 4
    EXPECT_EQ(got[2], 8);  // (31 + 2) / 4
    // The same samples written again with a colour table: indices cannot be averaged, so the most
    // frequent one is expected instead of the mean.
    s.colours = true;
    zeltest::OpenTiled& indexed = open(s);
    ASSERT_EQ(ppt_read_shrink_block(indexed.stream, &indexed.access, 0, 0, 21, got.data()), 1);
    EXPECT_EQ(got[0], 0);  // 0 reaches two first
    EXPECT_EQ(got[1], 7);
    EXPECT_EQ(got[2], 9);
    EXPECT_EQ(got[3], 200);
}

TEST_F(ZoomReads, ResamplingSamplesTheCentresOfItsCells)
{
    TiledShape s;
    s.ncols = 1000;
    s.nrows = 700;
    s.nbands = 3;
    zeltest::OpenTiled& img = open(s);
    (void)img;
    // A reference into paths: another open() in this test could reallocate the vector and leave it
    // dangling.
    const std::string& path = paths.back();
    struct Case {
        int col, row, w, h, ow, oh, rc;
    };
    for (Case c :
         {Case{0, 0, 1000, 700, 100, 70, 1}, Case{7, 3, 333, 100, 100, 30, 1}, Case{900, 650, 400, 100, 40, 10, 1},
          Case{-5, 0, 20, 20, 20, 20, 2}, Case{1000, 0, 20, 20, 20, 20, 2}, Case{0, 0, 100, 100, 50, 40, 0},
          Case{0, 0, 0, 100, 50, 50, 0}, Case{0, 0, 99, 100, 50, 50, 1}}) {
        // Prefilled with 7, which is neither the 0 nor the 128 expected outside the picture, so
        // pixels left unwritten there show up.
        std::vector<unsigned char> out(static_cast<size_t>(std::max(c.ow, 1)) * std::max(c.oh, 1) * 3, 7);
        ASSERT_EQ(ppt95_display_block(path.c_str(), out.data(), c.col, c.row, c.w, c.h, c.ow, c.oh, 0), c.rc)
            << c.col << " " << c.w << " " << c.ow;
        if (c.rc == 0) continue;
        int wrong = 0;
        for (int j = 0; j < c.oh; ++j)
            for (int i = 0; i < c.ow; ++i) {
                // The centre of output cell i, truncated. For the window at 900 that is 400 wide
                // and shown in 40, i = 9 gives 900 + 95 = 995 and i = 10 gives 1005, past the last
                // column and so 128.
                const int64_t col = c.col + int64_t{c.w} * (2 * i + 1) / (2 * c.ow);
                const int64_t row = c.row + int64_t{c.h} * (2 * j + 1) / (2 * c.oh);
                for (int b = 0; b < 3; ++b) {
                    const unsigned char v = out[(static_cast<size_t>(j) * c.ow + i) * 3 + b];
                    const unsigned char want = c.rc == 2 ? 0
                                               : col >= 1000 || row >= 700
                                                   ? 128
                                                   : tiled_narrow(s, b, static_cast<int>(row), static_cast<int>(col));
                    wrong += v != want;
                }
            }
        EXPECT_EQ(wrong, 0) << c.col << " " << c.row << " " << c.w;
    }
    std::vector<unsigned char> out(300);
    EXPECT_EQ(ppt95_display_block(dir.file("missing.pp2").c_str(), out.data(), 0, 0, 10, 10, 10, 10, 0), 42);
}

TEST_F(ZoomReads, SinglePixelsNearestAndQuadratic)
{
    // Columns 9, 10, 11 hold 0, 255, 255 on every row: at a quarter-pixel offset the curve overshoots
    // 255 (286.6), which is clamped.
    TiledShape s;
    // With unit pixels and the origin at 0, map x is the column and map y is minus the row.
    s.dim_x = s.dim_y = 1;
    s.ulmap_x = 0;
    s.ulmap_y = 0;
    s.values = [](int band, int, int col) -> uint16_t {
        if (col == 9) return 0;
        if (col == 10 || col == 11) return 255;
        return static_cast<uint16_t>(col + band);
    };
    zeltest::OpenTiled& img = open(s);
    unsigned char v[3] = {1, 1, 1};
    // Nearest column 10, offset 0.45: the parabola through 0, 255, 255 gives 255 + 127.5 * 0.45 -
    // 127.5 * 0.2025 = 286.6.
    Cp_dbl2 at(10.45, -5.0);  // column 10.45, row 5
    ASSERT_EQ(ppt_get_single_pixel(img.stream, &at, &img.access, &v[0], &v[1], &v[2], 22), 1);
    EXPECT_EQ(v[0], 255);
    ASSERT_EQ(ppt_get_single_pixel(img.stream, &at, &img.access, &v[0], &v[1], &v[2], 11), 1);
    EXPECT_EQ(v[0], 255);
    // A straight line comes back exactly: column 20.3 between 20 and 21 -> 20.3, + 0.5, truncated.
    Cp_dbl2 ramp(20.3, -7.2);
    ASSERT_EQ(ppt_get_single_pix_quadratic(img.stream, &ramp, &img.access, &v[0], &v[1], &v[2]), 1);
    EXPECT_EQ(v[0], 20);
    // Close to the switch of nearest column: 20.45 + 0.5 = 20.95 still truncates to 20.
    Cp_dbl2 ramp2(20.45, -7.2);
    ASSERT_EQ(ppt_get_single_pix_quadratic(img.stream, &ramp2, &img.access, &v[0], &v[1], &v[2]), 1);
    EXPECT_EQ(v[0], 20);
    Cp_dbl2 ramp3(20.6, -7.2);  // nearest column 21: 20.6 + 0.5
    ASSERT_EQ(ppt_get_single_pix_quadratic(img.stream, &ramp3, &img.access, &v[0], &v[1], &v[2]), 1);
    EXPECT_EQ(v[0], 21);
    // The border and outside.
    for (Cp_dbl2 edge : {Cp_dbl2(0.2, -5.0), Cp_dbl2(5.0, -0.4), Cp_dbl2(958.6, -5.0), Cp_dbl2(5.0, -318.6)})
        EXPECT_EQ(ppt_get_single_pix_quadratic(img.stream, &edge, &img.access, &v[0], &v[1], &v[2]), 0) << edge.x;
    // Rounds to column 957, row 318, whose 3 x 3 neighbourhood ends at column 958, row 319. The
    // refused 958.6 and -318.6 round one further, to column 959 and row 319.
    Cp_dbl2 inner(957.4, -318.4);
    EXPECT_EQ(ppt_get_single_pix_quadratic(img.stream, &inner, &img.access, &v[0], &v[1], &v[2]), 1);
    // A kind other than the 11 and 22 used above is answered with 2, distinct from the 0 for a
    // position at the border.
    EXPECT_EQ(ppt_get_single_pixel(img.stream, &at, &img.access, &v[0], &v[1], &v[2], 5), 2);
}

}  // namespace
