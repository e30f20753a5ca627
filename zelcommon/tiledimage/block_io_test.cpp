/*
 * Reads and writes encoded pictures through the block, row, pixel, rectangle and whole-image
 * functions and compares the samples with the pattern that the encoder put in. The first group
 * runs the same tests over a list of shapes covering both generations, one and three bands, both
 * sample widths and both byte orders. The others use cut files, a memory stream, one stream shared
 * by eight threads and a large rectangle. Results are compared with plain numbers: 1 is success, 0
 * a block outside the grid, 2 a place outside the image, 40 a failed read and 44 a wrong file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"

using zeltest::tiled_narrow;
using zeltest::tiled_pattern;
using zeltest::TiledShape;

namespace {

struct Shape {
    int version, ncols, nrows, nbands, nbits;
    bool big;
};

// Becomes part of the test's name, so it may hold only letters, digits and underscores and must
// differ for each shape, as in 2023_3x8M.
std::string name_of(const Shape& s)
{
    return std::to_string(s.version) + "_" + std::to_string(s.nbands) + "x" + std::to_string(s.nbits) +
           (s.big ? "M" : "I");
}

// Fields that Shape lacks keep the defaults of TiledShape.
TiledShape spec_of(const Shape& sh)
{
    TiledShape s;
    s.version = sh.version;
    s.ncols = sh.ncols;
    s.nrows = sh.nrows;
    s.nbands = sh.nbands;
    s.nbits = sh.nbits;
    s.big = sh.big;
    return s;
}

// Encodes the picture afresh for each test and keeps its bytes, so raw reads can be held against
// the file's contents.
class TiledReadersTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override
    {
        s = spec_of(GetParam());
        path = dir.file("img" + std::string(s.version <= 2021 ? ".ppt" : ".pp2"));
        bytes = zeltest::encode_tiled_image(s);
        zeltest::save_bytes(path, bytes);
    }

    // The fill a buffer of this width shows for a pixel outside the image.
    uint16_t fill16() const { return s.nbits == 16 ? 0x8000 : 128; }

    zel_test::TempDir dir;
    TiledShape s;
    std::string path;
    std::vector<unsigned char> bytes;
};

// Sends the same picture through each reader in turn. An 8-bit buffer is compared with
// tiled_narrow and a 16-bit one with tiled_pattern, which are the two views of one sample.
TEST_P(TiledReadersTest, BlocksRowsAndPixelsReadBackThroughEveryReader)
{
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    const Cp_blk_access& a = img.access;
    const int b = s.block();
    std::vector<unsigned char> narrow(a.block_bytes), stored(static_cast<size_t>(a.stored_block_bytes));
    std::vector<uint16_t> wide(a.block_bytes);
    // An odd position that no reader would arrive at by itself, so the ftell check after the loops
    // shows whether a read moved the stream.
    ASSERT_EQ(std::fseek(img.stream, 11, SEEK_SET), 0);
    for (int br = 0; br < a.block_rows; ++br)
        for (int bc = 0; bc < a.block_cols; ++bc) {
            ASSERT_EQ(ppt_read_block(img.stream, &a, br, bc, narrow.data(), 0), 1);
            ASSERT_EQ(ppt_read_block(img.stream, &a, br, bc, wide.data(), 0), 1);
            // Steps of 7 and 5 keep the number of checks down while still touching many rows and
            // columns.
            for (int i = 0; i < b; i += 7)
                for (int j = 0; j < b; j += 5)
                    for (int k = 0; k < s.nbands; ++k) {
                        // Samples are interleaved by band within a row: for i = 7, j = 5, k = 1
                        // with blocks of 320 and three bands this is (2240 + 5) * 3 + 1 = 6736.
                        size_t at = (static_cast<size_t>(i) * b + j) * s.nbands + k;
                        ASSERT_EQ(narrow[at], tiled_narrow(s, k, br * b + i, bc * b + j)) << br << bc << i << j;
                        ASSERT_EQ(wide[at], tiled_pattern(s, k, br * b + i, bc * b + j)) << br << bc << i << j;
                    }
            // The stored block, and the raw head of it, as the file holds them.
            const int64_t at = img.head.index_loc + (int64_t{br} * a.block_cols + bc) * s.tile_bytes();
            // Only this generation has margins, so only here does mode 1 give something other than
            // the pixels.
            if (s.version <= 2021) {
                ASSERT_EQ(ppt_read_block(img.stream, &a, br, bc, stored.data(), 1), 1);
                EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin() + at));
            }
            if (s.nbits == 8) {
                // The method does not skip margins, so its result is compared with raw file bytes
                // instead of pixels. From a 1994 tile it takes the first 250000 of 262144 samples
                // per band.
                ASSERT_EQ(a.read_block(img.stream, br, bc, narrow.data()), 1);
                EXPECT_TRUE(std::equal(narrow.begin(), narrow.end(), bytes.begin() + at));
            }
        }
    EXPECT_EQ(std::ftell(img.stream), 11) << "positioned reads leave the stream alone";

    std::vector<unsigned char> row(static_cast<size_t>(a.block_row_bytes));
    std::vector<unsigned char> image_row(static_cast<size_t>(a.block_row_bytes) * a.block_cols);
    // These rows sit on both sides of the first block border and at the two ends of the picture.
    for (int r : {0, 1, b - 1, b, s.nrows - 1}) {
        // The last block column is used because its right part can be padding, which must also
        // follow the pattern.
        ASSERT_EQ(ppt_read_block_row(img.stream, &a, r / b, a.block_cols - 1, r % b, row.data()), 1);
        ASSERT_EQ(ppt_read_image_row(img.stream, &a, r, image_row.data()), 1);
        for (int j = 0; j < b; ++j)
            for (int k = 0; k < s.nbands; ++k) {
                ASSERT_EQ(row[j * s.nbands + k], tiled_narrow(s, k, r, (a.block_cols - 1) * b + j));
                for (int bc = 0; bc < a.block_cols; ++bc)
                    ASSERT_EQ(image_row[(bc * b + j) * s.nbands + k], tiled_narrow(s, k, r, bc * b + j));
            }
    }

    // Corners of blocks and of the picture, each given as column and then row.
    for (auto [col, r] : {std::pair{0, 0}, {b - 1, b - 1}, {b, 1}, {s.ncols - 1, s.nrows - 1}, {b + 3, b + 2}}) {
        EXPECT_EQ(ppt_skip_to_pixel(col, r, &a), zeltest::tiled_sample_offset(s, img.head.index_loc, 0, r, col));
        // Three places even for one band, since the call takes three pointers; only the image's
        // own bands are checked.
        unsigned char v[3] = {};
        uint16_t w[3] = {};
        ASSERT_EQ(ppt_read_single_pixel(img.stream, col, r, &a, &v[0], &v[1], &v[2]), 1);
        ASSERT_EQ(ppt_read_single_pixel(img.stream, col, r, &a, &w[0], &w[1], &w[2]), 1);
        for (int k = 0; k < s.nbands; ++k) {
            EXPECT_EQ(v[k], tiled_narrow(s, k, r, col));
            EXPECT_EQ(w[k], tiled_pattern(s, k, r, col));
        }
    }
    unsigned char v;
    EXPECT_EQ(ppt_read_single_pixel(img.stream, -1, 0, &a, &v, &v, &v), 2);
    // The limit is the picture's own height, which can be smaller than the height of the padded
    // blocks.
    EXPECT_EQ(ppt_read_single_pixel(img.stream, 0, a.nrows, &a, &v, &v, &v), 2);
}

TEST_P(TiledReadersTest, RectanglesAndWholePicturesFillWhatLiesOutside)
{
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    const Cp_blk_access& a = img.access;
    const int b = s.block();
    // From above and left of the image, across a block corner.
    const int r0 = -5, c0 = -3, rows = b + 10, cols = b + 12;
    // The 7 marks cells that were never written: outside the image the fill is expected, so a 7
    // left there would fail.
    std::vector<std::vector<unsigned char>> p8(3, std::vector<unsigned char>(static_cast<size_t>(rows) * cols, 7));
    std::vector<std::vector<uint16_t>> p16(3, std::vector<uint16_t>(static_cast<size_t>(rows) * cols, 7));
    std::vector<unsigned char*> rows8[3];
    std::vector<uint16_t*> rows16[3];
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < rows; ++r) {
            rows8[k].push_back(p8[k].data() + static_cast<size_t>(r) * cols);
            rows16[k].push_back(p16[k].data() + static_cast<size_t>(r) * cols);
        }
    // Starts at -1 so that the expected 0 can only come from the call.
    int unreadable = -1;
    ASSERT_EQ(ppt_read_clip_buffer(img.stream, &a, r0, c0, rows, cols, rows8[0].data(), rows8[1].data(),
                                   rows8[2].data(), 0, nullptr, &unreadable),
              1);
    EXPECT_EQ(unreadable, 0);
    ASSERT_EQ(ppt_read_clip_buffer(img.stream, &a, r0, c0, rows, cols, rows16[0].data(), rows16[1].data(),
                                   rows16[2].data(), 0, nullptr),
              1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int k = 0; k < s.nbands; ++k) {
                const int ir = r0 + r, ic = c0 + c;
                // Only the upper and left edges need a test: the rectangle ends at row b + 4 and
                // column b + 8, which lies inside the picture for the shapes in the list.
                const bool inside = ir >= 0 && ic >= 0;
                ASSERT_EQ(rows8[k][r][c], inside ? tiled_narrow(s, k, ir, ic) : 128) << r << "," << c;
                ASSERT_EQ(rows16[k][r][c], inside ? tiled_pattern(s, k, ir, ic) : fill16()) << r << "," << c;
            }
    // The first column past the picture: nothing overlaps, so the result is 2. The call after it
    // asks for zero rows and gets the same.
    EXPECT_EQ(ppt_read_clip_buffer(img.stream, &a, 0, a.ncols, 5, 5, rows8[0].data(), rows8[1].data(), rows8[2].data(),
                                   0, nullptr),
              2);
    EXPECT_EQ(
        ppt_read_clip_buffer(img.stream, &a, 0, 0, 0, 5, rows8[0].data(), rows8[1].data(), rows8[2].data(), 0, nullptr),
        2);

    // The whole picture, and its blocks side by side.
    std::vector<std::vector<unsigned char>> whole(s.nbands,
                                                  std::vector<unsigned char>(static_cast<size_t>(s.nrows) * s.ncols));
    std::vector<unsigned char*> planes[3];
    for (int k = 0; k < s.nbands; ++k)
        for (int r = 0; r < s.nrows; ++r) planes[k].push_back(whole[k].data() + static_cast<size_t>(r) * s.ncols);
    // A picture with one band is read with null for the other two planes.
    ASSERT_EQ(ppt_read_total_image(img.stream, &a, planes[0].data(), s.nbands == 3 ? planes[1].data() : nullptr,
                                   s.nbands == 3 ? planes[2].data() : nullptr, 0, nullptr),
              1);
    for (int r = 0; r < s.nrows; r += 3)
        for (int c = 0; c < s.ncols; c += 2)
            for (int k = 0; k < s.nbands; ++k) ASSERT_EQ(planes[k][r][c], tiled_narrow(s, k, r, c));

    // The mosaic starts in the last block row and is two blocks high, so its lower half lies
    // outside the grid and must show 128.
    const int across = 2, down = 2;
    std::vector<unsigned char> mosaic(static_cast<size_t>(across) * b * down * b * s.nbands);
    ASSERT_EQ(ppt_read_clip_block_image(img.stream, &a, a.block_rows - 1, 0, down, across, mosaic.data()), 1);
    for (int r = 0; r < down * b; r += 11)
        for (int c = 0; c < across * b; c += 13) {
            const int ir = (a.block_rows - 1) * b + r;
            const bool in_grid = r < b;
            // Checks band 0 alone; the index steps over whole mosaic rows of across * b pixels.
            EXPECT_EQ(mosaic[(size_t(r) * across * b + c) * s.nbands], in_grid ? tiled_narrow(s, 0, ir, c) : 128);
        }
}

// Copies a picture block by block into a new file and expects exactly the bytes the encoder gives
// for a little-endian one, whatever order the source had.
TEST_P(TiledReadersTest, WrittenImageIsTheLittleEndianEncoding)
{
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    std::string out_path = dir.file("out" + std::string(s.version <= 2021 ? ".ppt" : ".pp2"));
    FILE* out = std::fopen(out_path.c_str(), "w+b");
    Cp_ppt_head h;
    ASSERT_EQ(h.copy(&img.head), 1);
    // Opening padded the header to whole blocks. The row count is set to the one the encoder
    // stores, since the files are compared byte for byte.
    h.nrows = s.stored_rows();
    ASSERT_EQ(h.write(out), 1);
    Cp_blk_access a;
    // Must follow the write, because set changes the size in the header.
    ASSERT_EQ(a.set(&h), 1);
    std::vector<unsigned char> narrow(a.block_bytes);
    std::vector<uint16_t> wide(a.block_bytes);
    // Going backwards shows that a block's place comes from its offset and not from the order of
    // writing.
    for (int br = a.block_rows - 1; br >= 0; --br)
        for (int bc = a.block_cols - 1; bc >= 0; --bc) {
            if (s.nbits == 16) {
                ASSERT_EQ(ppt_read_block(img.stream, &img.access, br, bc, wide.data(), 0), 1);
                // The wrong buffer width is refused first; the right one then writes the same
                // block.
                EXPECT_EQ(ppt_write_block(out, &a, br, bc, narrow.data(), 0), 44);
                ASSERT_EQ(ppt_write_block(out, &a, br, bc, wide.data(), 0), 1);
            } else {
                ASSERT_EQ(ppt_read_block(img.stream, &img.access, br, bc, narrow.data(), 0), 1);
                EXPECT_EQ(ppt_write_block(out, &a, br, bc, wide.data(), 0), 44);
                ASSERT_EQ(ppt_write_block(out, &a, br, bc, narrow.data(), 0), 1);
            }
        }
    EXPECT_EQ(ppt_write_block(out, &a, a.block_rows, 0, narrow.data(), 0), 0);
    // Closing flushes what the stream still holds, so it has to happen before the file is read
    // back.
    std::fclose(out);
    h.release();
    TiledShape little = s;
    little.big = false;
    EXPECT_EQ(zeltest::file_bytes(out_path), zeltest::encode_tiled_image(little));
}

// Widths of 641 and 1001 are one more than two blocks of 320 and 500, which leaves a last block
// with a single picture column. The 2021 shapes have 8 bits only.
const Shape kShapes[] = {
    {2023, 700, 500, 1, 8, false}, {2023, 700, 500, 3, 8, true},   {2023, 641, 330, 1, 16, false},
    {2023, 641, 330, 3, 16, true}, {2021, 1001, 600, 1, 8, false}, {2021, 520, 510, 3, 8, true},
};

INSTANTIATE_TEST_SUITE_P(Shapes, TiledReadersTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) { return name_of(i.param); });

class TiledFailuresTest : public ::testing::Test {
protected:
    zel_test::TempDir dir;
};

// Follows one cut file through the readers: each reports the loss in its own way and shows 128 for
// what is missing.
TEST_F(TiledFailuresTest, OutsideTheGridAndShortFilesGiveTheirCodesAndTheFill)
{
    TiledShape s;
    s.ncols = 700;
    s.nrows = 500;
    s.nbands = 3;
    std::vector<unsigned char> bytes = zeltest::encode_tiled_image(s);
    std::string path = dir.file("cut.pp2");
    // Cut in the middle of block (0, 1): blocks from there on cannot be read whole.
    const size_t head = zeltest::encode_tiled_head(s).bytes().size();
    // The file ends 1000 bytes into block (0, 1): block (0, 0) is whole, and blocks further on
    // have no bytes at all.
    zeltest::save_bytes(path, bytes, head + s.tile_bytes() + 1000);
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    const Cp_blk_access& a = img.access;
    std::vector<unsigned char> block(a.block_bytes, 0);
    EXPECT_EQ(ppt_read_block95(img.stream, &a, -1, 0, block.data()), 0);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](unsigned char v) { return v == 128; }));
    EXPECT_EQ(ppt_read_block95(img.stream, &a, 0, 0, block.data()), 1);
    EXPECT_EQ(ppt_read_block95(img.stream, &a, 0, 1, block.data()), 40);
    // Sample 999 is band 0 of pixel 333, since 333 * 3 = 999. In a block 320 wide that is row 1,
    // column 13, so image column 333. It is the last sample in the file, and the next one is
    // already fill.
    EXPECT_EQ(block[999], tiled_narrow(s, 0, 333 / 320, 320 + 333 % 320)) << "what came is kept";
    EXPECT_EQ(block[1000], 128);

    std::vector<unsigned char> line(static_cast<size_t>(a.block_row_bytes) * a.block_cols, 0);
    // Row 5 of block (0, 1) starts at byte 5 * 960 = 4800, behind the cut. The row as a whole
    // therefore fails, but the part from block (0, 0) is kept.
    EXPECT_EQ(ppt_read_image_row(img.stream, &a, 5, line.data()), 40);
    EXPECT_EQ(line[0], tiled_narrow(s, 0, 5, 0));
    EXPECT_EQ(line[size_t(a.block_row_bytes) * 2], 128);
    unsigned char v[3];
    EXPECT_EQ(ppt_read_single_pixel(img.stream, 650, 1, &a, &v[0], &v[1], &v[2]), 40);

    std::vector<unsigned char> plane(3 * 20 * 20);
    std::vector<unsigned char*> rows[3];
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 20; ++r) rows[k].push_back(plane.data() + (k * 20 + r) * 20);
    int unreadable = 0;
    // Rows and columns 310 to 329 cross the corner at 320 and so touch four blocks. Missing ones
    // do not make the call fail; they are counted in unreadable.
    ASSERT_EQ(ppt_read_clip_buffer(img.stream, &a, 310, 310, 20, 20, rows[0].data(), rows[1].data(), rows[2].data(), 0,
                                   nullptr, &unreadable),
              1);
    EXPECT_EQ(unreadable, 3);  // (0, 1), (1, 0) and (1, 1)
    EXPECT_EQ(rows[1][0][0], tiled_narrow(s, 1, 310, 310));
    // Index 15 is image column 325, in block (0, 1); the next check does the same for row 325 in
    // block (1, 0).
    EXPECT_EQ(rows[1][0][15], 128);
    EXPECT_EQ(rows[1][15][0], 128);
}

// A stream from fmemopen has no file descriptor, so positioned reads on a descriptor cannot serve
// it.
TEST_F(TiledFailuresTest, MemoryStreamsAreServedThroughTheStream)
{
    TiledShape s;
    s.nbands = 3;
    std::vector<unsigned char> bytes = zeltest::encode_tiled_image(s);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    // The header is read with the stream at 3 and not at the start, and the position must still be
    // 3 after the block has been read.
    ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(f), 1);
    Cp_blk_access a;
    ASSERT_EQ(a.set(&h), 1);
    std::vector<unsigned char> block(a.block_bytes);
    ASSERT_EQ(ppt_read_block(f, &a, 0, 2, block.data(), 0), 1);
    // Pixel 321 of the block is row 1, column 1. Block column 2 begins at 640, so the image column
    // is 641.
    EXPECT_EQ(block[3 * 321 + 2], tiled_narrow(s, 2, 1, 641));
    EXPECT_EQ(std::ftell(f), 3);
    std::fclose(f);
    h.release();
}

TEST_F(TiledFailuresTest, EightThreadsReadingOneStreamGetTheirOwnBlocks)
{
    TiledShape s;
    // Eight blocks across and four down give the 32 blocks that the threads divide among
    // themselves.
    s.ncols = 8 * 320;
    s.nrows = 4 * 320;
    s.nbands = 3;
    std::string path = dir.file("threads.pp2");
    zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    // The threads only count, and the counters are atomic because all eight share them; the
    // expectations wait until after the join.
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own buffer; the stream and the access record are shared.
            std::vector<unsigned char> block(img.access.block_bytes);
            for (int pass = 0; pass < 4; ++pass)
                for (int k = t; k < 32; k += 8) {
                    // Adding 8 to k changes neither remainder, so thread t stays in block column t
                    // and reads one block four times in a pass. The next pass moves it on by one
                    // block row: thread 1 reads rows 1, 2, 3 and 0.
                    const int br = (k + pass) % 4, bc = k % 8;
                    if (ppt_read_block(img.stream, &img.access, br, bc, block.data(), 0) != 1) ++failed;
                    // A step of 997 is no multiple of the row width, so the probes wander over the
                    // columns. The sample compared is band 1.
                    for (int probe = 0; probe < 320 * 320; probe += 997)
                        if (block[static_cast<size_t>(probe) * 3 + 1] !=
                            tiled_narrow(s, 1, br * 320 + probe / 320, bc * 320 + probe % 320))
                            ++wrong;
                }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
}

// A large rectangle is read on several threads: every part lands where it belongs, and the blocks
// that a cut file lacks are counted and show 128.
TEST(TiledLargeRectangles, PartsFromSeveralThreadsAndMissingBlocks)
{
    TiledShape s;
    s.ncols = 2000;  // 7 x 5 blocks
    s.nrows = 1300;
    zel_test::TempDir dir;
    const std::string path = dir.file("cut.pp2");
    const std::vector<unsigned char> bytes = zeltest::encode_tiled_image(s);
    // Counts back from the end of the file: 35 blocks of 320 x 320 single bytes are the last thing
    // in it.
    const int64_t index_loc = static_cast<int64_t>(bytes.size()) - int64_t{35} * 320 * 320;
    // Block 31 (row 4, column 3) short, 32 ... 34 missing.
    zeltest::save_bytes(path, bytes, static_cast<size_t>(index_loc + int64_t{31} * 320 * 320 + 10));
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    // Starts a little inside the picture and runs to its last pixel, row 1299 and column 1999, so
    // all 35 blocks are touched.
    const int r0 = 3, c0 = 5, rows = 1297, cols = 1995;
    std::vector<unsigned char> plane(static_cast<size_t>(rows) * cols, 7);
    std::vector<unsigned char*> row_ptrs;
    for (int r = 0; r < rows; ++r) row_ptrs.push_back(plane.data() + static_cast<size_t>(r) * cols);
    int unreadable = -1;
    ASSERT_EQ(ppt_read_clip_buffer(img.stream, &img.access, r0, c0, rows, cols, row_ptrs.data(), nullptr, nullptr, 0,
                                   nullptr, &unreadable),
              1);
    // Block 31 is counted like the three that are missing altogether, though ten of its bytes are
    // there.
    EXPECT_EQ(unreadable, 4);
    int wrong = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int ir = r0 + r, ic = c0 + c;
            // The whole of block 31 is expected to show 128, including the ten pixels that the
            // file still has. ppt_read_block95, in contrast, keeps what came.
            const bool lost = ir >= 4 * 320 && ic >= 3 * 320;
            // Adds up the mismatches and checks once at the end, which spares an assertion for
            // each of more than two million pixels.
            wrong += row_ptrs[r][c] != (lost ? 128 : tiled_narrow(s, 0, ir, ic));
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
