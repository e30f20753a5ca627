/*
 * Writes small tiled images with known pixel values, builds their index files and compares the
 * rasters with values computed directly from the same shapes. The expected raster repeats the
 * sampling rule independently of the sampler, so the two must agree on scale, picture limits and
 * fill. Other cases cover refused inputs, an index that already exists, images cut short and an
 * index written from a caller's buffer. Files live in the fixture's temporary directory, where the
 * index takes the image's name with another ending unless a path is given.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"

using zeltest::tiled_narrow;
using zeltest::TiledShape;

namespace {

// Keeps the range and the last position reported; the -1 values show when a callback was not made.
struct Recorder : ZelProgress {
    int lower = -1, upper = -1, last = -1, calls = 0;
    void SetRange(int lo, int hi) override
    {
        lower = lo;
        upper = hi;
    }
    void SetPos(int pos) override
    {
        last = pos;
        ++calls;
    }
};

class IndexImageTest : public ::testing::Test {
protected:
    // A length shorter than the encoded image cuts the file off there, which is how unreadable
    // blocks are produced; the default writes all of it.
    std::string save(const TiledShape& s, const std::string& name, size_t length = SIZE_MAX)
    {
        std::string path = dir.file(name);
        zeltest::save_bytes(path, zeltest::encode_tiled_image(s), length);
        return path;
    }

    // The index raster a shape's image has: image pixel (scale * j, scale * i) where it lies in the picture.
    std::vector<unsigned char> expected_index(const TiledShape& s)
    {
        // Blocks and index are both 320 pixels wide, so the padded side divided by the index size
        // is simply the larger block count.
        const int scale = std::max(s.block_cols(), s.block_rows());
        std::vector<unsigned char> raster(static_cast<size_t>(320) * 320 * s.nbands, 128);
        for (int j = 0; j < 320; ++j)
            for (int i = 0; i < 320; ++i)
                if (scale * j < s.nrows && scale * i < s.ncols)
                    for (int k = 0; k < s.nbands; ++k)
                        raster[(static_cast<size_t>(j) * 320 + i) * s.nbands + k] =
                            tiled_narrow(s, k, scale * j, scale * i);
        return raster;
    }

    zel_test::TempDir dir;
};

TEST_F(IndexImageTest, IndexSamplesEveryScaledPixelOfThePicture)
{
    TiledShape s;
    // 1000 x 500 pixels take 4 x 2 blocks, so one index pixel stands for 4 image pixels.
    s.ncols = 1000;
    s.nrows = 500;
    std::string image = save(s, "photo.pp2");
    Recorder progress;
    ASSERT_EQ(ppt_create_index(image.c_str(), &progress), 1);
    EXPECT_EQ(progress.lower, 0);
    EXPECT_EQ(progress.upper, 4 * 2 - 1);
    EXPECT_EQ(progress.last, 7);

    std::string index = dir.file("photo.in2");
    FILE* f = std::fopen(index.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(f), 1);
    EXPECT_EQ(h.version, 2022);
    EXPECT_EQ(h.nbits, 8);
    EXPECT_EQ(h.original_ncols, 1000);
    std::vector<unsigned char> raster(320 * 320);
    // A capacity one byte short is refused with 48. The next call on the same stream succeeds, so
    // the failed one does not spoil it.
    EXPECT_EQ(ppt_read_index(f, raster.data(), int64_t(raster.size()) - 1), 48);
    ASSERT_EQ(ppt_read_index(f, raster.data(), int64_t(raster.size())), 1);
    std::fclose(f);
    h.release();
    EXPECT_EQ(raster[1], tiled_narrow(s, 0, 0, 4));  // index column 1 samples image column 4
    EXPECT_EQ(raster[125 * 320], 128);               // rows from 125 on lie below the picture
    EXPECT_EQ(raster, expected_index(s));
}

TEST_F(IndexImageTest, ThreeBandSixteenBitIndexShowsUpperBytes)
{
    TiledShape s;
    // 641 columns just reach into a third block column, which makes the scale 3 and leaves most of
    // that column as padding.
    s.ncols = 641;
    s.nrows = 330;
    s.nbands = 3;
    s.nbits = 16;
    s.big = true;
    std::string image = save(s, "wide.pp2");
    std::string index = dir.file("wide.idx");
    ASSERT_EQ(ppt_create_index(index.c_str(), image.c_str(), nullptr), 1);
    std::vector<unsigned char> planes(3 * 320 * 320);
    std::vector<unsigned char*> rows[3];
    // Builds row pointers into one buffer holding three planes of 320 x 320, one after another.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 320; ++r) rows[k].push_back(planes.data() + (static_cast<size_t>(k) * 320 + r) * 320);
    FILE* f = std::fopen(index.c_str(), "rb");
    // Asking for one band of a three-band index is an error and not a request for the first band.
    EXPECT_EQ(ppt_read_index2(f, rows[0].data(), rows[1].data(), rows[2].data(), 1, 320, 320), 48);
    ASSERT_EQ(ppt_read_index2(f, rows[0].data(), rows[1].data(), rows[2].data(), 3, 320, 320), 1);
    std::fclose(f);
    std::vector<unsigned char> expected = expected_index(s);
    for (int j = 0; j < 320; ++j)
        for (int i = 0; i < 320; ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(rows[k][j][i], expected[(size_t(j) * 320 + i) * 3 + k]) << j << "," << i;
}

TEST_F(IndexImageTest, ExistingIndexIsKeptUnlessForcedAndOnlyImagesGetOne)
{
    TiledShape s;
    std::string image = save(s, "a.pp2");
    std::string index = dir.file("a.in2");
    // Three bytes are no valid index, yet they are kept: without force only the existence of the
    // file counts.
    zeltest::save_bytes(index, {1, 2, 3});
    EXPECT_EQ(ppt_set_index(image.c_str(), 0, nullptr), 2);
    EXPECT_EQ(zeltest::file_bytes(index), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(ppt_set_index(image.c_str(), 1, nullptr), 1);
    EXPECT_EQ(ppt_image_version(index.c_str()), 2022);

    // Force does not help a name that is not an image's; it fails before any file is opened.
    EXPECT_EQ(ppt_set_index(dir.file("a.tif").c_str(), 1, nullptr), 0);
    // The name is acceptable here but version 2021 is not, so the refusal comes from the header.
    s.version = 2021;
    EXPECT_EQ(ppt_create_index(save(s, "old.ppt").c_str(), nullptr), 0);
    EXPECT_EQ(ppt_create_index(dir.file("none.pp2").c_str(), nullptr), 42);
}

TEST_F(IndexImageTest, UnreadableBlocksAreCountedAndLeftAtTheFill)
{
    TiledShape s;
    s.ncols = 960;
    s.nrows = 640;
    const size_t head = zeltest::encode_tiled_head(s).bytes().size();
    // The picture has 3 x 2 blocks of 320 * 320 = 102400 bytes. Four of them are whole, block (1,
    // 1) has 50 bytes and block (1, 2) none.
    std::string image = save(s, "cut.pp2", head + 4 * 102400 + 50);  // blocks (1, 1) and (1, 2) cut
    int unreadable = -1;
    // The call still succeeds; the two lost blocks show only in the count.
    ASSERT_EQ(ppt_create_index(image.c_str(), nullptr, &unreadable), 1);
    EXPECT_EQ(unreadable, 2);
    FILE* f = std::fopen(dir.file("cut.in2").c_str(), "rb");
    std::vector<unsigned char> raster(320 * 320);
    ASSERT_EQ(ppt_read_index(f, raster.data(), int64_t(raster.size())), 1);
    std::fclose(f);
    // With scale 3, index row 110 samples image row 330 in block row 1. Index column 10 samples
    // column 30 in block column 0, and index column 110 samples column 330 in block column 1.
    EXPECT_EQ(raster[110 * 320 + 10], tiled_narrow(s, 0, 330, 30));  // block (1, 0) came whole
    EXPECT_EQ(raster[110 * 320 + 110], 128);                         // block (1, 1) did not
}

TEST_F(IndexImageTest, WrittenIndexReadsBack)
{
    PPT_IMAGE_Head h;
    ASSERT_EQ(ppt_alloc_img_head(&h), 1);
    // ppt_write_index stores the header unchanged, so the index version and the 8 bits have to be
    // set here.
    h.version = 2022;
    h.nbands = 3;
    h.nbits = 8;
    h.nrows = h.ncols = h.original_nrows = h.original_ncols = 320;
    unsigned char* raster = ppt_index_alloc(&h);
    ASSERT_NE(raster, nullptr);
    for (int k = 0; k < 320 * 320 * 3; ++k) raster[k] = static_cast<unsigned char>(k * 7);
    std::string path = dir.file("x.in2");
    ASSERT_EQ(ppt_write_index(path.c_str(), &h, raster, 320), 1);
    std::vector<unsigned char> back(320 * 320 * 3);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_EQ(ppt_read_index(f, back.data(), int64_t(back.size())), 1);
    std::fclose(f);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), raster));
    // The directory does not exist, so no output can be opened and the result is 42.
    EXPECT_EQ(ppt_write_index(dir.file("no/dir.in2").c_str(), &h, raster, 320), 42);
    std::free(raster);
    ppt_relse_img_head(&h);
}

}  // namespace
