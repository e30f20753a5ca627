/*
 * Checks the rounding of arc seconds, the two-way record converter and the degree helpers for
 * plane coordinates. One record is converted to the plane and compared with PROJ, then its result
 * is fed back through the plane form and the seconds form, so later checks in that test depend on
 * the first conversion. The ground distance test compares with PROJ as well, which must be
 * available to run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "geodesy/proj_peer_testing.h"
#include "zelcommon/geodesy.h"

namespace {

// The first two inputs round up to a full minute and must carry into the next degree; the negative
// one does the same downwards.
TEST(XyblAdjust, RoundsSecondsToSevenDecimalsWithTheCarry)
{
    EXPECT_EQ(zel_xybl_adjust(3599.99999999), 3600.0);
    EXPECT_EQ(zel_xybl_adjust(7199.999999996), 7200.0);
    EXPECT_NEAR(zel_xybl_adjust(128930.123456789), 128930.1234568, 1e-9);
    EXPECT_NEAR(zel_xybl_adjust(-3599.99999999), -3600.0, 1e-9);
    EXPECT_EQ(zel_xybl_adjust(0.0), 0.0);
}

TEST(XyblRecord, ConvertsBothWaysAndKeepsTheRest)
{
    _orvane_xybl_point_ geo;
    geo.direction = 2;
    geo.zone = 9;
    geo.input_form = 0;
    std::strcpy(geo.text, "BM 1");
    // Text and id take no part in the conversion, so they must come out unchanged.
    geo.point.id = 42;
    geo.latitude.set(35, 41, 12.345);
    geo.longitude.set(139, 46, 6.789);
    ASSERT_EQ(zel_convert_xybl(&geo), 1);
    EXPECT_EQ(geo.point.id, 42);
    EXPECT_STREQ(geo.text, "BM 1");
    EXPECT_NEAR(geo.lat_seconds, 35 * 3600 + 41 * 60 + 12.345, 1e-7);
    // Judged by PROJ: northing, easting of EPSG:30169.
    auto ref = proj_peer::run("cs2cs -f %.6f EPSG:4301 EPSG:30169",
                              {proj_peer::fmt(geo.latitude.to_degree(), geo.longitude.to_degree()).substr(0, 40)});
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_NEAR(geo.point.x, ref[0][0], 0.001);
    EXPECT_NEAR(geo.point.y, ref[0][1], 0.001);

    // The copy keeps the plane point and the zone. Its angles are cleared so that the values
    // checked below can come from the reverse conversion alone.
    _orvane_xybl_point_ plane = geo;
    plane.direction = 1;
    plane.latitude.Clear();
    plane.longitude.Clear();
    plane.lat_seconds = plane.lon_seconds = 0.0;
    ASSERT_EQ(zel_convert_xybl(&plane), 1);
    EXPECT_NEAR(plane.lat_seconds, geo.lat_seconds, 1e-6);
    EXPECT_NEAR(plane.lon_seconds, geo.lon_seconds, 1e-6);
    EXPECT_EQ(plane.latitude.degrees, 35);
    EXPECT_EQ(plane.longitude.minutes, 46);

    _orvane_xybl_point_ secs;
    // Direction 0 takes the same path as 2, because the converter compares with 1 only.
    secs.direction = 0;
    secs.zone = 9;
    secs.input_form = 1;
    secs.lat_seconds = geo.lat_seconds;
    secs.lon_seconds = geo.lon_seconds;
    ASSERT_EQ(zel_convert_xybl(&secs), 1);
    EXPECT_EQ(secs.latitude.minutes, 41);
    EXPECT_NEAR(secs.point.x, geo.point.x, 1e-9);
    EXPECT_NEAR(secs.point.y, geo.point.y, 1e-9);
}

TEST(XyblRecord, BadZoneLeavesTheRecordAndTheSetReportsIt)
{
    _orvane_xybl_point_ r[2];
    r[0].direction = r[1].direction = 1;
    r[0].point.x = r[1].point.x = 1000.0;
    r[0].point.y = r[1].point.y = 2000.0;
    r[0].zone = 19;
    EXPECT_EQ(zel_convert_xybl(&r[0]), 0);
    EXPECT_EQ(r[0].lat_seconds, 0.0);
    // Zone 0 fails too, yet it is written into both records, as the next line shows.
    EXPECT_EQ(zel_convert_xybl_set(0, 2, r), 0);
    EXPECT_EQ(r[1].zone, 0);
    EXPECT_EQ(zel_convert_xybl_set(9, 2, r), 1);
    EXPECT_EQ(r[0].zone, 9);
    // At roughly 30.8 m per arc second, 1000 m north of latitude 36 is about 32.5 seconds; the
    // wide tolerance allows for that estimate.
    EXPECT_NEAR(r[1].lat_seconds, 36 * 3600.0 + 1000.0 / 30.8, 2.0);
}

TEST(DegreeSokuryo, AxesAndInverse)
{
    // x is longitude and y is latitude here, while to_sokuryo() returns northing in x, hence the
    // crossed comparison below.
    Cp_dbl2 bl(0, 139.7, 35.6);
    Cp_dbl2 en = DegreeBlToSokuryo(&bl, 9);
    Cp_dbl2 ne = Cp_blcoo(35.6, 139.7, 0.0).to_sokuryo(9);
    EXPECT_NEAR(en.x, ne.y, 1e-6);  // easting
    EXPECT_NEAR(en.y, ne.x, 1e-6);  // northing
    Cp_dbl2 back = SokuryoToDegreeBl(&en, 9);
    EXPECT_NEAR(back.x, 139.7, 1e-7 / 3600.0);
    EXPECT_NEAR(back.y, 35.6, 1e-7 / 3600.0);
    EXPECT_EQ(SokuryoToDegreeBl(&en, 19).id, -1);
    EXPECT_EQ(DegreeBlToSokuryo(&bl, 0).x, ZEL_UNSET);
}

// The larger angular size of a ground distance at the origin of zone 9, judged by the
// same construction run through PROJ.
TEST(GroundDistance, AngularSizeAtTheZoneNineOrigin)
{
    const double d = 1000.0;
    double out = 0.0;
    GroundDistanceToBlOffset(d, &out);
    // EPSG:30169 input is northing then easting, so the first pair of points runs west to east and
    // the second south to north.
    auto ref = proj_peer::run("cs2cs -f %.12f EPSG:30169 EPSG:4301", {"0 -1000", "0 1000", "-1000 0", "1000 0"});
    ASSERT_EQ(ref.size(), 4u);
    double ew = std::hypot(ref[1][0] - ref[0][0], ref[1][1] - ref[0][1]);
    double ns = std::hypot(ref[3][0] - ref[2][0], ref[3][1] - ref[2][1]);
    EXPECT_NEAR(out, std::max(ew, ns), 1e-9);
    EXPECT_GT(ew, ns);  // a degree of longitude is the shorter one at 36 degrees north
}

}  // namespace
