// zel mesh, run as a program: grid points from the text and from the caches, triangles read by
// ezdxf, plane positions back to the grid's latitude and longitude.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "run_program.h"
#include "test_files.h"
#include "xem_test_files.h"

namespace {

using Result = zel_test::ProgramRun;

// The three directories keep a run apart from the user's own files: the first holds the inputs,
// the second stands in for TMPDIR so that a test can look at the caches a run leaves, and the
// third holds the settings path handed to the program. GoogleTest builds a new fixture for each
// test, so no cache from one test reaches another.
class ZelMeshTest : public ::testing::Test {
protected:
    zel_test::TempDir files{"zelmesh"}, caches{"zelmeshtmp"}, settings{"zelmeshset"};

    // The environment is set as a prefix of the shell command, and the paths are single-quoted, so
    // arguments with blanks must be quoted by the caller too. An unset ZEL_BIN is recorded as a
    // failure, and the run then goes on with the plain name zel.
    Result zel(const std::string& args, const std::string& input = "")
    {
        const char* bin = std::getenv("ZEL_BIN");
        EXPECT_NE(bin, nullptr);
        const std::string env = "TMPDIR='" + caches.path() + "' ZEL_SETTINGS_FILE='" + settings.file("r.txt") + "' ";
        return zel_test::run_program(env + "'" + std::string(bin ? bin : "zel") + "' " + args, input);
    }
    // The heights follow from the shape and the seed, so a test can call tenths_grid again with
    // the same rows, columns and seed to learn what the file holds.
    std::string put(const std::string& name, const zel_test::XemShape& shape, int seed)
    {
        return files.write(name, zel_test::xem_text(shape, zel_test::tenths_grid(shape.rows, shape.columns, seed)));
    }
};

std::vector<std::string> lines_of(const std::string& text)
{
    // A closing newline adds no empty element: "a\nb\n" gives two lines, which lets the tests
    // compare the size with the number of records.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

TEST_F(ZelMeshTest, XyzFromTextAndFromCachesAndAfterAnEdit)
{
    zel_test::XemShape s;
    s.rows = 8;
    s.columns = 6;
    const std::string path = put("533945.MEM", s, 1);
    // The shape is used again for the neighbour, so its code must be put back to 533945 before the
    // first file is rewritten further down.
    s.code_field = 533946;
    put("533946.MEM", s, 2);
    const Result first = zel("mesh xyz '" + path + "' --system plane --zone 9");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> lines = lines_of(first.out);
    // A mesh of 8 rows and 6 columns has 9 x 7 = 63 grid points, since both far edges are
    // included. They are printed row by row, seven to a row.
    ASSERT_EQ(lines.size(), 9u * 7u);
    const auto grid = zel_test::tenths_grid(8, 6, 1), east = zel_test::tenths_grid(8, 6, 2);
    char want[64];
    std::snprintf(want, sizeof want, " %.3f", grid[0][0] * 0.1);
    EXPECT_NE(lines[0].find(want), std::string::npos) << lines[0];
    std::snprintf(want, sizeof want, " %.3f", east[1][0] * 0.1);  // the east edge from the neighbour
    // Index 7 + 6 = 13 is row 1, column 6, one past the file's own last column; its height is
    // therefore row 1, column 0 of the mesh made with seed 2.
    EXPECT_EQ(lines[7 + 6].substr(lines[7 + 6].rfind(' ')), want);
    EXPECT_EQ(lines.back().substr(lines.back().rfind(' ')), " -99999999.000");  // no south-east neighbour
    struct stat st;
    // Finding the cache shows that the first run stored its points, which gives the comparison
    // with the second run its meaning.
    EXPECT_EQ(stat(caches.file("_533945_1_009_.MEM.xy2").c_str(), &st), 0);

    const Result again = zel("mesh xyz '" + path + "' --system plane --zone 9");
    EXPECT_EQ(again.out, first.out);  // from the caches, the same text
    // A newer, edited file is read again.
    auto edited = grid;
    // Heights are held in tenths, so 4321 has to appear as 432.100 in the new output.
    edited[0][0] = 4321;
    s.code_field = 533945;
    files.write("533945.MEM", zel_test::xem_text(s, edited));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Times are compared here in whole seconds, and the test writes faster than that. Moving the
    // file five seconds ahead makes it newer than the caches.
    struct utimbuf later = {st.st_mtime + 5, st.st_mtime + 5};
    utime(path.c_str(), &later);
    const Result after = zel("mesh xyz '" + path + "' --system plane --zone 9");
    EXPECT_NE(after.out.find(" 432.100\n"), std::string::npos);
    // Only the first grid point was edited, so the second line must stay as it was.
    EXPECT_EQ(lines_of(after.out)[1], lines[1]);

    // Status 2 marks a refused command line, here a missing zone and a refused system and zone;
    // status 1 below marks a file that was opened but is no mesh.
    EXPECT_EQ(zel("mesh xyz '" + path + "' --system plane").status, 2);
    EXPECT_EQ(zel("mesh xyz '" + path + "' --system polar --zone 3").status, 2);
    const Result wrong = zel("mesh xyz '" + files.write("x.dem", "") + "' --system seconds");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("not a terrain mesh"), std::string::npos);
}

TEST_F(ZelMeshTest, TrianglesReadByEzdxf)
{
    zel_test::XemShape s;
    s.rows = 10;
    s.columns = 10;
    auto tenths = zel_test::tenths_grid(10, 10, 3);
    tenths[0][0] = -9999;  // the first cell is cut along its other diagonal, one triangle kept
    const std::string path = files.write("533945.MEM", zel_test::xem_text(s, tenths));
    const std::string dxf = files.file("tin.dxf");
    // Step 2 over 10 rows and columns gives 5 x 5 cells. The last row and column share a corner
    // cell, so 5 + 5 - 1 = 9 drop out and 16 remain, one of them with a single triangle.
    const Result r = zel("mesh tin '" + path + "' --step 2 '" + dxf + "' --system utm --zone 54");
    ASSERT_EQ(r.status, 0) << r.err;
    // 25 cells; without neighbours the last row and column have no heights, so the nine cells
    // along them keep no triangle; the first cell keeps one: 15 x 2 + 1.
    const std::string script = files.write("read.py",
                                           "import ezdxf, sys\n"
                                           "d = ezdxf.readfile(sys.argv[1])\n"
                                           "faces = d.modelspace().query('3DFACE')\n"
                                           "print(len(faces))\n"
                                           "f = faces[0]\n"
                                           "print('%.3f %.3f %.3f' % tuple(f.dxf.vtx0))\n"
                                           "print('%.3f %.3f' % (d.header['$EXTMIN'][2], d.header['$EXTMAX'][2]))\n");
    const std::vector<std::string> got = lines_of(run_command("/usr/bin/python3 '" + script + "' '" + dxf + "'"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(r.out, dxf + ": " + got[0] + " triangles\n");
    EXPECT_EQ(got[0], "31");
    const Result points = zel("mesh xyz '" + path + "' --system utm --zone 54");
    // The first cell's kept triangle: (0, 2), (2, 2), (2, 0) in (row, column).
    for (const std::string& line : lines_of(points.out))
        if (line.rfind("0 2 ", 0) == 0) {
            // The rfind call above is a prefix test. Cutting the four characters "0 2 " leaves x,
            // y and height with three decimals, the form in which the script prints the vertex.
            EXPECT_EQ(line.substr(4), got[1]);
        }
    EXPECT_EQ(zel("mesh tin '" + path + "' '" + dxf + "'").status, 2);  // no step
}

TEST_F(ZelMeshTest, PlanePositionsBackToTheGrid)
{
    zel_test::XemShape s;
    s.rows = 4;
    s.columns = 4;
    const std::string path = put("533945.MEM", s, 1);
    const Result points = zel("mesh xyz '" + path + "' --system utm --zone 54");
    ASSERT_EQ(points.status, 0) << points.err;
    std::string input = "# x y\n\n";
    for (const std::string& line : lines_of(points.out)) {
        std::istringstream in(line);
        int i, j;
        std::string x, y;
        in >> i >> j >> x >> y;
        // The coordinates are passed on as text, so the program gets exactly the digits it printed
        // and no second rounding enters the comparison.
        input += x + " " + y + "\n";
    }
    const Result bl = zel("mesh to-bl --system utm --zone 54", input);
    ASSERT_EQ(bl.status, 0) << bl.err;
    const std::vector<std::string> out = lines_of(bl.out);
    ASSERT_EQ(out.size(), 2u + 25u);
    EXPECT_EQ(out[0], "# x y");
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            double lon, lat;
            std::istringstream(out[2 + i * 5 + j]) >> lon >> lat;
            // 1 mm of a printed coordinate is about 1e-8 degrees.
            EXPECT_NEAR(lat, 35 + 40 / 60.0 - i * 37.5 / 3600, 2e-8) << i << "," << j;
            EXPECT_NEAR(lon, 139 + 37.5 / 60 + j * 112.5 / 3600, 2e-8) << i << "," << j;
        }
    // The input is longitude and latitude in seconds: 502650 / 3600 = 139.625 and 128430 / 3600 =
    // 35.675.
    const Result seconds = zel("mesh to-bl --system seconds", "502650 128430\n");
    EXPECT_EQ(seconds.out, "139.625000000 35.675000000\n");
    EXPECT_EQ(zel("mesh to-bl --system seconds", "1 2 3\n").status, 1);

    const Result info = zel("mesh info '" + path + "'");
    ASSERT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("mesh code: 533945\n"), std::string::npos);
    EXPECT_NE(info.out.find("rows: 4\n"), std::string::npos);
    EXPECT_NE(info.out.find("north: 35:40:00.000\n"), std::string::npos) << info.out;
}
