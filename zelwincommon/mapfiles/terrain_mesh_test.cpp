// Terrain mesh files: the header and records, GDAL's reading of the same files, neighbour edges,
// coordinates against PROJ's cct, the caches and the range table, the triangles.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "run_command.h"
#include "xem_test_files.h"
#include "zelwincommon/terrain_mesh.h"

namespace {

using zel_test::tenths_grid;
using zel_test::xem_text;
using zel_test::XemShape;

// Meshes go to place.files and their caches appear in place.caches, so a test can alter either one
// separately. The seed picks the heights: a test that calls tenths_grid with the same shape and
// seed gets the values that were written.
class TerrainMeshTest : public ::testing::Test {
protected:
    zel_test::XemPlace place;
    std::string put(const std::string& name, const XemShape& shape, int seed = 1)
    {
        return place.files.write(name, xem_text(shape, tenths_grid(shape.rows, shape.columns, seed)));
    }
};

// The destructor frees points and triangles even when a failed ASSERT leaves the test early.
struct Loaded {
    CDT_TerrainHead mesh;
    ~Loaded()
    {
        mesh.ReleaseXyz();
        mesh.ReleaseTri();
    }
};

}  // namespace

TEST_F(TerrainMeshTest, HeaderFields)
{
    XemShape s;
    s.rows = 3;
    s.columns = 4;
    s.flags = "101";
    Loaded l;
    ASSERT_EQ(l.mesh.Read(put("533945.mem", s).c_str()), 1);  // the extension in any case
    CDT_TerrainHead& m = l.mesh;
    EXPECT_EQ(m.mesh_code, 533945);
    EXPECT_EQ(m.mesh_kind, 0);
    EXPECT_EQ(m.mesh_size, 50.0);
    EXPECT_EQ(m.header_number1, 1);
    EXPECT_EQ(m.header_number2, 1995);
    EXPECT_EQ(m.header_number4, 1997);
    EXPECT_EQ(m.columns, 4);
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.south_latitude, Cp_dms(35, 37, 30.0));
    // The sheet spans 150" by 450": its north-west corner is 35:40:00, 139:37:30, so the south
    // edge lies at 35:37:30 and the east edge at 139:45:00.
    EXPECT_EQ(m.east_longitude, Cp_dms(139, 45, 0.0));
    EXPECT_EQ(m.sheet_count, 2);
    EXPECT_STREQ(m.sheets[1].name, "SHEET1              ");
    EXPECT_EQ(m.sheets[1].code, '6');
    EXPECT_EQ(m.sheets[2].code, 0);  // beyond the sheet count
    EXPECT_EQ(m.header_number5, 7);
    EXPECT_EQ(std::string(m.title).substr(0, 7), "A TITLE");
    EXPECT_EQ(std::strlen(m.title), 80u);
    EXPECT_EQ(std::string(m.record_flags), "101");
    EXPECT_NEAR(m.latitude_step.to_second(), 50.0, 1e-9);  // 150" over 3 records
    // 450" over 4 columns.
    EXPECT_NEAR(m.longitude_step.to_second(), 112.5, 1e-9);
    EXPECT_NEAR(m.north_degrees, 35 + 40 / 60.0, 1e-12);
    EXPECT_NEAR(m.latitude_step_degrees2, 50.0 * m.longitude_step_degrees / 112.5, 1e-15);

    // The header carries six digits for this kind too, but mesh_code keeps the first four, 5339.
    s.code_field = 533900;
    Loaded sem;
    ASSERT_EQ(sem.mesh.Read(put("5339.SEM", s).c_str()), 1);
    EXPECT_EQ(sem.mesh.mesh_code, 5339);
    EXPECT_EQ(sem.mesh.mesh_kind, 1);
    EXPECT_EQ(sem.mesh.mesh_size, 250.0);
}

// The codes tell the causes apart: 44 for an unknown extension, 40 for a bad header, 42 for a file
// that does not open. The cases sit on both sides of the limits: 320 rows and 407 columns pass,
// 321 or 408 do not.
TEST_F(TerrainMeshTest, HeadersRefused)
{
    struct Case {
        const char* name;
        int rows, columns, header_length, code;
    };
    const Case cases[] = {
        {"533945.dem", 3, 4, 1009, 44},   {"533945.MEM", 3, 4, 1008, 40}, {"533945.MEM", 321, 4, 1009, 40},
        {"533945.MEM", 3, 408, 1009, 40}, {"533945.MEM", 0, 4, 1009, 40}, {"533945.MEM", 320, 407, 1009, 1},
    };
    for (const Case& c : cases) {
        XemShape s;
        s.rows = c.rows;
        s.columns = c.columns;
        s.header_length = c.header_length;
        Loaded l;
        EXPECT_EQ(l.mesh.Read(put(c.name, s).c_str()), c.code) << c.name << " " << c.rows << "x" << c.columns;
    }
    Loaded l;
    EXPECT_EQ(l.mesh.Read(place.files.file("none.MEM").c_str()), 42);
}

TEST_F(TerrainMeshTest, RecordsAbsentNoDataAndShort)
{
    XemShape s;
    s.rows = 3;
    s.columns = 2;
    s.flags = "101";  // record 2 has no line
    // The zeros of the second record never reach the file, so its points must come out as no data
    // and not as height 0.0.
    std::vector<std::vector<int>> tenths = {{-9999, 1234}, {0, 0}, {-9000, 7}};
    Loaded l;
    const std::string path = place.files.write("533945.MEM", xem_text(s, tenths));
    ASSERT_EQ(l.mesh.AllocRead(path.c_str()), 1);
    EXPECT_EQ(l.mesh.ZGiven(0, 0), 0);
    EXPECT_DOUBLE_EQ(l.mesh.GetZ(0, 1), 123.4);
    EXPECT_EQ(l.mesh.ZGiven(1, 0), 0);
    EXPECT_EQ(l.mesh.ZGiven(1, 1), 0);
    EXPECT_DOUBLE_EQ(l.mesh.GetZ(2, 0), -900.0);  // only below -9000 is no data
    // One row and one column more than the records, kept for the edges.
    EXPECT_EQ(l.mesh.points.rows, 4);
    EXPECT_EQ(l.mesh.points.cols, 3);

    // A record line cut short, and a record line missing.
    std::string text = xem_text(s, tenths);
    Loaded cut;
    // Two columns need 19 characters in a record line; losing the last five bytes of the file
    // leaves the final record too short.
    EXPECT_EQ(cut.mesh.AllocRead(place.files.write("533946.MEM", text.substr(0, text.size() - 5)).c_str()), 40);
    s.flags = "111";
    text = xem_text(s, tenths);
    // A record line begins with the mesh code and its record number, so this finds the third
    // record and erases it to the end of the text, while the flags still announce it.
    text.erase(text.rfind("533945003"));  // the last record line
    Loaded missing;
    EXPECT_EQ(missing.mesh.AllocRead(place.files.write("533947.MEM", text).c_str()), 40);
    EXPECT_EQ(l.mesh.Decompose50Buff("533945001 1234", 0), 40);  // two values wanted
    // This line has its full 19 characters, so the refusal comes from row 5 being beyond the 3
    // rows.
    EXPECT_EQ(l.mesh.Decompose50Buff("533945001 1234    5", 5), 40);
}

TEST_F(TerrainMeshTest, HeightsAgreeWithGdal)
{
    XemShape s;
    const std::string path = put("533945.MEM", s, 3);
    Loaded l;
    ASSERT_EQ(l.mesh.AllocRead(path.c_str()), 1);
    // The script prints the raster size and then one height per line, row by row, which is the
    // order in which the loops below read them.
    const std::string out =
        run_command("/usr/bin/python3 -c \"from osgeo import gdal; import sys; d = gdal.Open('" + path +
                    "'); a = d.ReadAsArray(); print(d.RasterYSize, d.RasterXSize); "
                    "sys.stdout.write(''.join('%.4f\\n' % v for v in a.flatten()))\"");
    std::istringstream in(out);
    int rows = 0, columns = 0;
    in >> rows >> columns;
    ASSERT_EQ(rows, 200);
    ASSERT_EQ(columns, 200);
    int compared = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            double v;
            ASSERT_TRUE(in >> v);
            // GDAL scales every value; no data is -999.9 there.
            if (v < -900.0) {
                EXPECT_EQ(l.mesh.ZGiven(i, j), 0);
            } else {
                EXPECT_NEAR(l.mesh.GetZ(i, j), v, 1e-3) << i << "," << j;
                ++compared;
            }
        }
    // Guards against a comparison that passes because nearly all of the 40000 points were skipped
    // as no data.
    EXPECT_GT(compared, 39000);
}

TEST_F(TerrainMeshTest, EdgesComeFromNeighboursOfTheSameLayout)
{
    XemShape s;
    s.rows = 4;
    s.columns = 5;
    const std::string path = put("533945.MEM", s, 1);
    s.code_field = 533946;  // east
    put("533946.MEM", s, 2);
    s.code_field = 533935;  // south
    s.columns = 6;          // another layout: its row cannot be the south edge
    put("533935.MEM", s, 3);
    s.code_field = 533936;  // south-east
    s.columns = 5;
    put("533936.MEM", s, 4);
    // The same shapes and seeds as the east and south-east files, so these are the heights
    // expected on the edges.
    const auto east = tenths_grid(4, 5, 2), south_east = tenths_grid(4, 5, 4);
    Loaded l;
    ASSERT_EQ(l.mesh.AllocReadXyz(path.c_str(), ZEL_MESH_SECONDS, 0), 1);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(l.mesh.GetZ(i, 5), east[i][0] * 0.1) << i;
    // The south neighbour has 6 columns against 5, so GetEdgeData refuses it with 44. The load
    // still succeeds and the south row stays no data.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(l.mesh.ZGiven(4, j), 0) << j;
    // Each direction is fetched separately, so the corner is filled although the south row was
    // refused.
    EXPECT_DOUBLE_EQ(l.mesh.GetZ(4, 5), south_east[0][0] * 0.1);
    // Geographic seconds: the corners of the grid.
    EXPECT_NEAR(l.mesh.GetPoint(0, 0).x, (139 * 60 + 37) * 60 + 30.0, 1e-9);
    // Point (4, 5) is the south-east corner, so its y is the south edge 35:37:30 in seconds, while
    // ymax is the north edge 35:40:00, or 128400.
    EXPECT_NEAR(l.mesh.GetPoint(4, 5).y, (35 * 60 + 37) * 60 + 30.0, 1e-9);
    EXPECT_NEAR(l.mesh.ymax, (35 * 60 + 40) * 60.0, 1e-9);
}

TEST_F(TerrainMeshTest, CoordinatesAgreeWithCct)
{
    XemShape s;
    s.rows = 10;
    s.columns = 8;
    const std::string path = put("533945.MEM", s);
    struct System {
        int system, zone;
        const char* proj;
    };
    // The last two rows must give the same coordinates: zone 54 has its central meridian at 54 * 6
    // - 183 = 141 degrees.
    const System systems[] = {
        {ZEL_MESH_PLANE, 9, "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=bessel"},
        {ZEL_MESH_UTM, 54, "+proj=utm +zone=54 +ellps=GRS80"},
        {ZEL_MESH_UTM, 141, "+proj=utm +zone=54 +ellps=GRS80"},  // above 60: the zone's longitude
    };
    for (const System& sys : systems) {
        SCOPED_TRACE(sys.proj);
        Loaded l;
        ASSERT_EQ(l.mesh.AllocReadXyz(path.c_str(), sys.system, sys.zone), 1);
        std::ostringstream points;
        // 17 digits carry a double through text without loss, so the input adds no error of its
        // own to the comparison.
        points.precision(17);
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 8; ++j) {
                // Row 0 is the north edge and rows run south by 15"; columns run east by 56.25".
                // Both loops include the last index, so the edge points are compared too.
                const double lat = 35 + 40 / 60.0 - i * (150.0 / 10) / 3600,
                             lon = 139 + 37.5 / 60 + j * (450.0 / 8) / 3600;
                points << lon << " " << lat << " 0 0\n";
            }
        const std::string input = place.files.write("points.txt", points.str());
        std::istringstream out(run_command(std::string("cct -d 6 ") + sys.proj + " " + input));
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 8; ++j) {
                double e, n, z, t;
                // cct returns four numbers for each point in the order of the input. A failed read
                // ends the test, so a missing tool cannot pass unnoticed.
                ASSERT_TRUE(out >> e >> n >> z >> t);
                EXPECT_NEAR(l.mesh.GetPoint(i, j).x, e, 1e-3) << i << "," << j;
                EXPECT_NEAR(l.mesh.GetPoint(i, j).y, n, 1e-3) << i << "," << j;
                // The way back from plane to geographic coordinates, with the latitude in y, in
                // degrees.
                const Cp_dbl2 back = l.mesh.GroundCoo2Bl(l.mesh.GetPoint(i, j), sys.system, sys.zone);
                EXPECT_NEAR(back.y, 35 + 40 / 60.0 - i * (150.0 / 10) / 3600, 1e-9);
            }
        // The sheet lies west of the central meridian in each system, and meridians draw together
        // northward, so the north-east corner has the largest x.
        EXPECT_NEAR(l.mesh.xmax, l.mesh.GetPoint(0, 8).x, 1.0);
    }
    Loaded l;
    EXPECT_EQ(l.mesh.AllocReadXyz(path.c_str(), 3, 0), 44);
    const Cp_dbl2 seconds = l.mesh.GroundCoo2Bl(3600.0 * 139.5, 3600.0 * 35.25, ZEL_MESH_SECONDS, 0);
    EXPECT_DOUBLE_EQ(seconds.x, 139.5);
    EXPECT_DOUBLE_EQ(seconds.y, 35.25);
    // A plane zone that does not exist is reported through the id of the result, not by a return
    // code.
    EXPECT_EQ(l.mesh.GroundCoo2Bl(1.0, 1.0, ZEL_MESH_PLANE, 40).id, -1);
}

TEST_F(TerrainMeshTest, CachesBelongToTheirFile)
{
    XemShape s;
    s.rows = 6;
    s.columns = 5;
    const std::string path = put("533945.MEM", s, 1);
    char ptz[ZEL_PATH_SIZE], pxy[ZEL_PATH_SIZE];
    CDT_TerrainHead::XemToPtzName(path.c_str(), ptz);
    CDT_TerrainHead::XemToPxyName(path.c_str(), 1, 9, pxy);
    // The cache name is built from the file name, and for coordinates also from the system and the
    // zone in three digits. The folder of the mesh does not appear in it.
    EXPECT_EQ(std::string(ptz), place.caches.file("_533945_.MEM.tz2"));
    EXPECT_EQ(std::string(pxy), place.caches.file("_533945_1_009_.MEM.xy2"));

    Loaded first;
    ASSERT_EQ(first.mesh.AllocReadXyz(path.c_str(), ZEL_MESH_PLANE, 9), 1);
    struct stat st;
    ASSERT_EQ(stat(ptz, &st), 0);
    ASSERT_EQ(stat(pxy, &st), 0);
    // From the caches: the very same values.
    Loaded again;
    ASSERT_EQ(again.mesh.AllocReadXyz(path.c_str(), ZEL_MESH_PLANE, 9), 1);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 5; ++j) {
            EXPECT_EQ(again.mesh.GetPoint(i, j).x, first.mesh.GetPoint(i, j).x);
            EXPECT_EQ(again.mesh.GetPoint(i, j).y, first.mesh.GetPoint(i, j).y);
            EXPECT_EQ(again.mesh.GetZ(i, j), first.mesh.GetZ(i, j));
        }
    // The caches are really read: altered values in them show. Heights of whole tenths come back
    // from the 32-bit floats; coordinates from the exact values after the trailer.
    std::string cache = zel_test::slurp(ptz);
    // 4321.5 is exact in a 32-bit float and also a whole number of tenths, so it must come back
    // unchanged and can be compared for equality.
    const float marker = 4321.5f;
    std::memcpy(cache.data() + 603, &marker, 4);  // the first height, after the 603-byte header
    place.caches.write("_533945_.MEM.tz2", cache);
    Loaded cached;
    ASSERT_EQ(cached.mesh.AllocRead(path.c_str()), 1);
    EXPECT_EQ(cached.mesh.GetZ(0, 0), 4321.5);
    std::string xy = zel_test::slurp(pxy);
    const double east = 1234567.875;
    // The exact values close the file as x, y pairs of 8-byte doubles for 7 x 6 = 42 points. Going
    // back 8 * 2 * 42 = 672 bytes from the end reaches the x of point (0, 0).
    std::memcpy(xy.data() + xy.size() - 8 * 2 * 42, &east, 8);
    place.caches.write("_533945_1_009_.MEM.xy2", xy);
    Loaded moved;
    ASSERT_EQ(moved.mesh.AllocReadXyz(path.c_str(), ZEL_MESH_PLANE, 9), 1);
    EXPECT_EQ(moved.mesh.GetPoint(0, 0).x, east);
    // Heights that are no whole tenths are kept exactly too.
    moved.mesh.SetZ(1, 1, 1.0 / 3.0);
    ASSERT_EQ(moved.mesh.SavePtzFile(ptz), 1);
    Loaded third;
    ASSERT_EQ(third.mesh.AllocRead(path.c_str()), 1);
    EXPECT_EQ(third.mesh.GetZ(1, 1), 1.0 / 3.0);
    // The altered height survives because moved took its heights from the altered cache before
    // saving them again.
    EXPECT_EQ(third.mesh.GetZ(0, 0), 4321.5);
    // A cache cut inside its exact values is refused once its points are being filled: the mesh
    // is read from its text again, and the direct read leaves points of no data.
    std::string exact = zel_test::slurp(ptz);
    // Drops exactly the last double, so the header and the floats are still whole and the fault
    // shows only near the end of loading.
    place.caches.write("_533945_.MEM.tz2", exact.substr(0, exact.size() - 8));
    Loaded cut;
    ASSERT_EQ(cut.mesh.Read(path.c_str()), 1);
    EXPECT_EQ(cut.mesh.LoadPtzFile(ptz), 0);
    ASSERT_NE(cut.mesh.points.data, nullptr);
    EXPECT_EQ(cut.mesh.GetZ(1, 1), ZEL_UNSET);
    EXPECT_EQ(cut.mesh.GetZ(6, 5), ZEL_UNSET);
    ASSERT_EQ(cut.mesh.AllocRead(path.c_str()), 1);
    // Equality with the first load shows that the text was read, since the cache held 4321.5 at
    // (0, 0) and a third at (1, 1). The edge row and column are left out because AllocRead does
    // not fetch them.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(cut.mesh.GetZ(i, j), first.mesh.GetZ(i, j));

    // An edited Xem file (same size, a newer time) is read again.
    auto tenths = tenths_grid(6, 5, 1);
    tenths[0][0] = 777;
    place.files.write("533945.MEM", xem_text(s, tenths));
    // st was last filled from the coordinate cache, which was written after the mesh file, so ten
    // seconds more is surely newer than the time the mesh had when it was cached.
    struct utimbuf later = {st.st_mtime + 10, st.st_mtime + 10};
    utime(path.c_str(), &later);
    Loaded edited;
    ASSERT_EQ(edited.mesh.AllocRead(path.c_str()), 1);
    EXPECT_DOUBLE_EQ(edited.mesh.GetZ(0, 0), 77.7);
    // Another folder's 533945.MEM does not take this one's cache.
    zel_test::TempDir elsewhere("xemother");
    // Both meshes lead to the same cache name, so the cache left by the first must be recognised
    // as belonging to another file.
    tenths[0][0] = 555;
    const std::string other = elsewhere.write("533945.MEM", xem_text(s, tenths));
    Loaded foreign;
    ASSERT_EQ(foreign.mesh.AllocRead(other.c_str()), 1);
    EXPECT_DOUBLE_EQ(foreign.mesh.GetZ(0, 0), 55.5);
}

TEST_F(TerrainMeshTest, RangeTableByCodeAndKind)
{
    XemShape s;
    s.rows = 2;
    s.columns = 2;
    s.code_field = 533900;
    // In tenths, the smallest height present is 5 and the largest 20, giving 0.5 and 2.0; the
    // -9999 must not become the minimum.
    std::vector<std::vector<int>> tenths = {{10, 20}, {-9999, 5}};
    const std::string sem = place.files.write("5339.SEM", xem_text(s, tenths));
    Loaded l;
    ASSERT_EQ(l.mesh.RangeZ(sem.c_str()), 1);
    EXPECT_DOUBLE_EQ(l.mesh.zmin, 0.5);
    EXPECT_DOUBLE_EQ(l.mesh.zmax, 2.0);
    const std::string table = place.caches.file("XemStat.csv");
    EXPECT_EQ(zel_test::slurp(table), "Code,Zmin,Zmax,Kind\n5339,0.500000,2.000000,1\n");
    // The table answers (its figures, not the file's) for this code and kind only.
    place.caches.write("XemStat.csv", "Code,Zmin,Zmax,Kind\n5339,-1.5,99.25,1\n");
    Loaded again;
    ASSERT_EQ(again.mesh.RangeZ(sem.c_str()), 1);
    EXPECT_DOUBLE_EQ(again.mesh.zmax, 99.25);
    // Same code but kind 2, so the row of kind 1 does not answer: the file itself is read and a
    // second row is appended, with the first left as it was.
    const std::string tem = place.files.write("5339.TEM", xem_text(s, tenths));
    Loaded km;
    ASSERT_EQ(km.mesh.RangeZ(tem.c_str()), 1);
    EXPECT_DOUBLE_EQ(km.mesh.zmax, 2.0);
    EXPECT_EQ(zel_test::slurp(table), "Code,Zmin,Zmax,Kind\n5339,-1.5,99.25,1\n5339,0.500000,2.000000,2\n");
    ASSERT_EQ(km.mesh.RangeXyz(tem.c_str(), ZEL_MESH_SECONDS, 0), 1);
    EXPECT_NEAR(km.mesh.xmin, (139 * 60 + 37) * 60 + 30.0, 1e-9);
    EXPECT_NEAR(km.mesh.ymax, (35 * 60 + 40) * 60.0, 1e-9);
}

TEST_F(TerrainMeshTest, TrianglesOfTheGrid)
{
    XemShape s;
    const std::string path = put("533945.MEM", s);
    Loaded l;
    ASSERT_EQ(l.mesh.AllocRead(path.c_str()), 1);
    // AllocRead leaves the last row and column without neighbour heights, so they are filled here
    // to give every cell four heights.
    for (int i = 0; i <= 200; ++i) l.mesh.SetZ(i, 200, 1.0), l.mesh.SetZ(200, i, 1.0);
    EXPECT_EQ(l.mesh.AllocSetTri(0), 0);
    ASSERT_EQ(l.mesh.AllocSetTri(10), 1);
    // A step of 10 makes 20 x 20 cells of two triangles each.
    EXPECT_EQ(l.mesh.triangle_count, 800);
    ASSERT_EQ(l.mesh.AllocSetTri(1), 1);
    // A new call replaces the earlier triangles: the count is 2 * 200 * 200, with the former 800
    // not added.
    EXPECT_EQ(l.mesh.triangle_count, 80000);
    ASSERT_EQ(l.mesh.AllocSetTri(7), 1);  // 29 x 29 cells, the last 4 wide
    EXPECT_EQ(l.mesh.triangle_count, 2 * 29 * 29);
    const ZelMeshTriangle& last = l.mesh.triangles[l.mesh.triangle_count - 1];
    EXPECT_EQ(last.number, 2 * 29 * 29 - 1);
    // 28 full steps of 7 reach 196, so the last cell runs from 196 to 200 and its second triangle
    // has the number 1681.
    EXPECT_EQ(last.rows[0], 196);
    EXPECT_EQ(last.rows[1], 200);
    EXPECT_EQ(last.columns[1], 200);

    // One cell whose top-left corner alone has no height: the other diagonal.
    for (int i = 0; i <= 200; ++i)
        for (int j = 0; j <= 200; ++j) l.mesh.SetZ(i, j, 1.0);
    l.mesh.SetZ(0, 0, ZEL_UNSET);
    // Four cells of 100 x 100, two triangles each, so t[0] and t[1] belong to the first cell and
    // t[2] opens the next one to the east.
    ASSERT_EQ(l.mesh.AllocSetTri(100), 1);
    const ZelMeshTriangle* t = l.mesh.triangles;
    // The cell is cut from (0, 100) to (100, 0), so only this triangle touches the corner without
    // a height and t[1] keeps three good ones. A cut through (0, 0) would spoil both.
    EXPECT_EQ(std::vector<int>(t[0].rows, t[0].rows + 3), (std::vector<int>{0, 0, 100}));
    EXPECT_EQ(std::vector<int>(t[0].columns, t[0].columns + 3), (std::vector<int>{0, 100, 0}));
    EXPECT_EQ(std::vector<int>(t[1].rows, t[1].rows + 3), (std::vector<int>{0, 100, 100}));
    EXPECT_EQ(std::vector<int>(t[1].columns, t[1].columns + 3), (std::vector<int>{100, 100, 0}));
    EXPECT_EQ(std::vector<int>(t[2].columns, t[2].columns + 3), (std::vector<int>{100, 200, 200}));  // usual diagonal
}

TEST_F(TerrainMeshTest, CacheHeaderRoundTrip)
{
    XemShape s;
    s.rows = 2;
    s.columns = 3;
    Loaded l;
    ASSERT_EQ(l.mesh.Read(put("533945.MEM", s).c_str()), 1);
    const std::string path = place.files.file("header.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(l.mesh.SaveHeaderPtoFile(f), 1);
    std::fclose(f);
    // The same 603 bytes after which the first height stands in a height cache.
    EXPECT_EQ(zel_test::slurp(path).size(), 603u);
    CDT_TerrainHead back;
    ASSERT_EQ(back.LoadHeaderPtoFile(path.c_str()), 1);
    EXPECT_EQ(back.file_id, 2002);
    EXPECT_EQ(back.mesh_code, 533945);
    EXPECT_EQ(back.rows, 2);
    EXPECT_EQ(back.north_latitude, l.mesh.north_latitude);
    EXPECT_EQ(back.longitude_step, l.mesh.longitude_step);
    // The cache header is shorter than the mesh header: names are cut to 10 characters and the
    // title to 40, so these fields do not come back whole.
    EXPECT_STREQ(back.sheets[0].name, "SHEET0    ");  // ten bytes kept
    EXPECT_EQ(std::string(back.title), std::string(l.mesh.title, 40));
    EXPECT_EQ(back.header_number5, 7);
    // The cache loaders answer 0 on failure, unlike Read, which gives 42 for an absent file.
    EXPECT_EQ(back.LoadHeaderPtoFile(place.files.file("none").c_str()), 0);
}
