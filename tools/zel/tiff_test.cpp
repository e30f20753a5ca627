// zel tiff, run as a program: GDAL makes the inputs and judges the outputs, libtiff's tools read
// what convert writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run_command.h"
#include "run_program.h"
#include "test_files.h"

namespace {

using Result = zel_test::ProgramRun;

// Each test gets its own folder and writes all its files there, so no test sees another's files.
// Apart from make_inputs, whose pictures have to exist before a test names them, nothing has a
// fixed order.
class ZelTiffTest : public ::testing::Test {
protected:
    zel_test::TempDir dir{"zeltiff"};

    // The arguments go in as one string, so callers put quotes round the paths they pass.
    Result zel(const std::string& args)
    {
        // EXPECT_NE records a missing ZEL_BIN but does not stop the test, so the fallback name
        // keeps std::string from being built from a null pointer.
        const char* bin = std::getenv("ZEL_BIN");
        EXPECT_NE(bin, nullptr);
        return zel_test::run_program("'" + std::string(bin ? bin : "zel") + "' " + args);
    }
    // Runs Python with GDAL; the script sees the folder as D.
    std::string gdal(const std::string& script)
    {
        // With exceptions on, a picture that GDAL cannot open ends the script before its print,
        // and the comparison with "True" then fails.
        const std::string path =
            dir.write("script.py",
                      "import numpy as np\nfrom osgeo import gdal\n"
                      "gdal.UseExceptions()\ngdal.PushErrorHandler('CPLQuietErrorHandler')\nD = '" +
                          dir.path() + "'\n" + script);
        return run_command("/usr/bin/python3 '" + path + "'");
    }
    // A palette image with a geotransform, a 4-bit grey image and an RGB image, 41 x 23.
    void make_inputs()
    {
        // 41 x 23 is no multiple of 16, so the tiles at the right and bottom edges are only partly
        // filled. Neighbouring palette samples differ by 5, while grey4 holds runs of 37 equal
        // samples; ConvertKeepsPixelsColourMapAndResolution relies on that difference. Setting ds
        // to None closes each picture and writes it out.
        gdal(R"(
W, H = 41, 23
a = ((np.arange(W * H).reshape(H, W) * 5) % 256).astype(np.uint8)
d = gdal.GetDriverByName('GTiff')
ds = d.Create(D + '/palette.tif', W, H, 1, gdal.GDT_Byte, ['COMPRESS=DEFLATE', 'TILED=YES', 'BLOCKXSIZE=16', 'BLOCKYSIZE=16'])
ds.SetGeoTransform((1000.5, 2.0, 0, 5000.25, 0, -2.0))
ct = gdal.ColorTable()
for k in range(256): ct.SetColorEntry(k, (k, (k * 7) % 256, 255 - k, 255))
ds.GetRasterBand(1).SetRasterColorTable(ct)
ds.GetRasterBand(1).WriteArray(a)
ds.SetMetadata({'TIFFTAG_XRESOLUTION': '400', 'TIFFTAG_YRESOLUTION': '400', 'TIFFTAG_RESOLUTIONUNIT': '2'})
ds = None
ds = d.Create(D + '/grey4.tif', W, H, 1, gdal.GDT_Byte, ['NBITS=4', 'COMPRESS=LZW'])
ds.GetRasterBand(1).WriteArray((np.arange(W * H).reshape(H, W) // 37 % 16).astype(np.uint8))
ds = None
ds = d.Create(D + '/rgb.tif', W, H, 3, gdal.GDT_Byte, ['COMPRESS=PACKBITS'])
for b in range(3): ds.GetRasterBand(b + 1).WriteArray((a + 40 * b).astype(np.uint8))
ds = None
)");
    }
};

// Asking rfind for position 0 makes it a prefix test, so a name in the middle of a line does not
// match. The "(none)" for a missing line differs from the "none" that zel prints for an absent
// colour map.
std::string line_of(const std::string& text, const std::string& name)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    return "(none)";
}

}  // namespace

TEST_F(ZelTiffTest, InfoShowsTheMembers)
{
    make_inputs();
    const Result r = zel("tiff info '" + dir.file("palette.tif") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(line_of(r.out, "width"), "41");
    EXPECT_EQ(line_of(r.out, "height"), "23");
    // 8 is the TIFF code for the deflate compression asked for in make_inputs.
    EXPECT_EQ(line_of(r.out, "compression"), "8");
    // Tile size, then tiles across and down, rounded up: 41 / 16 gives 3 and 23 / 16 gives 2.
    EXPECT_EQ(line_of(r.out, "layout"), "tiles 16 16 3 2");
    EXPECT_EQ(line_of(r.out, "colour map"), "256");
    EXPECT_EQ(line_of(r.out, "pixel pitch"), "0.063499999 0.063499999");  // 25.4 in single precision / 400
    // The geotransform's row step is -2, but the GeoTIFF scale is held as a positive number.
    EXPECT_EQ(line_of(r.out, "pixel scale"), "2 2 0");
    EXPECT_EQ(line_of(r.out, "tie point"), "0 0 0 1000.5 5000.25 0");
    EXPECT_EQ(r.err, "");  // the GeoTIFF tags are read silently
    const Result g = zel("tiff info '" + dir.file("grey4.tif") + "'");
    EXPECT_EQ(line_of(g.out, "layout"), "strips 23 1");  // GDAL puts a small image in one strip
    EXPECT_EQ(line_of(g.out, "colour map"), "none");
    // make_inputs sets no resolution here, and the expected pitch is 25.4 in single precision
    // divided by 1.
    EXPECT_EQ(line_of(g.out, "pixel pitch"), "25.3999996 25.3999996");

    // Status 1 stands for a file that cannot be used, status 2 below for a command line that is
    // wrong.
    const Result bad = zel("tiff info '" + dir.write("not.tif", "hello") + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("not a TIFF file"), std::string::npos) << bad.err;
    EXPECT_EQ(zel("tiff info").status, 2);
    EXPECT_EQ(zel("tiff wobble x").status, 2);
}

TEST_F(ZelTiffTest, ReadWritesGdalsPixels)
{
    make_inputs();
    for (const char* name : {"palette", "grey4", "rgb"}) {
        SCOPED_TRACE(name);
        const bool rgb = std::string(name) == "rgb";
        // Three samples per pixel need a PPM; the palette indices and grey values are single
        // samples and go into a PGM.
        const std::string out = dir.file(std::string(name) + (rgb ? ".ppm" : ".pgm"));
        const Result r = zel("tiff read '" + dir.file(std::string(name) + ".tif") + "' '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        // PNM pictures read back by GDAL, sample for sample.
        EXPECT_EQ(gdal("a = gdal.Open(D + '/" + std::string(name) +
                       ".tif').ReadAsArray()\n"
                       "b = gdal.Open('" +
                       out +
                       "').ReadAsArray()\n"
                       "print((a == b).all(), b.shape)\n"),
                  rgb ? "True (3, 23, 41)\n" : "True (23, 41)\n");
    }
    // A window reaching outside the image, and the colour map applied.
    const std::string win = dir.file("win.ppm");
    // Column -2, row 20, 10 wide, 5 high: only columns 0 to 7 and rows 20 to 22 lie in the image.
    const Result w = zel("tiff read '" + dir.file("palette.tif") + "' '" + win + "' --window -2 20 10 5 --rgb");
    ASSERT_EQ(w.status, 0) << w.err;
    // Pixels outside the image are expected in the colour of entry 0, which is (0, 0, 255).
    // Inside, row 20 column 0 holds 820 * 5 % 256 = 4, so its colour is (4, 28, 251).
    EXPECT_EQ(gdal("src = gdal.Open(D + '/palette.tif')\n"
                   "ct = src.GetRasterBand(1).GetColorTable()\n"
                   "a = src.ReadAsArray()\n"
                   "b = gdal.Open('" +
                   win +
                   "').ReadAsArray()\n"
                   "ok = True\n"
                   "for r in range(5):\n"
                   "  for c in range(10):\n"
                   "    ir, ic = 20 + r, c - 2\n"
                   "    want = ct.GetColorEntry(int(a[ir, ic]))[:3] if 0 <= ir < 23 and 0 <= ic < 41 else "
                   "ct.GetColorEntry(0)[:3]\n"
                   "    ok = ok and tuple(int(b[s, r, c]) for s in range(3)) == tuple(want)\n"
                   "print(ok)\n"),
              "True\n");
    // The RGB picture has no colour map to apply, and a window needs four numbers.
    EXPECT_EQ(zel("tiff read '" + dir.file("rgb.tif") + "' x.ppm --rgb").status, 2);
    EXPECT_EQ(zel("tiff read '" + dir.file("rgb.tif") + "' x.ppm --window 1 2 3").status, 2);
}

TEST_F(ZelTiffTest, ConvertKeepsPixelsColourMapAndResolution)
{
    make_inputs();
    // A flat image: its rows pack.
    gdal(
        "ds = gdal.GetDriverByName('GTiff').Create(D + '/flat.tif', 300, 7, 1, gdal.GDT_Byte)\n"
        "ds.GetRasterBand(1).Fill(9)\nds = None\n");
    struct Case {
        const char* name;
        const char* compression;
    };
    // Long runs come out as PackBits, the others uncompressed. A flat row of 300 equal bytes packs
    // into runs of 128, 128 and 44, six bytes in all, while neighbouring bytes in palette and rgb
    // differ and would gain nothing.
    for (const Case& c :
         {Case{"palette", "None"}, Case{"grey4", "PackBits"}, Case{"rgb", "None"}, Case{"flat", "PackBits"}}) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.file(std::string(c.name) + ".tif"), out = dir.file(std::string(c.name) + ".out.tif");
        const Result r = zel("tiff convert '" + in + "' '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string info = run_command("tiffinfo '" + out + "' 2>/dev/null");
        EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.compression), std::string::npos) << info;
        // If only one of the two pictures has a colour table, the script fails on None and prints
        // nothing, so a lost or added table is caught too.
        EXPECT_EQ(gdal("a, b = gdal.Open('" + in + "'), gdal.Open('" + out +
                       "')\n"
                       "same = (a.ReadAsArray() == b.ReadAsArray()).all()\n"
                       "ca, cb = a.GetRasterBand(1).GetColorTable(), b.GetRasterBand(1).GetColorTable()\n"
                       "tables = (ca is None and cb is None) or all(ca.GetColorEntry(k) == cb.GetColorEntry(k) for k "
                       "in range(256))\n"
                       "print(same, tables)\n"),
                  "True True\n");
    }
    // Only the palette picture was given a resolution; its unit 2 means inches.
    const std::string res = run_command("tiffinfo '" + dir.file("palette.out.tif") + "' 2>/dev/null");
    EXPECT_NE(res.find("Resolution: 400, 400 pixels/inch"), std::string::npos) << res;
}
