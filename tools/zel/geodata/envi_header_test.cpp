/*
 * Checks the header parser on texts held in the code, then against GDAL itself in both directions.
 * The first tests cover a full header, a shifted reference pixel with defaults, and the reason
 * given for each kind of bad input. The last two run external commands, so they need the GDAL
 * command-line tools, and one also needs python3 with the osgeo module. They work in a temporary
 * directory of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "envi_header.h"
#include "run_command.h"
#include "test_files.h"

using zelgeo::EnviHeader;
using zelgeo::Interleave;
using zelgeo::parse_envi_header;

namespace {

// As gdal_translate -of ENVI writes it: blanks after keys, braces spanning lines.
const char kGdalHeader[] =
    "ENVI\n"
    "description = {\n"
    "envi_bsq.raw}\n"
    "samples = 700\n"
    "lines   = 500\n"
    "bands   = 3\n"
    "header offset = 0\n"
    "file type = ENVI Standard\n"
    "data type = 12\n"
    "interleave = bil\n"
    "byte order = 1\n"
    "map info = {UTM, 1, 1, -35000.5, 120000.75, 0.25, 0.5, 54, North,WGS-84}\n"
    "coordinate system string = {PROJCS[\"WGS_1984_UTM_Zone_54N\",GEOGCS[\"GCS_WGS_1984\"]]}\n"
    "band names = {\n"
    "Band 1,\n"
    "Band 2,\n"
    "Band 3}\n";

// The sample has uneven blanks before '=', values over several lines and keys the parser has no
// field for, all in one text.
TEST(EnviHeader, ReadsWhatGdalWrites)
{
    EnviHeader h;
    ASSERT_EQ(parse_envi_header(kGdalHeader, &h), "");
    EXPECT_EQ(h.samples, 700);
    EXPECT_EQ(h.lines, 500);
    EXPECT_EQ(h.bands, 3);
    EXPECT_EQ(h.data_type, 12);
    EXPECT_EQ(h.sample_bytes(), 2);
    EXPECT_EQ(h.interleave, Interleave::bil);
    EXPECT_EQ(h.byte_order, 1);
    ASSERT_TRUE(h.has_map_info);
    EXPECT_EQ(h.map_info.projection, "UTM");
    // The header has "North,WGS-84" without a blank; the fields are split, trimmed and joined
    // again with ", ", so the spacing comes out even.
    EXPECT_EQ(h.map_info.rest, "54, North, WGS-84");
    // The map keeps the braces and turns each line end into one blank, unlike coordinate_system,
    // which is stored without its braces.
    EXPECT_EQ(h.fields.at("band names"), "{ Band 1, Band 2, Band 3}");
    EXPECT_EQ(h.coordinate_system, "PROJCS[\"WGS_1984_UTM_Zone_54N\",GEOGCS[\"GCS_WGS_1984\"]]");
    zelgeo::Georef g = zelgeo::georef_of(h);
    EXPECT_TRUE(g.known);
    // The reference pixel is (1, 1), so the map position passes through unchanged and exact
    // comparison is fair.
    EXPECT_EQ(g.origin_x, -35000.5);
    EXPECT_EQ(g.origin_y, 120000.75);
    EXPECT_EQ(g.pixel_y, 0.5);
}

// The text also has CR LF line ends, no blanks around '=' and the key "Map  Info" with capitals
// and two blanks, which must still be found as "map info".
TEST(EnviHeader, ReferencePixelAnywhereGivesTheOuterCorner)
{
    EnviHeader h;
    ASSERT_EQ(parse_envi_header("ENVI\r\nsamples=4\r\nlines=3\r\nbands=1\r\ndata type=1\r\n"
                                "Map  Info = {Arbitrary, 1.5, 2.5, 100.0, 50.0, 2.0, 4.0}\r\n",
                                &h),
              "");
    zelgeo::Georef g = zelgeo::georef_of(h);
    // x is 100 - (1.5 - 1) * 2 = 99 and y is 50 + (2.5 - 1) * 4 = 56, the signs differing because
    // rows run down the map.
    EXPECT_DOUBLE_EQ(g.origin_x, 99.0);  // half a pixel to the left of the first pixel's centre
    EXPECT_DOUBLE_EQ(g.origin_y, 56.0);  // one and a half pixels up
    // The interleave, byte order and offset are not in the text, so these are the defaults.
    EXPECT_EQ(h.interleave, Interleave::bsq);
    EXPECT_EQ(h.byte_order, 0);
    EXPECT_EQ(h.header_offset, 0);
}

// After the first two, each case spoils one entry of an otherwise complete header, so the reason
// can only come from the check it is meant for.
TEST(EnviHeader, RefusesWhatItCannotRead)
{
    struct Case {
        const char* text;
        const char* reason_part;
    };
    const Case cases[] = {
        {"", "empty"},
        {"samples = 3\n", "does not start with 'ENVI'"},
        {"ENVI\nlines = 3\nbands = 1\ndata type = 1\n", "no 'samples'"},
        {"ENVI\nsamples = 0\nlines = 3\nbands = 1\ndata type = 1\n", "'samples' is 0"},
        {"ENVI\nsamples = 3x\nlines = 3\nbands = 1\ndata type = 1\n", "not a whole number"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 4\n", "data type 4"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\ninterleave = bsx\n", "interleave"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\nbyte order = 2\n", "'byte order'"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\ndescription = {never closed\n", "never closes"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\nmap info = {UTM, 1, 1, 5, 5}\n", "pixel size"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\nmap info = {UTM, 1, 1, 5, 5, -1, 1}\n",
         "not positive"},
        {"ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\nmap info = {UTM, 1, a, 5, 5, 1, 1}\n", "no number"},
    };
    // Only a fragment of the reason is compared, which leaves the rest of the wording free to
    // change.
    for (const Case& c : cases) {
        EnviHeader h;
        std::string why = parse_envi_header(c.text, &h);
        EXPECT_NE(why.find(c.reason_part), std::string::npos) << c.text << " -> " << why;
    }
    EnviHeader h;
    // The rotation is the eighth field, after the seven required ones, and "30." with a bare point
    // must be read as a number.
    ASSERT_EQ(parse_envi_header("ENVI\nsamples = 3\nlines = 3\nbands = 1\ndata type = 1\n"
                                "map info = {UTM, 1, 1, 5, 5, 1, 1, rotation=30.}\n",
                                &h),
              "");
    EXPECT_EQ(h.map_info.rotation, 30.0);
}

TEST(EnviHeader, GdalHeadersOfEveryInterleaveAndItsGeotransformAgree)
{
    zel_test::TempDir dir;
    // Unequal sides of 37 and 23 reveal samples and lines that were swapped. The geotransform uses
    // multiples of an eighth, which doubles hold exactly, so the comparisons below need no
    // tolerance.
    std::string script =
        dir.write("make.py",
                  "import sys\n"
                  "from osgeo import gdal\n"
                  "ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], 37, 23, 3, gdal.GDT_UInt16)\n"
                  "ds.SetGeoTransform((1000.5, 0.125, 0, -2000.25, 0, -0.375))\n"
                  "ds = None\n");
    run_command("/usr/bin/python3 " + script + " " + dir.file("s.tif"));
    for (const char* interleave : {"BSQ", "BIL", "BIP"}) {
        std::string raw = dir.file(std::string("e_") + interleave + ".raw");
        run_command("gdal_translate -q -of ENVI -co INTERLEAVE=" + std::string(interleave) + " " + dir.file("s.tif") +
                    " " + raw);
        EnviHeader h;
        // The header is looked up through envi_header_path, so the test does not depend on which
        // of the two names GDAL gives it.
        ASSERT_EQ(zelgeo::read_envi_header(zelgeo::envi_header_path(raw), &h), "") << interleave;
        EXPECT_EQ(h.samples, 37);
        EXPECT_EQ(h.lines, 23);
        EXPECT_EQ(h.data_type, 12);
        // The position in the string divided by 3 is 0, 1 or 2, so the enum must keep the order
        // bsq, bil, bip: "BIL" is found at 3 and gives 1.
        EXPECT_EQ(static_cast<int>(h.interleave), std::string("BSQBILBIP").find(interleave) / 3);
        zelgeo::Georef g = zelgeo::georef_of(h);
        EXPECT_EQ(g.origin_x, 1000.5);
        EXPECT_EQ(g.origin_y, -2000.25);
        EXPECT_EQ(g.pixel_x, 0.125);
        // GDAL's geotransform has -0.375 for the step down a row, while the map info holds the
        // size without the sign.
        EXPECT_EQ(g.pixel_y, 0.375);
    }
}

TEST(EnviHeader, WrittenHeaderIsReadByGdal)
{
    zel_test::TempDir dir;
    EnviHeader h;
    h.samples = 5;
    h.lines = 4;
    h.bands = 3;
    h.data_type = 12;
    h.interleave = Interleave::bip;
    h.byte_order = 1;
    zelgeo::Georef g{true, 12345.5, 678.25, 0.5, 0.25};
    dir.write("w.hdr", zelgeo::envi_header_text(h, g, "Arbitrary"));
    // 5 * 4 pixels of 3 bands at 2 bytes make 120 bytes. Every byte is 1, so each sample reads as
    // 0x0101 = 257 in either byte order.
    dir.write("w.raw", std::string(5 * 4 * 3 * 2, '\x01'));
    std::string info = run_command("gdalinfo " + dir.file("w.raw"));
    EXPECT_NE(info.find("Size is 5, 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Band 3 Block=5x1 Type=UInt16"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (12345.500000000000000,678.250000000000000)"), std::string::npos) << info;
    // GDAL reports the row step as negative for a raster whose first line is the top one, so the
    // 0.25 given above comes back as -0.25.
    EXPECT_NE(info.find("Pixel Size = (0.500000000000000,-0.250000000000000)"), std::string::npos) << info;
    EXPECT_EQ(run_command("gdallocationinfo -valonly -b 2 " + dir.file("w.raw") + " 1 1"), "257\n");
}

}  // namespace
