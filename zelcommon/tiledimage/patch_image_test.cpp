/*
 * Checks patch files against bytes put together independently of the code under test, using
 * literal tag numbers and return codes (1 for success, 48 for a malformed header or argument).
 * encode_patch builds the expected or faulty files, PatchFile closes its stream at the end of a
 * scope, and the Patches fixture supplies a temporary directory. The tests cover a three-band
 * round trip through the buffer, plane and row calls, refused headers, a window cut from a tiled
 * image, and conversion to and from image headers.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "tiledimage/tiled_test_open.h"

using zeltest::TaggedEncoder;
using zeltest::TiledShape;

namespace {

// A patch file from its layout alone: the header records in their order, then the bands whole.
std::vector<unsigned char> encode_patch(int nrows, int ncols, int nbands, const std::vector<unsigned char>& planes,
                                        bool with_dropped = false, int32_t extra_tag = 0)
{
    TaggedEncoder e(false);
    e.header(2030);
    e.i32(10001).i32(nrows).i32(10000).i32(ncols);
    e.i32(10002).f32(10.5f).i32(10003).f32(20.25f).i32(10004).f32(0.5f).i32(10005).f32(0.25f);
    e.i32(10006).i32(nbands);
    // Placed among valid records, so the reader must get past it and still find the end tag.
    if (with_dropped) e.i32(10007).i32(77);
    if (extra_tag) e.i32(extra_tag).i32(0);
    e.i32(9999);
    std::vector<unsigned char> bytes = e.bytes();
    bytes.insert(bytes.end(), planes.begin(), planes.end());
    return bytes;
}

// Writers sit in an inner block so that this closes, and thereby flushes, the file before the test
// reads its bytes back.
struct PatchFile {
    FILE* f;
    explicit PatchFile(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~PatchFile()
    {
        if (f) std::fclose(f);
    }
};

class Patches : public ::testing::Test {
protected:
    zel_test::TempDir dir;
};

TEST_F(Patches, ThreeBandsAreStoredBandAfterBandAndReadBackEveryWay)
{
    // 2 x 3 pixels, interleaved r g b: red 1..6, green 11..16, blue 21..26.
    std::vector<unsigned char> interleaved, planes(18);
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 3; ++b) {
            // Each value names its place: band 1, pixel 5 is 1 + 5 + 10 = 16, so a swapped band or
            // row shows up at once.
            interleaved.push_back(static_cast<unsigned char>(1 + i + 10 * b));
            planes[static_cast<size_t>(b) * 6 + i] = static_cast<unsigned char>(1 + i + 10 * b);
        }
    const std::string path = dir.file("p.pat");
    PPT_PATCH_Head h{2, 3, 3, 10.5f, 20.25f, 0.5f, 0.25f, 0};
    {
        PatchFile out(path, "w+b");
        ASSERT_EQ(ppt_write_patch_head(out.f, &h), 1);
        ASSERT_EQ(ppt_write_patch_buff(out.f, interleaved.data(), &h), 1);
    }
    const std::vector<unsigned char> want = encode_patch(2, 3, 3, planes);
    EXPECT_EQ(zeltest::file_bytes(path), want);
    // The 18 pixel bytes are the last in the file, so the header's length is the rest.
    EXPECT_EQ(h.data_offset, static_cast<int>(want.size()) - 18);

    PatchFile in(path, "rb");
    PPT_PATCH_Head got;
    std::vector<unsigned char> back(18);
    ASSERT_EQ(ppt_read_patch_buff(in.f, back.data(), back.size(), &got), 1);
    EXPECT_EQ(back, interleaved);
    EXPECT_EQ(got.ncols, 3);
    EXPECT_EQ(got.ulmap_y, 20.25f);
    // One byte short of the 18 needed. The header is read before this refusal, so got still holds
    // a usable header for the row reads below.
    EXPECT_EQ(ppt_read_patch_buff(in.f, back.data(), 17, &got), 48) << "the buffer's capacity is checked";

    unsigned char rows[3][2][3];
    unsigned char* ptrs[3][2] = {{rows[0][0], rows[0][1]}, {rows[1][0], rows[1][1]}, {rows[2][0], rows[2][1]}};
    // Only the sizes and band count matter as room; the read replaces the other fields.
    PPT_PATCH_Head room{2, 3, 3, 0, 0, 0, 0, 0};
    ASSERT_EQ(ppt_read_patch_buff2(in.f, &room, ptrs[0], ptrs[1], ptrs[2]), 1);
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[b][i / 3][i % 3], planes[static_cast<size_t>(b) * 6 + i]);
    // Room for one row against two in the file. It is refused before any row is touched, so rows
    // keeps the pixels written out again below.
    PPT_PATCH_Head small{1, 3, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(ppt_read_patch_buff2(in.f, &small, ptrs[0], ptrs[1], ptrs[2]), 48);

    unsigned char r[3], g[3], b[3];
    // Row 1 is the second row: red 4 to 6, green 14 to 16, blue 24 to 26.
    ASSERT_EQ(ppt_read_patch_row(in.f, &got, 1, r, g, b), 1);
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(g[2], 16);
    EXPECT_EQ(b[1], 25);
    // The patch has rows 0 and 1 only.
    EXPECT_EQ(ppt_read_patch_row(in.f, &got, 2, r, g, b), 48);

    // Planes and rows written are the same file as the interleaved buffer.
    const std::string path2 = dir.file("q.pat");
    {
        PatchFile out(path2, "w+b");
        PPT_PATCH_Head h2 = h;
        ASSERT_EQ(ppt_write_patch_head(out.f, &h2), 1);
        ASSERT_EQ(ppt_write_patch_buff2(out.f, &h2, ptrs[0], ptrs[1], ptrs[2]), 1);
    }
    EXPECT_EQ(zeltest::file_bytes(path2), want);
}

TEST_F(Patches, HeadersThatDoNotFitAreRefused)
{
    // Twelve bytes fit 3 x 4 with one band exactly. The two-band case is 3 x 2 x 2, also 12, so
    // only its band count can be at fault.
    const std::vector<unsigned char> pixels(12, 9);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int code;
    };
    const Case cases[] = {
        {"dropped record", encode_patch(3, 4, 1, pixels, true), 1},
        {"two bands", encode_patch(3, 2, 2, pixels), 48},
        {"more pixels than the file", encode_patch(4, 4, 1, pixels), 48},
        {"no rows", encode_patch(0, 4, 1, pixels), 48},
        {"unknown tag", encode_patch(3, 4, 1, pixels, false, 10020), 47},
        {"another file",
         [] {
             TaggedEncoder e(false);
             e.header(2023).i32(9999);
             return e.bytes();
         }(),
         44},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("h.pat");
        zeltest::save_bytes(path, c.bytes);
        PatchFile in(path, "rb");
        PPT_PATCH_Head h;
        EXPECT_EQ(PptReadPatchHead(in.f, &h), c.code) << c.what;
    }
    // Cut anywhere inside the header: never 1.
    const std::vector<unsigned char> whole = encode_patch(3, 4, 1, pixels);
    // Stops one byte short of the full header, so at least part of the end tag is always missing.
    for (size_t n = 0; n + pixels.size() < whole.size(); ++n) {
        const std::string path = dir.file("cut.pat");
        zeltest::save_bytes(path, whole, n);
        PatchFile in(path, "rb");
        PPT_PATCH_Head h;
        EXPECT_NE(PptReadPatchHead(in.f, &h), 1) << n;
    }
    // Two bands again, this time on the writing side, where both calls must refuse the header.
    PPT_PATCH_Head bad{3, 4, 2, 0, 0, 0, 0, 0};
    PatchFile out(dir.file("w.pat"), "w+b");
    EXPECT_EQ(ppt_write_patch_head(out.f, &bad), 48);
    EXPECT_EQ(ppt_write_patch_buff(out.f, pixels.data(), &bad), 48);
}

TEST_F(Patches, ACutPatchHoldsTheWindowAndTheCentreOfItsFirstPixel)
{
    struct Case {
        int bands, bits;
    };
    // Covers three bands of 8 bits and one band of 16 bits; the patch holds one byte a sample in
    // both cases.
    for (const Case c : {Case{3, 8}, Case{1, 16}}) {
        TiledShape s;
        s.nbands = c.bands;
        s.nbits = c.bits;
        const std::string image = dir.file("img.pp2");
        zeltest::save_bytes(image, zeltest::encode_tiled_image(s));
        const std::string patch = dir.file("cut.pat");
        const int col0 = 300, row0 = 250, cols = 45, rows = 70;  // across two blocks
        ASSERT_EQ(ppt_clip_make_patch(patch.c_str(), image.c_str(), col0, row0, cols, rows), 1);
        PatchFile in(patch, "rb");
        PPT_PATCH_Head h;
        // 45 * 70 = 3150 pixels, times the bands.
        std::vector<unsigned char> got(size_t{cols} * rows * c.bands);
        ASSERT_EQ(ppt_read_patch_buff(in.f, got.data(), got.size(), &h), 1);
        EXPECT_EQ(h.nbands, c.bands);
        EXPECT_FLOAT_EQ(h.ulmap_x, s.ulmap_x + col0 * s.dim_x);
        EXPECT_FLOAT_EQ(h.ulmap_y, s.ulmap_y - row0 * s.dim_y);
        EXPECT_EQ(h.dim_x, s.dim_x);
        // Mismatches are counted, so a shifted window gives one failure with a total instead of
        // thousands of messages.
        int wrong = 0;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
                for (int b = 0; b < c.bands; ++b)
                    wrong += got[(static_cast<size_t>(r) * cols + k) * c.bands + b] !=
                             zeltest::tiled_narrow(s, b, row0 + r, col0 + k);
        EXPECT_EQ(wrong, 0) << c.bands << " bands";
    }
    EXPECT_EQ(ppt_clip_make_patch(dir.file("x.pat").c_str(), dir.file("none.pp2").c_str(), 0, 0, 5, 5), 63);
    // The image exists here, so the 48 comes from the zero width, which is tested before any file
    // is opened.
    EXPECT_EQ(ppt_clip_make_patch(dir.file("x.pat").c_str(), dir.file("img.pp2").c_str(), 0, 0, 0, 5), 48);
}

TEST(PatchHeads, ConversionsBothWays)
{
    PPT_IMAGE_Head image;
    image.nrows = 640;
    image.ncols = 960;
    image.nbands = 3;
    image.ulmap_x = 5;
    image.dim_y = 2;
    // Camera and index_loc get values so that the checks below can see them cleared.
    std::strcpy(image.camera, "RC30");
    image.index_loc = 297;
    PPT_PATCH_Head p;
    ASSERT_EQ(PptTrancePatchHead(&image, &p), 1);
    EXPECT_EQ(p.nrows, 640);
    EXPECT_EQ(p.ncols, 960);
    // The image has three bands, yet the patch header starts with one.
    EXPECT_EQ(p.nbands, 1);
    EXPECT_EQ(p.ulmap_x, 5);
    EXPECT_EQ(p.dim_y, 2);
    p.nbands = 3;
    p.nrows = 7;
    ASSERT_EQ(PptTrancePatchHeadPpt(&image, &p), 1);
    EXPECT_EQ(image.nrows, 7);
    EXPECT_EQ(image.nbands, 3);
    EXPECT_EQ(image.camera[0], '\0');
    EXPECT_EQ(image.index_loc, 0);
    testing::internal::CaptureStderr();
    PptDispPatchHead(&p);
    // Columns are printed before rows.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NCOLS,NROWS ( 960 7 ) nbands 3\n"), std::string::npos);
}

}  // namespace
