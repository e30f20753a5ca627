/*
 * Checks mesh codes of two levels. A four-digit code ppqq counts 40-minute bands of latitude from
 * the equator in pp and whole degrees of longitude past 100 in qq; a six-digit code adds r and s,
 * the row and column in an 8 by 8 split of that mesh. The tests go from point to code, from code
 * to corners, and then between neighbouring codes and running row and column numbers. The 50
 * variants work on blocks of two by two cells named by their south-west cell, so r and s are even
 * there.
 */
#include <gtest/gtest.h>

#include <random>

#include "zelcommon/geodesy.h"

namespace {

void expect_at(const Cp_blcoo& p, int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s)
{
    EXPECT_EQ(p.latitude.to_second(), lat_d * 3600.0 + lat_m * 60.0 + lat_s);
    EXPECT_EQ(p.longitude.to_second(), lon_d * 3600.0 + lon_m * 60.0 + lon_s);
}

TEST(MeshCodes, NamesOfAPoint)
{
    // Latitude is 2141 minutes and 2141 / 40 rounds down to pp 53; qq is 139 - 100 = 39. Band 53
    // starts at 2120 minutes, which leaves 21 minutes north and 46 east, so r = 21 / 5 = 4 and s =
    // 46 / 7.5 = 6, rounded down.
    Cp_blcoo p(0, "P", 35, 41, 0.0, 139, 46, 0.0, 0.0);
    EXPECT_EQ(p.itiji_mesh_name(), 5339);
    Cp_blcoo base = p.itiji_mesh_base();
    expect_at(base, 35, 20, 0.0, 139, 0, 0.0);
    EXPECT_STREQ(base.name, "NIL");
    EXPECT_EQ(base.code, 0);
    EXPECT_EQ(p.iNijiMesh25Name(), 533946);
    EXPECT_EQ(p.iNijiMesh50Name(), 533946);               // r 4 and s 6 are even already
    // Q lies exactly on a cell corner, and a boundary belongs to the cell north and east of it.
    Cp_blcoo q(0, "Q", 35, 45, 0.0, 139, 52, 30.0, 0.0);  // r 5, s 7
    EXPECT_EQ(q.iNijiMesh25Name(), 533957);
    EXPECT_EQ(q.iNijiMesh50Name(), 533946);
}

TEST(MeshCodes, CornersOfACode)
{
    Cp_blcoo p;
    ASSERT_TRUE(p.from_itiji_mesh(5339));
    expect_at(p, 35, 20, 0.0, 139, 0, 0.0);
    EXPECT_EQ(p.code, 0);
    ASSERT_TRUE(p.from_itiji_mesh_ur(5339));
    expect_at(p, 36, 0, 0.0, 140, 0, 0.0);
    ASSERT_TRUE(p.NijiMeshOrigin(533946));
    expect_at(p, 35, 40, 0.0, 139, 45, 0.0);
    ASSERT_TRUE(p.NijiMeshNECorner(533946));
    expect_at(p, 35, 45, 0.0, 139, 52, 30.0);
    ASSERT_TRUE(p.NijiMesh50Origin(533946));
    expect_at(p, 35, 40, 0.0, 139, 45, 0.0);
    // Two cells each way: 10 minutes north and 15 east of the origin.
    ASSERT_TRUE(p.NijiMesh50NECorner(533946));
    expect_at(p, 35, 50, 0.0, 140, 0, 0.0);

    // The overloads that take 139 must keep this corner order, because their results are matched
    // index by index with these points.
    Cp_blcoo k[4];
    ASSERT_TRUE(niji_mesh_yosumi(533946, k));
    expect_at(k[0], 35, 40, 0.0, 139, 45, 0.0);
    expect_at(k[1], 35, 45, 0.0, 139, 45, 0.0);
    expect_at(k[2], 35, 45, 0.0, 139, 52, 30.0);
    expect_at(k[3], 35, 40, 0.0, 139, 52, 30.0);
    Cp_dbl2 en[4];
    ASSERT_TRUE(niji_mesh_yosumi(533946, 139, en));
    double x[4], y[4];
    ASSERT_TRUE(niji_mesh_yosumi(533946, 139, x, y));
    for (int i = 0; i < 4; ++i) {
        Cp_dbl2 ref = k[i].to_utm(139);
        EXPECT_EQ(en[i].x, ref.x);
        EXPECT_EQ(y[i], ref.y);
    }
    EXPECT_LT(en[0].x, en[3].x);  // west before east
    EXPECT_LT(en[0].y, en[1].y);  // south before north
}

// Every south-west corner names its own mesh, never the neighbour to the south or west.
TEST(MeshCodes, CornersNameTheirOwnMesh)
{
    // A corner sits right on the boundary, where a quotient a hair too small would round down into
    // the wrong cell. The ranges cover latitudes 20 to 46 and longitudes 122 to 154 degrees.
    for (int pp = 30; pp <= 68; ++pp)
        for (int qq = 22; qq <= 53; ++qq)
            for (int r = 0; r < 8; ++r)
                for (int s = 0; s < 8; ++s) {
                    int code = pp * 10000 + qq * 100 + r * 10 + s;
                    Cp_blcoo p;
                    ASSERT_TRUE(p.NijiMeshOrigin(code));
                    ASSERT_EQ(p.iNijiMesh25Name(), code);
                    ASSERT_EQ(p.itiji_mesh_name(), code / 100);
                }
    Cp_blcoo p;
    for (int code : {523900, 523922, 523944, 523966}) {
        ASSERT_TRUE(p.NijiMesh50Origin(code));
        EXPECT_EQ(p.iNijiMesh50Name(), code);
    }
}

TEST(MeshCodes, Shifts)
{
    // Directions here: 2 north, 3 north-east, 4 west, 6 south-west, 7 south, 8 south-east; 9 stays
    // put. Leaving a first-level mesh carries: from 533977 r and s wrap from 7 to 0 while pp and
    // qq go up by one.
    EXPECT_EQ(iNijiMeshShift(533977, 3), 544000);
    EXPECT_EQ(iNijiMeshShift(533900, 6), 523877);
    EXPECT_EQ(iNijiMeshShift(533946, 9), 533946);
    EXPECT_EQ(iNijiMeshShift(533946, 2), 533956);
    EXPECT_EQ(iNijiMeshShift(533946, 4), 533945);
    EXPECT_EQ(iNijiMeshShift(533946, 8), 533937);
    // First-level directions are numbered differently: 0 west, 1 east, 2 north, 3 south. A second
    // direction is applied after the first, so 1 with 2 ends north-east.
    EXPECT_EQ(itiji_mesh_shift(5339, 2), 5439);
    EXPECT_EQ(itiji_mesh_shift(5339, 0), 5338);
    EXPECT_EQ(itiji_mesh_shift(5339, 1), 5340);
    EXPECT_EQ(itiji_mesh_shift(5339, 3), 5239);
    EXPECT_EQ(itiji_mesh_shift(5339, 7), 5339);
    EXPECT_EQ(itiji_mesh_shift(5339, 1, 2), 5440);
    EXPECT_EQ(iNiji50MeshShift(533966, 3), 544000);
    EXPECT_EQ(iNiji50MeshShift(533900, 6), 523866);
    EXPECT_EQ(iNiji50MeshShift(533924, 2), 533944);
    EXPECT_EQ(iNiji50MeshShift(533924, 0), 533924);
}

TEST(MeshCodes, SequentialIndicesAndDifferences)
{
    int row = 0, col = 0, code = 0;
    ASSERT_TRUE(niji_mesh_sequential(533946, &row, &col));
    // Eight rows and columns per first-level mesh give 428 and 318. Code 534001 is row 424, column
    // 321, and second minus first gives y -4, x 3.
    EXPECT_EQ(row, 53 * 8 + 4);
    EXPECT_EQ(col, 39 * 8 + 6);
    ASSERT_TRUE(sequential_niji_mesh(row, col, &code));
    EXPECT_EQ(code, 533946);
    Cp_int2 d = niji_mesh_diff(533946, 534001);
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, -4);
    Cp_int2 m = niji_mesh_minus(533946, 534001);
    EXPECT_EQ(m.x, 3);
    EXPECT_EQ(m.y, -4);
}

// Codes that do not exist and points outside the grid give no made-up code.
TEST(MeshCodes, OutsideTheGridFailsAndLeavesOutputs)
{
    for (auto [lat, lon] : {std::pair{-0.5, 139.0}, {35.0, -139.0}, {35.0, 99.5}, {91.0, 139.0}, {35.0, 181.0}}) {
        Cp_blcoo p(lat, lon, 0.0);
        EXPECT_EQ(p.itiji_mesh_name(), -1) << lat << " " << lon;
        EXPECT_EQ(p.iNijiMesh25Name(), -1);
        EXPECT_EQ(p.iNijiMesh50Name(), -1);
        EXPECT_EQ(p.itiji_mesh_base().code, -1);
    }
    Cp_blcoo keep(0, "K", 1, 2, 3.0, 4, 5, 6.0, 7.0);
    // In turn: s is 8, r is 8, a negative code, pp 135 starting at latitude 90, and qq 80 starting
    // at longitude 180.
    for (int code : {533948, 533980, -533946, 1353900, 538000}) {
        EXPECT_FALSE(keep.NijiMeshOrigin(code)) << code;
        EXPECT_FALSE(keep.NijiMeshNECorner(code));
        EXPECT_EQ(iNijiMeshShift(code, 2), -1);
        Cp_blcoo k[4];
        k[0] = keep;
        EXPECT_FALSE(niji_mesh_yosumi(code, k));
        EXPECT_EQ(k[0].latitude.degrees, 1);
        EXPECT_EQ(niji_mesh_diff(code, 533946).id, -1);
    }
    EXPECT_FALSE(keep.NijiMesh50Origin(533946 + 1));  // odd column is no 50-mesh code
    EXPECT_FALSE(keep.from_itiji_mesh(5380));
    EXPECT_FALSE(keep.from_itiji_mesh(-1));
    EXPECT_EQ(keep.latitude.degrees, 1);
    EXPECT_EQ(keep.longitude.seconds, 6.0);
    EXPECT_EQ(itiji_mesh_shift(3001, 0), 3000);
    EXPECT_EQ(itiji_mesh_shift(3001, 0, 0), -1);  // west of 100 degrees
    EXPECT_EQ(itiji_mesh_shift(22, 3), -1);       // south of the equator
    EXPECT_EQ(iNijiMeshShift(7, 7), -1);          // south of the equator
    EXPECT_EQ(iNijiMeshShift(7, 2), 17);
    int row = 5, col = 6, code = 7;
    EXPECT_FALSE(sequential_niji_mesh(-1, 3, &code));
    // Column 640 would be qq 80; the last valid column is 639.
    EXPECT_FALSE(sequential_niji_mesh(3, 80 * 8, &code));
    EXPECT_FALSE(niji_mesh_sequential(533948, &row, &col));
    EXPECT_EQ(row + col + code, 18);
}

}  // namespace
