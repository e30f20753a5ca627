// The datum tables and the Molodensky shift judged by PROJ's +proj=molodensky.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geodesy/proj_peer_testing.h"
#include "zelcommon/geodesy.h"

namespace {

// The test keeps its own WGS 84 constants, so a wrong one in the library shows up as a difference
// from PROJ.
constexpr double kWgsA = 6378137.0;
constexpr double kWgsF = 1.0 / 298.257223563;

// Describes one table row to PROJ. The +a and +rf values belong to the source system, and +da and
// +df are target minus source, so the reverse direction starts from WGS 84 with every shift
// negated. PROJ takes the inverse flattening, hence 1.0 / f.
std::string molodensky_def(int datum, bool to_wgs84)
{
    const ZelDatum* d = zel_datum(datum);
    double a = zel_ellipsoid(d->ellipsoid)->a, f = zel_ellipsoid_flattening(d->ellipsoid);
    char buf[300];
    if (to_wgs84)
        std::snprintf(buf, sizeof buf, "+proj=molodensky +a=%.6f +rf=%.12f +da=%.6f +df=%.17g +dx=%g +dy=%g +dz=%g", a,
                      1.0 / f, kWgsA - a, kWgsF - f, d->dx, d->dy, d->dz);
    else
        std::snprintf(buf, sizeof buf, "+proj=molodensky +a=%.6f +rf=%.12f +da=%.6f +df=%.17g +dx=%g +dy=%g +dz=%g",
                      kWgsA, 1.0 / kWgsF, a - kWgsA, f - kWgsF, -d->dx, -d->dy, -d->dz);
    return buf;
}

TEST(DatumTables, RowsAsPublished)
{
    ASSERT_EQ(zel_ellipsoid_count(), 27);
    ASSERT_EQ(zel_datum_count(), 122);
    EXPECT_STREQ(zel_ellipsoid(4)->name, "Bessel 1841");
    EXPECT_STREQ(zel_ellipsoid(26)->name, "WGS84");
    // This row's flattening must follow from its two axes: 21385.484 / 6378160 is about 1 /
    // 298.247. The tolerance is roughly two units in the last place of a double.
    EXPECT_NEAR(zel_ellipsoid_flattening(19), (6378160.0 - 6356774.516) / 6378160.0, 1e-18);
    EXPECT_DOUBLE_EQ(zel_ellipsoid_flattening(21), 1.0 / 298.257222101);
    // Rows run from 0 to 26, so 27 is the first index past the end.
    EXPECT_EQ(zel_ellipsoid(27), nullptr);
    EXPECT_EQ(zel_ellipsoid(-1), nullptr);

    struct Row {
        int row;
        const char* name;
        int ellipsoid;
        double dx, dy, dz;
    };
    for (Row r : {Row{0, "Adindan", 6, -166, -15, 204}, Row{77, "North America 83", 21, 0, 0, 0},
                  Row{112, "Tokyo mean", 4, -128, 481, 664}, Row{118, "WGS 84", 26, 0, 0, 0}}) {
        const ZelDatum* d = zel_datum(r.row);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name, r.name);
        EXPECT_EQ(d->ellipsoid, r.ellipsoid);
        EXPECT_EQ(d->dx, r.dx);
        EXPECT_EQ(d->dy, r.dy);
        EXPECT_EQ(d->dz, r.dz);
        // Looking the name up must lead back to the same row, which ties the two ways of access
        // together.
        EXPECT_EQ(zel_find_datum(r.name), r.row);
    }
    EXPECT_STREQ(zel_datum(121)->name, "Sweden");
    // The lookup ignores case but wants the whole name: a leading part such as "Tokyo" finds
    // nothing.
    EXPECT_EQ(zel_find_datum("tokyo MEAN"), 112);
    EXPECT_EQ(zel_find_datum("Tokyo"), -1);
    // A datum either has no ellipsoid (-1) or points into the table. Rows 19 and 20 are there for
    // direct use and no datum refers to them.
    for (int i = 0; i < zel_datum_count(); ++i) {
        int e = zel_datum(i)->ellipsoid;
        EXPECT_TRUE(e == -1 || (e >= 0 && e < 27 && e != 19 && e != 20)) << i;
    }
}

TEST(DatumShift, EveryUsableRowAgreesWithProjBothWays)
{
    // Latitude, longitude and height on both sides of the equator and of Greenwich, with heights
    // below zero too. None lies near a pole, where the shift may be refused and the assertion on
    // ok would fail.
    const std::vector<std::array<double, 3>> pts = {{35.6, 139.7, 0.0},    {43.06, 141.35, 120.0}, {26.2, 127.7, -30.0},
                                                    {-33.9, 18.4, 1500.0}, {51.5, -0.1, 45.0},     {0.0, 0.0, 0.0},
                                                    {64.1, -21.9, 10.0}};
    std::vector<std::string> in;
    // PROJ reads and writes longitude first, so ref[i][0] is the longitude and ref[i][1] the
    // latitude.
    for (auto& p : pts) in.push_back(proj_peer::fmt(p[1], p[0], p[2]));
    int usable = 0;
    for (int row = 0; row < zel_datum_count(); ++row) {
        if (!zel_datum_usable(row)) continue;
        ++usable;
        for (bool to_wgs : {true, false}) {
            // One run of cct handles all points of a row and direction, which keeps the number of
            // processes at two per usable row.
            auto ref = proj_peer::run("cct -d 12 " + molodensky_def(row, to_wgs), in);
            ASSERT_EQ(ref.size(), pts.size());
            for (size_t i = 0; i < pts.size(); ++i) {
                double lat = 0, lon = 0, h = 0;
                int ok = to_wgs ? zel_datum_to_wgs84(pts[i][0], pts[i][1], pts[i][2], row, &lat, &lon, &h)
                                : zel_wgs84_to_datum(pts[i][0], pts[i][1], pts[i][2], row, &lat, &lon, &h);
                ASSERT_EQ(ok, 1);
                // Differences in degrees are turned into metres on the ground at this latitude, so
                // that a millimetre means the same for both angles.
                EXPECT_LT(proj_peer::ground_metres(lat - ref[i][1], lon - ref[i][0], lat), 0.001)
                    << zel_datum(row)->name << (to_wgs ? " to WGS 84" : " from WGS 84") << " at " << pts[i][0];
                EXPECT_NEAR(h, ref[i][2], 0.001) << zel_datum(row)->name;
            }
        }
    }
    // Guards against passing with nothing tested, should most rows be reported as unusable.
    EXPECT_GT(usable, 90);
}

TEST(DatumShift, RowWithoutValuesOrOutsideTheTableFailsAndLeavesOutputs)
{
    // This row is in the table but has no usable shift, which is a different failure from the
    // indices -1 and 122 just outside it.
    int empty = zel_find_datum("Indian");
    ASSERT_GE(empty, 0);
    EXPECT_FALSE(zel_datum_usable(empty));
    for (int row : {empty, -1, 122}) {
        double lat = 1, lon = 2, h = 3;
        EXPECT_EQ(zel_datum_to_wgs84(35, 139, 0, row, &lat, &lon, &h), 0);
        EXPECT_EQ(zel_wgs84_to_datum(35, 139, 0, row, &lat, &lon, &h), 0);
        // The starting values 1, 2 and 3 still add up to 6 if no output was written.
        EXPECT_EQ(lat + lon + h, 6);
    }
}

// A pole has no longitude, and near one the first-order shift of the longitude is no small angle.
TEST(DatumShift, PolesAndWhatIsNoLatitudeFailAndLeaveOutputs)
{
    // 90.5 and NaN fail the latitude check, the others the limit on the shift. At 89.9 the
    // parallel's radius is only about 11.2 km, so the 481 m of dy at longitude 0 make about 0.043
    // radians.
    for (double lat : {90.0, -90.0, 89.9, 90.5, static_cast<double>(NAN)}) {
        double out[3] = {1, 2, 3};
        EXPECT_EQ(zel_datum_to_wgs84(lat, 0, 0, ZEL_DATUM_TOKYO_MEAN, &out[0], &out[1], &out[2]), 0) << lat;
        EXPECT_EQ(zel_wgs84_to_datum(lat, 0, 0, ZEL_DATUM_TOKYO_MEAN, &out[0], &out[1], &out[2]), 0) << lat;
        EXPECT_EQ(out[0] + out[1] + out[2], 6) << lat;
    }
    double lat, lon, h;
    // One degree from the pole the radius is about 112 km and the same 481 m make only 0.0043
    // radians, which is accepted.
    EXPECT_EQ(zel_datum_to_wgs84(89.0, 0, 0, ZEL_DATUM_TOKYO_MEAN, &lat, &lon, &h), 1);
    EXPECT_EQ(zel_datum_to_wgs84(35.0, 139.0, double(INFINITY), ZEL_DATUM_TOKYO_MEAN, &lat, &lon, &h), 0);
    // The zero shift of North America 83 (GRS80 against WGS 84) holds up to the poles.
    EXPECT_EQ(zel_wgs84_to_datum(90.0, 10.0, 0, ZEL_DATUM_NORTH_AMERICA_83, &lat, &lon, &h), 1);
}

TEST(DatumShift, TokyoMeanShiftsAsExpectedAndRoundTrips)
{
    double lat, lon, h;
    ASSERT_EQ(zel_datum_to_wgs84(35.0, 135.0, 0.0, ZEL_DATUM_TOKYO_MEAN, &lat, &lon, &h), 1);
    // The same point reads some 400 m further north-west in WGS 84.
    EXPECT_GT(lat, 35.0);
    // At longitude 135 the eastward shift is 128 * 0.707 - 481 * 0.707, about -250 m, so the
    // longitude must fall.
    EXPECT_LT(lon, 135.0);
    double lat2, lon2, h2;
    // The way back starts from the shifted position, so the terms differ slightly from those of
    // the first call. The limit is therefore 0.2 m and not the millimetre asked of the comparison
    // with PROJ.
    ASSERT_EQ(zel_wgs84_to_datum(lat, lon, h, ZEL_DATUM_TOKYO_MEAN, &lat2, &lon2, &h2), 1);
    EXPECT_LT(proj_peer::ground_metres(lat2 - 35.0, lon2 - 135.0, 35.0), 0.2);  // the shift is first order
}

}  // namespace
