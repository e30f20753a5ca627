// The hand-laid writer: its bytes, its entry order as tiffdump shows it, and files that libtiff
// and GDAL read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_files.h"
#include "tiff_test_builder.h"
#include "zelsupport/byte_order.h"
#include "zelwincommon/tiff.h"

namespace {

// A grey or RGB map-image header as copy_map_image makes it.
CDT_TifHead map_header(int width, int height, int samples, char mark)
{
    // Only size, sample count, bits and photometric are given; strips, compression and entry count
    // come from copy_map_image. Photometric 2 is RGB, 1 is grey with black as zero.
    CDT_TifHead source;
    source.width = static_cast<uint16_t>(width);
    source.height = static_cast<uint16_t>(height);
    source.samples_per_pixel = static_cast<uint16_t>(samples);
    for (int s = 0; s < samples; ++s) source.bits_per_sample[s] = 8;
    source.photometric = samples == 3 ? 2 : 1;
    CDT_TifHead h;
    EXPECT_EQ(h.copy_map_image(&source), 1);
    // The mark is set last because copy_map_image puts 'I' there itself; set before the call, an
    // 'M' would be lost.
    h.byte_order = mark;
    return h;
}

std::string write_to(const std::string& path, CDT_TifHead& h, int* rc)
{
    FILE* f = std::fopen(path.c_str(), "w+b");
    *rc = h.write(f);
    if (*rc != 41) std::fclose(f);
    return zel_test::slurp(path);
}

// The tags of the first directory in file order, as tiffdump lists them.
std::vector<int> tiffdump_tags(const std::string& path)
{
    std::vector<int> tags;
    std::istringstream in(run_command("tiffdump '" + path + "'"));
    std::string line;
    while (std::getline(in, line)) {
        // "ImageWidth (256) SHORT (3) 1<67>"
        const size_t open = line.find(" ("), close = line.find(") ");
        if (line.find('<') == std::string::npos || open == std::string::npos || close == std::string::npos) continue;
        // In the sample line open is 10 and close is 15, so the three characters from 12 on, 256,
        // are the tag. The digit test below keeps stoi from throwing on other text in brackets.
        const std::string number = line.substr(open + 2, close - open - 2);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            tags.push_back(std::stoi(number));
    }
    return tags;
}

std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }
// One directory entry of 12 bytes: tag and type in two bytes each, count in four, then the field.
// A short field is padded with zeros behind it, so a SHORT 3 is 03 00 00 00 in a little-endian
// file. The field must not exceed four bytes, or 4 - size wraps round.
std::string entry(uint16_t tag, uint16_t type, uint32_t count, const std::string& field)
{
    return le16(tag) + le16(type) + le32(count) + field + std::string(4 - field.size(), '\0');
}

}  // namespace

TEST(TiffWrite, BytesOfASmallMapImage)
{
    zel_test::TempDir dir("tiffwrite");
    CDT_TifHead h = map_header(3, 2, 1, 'I');
    h.resolution_unit = ZEL_TIFF_NO_UNIT;
    h.x_resolution = 300.0;
    h.y_resolution = 72.5;
    int rc = 0;
    const std::string bytes = write_to(dir.file("small.tif"), h, &rc);
    ASSERT_EQ(rc, 1);
    // Header, six blank bytes, 14 entries, no next directory, then each out-of-line value one
    // byte after the last: offsets at 188, counts at 197, the resolutions at 206 and 215.
    std::string want = "II" + le16(42) + le32(14) + std::string(6, '\0') + le16(14);
    want += entry(296, 3, 1, le16(2));  // no unit is written as inch: the same pitch
    want += entry(256, 3, 1, le16(3)) + entry(257, 3, 1, le16(2)) + entry(259, 3, 1, le16(32773));
    // One row per strip gives two strips of three bytes. Their two LONGs take eight bytes, too
    // many for the field, so 273 and 279 hold offsets instead of values.
    want += entry(277, 3, 1, le16(1)) + entry(278, 4, 1, le32(1));
    want += entry(273, 4, 2, le32(188)) + entry(279, 4, 2, le32(197));
    want += entry(284, 3, 1, le16(1)) + entry(274, 3, 1, le16(1)) + entry(262, 3, 1, le16(1));
    want += entry(258, 3, 1, le16(8)) + entry(282, 5, 1, le32(206)) + entry(283, 5, 1, le32(215));
    // The link to a next directory is zero. The directory starts at 14, so the values begin at 14
    // + 2 + 12 * 14 + 4 = 188.
    want += le32(0);
    // Rows start at 8 and 11 and are three bytes long. Each '\0' is the blank byte between values:
    // 188 + 8 = 196 is skipped and the counts start at 197. The resolutions are fractions, 300 as
    // 300/1 and 72.5 as 145/2.
    want += le32(8) + le32(11) + '\0' + le32(3) + le32(3) + '\0' + le32(300) + le32(1) + '\0' + le32(145) + le32(2);
    EXPECT_EQ(bytes, want);
    EXPECT_EQ(h.directory_offset, 14);
    EXPECT_EQ(h.entry_count, 14);
    EXPECT_EQ(h.headder_end(), 14 + 2 + 12 * 14);
}

TEST(TiffWrite, EntriesInTheirOrderForBothMarksAndSampleCounts)
{
    zel_test::TempDir dir("tiffwrite");
    // The tags do not rise by number: 296 stands first and 262 comes after 274. Position matters
    // below, where entry 11 is taken to be 258.
    const std::vector<int> order = {296, 256, 257, 259, 277, 278, 273, 279, 284, 274, 262, 258, 282, 283};
    for (char mark : {'I', 'M'})
        for (int samples : {1, 3}) {
            SCOPED_TRACE(std::string(1, mark) + std::to_string(samples));
            CDT_TifHead h = map_header(5, 4, samples, mark);
            h.bits_per_sample[0] = 8;
            const std::string path = dir.file("order.tif");
            int rc = 0;
            const std::string bytes = write_to(path, h, &rc);
            ASSERT_EQ(rc, 1);
            EXPECT_EQ(tiffdump_tags(path), order);
            EXPECT_EQ(bytes.substr(0, 2), std::string(2, mark));
            EXPECT_EQ(h.directory_offset, 8 + 5 * 4 * samples);
            // Reading it back gives what was written.
            CDT_TifHead back;
            ASSERT_EQ(back.read(path.c_str()), 1);
            EXPECT_EQ(back.byte_order, mark);
            EXPECT_EQ(back.width, 5);
            EXPECT_EQ(back.height, 4);
            EXPECT_EQ(back.samples_per_pixel, samples);
            EXPECT_EQ(back.bits_per_sample[samples - 1], 8);
            EXPECT_EQ(back.strip_count, 4);
            EXPECT_EQ(back.strip_offsets[3], static_cast<uint32_t>(8 + 3 * 5 * samples));
            if (samples == 3) {
                // The three bits values are the file's last six bytes, the entry pointing at them.
                const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
                // Past the two-byte count and eleven entries stands 258, and its field is eight
                // bytes into it: for RGB 68 + 2 + 132 + 8 = 210.
                const size_t field = static_cast<size_t>(h.directory_offset) + 2 + 12 * 11 + 8;
                // Inside this block order means the byte order and hides the tag list. The values
                // are decoded by the file's own mark, high byte first for 'M'.
                const auto order = mark == 'M' ? zelsupport::ByteOrder::big : zelsupport::ByteOrder::little;
                EXPECT_EQ(zelsupport::decode<uint32_t>(b + field, order), bytes.size() - 6);
                EXPECT_EQ(zelsupport::decode<uint16_t>(b + bytes.size() - 2, order), 8);
            }
        }
}

TEST(TiffWrite, ColourMapIsAFifteenthEntryThatGdalReads)
{
    zel_test::TempDir dir("tiffwrite");
    CDT_TifHead h = map_header(4, 3, 1, 'I');
    h.photometric = 3;
    h.color_map_flag = 1;
    h.color_count = 256;
    // Multiplying by 257 spreads a byte over 16 bits: 200 becomes 51400, 0xC8C8, whose high byte
    // is 200 again. Red rises, green falls and blue stays 0.
    for (int k = 0; k < 256; ++k)
        h.color_table[k] = CDT_TifColorTbl{static_cast<uint16_t>(k * 257), static_cast<uint16_t>((255 - k) * 257), 0};
    // copy_map_image has chosen 32773, PackBits, under which a reader would take the raw rows as
    // packed runs.
    h.compression = 1;  // the rows are put uncompressed below
    const std::string path = dir.file("palette.tif");
    int rc = 0;
    write_to(path, h, &rc);
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(h.entry_count, 15);
    FILE* f = std::fopen(path.c_str(), "r+b");
    for (int r = 0; r < 3; ++r) {
        const unsigned char row[4] = {static_cast<uint8_t>(10 * r), static_cast<uint8_t>(10 * r + 1), 200, 255};
        // Each strip is one row of four bytes in the blank area, at 8, 12 and 16, so filling them
        // leaves the directory at 20 untouched.
        std::fseek(f, h.strip_offsets[r], SEEK_SET);
        std::fwrite(row, 1, 4, f);
    }
    std::fclose(f);
    std::vector<int> tags = tiffdump_tags(path);
    ASSERT_EQ(tags.size(), 15u);
    EXPECT_EQ(tags.back(), 320);
    run_command("tiffinfo '" + path + "' >/dev/null 2>&1");
    const std::string gdal = run_command(
        "/usr/bin/python3 -c \"from osgeo import gdal; gdal.PushErrorHandler('CPLQuietErrorHandler'); d = gdal.Open('" +
        path +
        "'); b = d.GetRasterBand(1); t = b.GetColorTable(); print(b.ReadAsArray().tolist(), t.GetCount(), "
        "t.GetColorEntry(200)[:3], t.GetColorEntry(10)[:3])\"");
    // GDAL gives the colours in 8 bits: index 200 has red 200 and green 255 - 200 = 55, index 10
    // has 10 and 245.
    EXPECT_EQ(gdal, "[[0, 1, 200, 255], [10, 11, 200, 255], [20, 21, 200, 255]] 256 (200, 55, 0) (10, 245, 0)\n");
}

TEST(TiffWrite, RefusedHeaders)
{
    zel_test::TempDir dir("tiffwrite");
    int rc = 0;
    CDT_TifHead lower = map_header(2, 2, 1, 'i');
    write_to(dir.file("a.tif"), lower, &rc);
    EXPECT_EQ(rc, 0);
    CDT_TifHead two = map_header(2, 2, 1, 'I');
    // Set after the copy, so it is write that meets the two samples and must refuse them.
    two.samples_per_pixel = 2;
    write_to(dir.file("b.tif"), two, &rc);
    EXPECT_EQ(rc, 0);
    CDT_TifHead huge = map_header(65535, 65535, 1, 'I');  // 4 GiB of blank area
    write_to(dir.file("c.tif"), huge, &rc);
    EXPECT_EQ(rc, 0);
    // Nothing may be written before the refusal: the file that fopen made is still empty.
    EXPECT_EQ(zel_test::slurp(dir.file("c.tif")).size(), 0u);
}

TEST(TiffWrite, TagWritersInlineOrOutOfLine)
{
    zel_test::TempDir dir("tiffwrite");
    FILE* f = std::fopen(dir.file("tags.tif").c_str(), "w+b");
    // The next out-of-line value goes one byte past end, so the first lands at 100. Eight entries
    // from byte 2 on reach to 98, so no value lies over an entry. Values of four bytes or fewer go
    // into the field and leave end as it is.
    int64_t end = 99;
    const uint16_t two[2] = {7, 9}, three[3] = {1, 2, 3};
    const uint32_t one[1] = {0xA1B2C3D4};
    const double fractions[4] = {1.0 / 3.0, 25.4, 0.0, -2.0};
    // The pointer's type picks the overload and with it the type number: char gives 1, uint16_t 3
    // and uint32_t 4, while doubles go out as fractions.
    ASSERT_EQ(tiff_write_tag(f, 0, 0, 270, 4, "abcd", &end), 1);
    ASSERT_EQ(tiff_write_tag(f, 0, 1, 271, 5, "abcde", &end), 1);  // at 100, end 105
    ASSERT_EQ(tiff_write_tag(f, 0, 2, 300, 2, two, &end), 1);
    ASSERT_EQ(tiff_write_tag(f, 0, 3, 301, 3, three, &end), 1);  // at 106, end 112
    ASSERT_EQ(tiff_write_tag(f, 0, 4, 302, 1, one, &end), 1);
    ASSERT_EQ(tiff_write_tag(f, 0, 5, 303, 4, fractions, &end), 1);  // at 113, end 145
    ASSERT_EQ(tiff_write_tag(f, 0, 6, 304, ZEL_TIFF_LONG, 1, nullptr, 0, 77, 0.0, &end), 1);
    ASSERT_EQ(tiff_write_tag(f, 0, 7, 305, ZEL_TIFF_RATIONAL, 1, nullptr, 0, 0, 2.5, &end), 1);
    // Byte 94 is the field of entry 7. Index 0 puts its short at the end of the file and that
    // position, 145, into the field; index 1 follows two bytes on.
    ASSERT_EQ(tiff_write_tab_shts(f, 2 + 12 * 7 + 8, 0, 11), 1);
    ASSERT_EQ(tiff_write_tab_shts(f, 2 + 12 * 7 + 8, 1, 12), 1);
    std::fclose(f);
    const std::string b = zel_test::slurp(dir.file("tags.tif"));
    EXPECT_EQ(end, 145);
    EXPECT_EQ(b.substr(2, 12), entry(270, 1, 4, "abcd"));
    EXPECT_EQ(b.substr(14, 12), entry(271, 1, 5, le32(100)));
    EXPECT_EQ(b.substr(100, 5), "abcde");
    EXPECT_EQ(b.substr(26, 12), entry(300, 3, 2, le16(7) + le16(9)));
    EXPECT_EQ(b.substr(38, 12), entry(301, 3, 3, le32(106)));
    EXPECT_EQ(b.substr(106, 6), le16(1) + le16(2) + le16(3));
    EXPECT_EQ(b.substr(50, 12), entry(302, 4, 1, le32(0xA1B2C3D4)));
    // 1/3 exactly, 25.4 as 127/5, nothing that is not positive.
    EXPECT_EQ(b.substr(113, 32), le32(1) + le32(3) + le32(127) + le32(5) + le32(0) + le32(1) + le32(0) + le32(1));
    EXPECT_EQ(b.substr(74, 12), entry(304, 4, 1, le32(77)));
    // The general form leaves its own field's position as a placeholder for the caller ...
    EXPECT_EQ(b.substr(86, 12), entry(305, 5, 1, le32(145)));
    // ... which the table of shorts then takes: it starts at the end of the file.
    EXPECT_EQ(b.size(), 145u + 4);
    EXPECT_EQ(b.substr(145), le16(11) + le16(12));
}

TEST(TiffWrite, MapImageHeaderAndCopies)
{
    zel_test::TempDir dir("tiffwrite");
    zel_test::TiffBuilder b;
    b.shorts(256, {40}).shorts(257, {30}).shorts(258, {8}).shorts(262, {1}).shorts(322, {16}).shorts(323, {16});
    b.longs(324, std::vector<uint32_t>(6, 8)).longs(325, std::vector<uint32_t>(6, 1));
    b.rational(282, 400, 1).rational(283, 400, 1).shorts(296, {2});
    CDT_TifHead tiled;
    ASSERT_EQ(tiled.read(dir.write("t.tif", b.build()).c_str()), 1);
    ASSERT_EQ(tiled.strip_flag, 0);

    CDT_TifHead map;
    ASSERT_EQ(map.copy_map_image(&tiled, 5, 7), 1);
    EXPECT_EQ(map.width, 5);
    EXPECT_EQ(map.height, 7);
    EXPECT_EQ(map.byte_order, 'I');
    EXPECT_EQ(map.compression, 32773);
    EXPECT_EQ(map.entry_count, 14);
    EXPECT_EQ(map.rows_per_strip, 1);
    EXPECT_EQ(map.strip_flag, 1);
    EXPECT_EQ(map.tile_offsets, nullptr);
    EXPECT_EQ(map.tile_offset_count, 0);
    EXPECT_EQ(map.tile_width, 0u);
    ASSERT_EQ(map.strip_count, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(map.strip_offsets[i], static_cast<uint32_t>(8 + 5 * i));
        EXPECT_EQ(map.strip_byte_counts[i], 5u);
    }
    EXPECT_EQ(map.pitch_x, tiled.pitch_x);  // copies carry the pitch
    EXPECT_GT(std::strlen(map.software), 0u);
    // A size of 0 and one that does not fit 16 bits are refused, and the header keeps its strips:
    // the copies made next still see seven of them, the first at 8.
    EXPECT_EQ(map.copy_map_image(&tiled, 0, 7), 0);
    EXPECT_EQ(map.copy_map_image(&tiled, 70000, 7), 0);

    CDT_TifHead copy(map), assigned;
    assigned = map;
    // Changed after both copies were made: with a shared array they would show 12345 too.
    map.strip_offsets[0] = 12345;
    EXPECT_EQ(copy.strip_offsets[0], 8u);
    EXPECT_EQ(assigned.strip_offsets[0], 8u);
    EXPECT_EQ(assigned.strip_count, 7);
}

TEST(TiffGeometry, ExtentConversionsAndNearestColour)
{
    CDT_TifHead h;
    h.width = 100;
    h.height = 50;
    // Locations are those of pixel centres, with the first pixel at (0, 0) and y falling by row.
    // The extent reaches half a pixel, 0.25, further: x from -0.25 to 99 * 0.5 + 0.25 = 49.75, y
    // down to -24.5 - 0.25 = -24.75.
    h.pitch_x = h.pitch_y = 0.5;
    Cp_dbl2 lo, hi;
    h.image_extent(&lo, &hi);
    EXPECT_DOUBLE_EQ(lo.x, -0.25);
    EXPECT_DOUBLE_EQ(lo.y, -24.75);
    EXPECT_DOUBLE_EQ(hi.x, 49.75);
    EXPECT_DOUBLE_EQ(hi.y, 0.25);
    const Cp_dbl2 at(3.0, -2.0);
    const Cp_dbl2 px = h.ImageLocToPixelCoo(&at);
    EXPECT_DOUBLE_EQ(px.x, 6.0);
    EXPECT_DOUBLE_EQ(px.y, 4.0);
    EXPECT_DOUBLE_EQ(h.dImageXCooToPixCol(3.0), 6.0);
    EXPECT_DOUBLE_EQ(h.dImageYCooToPixRow(-2.0), 4.0);

    EXPECT_EQ(h.ucGetWhitePix(), 0);  // no colour map
    h.color_map_flag = 1;
    h.color_count = 256;
    for (CDT_TifColorTbl& c : h.color_table) c = CDT_TifColorTbl{100, 100, 100};
    h.color_table[7] = CDT_TifColorTbl{0, 65000, 65000};
    h.color_table[9] = CDT_TifColorTbl{0, 65000, 65000};  // a tie: the lower index
    h.color_table[200] = CDT_TifColorTbl{65535, 65535, 65535};
    EXPECT_EQ(h.ucGetMarinePix(), 7);
    EXPECT_EQ(h.ucGetWhitePix(), 200);
    // Distances beyond 32 bits: (65535^2) x 3 is compared in full.
    h.color_table[3] = CDT_TifColorTbl{65535, 0, 0};
    // Entry 3 is off by 0, 1 and 1, a squared distance of 2, while white is off by 2 * 65534 *
    // 65534, about 8.6 thousand million, which would wrap in 32 bits.
    EXPECT_EQ(h.ucGetNearestPix({65535, 1, 1}), 3);

    CDT_TifHead other(h);
    EXPECT_EQ(h.sIdenticalColorTbl(&other), 1);
    other.color_table[255].blue = 1;
    EXPECT_EQ(h.sIdenticalColorTbl(&other), 0);
}

TEST(TiffPptHead, TiledImageHeaderFromTheTiffHeader)
{
    zel_test::TempDir dir("tiffppt");
    std::vector<uint16_t> map;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k)
            map.push_back(static_cast<uint16_t>(c == 0 ? k * 257 : c == 1 ? 0x1234 : 65535 - 256 * k));
    zel_test::TiffBuilder palette;
    palette.shorts(256, {7}).shorts(257, {5}).shorts(258, {8}).shorts(262, {3}).shorts(320, map);
    palette.rational(282, 400, 1).rational(283, 200, 1).shorts(296, {2}).strip(std::string(35, 'p'), 5);
    CDT_TifHead h;
    ASSERT_EQ(h.read(dir.write("p.tif", palette.build()).c_str()), 1);
    Cp_ppt_head ppt;  // without its heap members: they are made
    h.ppt_head(&ppt);
    EXPECT_EQ(ppt.nrows, 5);
    EXPECT_EQ(ppt.original_nrows, 5);
    EXPECT_EQ(ppt.ncols, 7);
    EXPECT_EQ(ppt.original_ncols, 7);
    // 25.4f is widened to double for the division and the quotient rounded to float. The
    // comparison is exact, so 25.4 in place of 25.4f could miss by the last bit.
    EXPECT_EQ(ppt.dim_x, static_cast<float>(25.4f / 400.0));
    EXPECT_EQ(ppt.dim_y, static_cast<float>(25.4f / 200.0));
    EXPECT_EQ(ppt.ulmap_x, 0.0f);
    EXPECT_EQ(ppt.nbands, 1);
    EXPECT_EQ(ppt.nbits, 8);
    EXPECT_EQ(ppt.color_table, 8208);
    ASSERT_NE(ppt.red, nullptr);
    // Each 16-bit value is cut to its high byte: 200 * 257 = 0xC8C8 gives 200 and 0x1234 gives
    // 0x12.
    EXPECT_EQ(ppt.red[200], 200);
    EXPECT_EQ(ppt.green[3], 0x12);
    EXPECT_EQ(ppt.blue[10], 0xF5);  // the high byte of 0xF5FF
    ASSERT_NE(ppt.affin, nullptr);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ppt.affin[r][c], ZEL_UNSET);

    // RGB: the samples as bands, no table; 4 bits leave the bits as they were.
    zel_test::TiffBuilder rgb;
    rgb.shorts(256, {2}).shorts(257, {1}).shorts(258, {8, 8, 8}).shorts(277, {3}).shorts(262, {2}).strip("rgbrgb", 1);
    ASSERT_EQ(h.read(dir.write("rgb.tif", rgb.build()).c_str()), 1);
    h.ppt_head(&ppt);
    EXPECT_EQ(ppt.nbands, 3);
    EXPECT_EQ(ppt.color_table, 0);
    zel_test::TiffBuilder nibbles;
    nibbles.shorts(256, {2}).shorts(257, {1}).shorts(258, {4}).shorts(262, {1}).strip("\x12", 1);
    ASSERT_EQ(h.read(dir.write("g4.tif", nibbles.build()).c_str()), 1);
    // 16 comes from none of the files read here, so finding it again shows that the call did not
    // write the field.
    ppt.nbits = 16;
    h.ppt_head(&ppt);
    EXPECT_EQ(ppt.nbits, 16);
    EXPECT_EQ(ppt.nbands, 1);
    ppt.release();
}
