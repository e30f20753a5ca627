// The transverse Mercator of the plane zones and of UTM judged by PROJ far from the central
// meridian, its domain, and its agreement inside the zones with the series it replaced.
#include "geodesy/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geodesy/proj_peer_testing.h"
#include "zelcommon/geodesy.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// The plane system takes an arc-second as this many radians (from rho'' = 206264.80624), 3.4e-11
// more than pi / 648000: every angle is that much larger, which moves a point 0.11 mm at 30 degrees
// off the meridian. PROJ is given the angles as the system reads them, so that it judges the
// projection alone.
constexpr double kSystemSecond = 4.848136811262156e-06;
double as_read(double degrees) { return degrees * 3600.0 * kSystemSecond / kDeg; }
const double kOffsets[] = {-30, -20, -10, -3, 0, 3, 10, 20, 30};  // degrees from the central meridian

// Latitude ranges of the zones' areas of use (the plane system's published areas).
struct ZoneLatitudes {
    int zone;
    double lat_min, lat_max;
};
const ZoneLatitudes kZones[18] = {
    {1, 26.96, 34.74},  {2, 30.18, 33.99},  {3, 33.72, 36.38},  {4, 32.69, 34.45}, {5, 34.13, 35.71},
    {6, 33.4, 36.33},   {7, 34.51, 37.58},  {8, 34.54, 38.58},  {9, 29.31, 37.98}, {10, 37.73, 41.58},
    {11, 41.34, 43.42}, {12, 42.15, 45.54}, {13, 41.87, 44.4},  {14, 24.67, 27.8}, {15, 26.02, 26.91},
    {16, 23.98, 24.94}, {17, 24.4, 26.01},  {18, 20.37, 20.48},
};

std::string sci(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

std::string tmerc_def(double lat0, double lon0)
{
    char def[200];
    std::snprintf(def, sizeof def, "+proj=tmerc +lat_0=%.12f +lon_0=%.12f +k=0.9999 +a=6377397.155 +rf=299.1528128",
                  lat0, lon0);
    return def;
}

class PlaneZoneFarOut : public ::testing::TestWithParam<ZoneLatitudes> {};

// Out to 30 degrees off the meridian: positions within 0.1 mm both ways, and the convergence and
// scale within 1e-9 of those of PROJ's own mapping (its derivative along the parallel).
TEST_P(PlaneZoneFarOut, AgreesWithProj)
{
    const ZoneLatitudes z = GetParam();
    double B0, L0;
    ASSERT_TRUE(zel_plane_zone_origin(z.zone, &B0, &L0));
    const double lon0 = L0 / 3600.0, h = 1e-5 / kDeg;  // 1e-5 radians in degrees
    std::vector<std::pair<double, double>> pts;
    std::vector<std::string> in;
    for (double lat : {z.lat_min, (z.lat_min + z.lat_max) / 2, z.lat_max})
        for (double off : kOffsets) {
            pts.push_back({lat, lon0 + off});
            for (double d : {0.0, -h, h}) in.push_back(proj_peer::fmt(as_read(lon0 + off) + d, as_read(lat)));
        }
    auto ref = proj_peer::run("cct -d 10 " + tmerc_def(as_read(B0 / 3600.0), as_read(lon0)), in);
    ASSERT_EQ(ref.size(), in.size());
    double worst_fwd = 0, worst_inv = 0, worst_conv = 0, worst_scale = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& r = ref[3 * i];
        const double lat = pts[i].first, lon = pts[i].second;
        double x = 0, y = 0, b = lat * 3600.0, l = lon * 3600.0, conv = 0, scale = 0;
        ASSERT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &conv, &scale, z.zone, 2), 1) << lat << " " << lon;
        worst_fwd = std::max(worst_fwd, std::hypot(x - r[1], y - r[0]));

        const double de = (ref[3 * i + 2][0] - ref[3 * i + 1][0]) / 2e-5,
                     dn = (ref[3 * i + 2][1] - ref[3 * i + 1][1]) / 2e-5;
        const double phi = as_read(lat) * kDeg, parallel = pp_xybl_prime_vrt(phi) * std::cos(phi);
        worst_scale = std::max(worst_scale, std::fabs(scale - std::hypot(de, dn) / parallel));
        worst_conv = std::max(worst_conv, std::fabs(conv / 3600.0 * kDeg - std::atan2(dn, de)));

        double xb = r[1], yb = r[0], bb = 0, lb = 0, cb = 0, sb = 0;
        ASSERT_EQ(pp_xy_ddbl_convert(&xb, &yb, &bb, &lb, &cb, &sb, z.zone, 1), 1);
        worst_inv = std::max(worst_inv, proj_peer::ground_metres(bb / 3600.0 - lat, lb / 3600.0 - lon, lat));
    }
    EXPECT_LT(worst_fwd, 1e-4) << "zone " << z.zone;
    EXPECT_LT(worst_inv, 1e-4) << "zone " << z.zone;
    EXPECT_LT(worst_conv, 1e-9) << "zone " << z.zone;
    EXPECT_LT(worst_scale, 1e-9) << "zone " << z.zone;
    RecordProperty("worst_forward_m", sci(worst_fwd));
    RecordProperty("worst_inverse_m", sci(worst_inv));
}

INSTANTIATE_TEST_SUITE_P(AllZones, PlaneZoneFarOut, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return "zone" + std::to_string(info.param.zone); });

// The library takes a UTM point as WGS 84 and projects it on GRS80 after the (zero-shift) datum
// shift; PROJ does the same through geocentric coordinates. The ellipsoids are written out:
// PROJ treats +ellps=WGS84 and +ellps=GRS80 as one and drops the step.
std::string utm_pipeline(int zone, bool south)
{
    return "+proj=pipeline +step +proj=cart +a=6378137 +rf=298.257223563 +step +inv +proj=cart +a=6378137 "
           "+rf=298.257222101 +step +proj=utm +a=6378137 +rf=298.257222101 +zone=" +
           std::to_string(zone) + (south ? " +south" : "");
}

class UtmZoneFarOut : public ::testing::TestWithParam<int> {};

TEST_P(UtmZoneFarOut, AgreesWithProjToEightyDegrees)
{
    const int zone = GetParam();
    const int cm = 6 * zone - 183;
    double worst_fwd = 0, worst_inv = 0;
    for (bool south : {false, true}) {
        std::vector<std::pair<double, double>> pts;
        std::vector<std::string> in;
        for (double lat : {0.0, 10.0, 20.0, 35.0, 50.0, 65.0, 79.5})
            for (double off : kOffsets) {
                const double la = south ? -lat - 0.5 : lat;
                pts.push_back({la, cm + off});
                in.push_back(proj_peer::fmt(cm + off, la));
            }
        auto ref = proj_peer::run("cct -d 10 " + utm_pipeline(zone, south), in);
        ASSERT_EQ(ref.size(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            const Cp_blcoo p(pts[i].first, pts[i].second, 0.0);
            const Cp_dbl2 en = p.to_utm(cm);
            ASSERT_EQ(en.id, 0) << pts[i].first << " " << pts[i].second;
            worst_fwd = std::max(worst_fwd, std::hypot(en.x * 1000.0 - ref[i][0], en.y * 1000.0 - ref[i][1]));
            Cp_blcoo q;
            ASSERT_TRUE(q.from_utm(cm, Cp_dbl2(ref[i][0] / 1000.0, ref[i][1] / 1000.0), south));
            worst_inv = std::max(
                worst_inv,
                proj_peer::ground_metres(q.latitude.to_degree() - pts[i].first,
                                         // past 180 east the longitude reads west
                                         std::remainder(q.longitude.to_degree() - pts[i].second, 360.0), pts[i].first));
        }
    }
    EXPECT_LT(worst_fwd, 1e-4) << "zone " << zone;
    EXPECT_LT(worst_inv, 1e-4) << "zone " << zone;
    RecordProperty("worst_forward_m", sci(worst_fwd));
    RecordProperty("worst_inverse_m", sci(worst_inv));
}

INSTANTIATE_TEST_SUITE_P(JapanAndGreenwich, UtmZoneFarOut, ::testing::Values(30, 51, 52, 53, 54, 55, 56));

// PROJ's own test points for +proj=utm +ellps=GRS80 +zone=30 (its northings for the south are
// without a false northing; ours carry 10000 km).
TEST(TransverseMercator, ProjsPublishedUtmPoints)
{
    const struct {
        double lon, lat, easting, northing;
    } cases[] = {
        {2, 1, 1057002.4054912981, 110955.14117594929},
        {2, -1, 1057002.405491298, -110955.141175949},
        {-2, 1, 611263.812278905, 110547.105696804},
        {-2, -1, 611263.812278905, -110547.105696804},
    };
    for (const auto& c : cases) {
        const Cp_dbl2 en = Cp_blcoo(c.lat, c.lon, 0.0).to_utm(-3);
        ASSERT_EQ(en.id, 0);
        EXPECT_NEAR(en.x * 1000.0, c.easting, 1e-4) << c.lon << " " << c.lat;
        EXPECT_NEAR(en.y * 1000.0, c.northing + (c.lat < 0 ? 1e7 : 0.0), 1e-4) << c.lon << " " << c.lat;
    }
}

// Within 35 degrees of the meridian, on both sides of the antimeridian; beyond, a failure that
// leaves the outputs as they were. A plane point beyond a pole's northing is none of the earth's.
TEST(TransverseMercator, DomainIsThirtyFiveDegreesFromTheMeridian)
{
    double B0, L0;
    ASSERT_TRUE(zel_plane_zone_origin(9, &B0, &L0));
    for (double off : {34.999, -34.999, 360 + 20.0, -360 + 20.0}) {
        double x = 0, y = 0, b = 36 * 3600.0, l = L0 + off * 3600.0, c = 0, s = 0;
        EXPECT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, 9, 2), 1) << off;
    }
    for (double off : {35.001, -35.001, 90.0, 180.0}) {
        double x = 1, y = 2, b = 36 * 3600.0, l = L0 + off * 3600.0, c = 3, s = 4;
        EXPECT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, 9, 2), 0) << off;
        EXPECT_EQ(x + y + c + s, 10) << off;
        EXPECT_EQ(Cp_blcoo(36.0, L0 / 3600.0 + off, 0.0).to_sokuryo(9).id, -1) << off;
    }
    // Beyond the band, beyond the pole, and far round the periodic mapping.
    for (auto [x0, y0] : {std::pair{0.0, 4.3e6}, {1.1e7, 0.0}, {-1.5e7, 0.0}, {1e9, 0.0}, {0.0, 1e300}}) {
        double x = x0, y = y0, b = 5, l = 6, c = 7, s = 8;
        EXPECT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, 9, 1), 0) << x0 << " " << y0;
        EXPECT_EQ(b + l + c + s, 26);
    }
    Cp_blcoo q(0, "Q", 1, 2, 3.0, 4, 5, 6.0, 7.0);
    EXPECT_FALSE(q.from_utm(141, Cp_dbl2(500.0, 1e6)));
    EXPECT_FALSE(q.from_utm(141, Cp_dbl2(5000.0, 4000.0)));
    EXPECT_EQ(q.latitude.degrees, 1);
    EXPECT_EQ(Cp_blcoo(35.0, 141.0 + 35.001, 0.0).to_utm(141).id, -1);
    EXPECT_EQ(Cp_blcoo(35.0, 141.0 + 34.999, 0.0).to_utm(141).id, 0);
    // A pole and back (the north pole, to the rounding of the system's arc-second constants).
    double x = 0, y = 0, b = 90 * 3600.0, l = L0, c = 0, s = 0;
    ASSERT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, 9, 2), 1);
    double b2 = 0, l2 = 0;
    ASSERT_EQ(pp_xy_ddbl_convert(&x, &y, &b2, &l2, &c, &s, 9, 1), 1);
    EXPECT_NEAR(b2, 90 * 3600.0, 1e-4);
}

// The conformal latitude's series stands for sinh(e atanh(e sin phi)) to the last bit or two, and
// the Newton iteration inverts it, up to the poles and past the cap.
TEST(TransverseMercator, ConformalLatitudeBothWays)
{
    for (double e2 : {0.006674372231315, 0.0066943800229}) {
        const internal::TransverseMercator tm(6378137.0, e2, 1.0);
        const double e = std::sqrt(e2);
        double worst = 0;
        for (int i = -900; i <= 900; ++i) {
            const double tau = std::tan(i * 0.1 * kDeg);
            const double tau1 = std::sqrt(1.0 + tau * tau), sig = std::sinh(e * std::atanh(e * tau / tau1));
            const double closed = std::sqrt(1.0 + sig * sig) * tau - sig * tau1, ours = tm.conformal_tan(tau);
            worst = std::max(worst, std::fabs(ours - closed) / std::max(1.0, std::fabs(closed)));
            EXPECT_NEAR(tm.geodetic_tan(ours), tau, 1e-14 * std::max(1.0, std::fabs(tau))) << i;
        }
        EXPECT_LT(worst, 1e-15) << e2;
        for (double huge : {1e9, -1e12, 1e300})
            EXPECT_NEAR(tm.geodetic_tan(tm.conformal_tan(huge)) / huge, 1.0, 1e-14) << huge;
        EXPECT_TRUE(std::isinf(tm.geodetic_tan(INFINITY)));
        EXPECT_TRUE(std::isnan(tm.geodetic_tan(NAN)));
    }
}

// The Gauss-Krueger series in powers of the longitude difference that this projection replaced,
// written out as it stood: inside the zones the two agree within 0.02 mm.
struct OldSeries {
    double x, y;
    OldSeries(double B, double L, double B0, double L0)
    {
        const double m0 = 0.9999, ep2 = 0.006719218798677, sec = 4.848136811262156e-06;
        const double phi = B * sec, dl = (L - L0) * sec;
        const double s = std::sin(phi), c = std::cos(phi), t2 = s * s / (c * c), e2 = ep2 * c * c;
        const double n = pp_xybl_prime_vrt(phi), q = dl * c, q2 = q * q;
        const double sx = 1.0 + (5.0 - t2 + 9.0 * e2 + 4.0 * e2 * e2) * q2 / 12.0 +
                          (61.0 - 58.0 * t2 + t2 * t2 + 270.0 * e2 - 330.0 * t2 * e2) * q2 * q2 / 360.0;
        x = m0 * (pp_xybl_merid_arc(phi) - pp_xybl_merid_arc(B0 * sec) + n * s * c * dl * dl / 2.0 * sx);
        y = m0 * n * q *
            (1.0 + (1.0 - t2 + e2) * q2 / 6.0 +
             (5.0 - 18.0 * t2 + t2 * t2 + 14.0 * e2 - 58.0 * t2 * e2) * q2 * q2 / 120.0);
    }
};

TEST(TransverseMercator, InsideTheZonesAsBeforeWithinTwoHundredthsOfAMillimetre)
{
    // Longitudes of the zones' areas of use, beside the latitudes above.
    const double lon_range[18][2] = {
        {128.17, 130.46}, {129.76, 132.05}, {130.81, 133.49}, {131.95, 134.81}, {133.13, 135.47}, {134.86, 136.99},
        {136.22, 137.84}, {137.32, 139.91}, {138.4, 141.11},  {139.49, 142.14}, {139.34, 141.46}, {140.89, 143.61},
        {142.61, 145.87}, {141.2, 142.33},  {126.63, 128.4},  {122.83, 125.51}, {131.12, 131.38}, {136.02, 136.16},
    };
    double worst = 0;
    for (const ZoneLatitudes& z : kZones) {
        double B0, L0;
        ASSERT_TRUE(zel_plane_zone_origin(z.zone, &B0, &L0));
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const double lat = z.lat_min + (z.lat_max - z.lat_min) * i / 20;
                const double lon =
                    lon_range[z.zone - 1][0] + (lon_range[z.zone - 1][1] - lon_range[z.zone - 1][0]) * j / 20;
                double x = 0, y = 0, b = lat * 3600.0, l = lon * 3600.0, c, s;
                ASSERT_EQ(pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, z.zone, 2), 1);
                const OldSeries old(b, l, B0, L0);
                worst = std::max(worst, std::hypot(x - old.x, y - old.y));
            }
    }
    EXPECT_LT(worst, 2e-5);
    RecordProperty("worst_m", sci(worst));
}

}  // namespace
