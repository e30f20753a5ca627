// zel annot, run as a program: layer files edited and listed, exports read by GDAL's OGR and by
// ezdxf with the stored coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "run_command.h"
#include "run_program.h"
#include "test_files.h"
#include "vas_test_files.h"

namespace {

using Result = zel_test::ProgramRun;

// Gives each test its own directory and the steps for running the program, running a Python check
// and writing a small vector file with its data file.
class ZelAnnotTest : public ::testing::Test {
protected:
    zel_test::TempDir dir{"zelannot"};

    Result zel(const std::string& args)
    {
        // A missing ZEL_BIN fails the test but does not end it, so a fallback name is used below;
        // building a std::string from a null pointer would be undefined.
        const char* bin = std::getenv("ZEL_BIN");
        EXPECT_NE(bin, nullptr);
        // The arguments become part of a shell command line, so callers put paths in single quotes
        // themselves.
        return zel_test::run_program("TMPDIR='" + dir.path() + "' '" + std::string(bin ? bin : "zel") + "' " + args);
    }
    std::string python(const std::string& script)
    {
        // The script goes to check.py in the test's directory each time, replacing the one before
        // it.
        return run_command("/usr/bin/python3 '" + dir.write("check.py", script) + "'");
    }
    // A line on layer 5, a label with a leader on layer 2, a point set on layer 9 (not listed).
    void make_files()
    {
        zel_test::VasFiles v;
        zel_test::VasEntity line, label, points;
        line.layer = 5;
        // 0.1f is not exactly 0.1, so the export must show 0.10000000149011612; 100000.125 is
        // exact in a float and must come through unrounded.
        line.points = {{1.5f, 2.25f}, {0.1f, -3.0f}, {100000.125f, 7.0f}};
        line.attribute = 77;
        label.layer = 2;
        label.type = 4;
        // In order: the size (2, 3.5), a point the export does not use, the baseline from (10, 20)
        // to (11, 21) at 45 degrees, and a leader of two points. Six is the smallest count that
        // gives a leader.
        label.points = {{2.0f, 3.5f}, {0, 0}, {10.0f, 20.0f}, {11.0f, 21.0f}, {12.0f, 25.0f}, {15.0f, 30.0f}};
        label.text = "\x93\x8c\x8b\x9e A\xb1";  // Tokyo in kanji, a blank, A, a half-width katakana
        points.layer = 9;
        // Neither a line nor a text, so this unit takes the path for plain points.
        points.type = 7;
        points.points = {{5.0f, 5.0f}, {6.0f, 6.5f}};
        v.entities = {line, label, points};
        dir.write("a.vec", v.vector_file());
        dir.write("a.dat", v.data_file());
    }
};

}  // namespace

// Follows one file through add, list, remove and sort, then the refused arguments. The layers are
// added as 5, 2, 7, so that sorting has something to change.
TEST_F(ZelAnnotTest, LayerFilesEditedAndListed)
{
    const std::string vld = "'" + dir.file("a.vld") + "'";
    ASSERT_EQ(zel("annot layers " + vld + " add 5 --name 道路 --colour 10,20,30 --width 3").status, 0);
    ASSERT_EQ(zel("annot layers " + vld + " add 2 --visible 0").status, 0);
    ASSERT_EQ(zel("annot layers " + vld + " add 7 --type 3").status, 0);
    ASSERT_EQ(zel("annot layers " + vld + " add 5 --type 1").status, 0);  // keeps what is not given
    Result r = zel("annot layers " + vld + " list");
    ASSERT_EQ(r.status, 0) << r.err;
    // The second add of layer 5 changed its type from 0 to 1 and kept name, colour, width and
    // place in the file. Layers 2 and 7 show the defaults: visible, solid, width 1, black and the
    // name UNKNOWN, apart from the one option given for each.
    EXPECT_EQ(r.out, "5 1 1 3 10 20 30 道路\n2 0 0 1 0 0 0 UNKNOWN\n7 1 3 1 0 0 0 UNKNOWN\n");
    ASSERT_EQ(zel("annot layers " + vld + " remove 7").status, 0);
    ASSERT_EQ(zel("annot layers " + vld + " sort").status, 0);
    EXPECT_EQ(zel("annot layers " + vld + " list").out, "2 0 0 1 0 0 0 UNKNOWN\n5 1 1 3 10 20 30 道路\n");
    // Status 2 is for wrong arguments: a number below 1, a colour of two channels, and a name of
    // 300 bytes against a limit of 255.
    EXPECT_EQ(zel("annot layers " + vld + " add 0").status, 2);
    EXPECT_EQ(zel("annot layers " + vld + " add 3 --colour 1,2").status, 2);
    EXPECT_EQ(zel("annot layers " + vld + " add 3 --name " + std::string(300, 'x')).status, 2);
    // An unreadable file stays as it is.
    const std::string broken = dir.write("broken.vld", "not a layer file");
    // The lookup in add fails as if the layer were new, so this checks that the write then refuses
    // the file instead of replacing it, with status 1.
    const Result b = zel("annot layers '" + broken + "' add 3");
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(zel_test::slurp(broken), "not a layer file");
}

// Reads the export back with GDAL to compare geometry and properties, then with Python's json
// module for the numbers as they stand in the file.
TEST_F(ZelAnnotTest, GeoJsonReadByOgr)
{
    make_files();
    ASSERT_EQ(zel("annot layers '" + dir.file("a.vld") + "' add 5 --name 道路 --colour 10,20,30").status, 0);
    ASSERT_EQ(zel("annot layers '" + dir.file("a.vld") + "' add 2 --visible 0").status, 0);
    const std::string out = dir.file("a.geojson");
    const Result r = zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("a.dat") + "' --geojson '" + out +
                         "' --layers '" + dir.file("a.vld") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    run_command("ogrinfo -ro -q '" + out + "' >/dev/null");
    // The float32 comparison holds only if an exported number is exactly a stored float. The three
    // features cover a visible layer, a hidden one, and layer 9, which the file does not list: its
    // name and colour are None while visible is False.
    EXPECT_EQ(
        python(
            "from osgeo import ogr\nimport numpy as np\n"
            "def points(g):\n"
            "  n = g.GetGeometryCount()\n"
            "  return [g.GetGeometryRef(i).GetPoint_2D() for i in range(n)] if n else [p[:2] for p in g.GetPoints()]\n"
            "d = ogr.Open('" +
            out +
            "')\n"
            "l = d.GetLayer(0)\n"
            "for f in l:\n"
            "  g = f.GetGeometryRef()\n"
            "  print(g.GetGeometryName(), f['unit'], f['layer'], f['type'], f['attribute'], f['name'], "
            "f['visible'], f['colour'])\n"
            "  print([(float(np.float32(x)) == x, float(np.float32(y)) == y) for x, y in points(g)])\n"
            "  print(points(g))\n"),
        "LINESTRING 0 5 1 77 道路 True #0a141e\n"
        "[(True, True), (True, True), (True, True)]\n"
        "[(1.5, 2.25), (0.10000000149011612, -3.0), (100000.125, 7.0)]\n"
        "POINT 1 2 4 0 UNKNOWN False #000000\n"
        "[(True, True)]\n"
        "[(10.0, 20.0)]\n"
        "MULTIPOINT 2 9 7 0 None False None\n"
        "[(True, True), (True, True)]\n"
        "[(5.0, 5.0), (6.0, 6.5)]\n");
    // Read as JSON because OGR would give the numbers its own form. Whole numbers arrive as Python
    // integers, so 2 and 45 print without a point; the angle is rounded to keep the last digits of
    // the arctangent out of the comparison.
    EXPECT_EQ(python("import json\n"
                     "p = json.load(open('" +
                     out +
                     "'))['features'][1]['properties']\n"
                     "print(p['text'], p['size'], round(p['angle'], 9), p['leader'])\n"),
              "東京 Aｱ [2, 3.5] 45 [[12, 25], [15, 30]]\n");  // %.17g: whole numbers without a point
    // Through affine parameters (kind 1, rows 0 and 1): image coordinates, the size through the scales.
    python(
        "import struct\n"
        "b = struct.pack('<iciii6di', 2077, b'I', 27001, 1, 27002, 2.0, 0.0, 100.0, 0.0, -2.0, 50.0, 9999)\n"
        "open('" +
        dir.file("a.aff") + "', 'wb').write(b)\n");
    ASSERT_EQ(zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("a.dat") + "' --geojson '" + out +
                  "' --affine '" + dir.file("a.aff") + "'")
                  .status,
              0);
    // With x' = 2x + 100 and y' = -2y + 50, the line's first point (1.5, 2.25) goes to (103, 45.5)
    // and the text's start (10, 20) to (120, 10). The size is scaled without offset or sign to (4,
    // 7), and the angle turns to -45 because y is flipped.
    EXPECT_EQ(
        python("import json\n"
               "f = json.load(open('" +
               out +
               "'))['features']\n"
               "print(f[0]['geometry']['coordinates'][0], f[1]['geometry']['coordinates'], f[1]['properties']['size'], "
               "f[1]['properties']['angle'])\n"),
        "[103, 45.5] [120, 10] [4, 7] -45\n");
    // The data file stands in for an affine file that cannot be used: status 1, a failure of the
    // file and not of the arguments.
    EXPECT_EQ(zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("a.dat") + "' --geojson '" + out +
                  "' --affine '" + dir.file("a.dat") + "'")
                  .status,
              1);
    // Without a layer file nothing is said of the layers.
    ASSERT_EQ(
        zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("a.dat") + "' --geojson '" + out + "'").status, 0);
    EXPECT_EQ(python("import json\nprint(json.load(open('" + out + "'))['features'][0]['properties']['visible'])\n"),
              "None\n");
}

// Reads the drawing with ezdxf. Layer 5 is the only one in the layer file, so the other entities
// have to come out without a colour of their own.
TEST_F(ZelAnnotTest, DxfReadByEzdxf)
{
    make_files();
    ASSERT_EQ(zel("annot layers '" + dir.file("a.vld") + "' add 5 --colour 255,0,0").status, 0);
    const std::string out = dir.file("a.dxf");
    const Result r = zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("a.dat") + "' --dxf '" + out +
                         "' --layers '" + dir.file("a.vld") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Red becomes colour index 1. The leader follows its text as a separate polyline on layer 2,
    // with 256 for a colour taken from the layer. The text must decode from code page 932, its
    // height is the y part of the size, and the point set gives two POINT entities.
    EXPECT_EQ(python("import ezdxf\n"
                     "m = ezdxf.readfile('" +
                     out +
                     "').modelspace()\n"
                     "for e in m:\n"
                     "  t = e.dxftype()\n"
                     "  if t == 'POLYLINE': print(t, e.dxf.layer, e.dxf.color, [tuple(v.dxf.location)[:2] for v in "
                     "e.vertices])\n"
                     "  if t == 'TEXT': print(t, e.dxf.layer, e.dxf.text, tuple(e.dxf.insert)[:2], e.dxf.height, "
                     "round(e.dxf.rotation, 9))\n"
                     "  if t == 'POINT': print(t, e.dxf.layer, tuple(e.dxf.location)[:2])\n"),
              "POLYLINE 5 1 [(1.5, 2.25), (0.10000000149011612, -3.0), (100000.125, 7.0)]\n"
              "TEXT 2 東京 Aｱ (10.0, 20.0) 3.5 45.0\n"
              "POLYLINE 2 256 [(12.0, 25.0), (15.0, 30.0)]\n"
              "POINT 9 (5.0, 5.0)\n"
              "POINT 9 (6.0, 6.5)\n");
    // Neither output option is given, which is refused as a usage error before an input file is
    // opened.
    EXPECT_EQ(zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("a.dat") + "'").status, 2);
    // The missing data file is found before the output is opened, so the relative x.dxf is not
    // created in the working directory.
    const Result missing = zel("annot export '" + dir.file("a.vec") + "' '" + dir.file("none.dat") + "' --dxf x.dxf");
    EXPECT_EQ(missing.status, 1);
}

TEST_F(ZelAnnotTest, DrawWritesAPictureOfTheShownPart)
{
    // A red line on layer 5 from vector (10, 10) to (60, 10); image = (x, 100 - y).
    zel_test::VasFiles v;
    v.width = 15, v.height = 8;
    zel_test::VasEntity line;
    line.layer = 5;
    line.points = {{10, 10}, {60, 10}};
    line.box[2] = 61, line.box[3] = 11;
    v.entities = {line};
    const std::string vec = dir.write("d.vec", v.vector_file()), dat = dir.write("d.dat", v.data_file());
    // The parameters give image x = x and image y = 100 - y, so the line at y = 10 lies on image
    // row 90.
    python(
        "import struct\n"
        "b = struct.pack('<iciii6di', 2077, b'I', 27001, 1, 27002, 1.0, 0.0, 0.0, 0.0, -1.0, 100.0, 9999)\n"
        "open('" +
        dir.file("d.aff") + "', 'wb').write(b)\n");
    const std::string vld = dir.file("d.vld");
    ASSERT_EQ(zel("annot layers '" + vld + "' add 5 --colour 255,0,0").status, 0);
    const std::string files = "'" + vec + "' '" + dat + "' '" + vld + "' '" + dir.file("d.aff") + "'";
    const std::string png = dir.file("d.png");
    // Image columns 0 ... 100 and rows 50 ... 100 on 200 x 100 pixels: two pixels an image pixel.
    ASSERT_EQ(zel("annot draw " + files + " --area 0 50 100 100 --size 200x100 --picture '" + png + "'").status, 0);
    // Row 90 is 40 rows below the area's top at 50, so at two pixels a row the line is at pixel
    // row 80. Columns 10 to 60 become 20 to 120, which puts 60 and 118 on it. (60, 50) is clear
    // background, and (0, 60) lies on the black outline of the covered area.
    EXPECT_EQ(python("from osgeo import gdal\n"
                     "d = gdal.Open('" +
                     png +
                     "')\n"
                     "print(d.RasterXSize, d.RasterYSize)\n"
                     "px = lambda x, y: tuple(d.GetRasterBand(b).ReadRaster(x, y, 1, 1)[0] for b in (1, 2, 3))\n"
                     "print(px(60, 80), px(118, 80), px(60, 50), px(0, 60))\n"),
              "200 100\n(255, 0, 0) (255, 0, 0) (255, 255, 255) (0, 0, 0)\n");
    // says is a piece of the message expected on the error output; a piece is enough, so the rest
    // of the wording can change.
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // In turn: two equal rows, a size without an x, two of the four area values, and no area at
    // all. These are argument errors, so status 2 is expected and not 1.
    const Case cases[] = {
        {" --area 0 50 100 50 --size 200x100 --picture '" + png + "'", 2, "--area is empty"},
        {" --area 0 50 100 100 --size 200 --picture '" + png + "'", 2, "--size"},
        {" --area 0 50 --size 200x100 --picture '" + png + "'", 2, "bad --area"},
        {" --size 200x100 --picture '" + png + "'", 2, "needs --area"},
    };
    for (const Case& c : cases) {
        const Result r = zel("annot draw " + files + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The data file is passed as AFF. The arguments are well formed, so the command gets as far as
    // reading the files; it must end with status 1 and a message that speaks of the affine
    // parameters.
    const Result no_affine = zel("annot draw '" + vec + "' '" + dat + "' '" + vld + "' '" + dat +
                                 "' --area 0 0 10 10 --size 10x10 --picture '" + png + "'");
    EXPECT_EQ(no_affine.status, 1);
    EXPECT_NE(no_affine.err.find("affine"), std::string::npos) << no_affine.err;
}
