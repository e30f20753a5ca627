// The plane rectangular projection judged by PROJ (EPSG:30161 .. 30178, Tokyo datum on
// Bessel 1841), over each zone's published area of use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geodesy/proj_peer_testing.h"
#include "zelcommon/geodesy.h"

namespace {

// Limits are in degrees, with both minimums before both maximums, so the initialisers below read
// as south-west corner, then north-east corner.
struct ZoneArea {
    int zone;
    double lat_min, lon_min, lat_max, lon_max;  // area of use of the EPSG definition
};

const ZoneArea kAreas[18] = {
    {1, 26.96, 128.17, 34.74, 130.46},  {2, 30.18, 129.76, 33.99, 132.05},  {3, 33.72, 130.81, 36.38, 133.49},
    {4, 32.69, 131.95, 34.45, 134.81},  {5, 34.13, 133.13, 35.71, 135.47},  {6, 33.4, 134.86, 36.33, 136.99},
    {7, 34.51, 136.22, 37.58, 137.84},  {8, 34.54, 137.32, 38.58, 139.91},  {9, 29.31, 138.4, 37.98, 141.11},
    {10, 37.73, 139.49, 41.58, 142.14}, {11, 41.34, 139.34, 43.42, 141.46}, {12, 42.15, 140.89, 45.54, 143.61},
    {13, 41.87, 142.61, 44.4, 145.87},  {14, 24.67, 141.2, 27.8, 142.33},   {15, 26.02, 126.63, 26.91, 128.4},
    {16, 23.98, 122.83, 24.94, 125.51}, {17, 24.4, 131.12, 26.01, 131.38},  {18, 20.37, 136.02, 20.48, 136.16},
};

// Both ends of each range are sampled, which gives 169 points per zone including the corners of
// the area.
constexpr int kSteps = 12;  // a 13 x 13 grid over each area

// Zone 9, for example, becomes EPSG:30169.
std::string epsg(int zone) { return "EPSG:" + std::to_string(30160 + zone); }

std::vector<std::pair<double, double>> grid(const ZoneArea& a)
{
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            pts.push_back(
                {a.lat_min + (a.lat_max - a.lat_min) * i / kSteps, a.lon_min + (a.lon_max - a.lon_min) * j / kSteps});
    return pts;
}

class PlaneZone : public ::testing::TestWithParam<ZoneArea> {};

// PROJ's own plane coordinates are fed to both inverses, so an error in the forward projection
// here cannot cancel against the same error in the inverse.
TEST_P(PlaneZone, ForwardAndInverseAgreeWithProjWithinAMillimetre)
{
    const ZoneArea a = GetParam();
    auto pts = grid(a);
    std::vector<std::string> in;
    // The helper prints four numbers, but only the first two matter. Two degree values with 12
    // decimals take about 32 characters, so the cut at 40 falls inside the zero that follows them.
    for (auto [lat, lon] : pts) in.push_back(proj_peer::fmt(lat, lon).substr(0, 40));
    // cs2cs takes latitude, longitude and gives northing, easting for these systems.
    auto fwd = proj_peer::run("cs2cs -f %.6f EPSG:4301 " + epsg(a.zone), in);
    ASSERT_EQ(fwd.size(), pts.size());
    std::vector<std::string> plane_in;
    for (auto& r : fwd) {
        // Fields that do not read as numbers are dropped by the helper, so a point PROJ could not
        // convert can come back as a short row; this stops before it is indexed.
        ASSERT_GE(r.size(), 2u);
        // A negative six-digit coordinate takes 20 characters, so two of them with a space make 41
        // and the cut costs at most the twelfth decimal.
        plane_in.push_back(proj_peer::fmt(r[0], r[1]).substr(0, 40));
    }
    auto inv = proj_peer::run("cs2cs -f %.12f " + epsg(a.zone) + " EPSG:4301", plane_in);
    ASSERT_EQ(inv.size(), pts.size());

    double worst_fwd = 0.0, worst_inv = 0.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        Cp_blcoo p(pts[i].first, pts[i].second, 0.0);
        Cp_dbl2 xy = p.to_sokuryo(a.zone);
        ASSERT_EQ(xy.id, 0);
        // In the result of to_sokuryo x is the northing and y the easting, the same order as the
        // PROJ columns.
        worst_fwd = std::max(worst_fwd, std::hypot(xy.x - fwd[i][0], xy.y - fwd[i][1]));

        Cp_blcoo back;
        ASSERT_TRUE(back.from_sokuryo(a.zone, Cp_dbl2(fwd[i][0], fwd[i][1])));
        double lat = back.latitude.to_degree(), lon = back.longitude.to_degree();
        // Differences in degrees are turned into metres, with longitude shrunk by the cosine of
        // the latitude, so that one limit fits both directions.
        worst_inv = std::max(worst_inv, proj_peer::ground_metres(lat - inv[i][0], lon - inv[i][1], lat));
    }
    EXPECT_LT(worst_fwd, 0.001) << "zone " << a.zone;
    EXPECT_LT(worst_inv, 0.001) << "zone " << a.zone;
    RecordProperty("worst_forward_m", std::to_string(worst_fwd));
    RecordProperty("worst_inverse_m", std::to_string(worst_inv));
}

// Convergence and point scale against the factors proj prints for the same definition.
TEST_P(PlaneZone, ConvergenceAndScaleAgreeWithProj)
{
    // Only the four corners of the area are compared, each with its own run of the program.
    const ZoneArea a = GetParam();
    double B0, L0;
    ASSERT_TRUE(zel_plane_zone_origin(a.zone, &B0, &L0));
    char def[200];
    // The zone origin comes in arc-seconds, while the definition string wants degrees.
    std::snprintf(def, sizeof def, "+proj=tmerc +lat_0=%.12f +lon_0=%.12f +k=0.9999 +ellps=bessel", B0 / 3600.0,
                  L0 / 3600.0);
    std::vector<std::pair<double, double>> pts = {
        {a.lat_min, a.lon_min}, {a.lat_max, a.lon_max}, {a.lat_min, a.lon_max}, {a.lat_max, a.lon_min}};
    for (auto [lat, lon] : pts) {
        // Longitude goes first here, the reverse of the cs2cs input above.
        auto lines = proj_peer::run_lines(std::string("proj -V ") + def, {proj_peer::fmt(lon, lat).substr(0, 40)});
        // NAN makes the comparisons below fail if an expected output line is not found.
        double conv = NAN, scale = NAN;
        for (auto& l : lines) {
            // The value in degrees stands in brackets, so parsing starts at the bracket, which the
            // helper strips.
            if (l.rfind("Convergence", 0) == 0) conv = proj_peer::numbers(l.substr(l.find('['))).at(0);
            if (l.rfind("Meridian scale", 0) == 0) scale = proj_peer::numbers(l.substr(l.find(':') + 1)).at(0);
        }
        double x = 0, y = 0, b = lat * 3600.0, l = lon * 3600.0, c = 0, s = 0;
        ASSERT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, a.zone, 2), 1);
        // Convergence is returned in arc-seconds and PROJ's value is in degrees.
        EXPECT_NEAR(c / 3600.0, conv, 2e-8) << lat << " " << lon;
        EXPECT_NEAR(s, scale, 2e-8) << lat << " " << lon;
        // The inverse gives the same factors at the point it returns.
        double b2 = 0, l2 = 0, c2 = 0, s2 = 0;
        // Type 1 reads x and y as left by the type 2 call above, so both directions are compared
        // at the same point.
        ASSERT_EQ(pp_xy_ddbl_convert(&x, &y, &b2, &l2, &c2, &s2, a.zone, 1), 1);
        EXPECT_NEAR(c2, c, 1e-6);
        EXPECT_NEAR(s2, s, 1e-10);
    }
}

// The zone number becomes part of the test name, so a failure shows its zone at once.
INSTANTIATE_TEST_SUITE_P(AllZones, PlaneZone, ::testing::ValuesIn(kAreas),
                         [](const auto& info) { return "zone" + std::to_string(info.param.zone); });

TEST(PlaneRectangular, OriginMapsToZeroWithUnitConvergenceAndNominalScale)
{
    for (int zone = 1; zone <= 18; ++zone) {
        double B0, L0;
        ASSERT_TRUE(zel_plane_zone_origin(zone, &B0, &L0));
        // Outputs start at 1, not 0, so a call that wrote nothing would fail the zero checks.
        double x = 1, y = 1, b = B0, l = L0, c = 1, s = 1;
        pp_xybl_bl_to_xy(&x, &y, &b, &l, &c, &s, B0, L0);
        EXPECT_DOUBLE_EQ(x, 0.0);
        EXPECT_DOUBLE_EQ(y, 0.0);
        EXPECT_DOUBLE_EQ(c, 0.0);
        EXPECT_DOUBLE_EQ(s, 0.9999);
        x = 0, y = 0;
        pp_xybl_xy_to_bl(&x, &y, &b, &l, &c, &s, B0, L0);
        // The limit of 1e-7 arc-seconds is about 3 micrometres on the ground.
        EXPECT_NEAR(b, B0, 1e-7);
        EXPECT_NEAR(l, L0, 1e-9);
    }
}

TEST(PlaneRectangular, ZoneOutsideOneToEighteenIsRejectedAndOtherTypesDoNothing)
{
    for (int zone : {0, 19, -1, 100}) {
        // Six different values, so that a write to any of the arguments shows up below.
        double x = 11, y = 22, b = 33, l = 44, c = 55, s = 66;
        EXPECT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, zone, 2), 0);
        EXPECT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, zone, 1), 0);
        EXPECT_EQ(x, 11);
        EXPECT_EQ(y, 22);
        EXPECT_EQ(b, 33);
        EXPECT_EQ(l, 44);
        EXPECT_EQ(c, 55);
        EXPECT_EQ(s, 66);
        Cp_dms B(36, 0, 0.0), L(139, 50, 0.0);
        EXPECT_EQ(pp_xy_dmsbl_convert(&x, &y, &B, &L, zone, 1), 0);
        EXPECT_EQ(B.to_second(), 36 * 3600.0);

        Cp_blcoo p(0, "P", 36, 0, 0.0, 139, 50, 0.0, 5.0);
        Cp_dbl2 xy = p.to_sokuryo(zone);
        EXPECT_EQ(xy.id, -1);
        EXPECT_EQ(xy.x, ZEL_UNSET);
        EXPECT_FALSE(p.from_sokuryo(zone, Cp_dbl2(100.0, 100.0)));
        EXPECT_EQ(p.latitude.degrees, 36);
        EXPECT_EQ(p.longitude.minutes, 50);
    }
    double x = 11, y = 22, b = 33, l = 44, c = 55, s = 66;
    // With a valid zone, a type other than 1 or 2 returns 1 and writes nothing.
    EXPECT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, 9, 3), 1);
    EXPECT_EQ(x + y + b + l + c + s, 11 + 22 + 33 + 44 + 55 + 66);
}

TEST(PlaneRectangular, FootpointOfNanEnds)
{
    // NaN never meets the convergence test, so the iteration limit is what ends the loop.
    EXPECT_TRUE(std::isnan(pp_xybl_newton(NAN)));
    EXPECT_NEAR(pp_xybl_newton(pp_xybl_merid_arc(0.6)), 0.6, 1e-13);
}

TEST(PlaneRectangular, FromSokuryoKeepsCodeNameAndHeight)
{
    Cp_blcoo p(7, "BM12", 35, 0, 0.0, 139, 0, 0.0, 12.5);
    Cp_dbl2 xy = p.to_sokuryo(9);
    Cp_blcoo q(7, "BM12", 0, 0, 0.0, 0, 0, 0.0, 12.5);
    // This overload takes easting first, while to_sokuryo puts the northing in x, hence the
    // swapped arguments.
    ASSERT_TRUE(q.from_sokuryo(9, xy.y, xy.x));  // easting, northing
    EXPECT_EQ(q.code, 7);
    EXPECT_STREQ(q.name, "BM12");
    EXPECT_EQ(q.height, 12.5);
    EXPECT_NEAR(q.latitude.to_second(), 35 * 3600.0, 1e-6);
    EXPECT_NEAR(q.longitude.to_second(), 139 * 3600.0, 1e-6);
}

}  // namespace

namespace {

TEST(PlaneRectangular, NonFiniteInputFailsAndLeavesThePoint)
{
    Cp_blcoo p(0, "P", 36, 0, 0.0, 139, 50, 0.0, 0.0);
    // The inverse rejects the NaN northing before the point is written, so the old latitude must
    // survive.
    EXPECT_FALSE(p.from_sokuryo(9, Cp_dbl2(0, NAN, 0.0)));
    EXPECT_EQ(p.latitude.degrees, 36);
    Cp_blcoo q(static_cast<double>(NAN), 139.0, 0.0);
    EXPECT_EQ(q.to_sokuryo(9).id, -1);
}

}  // namespace
