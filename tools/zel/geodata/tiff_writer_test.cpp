/*
 * Writes pictures with TiledTiffWriter and lets independent readers judge them: GDAL through small
 * Python scripts, tiffinfo and gdallocationinfo. The pixels come from the formula in sample(),
 * which the script of gdal_view() repeats, so no reference pictures are needed. write_picture()
 * goes through the writer's full order of calls: create(), write_tile() for each tile, commit().
 * The last test drives the writer itself, to reach past 4 GiB with a single tile written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_command.h"
#include "test_files.h"
#include "tiff_writer.h"

using zelgeo::TiffLayout;
using zelgeo::TiledTiffWriter;

namespace {

// Sample (band, row, column) of the test pictures.
uint16_t sample(int band, uint32_t row, uint32_t col, int bits)
{
    // Band 1, row 2, column 3 gives 262 + 21 + 1000 = 1283: 28 as an 8-bit sample, 60837 as a
    // 16-bit one. The multiplier spreads values over both bytes, so swapped bytes show up as
    // differences.
    uint32_t v = row * 131 + col * 7 + static_cast<uint32_t>(band) * 1000;
    return static_cast<uint16_t>(bits == 8 ? v % 251 : v * 40503u);
}

// Writes the picture tile by tile, padding columns and rows past the picture with 0.
void write_picture(const std::string& path, const TiffLayout& l)
{
    TiledTiffWriter w;
    // A failed ASSERT_EQ leaves this function only; the calling test goes on.
    ASSERT_EQ(w.create(path, l), "");
    std::vector<unsigned char> tile(static_cast<size_t>(w.tile_bytes()));
    const int sb = l.bits / 8;
    for (uint32_t tr = 0; tr < w.tiles_down(); ++tr)
        for (uint32_t tc = 0; tc < w.tiles_across(); ++tc) {
            // The buffer is reused, so without this the padding would hold samples of the tile
            // before.
            std::fill(tile.begin(), tile.end(), 0);
            for (uint32_t i = 0; i < l.tile; ++i)
                for (uint32_t j = 0; j < l.tile; ++j) {
                    const uint32_t row = tr * l.tile + i, col = tc * l.tile + j;
                    // In a picture 321 wide, the second tile of a row has a single column of
                    // samples.
                    if (row >= l.height || col >= l.width) continue;
                    for (int b = 0; b < l.bands; ++b) {
                        uint16_t v = sample(b, row, col, l.bits);
                        // For 3 bands of 16 bits and tiles of 320, band 1 at i = 1, j = 2 starts
                        // at ((320 + 2) * 3 + 1) * 2 = 1934.
                        unsigned char* p = tile.data() + ((static_cast<size_t>(i) * l.tile + j) * l.bands + b) * sb;
                        if (sb == 1)
                            p[0] = static_cast<unsigned char>(v);
                        else
                            p[l.big_endian ? 0 : 1] = static_cast<unsigned char>(v >> 8),
                                                 p[l.big_endian ? 1 : 0] = static_cast<unsigned char>(v);
                    }
                }
            ASSERT_EQ(w.write_tile(tr, tc, tile.data()), "");
        }
    ASSERT_EQ(w.commit(), "");
}

// What GDAL sees: size, bands, type, geotransform, the EPSG code and a checksum of our samples' difference.
std::string gdal_view(const zel_test::TempDir& dir, const std::string& tif, const TiffLayout& l)
{
    // The reshape gives one-band pictures, read as two dimensions, the same three as the others.
    // Python's integers are wider here, so the script takes the remainder by 2^32 that sample()
    // gets from unsigned overflow.
    std::string script =
        dir.write("view.py",
                  "import sys\n"
                  "import numpy as np\n"
                  "from osgeo import gdal, osr\n"
                  "ds = gdal.Open(sys.argv[1])\n"
                  "bits = int(sys.argv[2])\n"
                  "a = ds.ReadAsArray().astype(np.int64).reshape(ds.RasterCount, ds.RasterYSize, ds.RasterXSize)\n"
                  "b, r, c = np.meshgrid(np.arange(ds.RasterCount), np.arange(ds.RasterYSize),\n"
                  "                      np.arange(ds.RasterXSize), indexing='ij')\n"
                  "v = r * 131 + c * 7 + b * 1000\n"
                  "v = v % 251 if bits == 8 else (v * 40503) % 4294967296 % 65536\n"
                  "srs = ds.GetSpatialRef()\n"
                  "code = srs.GetAuthorityCode(None) if srs else 'none'\n"
                  "print(ds.RasterXSize, ds.RasterYSize, ds.RasterCount,\n"
                  "      gdal.GetDataTypeName(ds.GetRasterBand(1).DataType),\n"
                  "      ds.GetRasterBand(1).GetBlockSize(), int(np.count_nonzero(a != v)),\n"
                  "      ds.GetGeoTransform(), code)\n");
    return run_command("/usr/bin/python3 " + script + " " + tif + " " + std::to_string(l.bits));
}

TEST(TiledTiff, GdalReadsEveryKindWeWrite)
{
    zel_test::TempDir dir;
    struct Case {
        uint32_t width, height;
        uint16_t bands, bits;
        bool big_endian;
        int epsg;
        const char* expected;
    };
    // The sizes need 3 by 2, 2 by 1 and 2 by 3 tiles, with a spill of one column in the second and
    // one row in the third. The 0 after the block size is the number of differing samples.
    const Case cases[] = {
        {700, 330, 3, 8, false, 6677, "700 330 3 Byte [320, 320] 0 (100.0, 0.5, 0.0, 200.0, 0.0, -0.25) 6677\n"},
        {321, 17, 1, 16, false, 4326, "321 17 1 UInt16 [320, 320] 0 (100.0, 0.5, 0.0, 200.0, 0.0, -0.25) 4326\n"},
        {640, 641, 3, 16, true, 0, "640 641 3 UInt16 [320, 320] 0 (100.0, 0.5, 0.0, 200.0, 0.0, -0.25) None\n"},
    };
    for (const Case& c : cases) {
        TiffLayout l;
        l.width = c.width;
        l.height = c.height;
        l.bands = c.bands;
        l.bits = c.bits;
        l.big_endian = c.big_endian;
        l.epsg = c.epsg;
        // The pixel height is positive here and comes back as -0.25, since GDAL's rows step down
        // the map.
        l.georef = {true, 100.0, 200.0, 0.5, 0.25};
        std::string tif = dir.file("t.tif");
        write_picture(tif, l);
        EXPECT_EQ(gdal_view(dir, tif, l), c.expected);
        std::string info = run_command("tiffinfo " + tif + " 2>&1");
        EXPECT_NE(info.find("Tile Width: 320 Tile Length: 320"), std::string::npos) << info;
        EXPECT_NE(info.find("Planar Configuration: single image plane"), std::string::npos) << info;
    }
}

TEST(TiledTiff, PaletteAndNoGeoreference)
{
    zel_test::TempDir dir;
    TiffLayout l;
    l.width = 40;
    l.height = 30;
    l.tile = 32;
    l.palette.resize(768);
    // The palette holds all reds, then all greens, then all blues, so entry 10 is (10, 245, 7).
    for (int i = 0; i < 256; ++i) {
        l.palette[i] = static_cast<unsigned char>(i);
        l.palette[256 + i] = static_cast<unsigned char>(255 - i);
        l.palette[512 + i] = 7;
    }
    std::string tif = dir.file("p.tif");
    write_picture(tif, l);
    std::string script =
        dir.write("p.py",
                  "import sys\n"
                  "from osgeo import gdal\n"
                  "ds = gdal.Open(sys.argv[1])\n"
                  "b = ds.GetRasterBand(1)\n"
                  "ct = b.GetColorTable()\n"
                  "print(gdal.GetColorInterpretationName(b.GetColorInterpretation()), ct.GetColorEntry(10),"
                  " ds.GetGeoTransform(can_return_null=True))\n");
    EXPECT_EQ(run_command("/usr/bin/python3 " + script + " " + tif), "Palette (10, 245, 7, 255) None\n");
}

TEST(TiledTiff, PastFourGigabytesTheFileIsBigTiff)
{
    zel_test::TempDir dir;
    TiffLayout l;
    // 40000 * 40000 * 3 is 4.8 billion bytes, above the 4294967295 that a classic offset reaches.
    l.width = l.height = 40000;
    l.bands = 3;
    l.georef = {true, 0, 0, 1, 1};
    TiledTiffWriter w;
    std::string tif = dir.file("big.tif");
    ASSERT_EQ(w.create(tif, l), "");
    EXPECT_TRUE(w.big_tiff());
    std::vector<unsigned char> tile(static_cast<size_t>(w.tile_bytes()), 99);
    ASSERT_EQ(w.write_tile(124, 124, tile.data()), "");  // the last tile, past 4 GiB; the rest are holes
    // The last of 125 by 125 tiles has index 15624 and starts 15624 * 307200 = 4799692800 bytes
    // after the first.
    EXPECT_GT(w.tile_offset(124 * 125 + 124), int64_t{1} << 32);
    ASSERT_EQ(w.commit(), "");
    struct stat st;
    ASSERT_EQ(::stat(tif.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes really allocated; under 8 MiB shows that the unwritten
    // tiles take no space on disk.
    EXPECT_LT(int64_t{st.st_blocks} * 512, int64_t{8} << 20);
    // The last pixel lies in the one tile written with 99; pixel (0, 0) lies in a hole and reads
    // as 0.
    EXPECT_EQ(run_command("gdallocationinfo -valonly -b 3 " + tif + " 39999 39999"), "99\n");
    EXPECT_EQ(run_command("gdallocationinfo -valonly -b 3 " + tif + " 0 0"), "0\n");
}

}  // namespace
