// The header reader and the whole-image decoder on files made byte by byte for each case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mapfiles/tiff_pixels.h"
#include "test_files.h"
#include "tiff_test_builder.h"
#include "zelwincommon/tiff.h"

namespace {

using zel_test::TiffBuilder;

// A grey image of the given size and bits, one strip holding the bytes given.
TiffBuilder grey(uint16_t width, uint16_t height, uint16_t bits, const std::string& bytes, uint16_t compression = 1,
                 char mark = 'I')
{
    // The five entries here and three more from strip make the eight that MarksAndByteOrder
    // counts. Tag 262 with value 1 means that 0 is black.
    TiffBuilder b(mark);
    b.shorts(256, {width}).shorts(257, {height}).shorts(258, {bits}).shorts(259, {compression}).shorts(262, {1});
    b.strip(bytes, height);
    return b;
}

struct Files {
    zel_test::TempDir dir{"tiffread"};
    std::string put(const std::string& name, const TiffBuilder& b) const { return dir.write(name, b.build()); }
};

class TiffReadTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test has its own directory object
    // and files of the same name in two tests do not meet.
    Files files;
};

// The caller owns the elements: the tests call Release by hand at their end.
CDT_Matrix<unsigned char> matrix(int rows, int cols)
{
    CDT_Matrix<unsigned char> m;
    m.Alloc(rows, cols);
    return m;
}

}  // namespace

TEST_F(TiffReadTest, MarksAndByteOrder)
{
    // A lower-case mark reads in its order and is kept; any other first byte is no TIFF (0).
    for (char mark : {'I', 'i', 'M', 'm'}) {
        CDT_TifHead h;
        ASSERT_EQ(h.read(files.put("mark.tif", grey(3, 2, 8, "abcdef", 1, mark)).c_str()), 1) << mark;
        EXPECT_EQ(h.byte_order, mark);
        EXPECT_EQ(h.width, 3);
        EXPECT_EQ(h.height, 2);
        EXPECT_EQ(h.version, 42);
        EXPECT_EQ(h.entry_count, 8);
        // The directory follows the 8 bytes of the file header and the 6 pixel bytes.
        EXPECT_EQ(h.directory_offset, 8 + 6);
        // Directory start 14, two bytes for the entry count and 8 entries of 12 bytes give 112,
        // the place right behind the last entry.
        EXPECT_EQ(h.headder_end(), 14 + 12 * 8 + 2);
        EXPECT_EQ(h.strip_count, 1);
        EXPECT_EQ(h.strip_offsets[0], 8u);
        EXPECT_EQ(h.rows_per_strip, 2);
    }
    CDT_TifHead h;
    std::string bytes = grey(3, 2, 8, "abcdef").build();
    // Only the first byte changes, so the 0 below comes from the mark alone. The three reads tell
    // apart a wrong mark (0), a file too short for a header (40) and a file that cannot be opened
    // (42).
    bytes[0] = 'X';
    EXPECT_EQ(h.read(files.dir.write("x.tif", bytes).c_str()), 0);
    EXPECT_EQ(h.read(files.dir.write("short.tif", "I").c_str()), 40);
    EXPECT_EQ(h.read(files.dir.file("missing.tif").c_str()), 42);
}

TEST_F(TiffReadTest, SizesBeyondSixteenBitsAreRefused)
{
    TiffBuilder b;
    // 70000 does not fit a 16-bit entry, so the width is written as a 32-bit one. libtiff accepts
    // it; the refusal is that of the header's 16-bit members, whose limit is 65535.
    b.longs(256, {70000}).shorts(257, {1}).shorts(258, {8}).shorts(262, {1});
    b.strip(std::string(70000, '\0'), 1);
    CDT_TifHead h;
    EXPECT_EQ(h.read(files.put("wide.tif", b).c_str()), 44);
}

TEST_F(TiffReadTest, PixelPitchFromUnitAndResolution)
{
    struct Case {
        int unit;  // -1: no ResolutionUnit entry
        uint32_t xn, xd, yn, yd;
        double pitch_x, pitch_y;
    };
    // The float 25.4f widened to double differs from the double 25.4, and by more than
    // EXPECT_DOUBLE_EQ allows, so the expected values must start from the same float.
    const double inch = static_cast<double>(25.4f);
    // Pitches are in millimetres for inches and centimetres: 100 pixels per centimetre give 10 /
    // 100 = 0.1. With unit 1 the resolution itself is the pitch, so 1/4 gives 0.25 and 3/1 gives
    // 3.
    const Case cases[] = {
        {-1, 0, 0, 0, 0, inch, inch},  // no resolution tags at all
        {2, 300, 1, 300, 1, inch / 300, inch / 300},
        {3, 100, 1, 0, 1, 0.1, 1.0},  // a zero resolution gives 1
        {1, 1, 4, 3, 1, 0.25, 3.0},
        {-1, 600, 1, 1200, 1, inch / 600, inch / 1200},
        {2, 1, 0, 7, 0, 1.0, 1.0},  // a zero denominator reads as 0
    };
    for (const Case& c : cases) {
        TiffBuilder b = grey(2, 1, 8, "ab");
        // Only the first case has zeros for both xn and xd and so gets no resolution entries; the
        // case with 1/0 still writes them, to test the zero denominator.
        if (c.xd || c.xn) b.rational(282, c.xn, c.xd).rational(283, c.yn, c.yd);
        if (c.unit >= 0) b.shorts(296, {static_cast<uint16_t>(c.unit)});
        CDT_TifHead h;
        ASSERT_EQ(h.read(files.put("res.tif", b).c_str()), 1);
        // The member keeps 0xFFFF when the entry is missing, although the pitch is then worked out
        // as for inches.
        EXPECT_EQ(h.resolution_unit, c.unit >= 0 ? c.unit : 0xFFFF);
        EXPECT_DOUBLE_EQ(h.pitch_x, c.pitch_x) << c.unit << " " << c.xn;
        EXPECT_DOUBLE_EQ(h.pitch_y, c.pitch_y) << c.unit << " " << c.yn;
        const Cp_dbl2 p = h.ppt_resolution();
        // Compared exactly: read stores what ppt_resolution returns, and a second call on the same
        // members must give the same bits.
        EXPECT_EQ(p.x, h.pitch_x);
        EXPECT_EQ(p.y, h.pitch_y);
    }
}

TEST_F(TiffReadTest, ResolutionsAreTheStoredFractionsExactly)
{
    // libtiff hands out a float (1/3 as 0.3333333432674408); the member is the exact quotient.
    TiffBuilder b = grey(2, 1, 8, "ab");
    b.rational(282, 1, 3).rational(283, 2540, 7).shorts(296, {1});
    CDT_TifHead h;
    ASSERT_EQ(h.read(files.put("third.tif", b).c_str()), 1);
    // An exact comparison is right here. Both sides are one double division of the same two
    // integers, while a value that had passed through a float would differ from about the eighth
    // digit on.
    EXPECT_EQ(h.x_resolution, 1.0 / 3.0);
    EXPECT_EQ(h.y_resolution, 2540.0 / 7.0);
}

TEST_F(TiffReadTest, ColorMapFillsItsEntriesAndLeavesTheRestBlack)
{
    // A 4-bit palette image: 16 x 3 values fill entries 0 ... 15.
    std::vector<uint16_t> map;
    // A TIFF colour map holds all reds, then all greens, then all blues. Adding 1000 per colour
    // shows a mix-up of the planes: entry 15 has to be 16, 1016 and 2016.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 16; ++k) map.push_back(static_cast<uint16_t>(1000 * c + k + 1));
    TiffBuilder b;
    b.shorts(256, {2}).shorts(257, {1}).shorts(258, {4}).shorts(262, {3}).shorts(320, map);
    // One byte holds both 4-bit pixels of the row, 1 and 2.
    b.strip("\x12", 1);
    CDT_TifHead h;
    ASSERT_EQ(h.read(files.put("map.tif", b).c_str()), 1);
    EXPECT_EQ(h.color_map_flag, 1);
    // The count is that of the whole table, not of the 16 entries the file fills.
    EXPECT_EQ(h.color_count, 256u);
    EXPECT_EQ(h.image_kind, 1);
    EXPECT_EQ(h.color_table[15].red, 16);
    EXPECT_EQ(h.color_table[15].green, 1016);
    EXPECT_EQ(h.color_table[15].blue, 2016);
    for (int k = 16; k < 256; ++k) EXPECT_EQ(h.color_table[k], CDT_TifColorTbl{}) << k;
}

TEST_F(TiffReadTest, WithoutColorMapTheTableIsTheGreyRamp)
{
    struct Case {
        uint16_t bits, photometric;
        int entry;
        uint16_t grey;
    };
    // With 8 bits entry 1 is 65535 / 255 = 257. With 4 bits entry 15 is white and entry 16, beyond
    // the 16 levels, is 0. Photometric 0 turns the ramp round, so for 1 bit entry 0 is white and
    // entry 1 black.
    const Case cases[] = {{8, 1, 255, 65535}, {8, 1, 1, 257}, {4, 1, 15, 65535}, {4, 1, 16, 0},
                          {1, 1, 1, 65535},   {1, 0, 1, 0},   {1, 0, 0, 65535}};
    for (const Case& c : cases) {
        TiffBuilder b;
        b.shorts(256, {1}).shorts(257, {1}).shorts(258, {c.bits}).shorts(262, {c.photometric}).strip("\0", 1);
        CDT_TifHead h;
        ASSERT_EQ(h.read(files.put("ramp.tif", b).c_str()), 1);
        EXPECT_EQ(h.color_map_flag, 0);
        EXPECT_EQ(h.color_count, 0u);
        EXPECT_EQ(h.image_kind, 2);
        EXPECT_EQ(h.color_table[c.entry].red, c.grey) << c.bits << " " << c.photometric << " " << c.entry;
        EXPECT_EQ(h.color_table[c.entry].blue, c.grey);
    }
}

TEST_F(TiffReadTest, TileGridAndTileArraysBeforeOtherEntries)
{
    TiffBuilder b;
    // One byte per tile is far too little for 256 x 256 pixels, but reading the header decodes no
    // tile and takes the counts as stored.
    std::vector<uint32_t> offsets(12), counts(12, 1);
    const uint32_t at = b.data(std::string(12, '\x05'));
    for (int i = 0; i < 12; ++i) offsets[i] = at + i;
    b.longs(324, offsets).longs(325, counts);  // first, before the size entries
    b.shorts(256, {1000}).shorts(257, {700}).shorts(258, {8}).shorts(259, {1}).shorts(262, {1});
    b.shorts(322, {256}).shorts(323, {256});
    CDT_TifHead h;
    ASSERT_EQ(h.read(files.put("tiles.tif", b).c_str()), 1);
    EXPECT_EQ(h.strip_flag, 0);
    // Rounded up: (1000 + 255) / 256 = 4 across and (700 + 255) / 256 = 3 down, which matches the
    // 12 offsets in the file.
    EXPECT_EQ(h.tiles_across, 4);
    EXPECT_EQ(h.tiles_down, 3);
    EXPECT_EQ(h.tile_total, 12);
    EXPECT_EQ(h.pixels_per_tile, 65536);
    EXPECT_EQ(h.width, 1000);
    EXPECT_EQ(h.bits_per_sample[0], 8);
    ASSERT_EQ(h.tile_offset_count, 12);
    // The last offset shows that the whole array was copied, and in order.
    EXPECT_EQ(h.tile_offsets[11], at + 11);
    EXPECT_EQ(h.tile_byte_counts[0], 1u);
    EXPECT_EQ(h.strip_count, 1);  // the strip arrays keep their defaults
    EXPECT_EQ(h.strip_offsets[0], 1u);
}

TEST_F(TiffReadTest, SoftwareAndSampleCounts)
{
    TiffBuilder b;
    // BitsPerSample holds one value per sample here, so all three members get 8; with a single
    // value bits_per_sample[2] would keep its default.
    b.shorts(256, {1}).shorts(257, {1}).shorts(258, {8, 8, 8}).shorts(277, {3}).shorts(262, {2});
    b.ascii(305, std::string(300, 's')).strip("abc", 1);
    CDT_TifHead h;
    ASSERT_EQ(h.read(files.put("rgb.tif", b).c_str()), 1);
    EXPECT_EQ(h.samples_per_pixel, 3);
    EXPECT_EQ(h.bits_per_sample[2], 8);
    // The 300 characters are cut to 255, which leaves room for the terminating zero.
    EXPECT_EQ(std::strlen(h.software), 255u);
}

// ---- LoadInputBuff ----

TEST_F(TiffReadTest, FourBitRowsStartOnByteBoundaries)
{
    // Width 5: three bytes a row, the last nibble filler. 0xAB gives 10 then 11.
    const std::string rows = "\xAB\xCD\xE0\x12\x34\x50";
    CDT_TifHead h;
    // Five 4-bit pixels take 20 bits, padded to 3 bytes. A reader that ran on without the padding
    // would take the filler 0 as the first pixel of the second row.
    const std::string path = files.put("nibbles.tif", grey(5, 2, 4, rows));
    ASSERT_EQ(h.read(path.c_str()), 1);
    CDT_Matrix<unsigned char> m = matrix(2, 5);
    ASSERT_EQ(h.LoadInputBuff(path.c_str(), m, nullptr), 1);
    const unsigned char want[2][5] = {{10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(m.data[r][c], want[r][c]) << r << "," << c;
    m.Release();
}

// The packed bytes are written as separate literals because a \x escape takes in every hexadecimal
// digit that follows: \x02abc in one piece would be a single number.
TEST_F(TiffReadTest, PackBitsMinus128EndsTheStrip)
{
    // Row 0 by a literal run, row 1 by a repeat, then -128: rows 2 and 3 keep the prefill 2, even
    // though bytes follow (libtiff would skip the -128 and decode them).
    const std::string packed = std::string(
        "\x02"
        "abc"
        "\xFE"
        "z"
        "\x80"
        "\x02"
        "xyz"
        "\x02"
        "uvw",
        14);
    CDT_TifHead h;
    // 32773 is the TIFF code for PackBits. The header 0xFE is -2 as a signed byte and repeats the
    // next byte 1 + 2 = 3 times, one full row of z.
    const std::string path = files.put("pack.tif", grey(3, 4, 8, packed, 32773));
    ASSERT_EQ(h.read(path.c_str()), 1);
    CDT_Matrix<unsigned char> m = matrix(4, 3);
    ASSERT_EQ(h.LoadInputBuff(path.c_str(), m, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data[0]), 3), "abc");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data[1]), 3), "zzz");
    for (int r = 2; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.data[r][c], 2);
    m.Release();
}

TEST_F(TiffReadTest, ShortUncompressedStripsDecodeAsFarAsTheyGo)
{
    // Two strips of two rows of 3 bytes; the second holds 4 bytes: row 3 gets one pixel.
    TiffBuilder b;
    b.shorts(256, {3}).shorts(257, {4}).shorts(258, {8}).shorts(262, {1});
    const uint32_t first = b.data("abcdef"), second = b.data("ghij");
    // Tags 273 and 279 hold the strips' offsets and byte counts, 278 the rows per strip; four rows
    // in strips of two make two strips.
    b.longs(273, {first, second}).longs(279, {6, 4}).shorts(278, {2});
    CDT_TifHead h;
    const std::string path = files.put("shortstrip.tif", b);
    ASSERT_EQ(h.read(path.c_str()), 1);
    CDT_Matrix<unsigned char> m = matrix(4, 3);
    // A strip with too few bytes is no failure: the result is still 1, and only the missing pixels
    // keep the prefill.
    ASSERT_EQ(h.LoadInputBuff(path.c_str(), m, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data[2]), 3), "ghi");
    EXPECT_EQ(m.data[3][0], 'j');
    EXPECT_EQ(m.data[3][1], 2);
    EXPECT_EQ(m.data[3][2], 2);
    m.Release();
}

TEST_F(TiffReadTest, WhatIsNotDecodedKeepsTwo)
{
    // A matrix larger than the image, and a second strip that lies outside the file: the first
    // strip's rows are there, every other element is 2, and the failure is 40.
    TiffBuilder b;
    b.shorts(256, {3}).shorts(257, {4}).shorts(258, {8}).shorts(262, {1});
    const uint32_t first = b.data("abcdef");
    // 100000 lies far behind the end of this small file.
    b.longs(273, {first, 100000}).longs(279, {6, 6}).shorts(278, {2});
    CDT_TifHead h;
    const std::string path = files.put("outside.tif", b);
    // Reading the header succeeds, since it checks that offsets fit 32 bits but not that they lie
    // within the file; the failure shows only when the strip is decoded.
    ASSERT_EQ(h.read(path.c_str()), 1);
    CDT_Matrix<unsigned char> m = matrix(5, 4);
    // Fills the matrix with another value first, so that each 2 found later must have been written
    // by LoadInputBuff, also in the column and row outside the image.
    for (int r = 0; r < 5; ++r) std::memset(m.data[r], 'x', 4);
    EXPECT_EQ(h.LoadInputBuff(path.c_str(), m, nullptr), 40);
    // The \2 is an octal escape, the prefill byte 2, here in the fourth column, which the 3-pixel
    // image does not reach.
    const char* want[5] = {"abc\2", "def\2", "\2\2\2\2", "\2\2\2\2", "\2\2\2\2"};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(std::string(reinterpret_cast<char*>(m.data[r]), 4), want[r]) << r;
    m.Release();
}

TEST_F(TiffReadTest, ImagesTheWholeImageReaderDoesNotTake)
{
    struct Case {
        const char* what;
        uint16_t bits, samples, compression;
    };
    const Case cases[] = {{"16 bits", 16, 1, 1}, {"three samples", 8, 3, 1}, {"no such codec", 8, 1, 34999}};
    for (const Case& c : cases) {
        TiffBuilder b;
        // One BitsPerSample value for each sample, as the format asks; tag 262 is then 2 (RGB) for
        // three samples and 1 for one.
        b.shorts(256, {2}).shorts(257, {2}).shorts(258, std::vector<uint16_t>(c.samples, c.bits));
        b.shorts(259, {c.compression}).shorts(262, {c.samples == 3 ? uint16_t{2} : uint16_t{1}});
        b.shorts(277, {c.samples}).strip(std::string(2 * 2 * c.samples * c.bits / 8, 'q'), 2);
        CDT_TifHead h;
        const std::string path = files.put("refused.tif", b);
        // The header reader takes all three files; refusing them is left to the decoder, which
        // knows what it can put into one byte per pixel.
        ASSERT_EQ(h.read(path.c_str()), 1) << c.what;
        CDT_Matrix<unsigned char> m = matrix(2, 2);
        EXPECT_EQ(h.LoadInputBuff(path.c_str(), m, nullptr), 44) << c.what;
        // The prefill is done even when the image is refused, so the caller finds defined elements
        // next to the 44.
        EXPECT_EQ(m.data[1][1], 2) << c.what;
        m.Release();
    }
}

TEST_F(TiffReadTest, HeaderOfAnotherImageIsRefused)
{
    CDT_TifHead h;
    // Both images have six pixels in six bytes, so only the comparison of width and height can
    // tell them apart.
    ASSERT_EQ(h.read(files.put("a.tif", grey(3, 2, 8, "abcdef")).c_str()), 1);
    const std::string other = files.put("b.tif", grey(2, 3, 8, "abcdef"));
    CDT_Matrix<unsigned char> m = matrix(2, 3);
    EXPECT_EQ(h.LoadInputBuff(other.c_str(), m, nullptr), 44);
    EXPECT_EQ(h.LoadInputBuff(files.dir.file("none.tif").c_str(), m, nullptr), 42);
    m.Release();
}

// ---- windows ----

TEST_F(TiffReadTest, WindowsAreClippedToTheImage)
{
    // 4 x 3 image; windows reaching outside on every side read 0 there.
    const std::string pixels = "ABCDEFGHIJKL";
    // The header is read once from the path; the windows below then all read through one open
    // stream, so no call may count on where the previous one left it.
    CDT_TifHead h;
    const std::string path = files.put("win.tif", grey(4, 3, 8, pixels));
    ASSERT_EQ(h.read(path.c_str()), 1);
    FILE* f = std::fopen(path.c_str(), "rb");
    struct Case {
        int row, col;
        // The width comes before the height here, as in read_block's arguments, whereas the
        // position is given as row, then column.
        unsigned cols, rows;
        const char* want;
    };
    // The window at -1, -1 of 3 x 2 has its first row above the image and its second starting left
    // of it: four zeros, then A and B. The last case reaches two columns to the right and one row
    // below, so each row ends in two zeros and the fourth is all zeros.
    const Case cases[] = {
        {0, 0, 4, 3, "ABCDEFGHIJKL"}, {1, 1, 2, 2, "FGJK"}, {-1, -1, 3, 2, "\0\0\0\0AB"},
        {2, 3, 3, 2, "L\0\0\0\0\0"},  {5, 0, 2, 1, "\0\0"}, {0, 0, 6, 4, "ABCD\0\0EFGH\0\0IJKL\0\0\0\0\0\0\0\0"},
    };
    for (const Case& c : cases) {
        // Filled with question marks, so a pixel outside the image passes only if the reader wrote
        // the 0 itself.
        std::string got(c.cols * c.rows, '?');
        ASSERT_EQ(h.read_block(f, got.data(), c.row, c.col, c.cols, c.rows), 1);
        // The length is given because the expected text holds zero bytes, at which a plain C
        // string would end.
        EXPECT_EQ(got, std::string(c.want, c.cols * c.rows)) << c.row << "," << c.col;
        std::string strip(c.cols * c.rows, '?');
        // Calling the strip reader directly has to give the same pixels as read_block does for a
        // strip image.
        EXPECT_EQ(h.strip_read_block(f, strip.data(), c.row, c.col, c.cols, c.rows), 1);
        EXPECT_EQ(strip, got);
    }
    unsigned char tile[4];
    EXPECT_EQ(h.tile_read_block(f, tile, 0, 0, 2, 2), 44);  // a strip image
    unsigned char* rows[1] = {tile};
    // For a strip image this call answers 0, unlike tile_read_block with its 44, so callers cannot
    // test both for the same code.
    EXPECT_EQ(h.read_tile2(f, rows, 0, 0), 0);
    std::fclose(f);
}

// ---- the pieces ----

TEST(TiffPieces, PackBitsDecoderStaysInItsBuffers)
{
    struct Case {
        std::string in;
        size_t out_size;
        std::string want;
    };
    // In the first case header 1 copies two literals and 0xFD, which is -3, repeats c four times:
    // six bytes in a buffer of ten. Lengths are passed with the literals because some hold a zero
    // byte.
    const Case cases[] = {
        {std::string("\x01"
                     "ab"
                     "\xFD"
                     "c",
                     5),
         10, "abcccc"},
        {std::string("\x05"
                     "ab",
                     3),
         10, "ab"},                        // a literal cut by the end of the input
        {std::string("\xFF", 1), 10, ""},  // a repeat without its byte
        {std::string("\x81"
                     "x",
                     2),
         4, "xxxx"},  // 128 copies into 4 bytes
        {std::string("\x80"
                     "\x00"
                     "a",
                     3),
         10, ""},  // -128 first
        {std::string("\x00"
                     "a"
                     "\x7F",
                     3),
         10, "a"},  // 128 literals announced, none there
    };
    for (const Case& c : cases) {
        std::string out(c.out_size, '\0');
        const size_t n = internal::packbits_decode(reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size(),
                                                   reinterpret_cast<unsigned char*>(out.data()), out.size());
        // Only the n bytes reported as written are compared, so the test checks the returned count
        // along with the content.
        EXPECT_EQ(out.substr(0, n), c.want);
    }
}

TEST(TiffPieces, UnpackingSamples)
{
    const unsigned char in[] = {0xB4, 0x1E};  // 1011 0100 0001 1110
    unsigned char out[16] = {};
    // Starts at bit 3 and takes six samples, so the last one comes from the second byte: 1, 0, 1,
    // 0, 0 and then 0.
    ASSERT_EQ(internal::unpack_samples(in, 2, 1, 3, 6, 1, out), 6u);
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{1, 0, 1, 0, 0, 0}));
    // Two bytes hold eight 2-bit samples, 2 3 1 0 0 1 3 2. From index 1 seven are left of the ten
    // asked for, and 7 is returned.
    ASSERT_EQ(internal::unpack_samples(in, 2, 2, 1, 10, 1, out), 7u);  // only 8 samples in 2 bytes
    EXPECT_EQ(std::vector<int>(out, out + 7), (std::vector<int>{3, 1, 0, 0, 1, 3, 2}));
    // A stride of 2 puts the samples in every other byte, as for one channel of interleaved
    // output; hence the even indices below.
    ASSERT_EQ(internal::unpack_samples(in, 2, 4, 0, 4, 2, out), 4u);
    EXPECT_EQ((std::vector<int>{out[0], out[2], out[4], out[6]}), (std::vector<int>{11, 4, 1, 14}));
}
