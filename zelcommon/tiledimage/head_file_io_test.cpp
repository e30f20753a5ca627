/*
 * Checks how tiled image headers are encoded, decoded and refused, by comparing the library with
 * an independent encoder in the test helpers. A TiledShape describes an image; fill_head turns it
 * into the library's record, while encode_tiled_head turns the same shape into the expected bytes.
 * Malformed headers are built tag by tag with TaggedEncoder and passed to the reader through
 * read_bytes, so they need no file on disk. Records own allocated arrays and are released by hand,
 * also after a failed read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"
#include "zelcommon/tiled_image.h"

using zeltest::TiledShape;

namespace {

// The header a shape describes, filled through the library's record.
void fill_head(const TiledShape& s, Cp_ppt_head& h)
{
    // The arrays must exist before affin and the colour tables are written below. A failed ASSERT
    // leaves only this helper, so the calling test would still carry on.
    ASSERT_EQ(h.alloc(s.colours ? PPT_COLOR_TABLE : 0), 1);
    h.version = s.version;
    h.nrows = s.stored_rows();
    h.ncols = s.stored_cols();
    h.original_nrows = s.nrows;
    h.original_ncols = s.ncols;
    h.nbands = s.nbands;
    h.nbits = s.nbits;
    h.ulmap_x = s.ulmap_x;
    h.ulmap_y = s.ulmap_y;
    h.dim_x = s.dim_x;
    h.dim_y = s.dim_y;
    for (int k = 0; k < 6; ++k) h.affin[k / 3][k % 3] = s.affin[k];
    // No terminator is copied; the reader test expects zeros after the text, so the rest of these
    // fields must already be zero after alloc.
    std::memcpy(h.camera, s.camera.c_str(), std::min(s.camera.size(), sizeof h.camera));
    std::memcpy(h.exposure, "EXP1", 4);
    std::memcpy(h.digitized, "DIG", 3);
    h.rectified = 1;
    if (s.colours)
        for (int v = 0; v < 256; ++v) {
            // The three ramps differ by one, so swapped tables would show: entry 10 is 245 red,
            // 244 green and 243 blue. The cast wraps the last entries, so blue[254] is 255.
            h.red[v] = static_cast<unsigned char>(255 - v);
            h.green[v] = static_cast<unsigned char>(254 - v);
            h.blue[v] = static_cast<unsigned char>(253 - v);
        }
    if (!s.input_path.empty()) {
        std::strncpy(h.input_path, s.input_path.c_str(), sizeof h.input_path - 1);
        h.input_mtime = 1234567;
        // A negative size is legitimate, because sizes are stored as the low 32 bits of the real
        // one; the sign must survive the round trip.
        h.input_size = -7654321;
    }
}

// Takes the bytes by value because fmemopen wants a writable pointer. A length beyond the data is
// clipped to it, and -1 means that the memory stream itself could not be opened.
int read_bytes(std::vector<unsigned char> bytes, Cp_ppt_head& h, size_t length = SIZE_MAX)
{
    FILE* f = fmemopen(bytes.data(), std::min(length, bytes.size()), "rb");
    if (!f) return -1;
    int rc = h.read(f);
    std::fclose(f);
    return rc;
}

class TiledHeadTest : public ::testing::Test {
protected:
    zel_test::TempDir dir;
};

// index_loc is the offset of the first block, which equals the length of the header in front of
// it.
struct GoldenCase {
    bool colours;
    const char* input_path;
    int64_t index_loc;
};

TEST_F(TiledHeadTest, WrittenHeaderIsTheTagTableEncodingAndReadsBackInBothOrders)
{
    // A bare header takes 297 bytes, a colour table adds 772 and a source path adds 1044, giving
    // 297, 1069, 1341 and 2113.
    for (GoldenCase g : {GoldenCase{false, "", 297}, GoldenCase{true, "", 297 + 772},
                         GoldenCase{false, "/data/scan/photo 12.tif", 297 + 1044},
                         GoldenCase{true, "/data/scan/photo 12.tif", 297 + 772 + 1044}}) {
        TiledShape s;
        s.colours = g.colours;
        s.input_path = g.input_path;
        Cp_ppt_head h;
        fill_head(s, h);
        std::string path = dir.file("head.pp2");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_EQ(h.write(f), 1);
        std::fclose(f);
        // fill_head does not set index_loc, so this value has to come out of the library.
        EXPECT_EQ(h.index_loc, g.index_loc);
        EXPECT_EQ(zeltest::file_bytes(path), zeltest::encode_tiled_head(s).bytes());

        // Only the encoder makes big-endian headers here; both orders must decode to the same
        // values, with byte_order alone telling them apart.
        for (bool big : {false, true}) {
            TiledShape twin = s;
            twin.big = big;
            Cp_ppt_head back;
            ASSERT_EQ(read_bytes(zeltest::encode_tiled_head(twin).bytes(), back), 1) << big;
            EXPECT_EQ(back.version, 2023);
            EXPECT_EQ(back.byte_order, big ? 17 : 16);
            EXPECT_EQ(back.index_loc, g.index_loc);
            // The stored size is rounded up to whole blocks of 320: 641 columns need 3 blocks,
            // hence 960.
            EXPECT_EQ(back.nrows, 320);
            EXPECT_EQ(back.ncols, 960);
            EXPECT_EQ(back.original_ncols, 641);
            // Exact comparison of floats works because 2000.25 and 0.5 have exact binary forms.
            EXPECT_EQ(back.ulmap_y, 2000.25f);
            EXPECT_EQ(back.dim_x, 0.5f);
            EXPECT_EQ(back.affin[1][2], 20.0);
            EXPECT_STREQ(back.camera, "RC30-153");
            EXPECT_EQ(std::memcmp(back.exposure, "EXP1\0\0\0\0", 8), 0);
            EXPECT_EQ(back.rectified, 1);
            EXPECT_EQ(back.color_table, g.colours ? 8208 : 0);
            if (g.colours) {
                EXPECT_EQ(back.blue[10], 243);
            }
            EXPECT_STREQ(back.input_path, g.input_path);
            // Without a source record the size reads as -1, the mark for "not recorded".
            EXPECT_EQ(back.input_size, *g.input_path ? -7654321 : -1);
            back.release();
        }
        h.release();
    }
}

// Colours and a source path are both present, so the cuts also fall inside the optional records.
// Below 5 bytes the data is not recognised as an image at all (0); from 5 bytes on it is a header
// that ends too early (40).
TEST_F(TiledHeadTest, HeaderCutAtAnyByteGivesACode)
{
    for (bool big : {false, true}) {
        TiledShape s;
        s.big = big;
        s.colours = true;
        s.input_path = "/x";
        std::vector<unsigned char> bytes = zeltest::encode_tiled_head(s).bytes();
        for (size_t len = 0; len < bytes.size(); ++len) {
            Cp_ppt_head h;
            int rc = read_bytes(bytes, h, len);
            EXPECT_TRUE(len < 5 ? rc == 0 : rc == 40) << "length " << len << " gave " << rc;
            h.release();
        }
    }
}

TEST_F(TiledHeadTest, MissingRecordsTakeTheirDefaultsAndEveryGenerationIsKnown)
{
    for (int version : {2020, 2021, 2022, 2023}) {
        // Versions 2020 and 2021 use blocks of 500, the later two blocks of 320. The image is one
        // block high and two wide, for example 500 by 1000.
        const int size = version <= 2021 ? 500 : 320;
        zeltest::TaggedEncoder e(false);
        e.header(version).i32(20001).i32(size).i32(20000).i32(2 * size).i32(20006).i32(3);
        e.i32(20012).i32(5).i32(9999);  // 20012 is accepted and dropped
        Cp_ppt_head h;
        ASSERT_EQ(read_bytes(e.bytes(), h), 1) << version;
        EXPECT_EQ(h.version, version);
        // With no record for the picture size, the stored size is taken for it.
        EXPECT_EQ(h.original_nrows, h.nrows);
        EXPECT_EQ(h.original_ncols, h.ncols);
        EXPECT_EQ(h.nbits, 8);
        EXPECT_EQ(h.color_table, 0);
        EXPECT_EQ(h.input_path[0], '\0');
        h.release();
    }
}

TEST_F(TiledHeadTest, ImpossibleHeadersAreRefusedBeforeAnythingIsBuiltOnThem)
{
    struct Case {
        const char* what;
        int version, rows, cols, orows, ocols, bands, bits;
    };
    // Each row is meant to break the rule named in its text. In the last one, sides of 2^23 stay
    // under the side limit but need 26215 blocks each way, about 687 million in all.
    const Case cases[] = {
        {"two bands", 2023, 320, 320, 320, 320, 2, 8},
        {"12 bits", 2023, 320, 320, 320, 320, 1, 12},
        {"16 bits in 1994", 2021, 500, 500, 500, 500, 1, 16},
        {"16-bit index", 2022, 320, 320, 320, 320, 1, 16},
        {"picture larger than stored", 2023, 320, 320, 321, 320, 1, 8},
        {"stored beyond whole blocks", 2023, 640, 960, 320, 320, 1, 8},
        {"no rows", 2023, 0, 320, 0, 320, 1, 8},
        {"negative", 2023, -5, 320, -5, 320, 1, 8},
        {"side above 2^24", 2023, 320, (1 << 24) + 320, 320, (1 << 24) + 1, 1, 8},
        {"too many blocks", 2023, 1 << 23, 1 << 23, 1 << 23, 1 << 23, 3, 8},
    };
    for (const Case& c : cases) {
        zeltest::TaggedEncoder e(false);
        // The tags are 20001 and 20000 for stored rows and columns, 20014 and 20013 for those of
        // the picture, 20006 for bands, 20022 for bits, and 9999 for the end.
        e.header(c.version).i32(20001).i32(c.rows).i32(20000).i32(c.cols).i32(20014).i32(c.orows).i32(20013);
        e.i32(c.ocols).i32(20006).i32(c.bands).i32(20022).i32(c.bits).i32(9999);
        Cp_ppt_head h;
        EXPECT_EQ(read_bytes(e.bytes(), h), 48) << c.what;
        h.release();
    }
    zeltest::TaggedEncoder flag(false);
    flag.header(2023).i32(20001).i32(320).i32(20000).i32(320).i32(20006).i32(1).i32(20020).i32(8208).i32(9999);
    Cp_ppt_head h;
    EXPECT_EQ(read_bytes(flag.bytes(), h), 48) << "colour flag without its table";
    h.release();
}

TEST_F(TiledHeadTest, OtherFilesAndUnknownTagsAreNamed)
{
    zeltest::TaggedEncoder other(false), unknown(false), marker(false);
    other.header(2004).i32(9999);
    unknown.header(2023).i32(20001).i32(320).i32(20099).i32(1).i32(9999);
    marker.header(2023, 'X').i32(9999);
    // One record serves four reads in a row, so a failed read must leave it fit for the next.
    Cp_ppt_head h;
    EXPECT_EQ(read_bytes(other.bytes(), h), 0);
    EXPECT_EQ(read_bytes(unknown.bytes(), h), 47);
    EXPECT_EQ(read_bytes(marker.bytes(), h), 0);
    EXPECT_EQ(h.read(dir.file("missing.pp2").c_str()), 42);
    h.release();
}

TEST_F(TiledHeadTest, ReadingLeavesTheStreamWhereItWas)
{
    TiledShape s;
    std::string path = dir.file("a.pp2");
    zeltest::encode_tiled_head(s).save(path);
    FILE* f = std::fopen(path.c_str(), "rb");
    // Position 17 is neither the start nor the end of the header, so a reader that rewinds, or
    // stops where it finished, is caught. The header is still read from byte 0.
    ASSERT_EQ(std::fseek(f, 17, SEEK_SET), 0);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(f), 1);
    EXPECT_EQ(std::ftell(f), 17);
    PPT_IMAGE_Head plain;
    ASSERT_EQ(ppt_read_image_head(f, &plain), 1);
    EXPECT_EQ(plain.index_loc, 297);
    EXPECT_EQ(std::ftell(f), 17);
    std::fclose(f);
    h.release();
    ppt_relse_img_head(&plain);
}

TEST_F(TiledHeadTest, PathHelpersReadReadOnlyFilesAndSayWhatFails)
{
    TiledShape s;
    s.nbands = 3;
    std::string path = dir.file("ro.pp2");
    zeltest::encode_tiled_head(s).save(path);
    // Opening for update would fail on this mode, which shows that the helpers only read. A
    // privileged user bypasses the mode, and then this proves nothing.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    PPT_IMAGE_Head h;
    EXPECT_EQ(ppt_alloc_read_image_head(path.c_str(), &h), 1);
    EXPECT_EQ(h.nbands, 3);
    ppt_relse_img_head(&h);
    ppt_relse_img_head(&h);  // twice is harmless
    EXPECT_EQ(ppt_image_nbands(path.c_str()), 3);
    EXPECT_EQ(ppt_image_version(path.c_str()), 2023);
    EXPECT_EQ(ppt_image_version(dir.file("none").c_str()), -1);
    EXPECT_EQ(ppt_alloc_read_image_head(dir.file("none").c_str(), &h), 63);
    // On Linux a folder can be opened for reading and fails only at the first read, yet the code
    // must match that of a missing file.
    EXPECT_EQ(ppt_alloc_read_image_head(dir.path().c_str(), &h), 63);
    EXPECT_EQ(h.affin, nullptr);

    // Written through the plain record: the same bytes.
    Cp_ppt_head full;
    ASSERT_EQ(full.read(path.c_str()), 1);
    PPT_IMAGE_Head plain;
    ASSERT_EQ(full.to_head(&plain), 1);
    std::string again = dir.file("again.pp2");
    ASSERT_EQ(ppt_open_write_head(again.c_str(), &plain), 1);
    EXPECT_EQ(zeltest::file_bytes(again), zeltest::file_bytes(path));
    EXPECT_EQ(plain.index_loc, 297);
    EXPECT_EQ(ppt_open_write_head(dir.file("no/such/dir.pp2").c_str(), &plain), 63);
    full.release();
    ppt_relse_img_head(&plain);
}

}  // namespace
