// UTM judged by PROJ (+proj=utm +ellps=GRS80, +south below the equator).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geodesy/proj_peer_testing.h"
#include "zelcommon/geodesy.h"

namespace {

struct Band {
    int zone;
    double lat_min, lat_max;
    bool south;
};

std::string utm_def(int zone, bool south)
{
    return "+proj=utm +zone=" + std::to_string(zone) + (south ? " +south" : "") + " +ellps=GRS80";
}

// Worst forward (metres) and inverse (ground metres) disagreement over a band of a zone,
// its full six degrees wide.
void compare_band(const Band& b, double* worst_fwd, double* worst_inv)
{
    const int steps = 12;
    double cm = 6.0 * b.zone - 183.0;
    std::vector<std::pair<double, double>> pts;
    std::vector<std::string> in;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) {
            double lat = b.lat_min + (b.lat_max - b.lat_min) * i / steps;
            double lon = cm - 3.0 + 6.0 * j / steps;
            if (j == steps) lon -= 1e-9;  // stay inside the zone at its east edge
            pts.push_back({lat, lon});
            in.push_back(proj_peer::fmt(lon, lat));
        }
    auto fwd = proj_peer::run("cct -d 6 " + utm_def(b.zone, b.south), in);
    ASSERT_EQ(fwd.size(), pts.size());
    std::vector<std::string> en_in;
    for (auto& r : fwd) en_in.push_back(proj_peer::fmt(r.at(0), r.at(1)));
    auto inv = proj_peer::run("cct -I -d 12 " + utm_def(b.zone, b.south), en_in);
    ASSERT_EQ(inv.size(), pts.size());
    *worst_fwd = *worst_inv = 0.0;
    int zone_lon = static_cast<int>(cm);
    for (size_t i = 0; i < pts.size(); ++i) {
        Cp_blcoo p(pts[i].first, pts[i].second, 0.0);
        Cp_dbl2 en = p.to_utm(zone_lon);
        ASSERT_EQ(en.id, 0) << pts[i].first << " " << pts[i].second;
        *worst_fwd = std::max(*worst_fwd, std::hypot(en.x * 1000.0 - fwd[i][0], en.y * 1000.0 - fwd[i][1]));
        Cp_blcoo q;
        ASSERT_TRUE(q.from_utm(zone_lon, Cp_dbl2(fwd[i][0] / 1000.0, fwd[i][1] / 1000.0), b.south));
        double lat = q.latitude.to_degree(), lon = q.longitude.to_degree();
        *worst_inv = std::max(*worst_inv, proj_peer::ground_metres(lat - inv[i][1], lon - inv[i][0], lat));
    }
}

class UtmBand : public ::testing::TestWithParam<Band> {};

TEST_P(UtmBand, AgreesWithProjWithinAMillimetre)
{
    double fwd = 0, inv = 0;
    compare_band(GetParam(), &fwd, &inv);
    EXPECT_LT(fwd, 0.001);
    EXPECT_LT(inv, 0.001);
    RecordProperty("worst_forward_m", std::to_string(fwd));
    RecordProperty("worst_inverse_m", std::to_string(inv));
}

INSTANTIATE_TEST_SUITE_P(Japan, UtmBand,
                         ::testing::Values(Band{51, 20, 46, false}, Band{52, 20, 46, false}, Band{53, 20, 46, false},
                                           Band{54, 20, 46, false}, Band{55, 20, 46, false}, Band{56, 20, 46, false}),
                         [](const auto& info) { return "zone" + std::to_string(info.param.zone); });

// The southern form and the inverse at high latitudes, where a footpoint search that
// stops on a signed residual ends tens of metres short. The series themselves lose
// accuracy far from the equator and the central meridian, so the band is narrower.
TEST(Utm, SouthernHemisphereAndHighLatitudesAgreeWithProj)
{
    for (Band b : {Band{55, -44, -10, true}, Band{33, 55, 72, false}}) {
        double fwd = 0, inv = 0;
        compare_band(b, &fwd, &inv);
        EXPECT_LT(fwd, 0.001) << b.zone;
        EXPECT_LT(inv, 0.001) << b.zone;
    }
}

TEST(Utm, ZonesAndCentralMeridians)
{
    struct Case {
        int lon;
        short zone;
        double cm;
    };
    for (Case c : {Case{139, 54, 141}, Case{180, 60, 177}, Case{-180, 1, -177}, Case{0, 31, 3}, Case{-1, 30, -3},
                   Case{-6, 30, -3}, Case{-7, 29, -9}, Case{181, -1, -1}, Case{-181, -1, -1}}) {
        EXPECT_EQ(sUtmZone(c.lon), c.zone) << c.lon;
        EXPECT_EQ(central_meridian(c.lon), c.cm) << c.lon;
    }
    EXPECT_EQ(central_meridian(Cp_dms(135, 59, 59.0)), 135.0);
}

TEST(Utm, EquatorOnTheCentralMeridian)
{
    Cp_blcoo p(0.0, 141.0, 0.0);
    Cp_dbl2 en = p.to_utm(139);
    EXPECT_EQ(en.id, 0);
    EXPECT_NEAR(en.x, 500.0, 1e-12);
    EXPECT_NEAR(en.y, 0.0, 1e-9);
}

// The ruling to_utm() follows: the zone is floor(lon / 6) + 31 of the point's own longitude, not
// the zone of its longitude rounded to whole degrees.
TEST(Utm, OwnZoneIsFloorOfLongitudeOverSixPlus31NotOfTheRoundedLongitude)
{
    Cp_blcoo p(35.0, 137.8, 0.0);  // rounds to 138, zone 54; its own zone is 53
    Cp_dbl2 own = p.to_utm();
    Cp_dbl2 z53 = p.to_utm(135);
    EXPECT_EQ(own.x, z53.x);
    EXPECT_EQ(own.y, z53.y);
    Cp_blcoo w(10.0, -0.5, 0.0);
    EXPECT_EQ(w.to_utm().x, w.to_utm(-3).x);
    Cp_blcoo e(10.0, 180.0, 0.0);
    EXPECT_EQ(e.to_utm().x, e.to_utm(177).x);
}

// -80 is inside and 84 outside for the point as given; the shift to GRS80 moved -80 a hair south.
TEST(Utm, LatitudeEdgesAreThoseOfThePointAsGiven)
{
    EXPECT_EQ(Cp_blcoo(-80.0, 139.0, 0.0).to_utm(139).id, 0);
    EXPECT_EQ(Cp_blcoo(-80.0, 139.0, 0.0).to_utm().id, 0);
    EXPECT_EQ(Cp_blcoo(83.9999999, 139.0, 0.0).to_utm(139).id, 0);
    EXPECT_EQ(Cp_blcoo(-80.0000001, 139.0, 0.0).to_utm(139).id, -1);
}

TEST(Utm, OutsideTheDomainFailsAndLeavesThePoint)
{
    for (double lat : {84.0, 85.0, -80.5, static_cast<double>(NAN)}) {
        Cp_blcoo p(lat, 139.0, 0.0);
        Cp_dbl2 en = p.to_utm(139);
        EXPECT_EQ(en.id, -1) << lat;
        EXPECT_EQ(en.x, ZEL_UNSET);
        EXPECT_EQ(en.y, ZEL_UNSET);
    }
    EXPECT_EQ(Cp_blcoo(35.0, 139.0, 0.0).to_utm(200).id, -1);
    EXPECT_EQ(Cp_blcoo(35.0, 190.0, 0.0).to_utm().id, -1);

    Cp_blcoo q(0, "Q", 1, 2, 3.0, 4, 5, 6.0, 7.0);
    EXPECT_FALSE(q.from_utm(200, Cp_dbl2(500.0, 4000.0)));
    EXPECT_FALSE(q.from_utm(139, Cp_dbl2(NAN, 4000.0)));  // ends, with no result
    EXPECT_EQ(q.latitude.degrees, 1);
    EXPECT_EQ(q.longitude.seconds, 6.0);
}

}  // namespace
