// UTM on GRS80: zones, forward and inverse series.
#include <cmath>

#include "geodesy/geodesy_internal.h"
#include "zelcommon/geodesy.h"

namespace {

constexpr double kA = 6378137.0;
constexpr double kInvF = 298.257222101;
constexpr double kB = kA * (1.0 - 1.0 / kInvF);
constexpr double kK0 = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthingSouth = 10000000.0;

int floor_div6(int v) { return v >= 0 ? v / 6 : -((-v + 5) / 6); }

// Zone of a longitude in degrees, 0 outside -180 .. 180; 180 itself is in zone 60.
int zone_of(double lon)
{
    if (!(lon >= -180.0 && lon <= 180.0)) return 0;
    int z = static_cast<int>(std::floor(lon / 6.0)) + 31;
    return z > 60 ? 60 : z;
}

double zone_meridian_rad(int zone) { return (6.0 * zone - 183.0) * internal::kDegToRad; }

struct Curvatures {
    double nu, rho, psi, eta2, t;
    explicit Curvatures(double phi)
    {
        const double e2 = (kA * kA - kB * kB) / (kA * kA);
        double s = std::sin(phi);
        double w = 1.0 - e2 * s * s;
        nu = kA * kK0 / std::sqrt(w);
        rho = kA * kK0 * (1.0 - e2) / (w * std::sqrt(w));
        psi = nu / rho;
        eta2 = psi - 1.0;
        t = std::tan(phi);
    }
};

// Meridian distance from the equator, scaled by k0.
double meridian_distance(double phi)
{
    const double n = (kA - kB) / (kA + kB);
    const double n2 = n * n, n3 = n2 * n;
    return kB * kK0 *
           ((1.0 + n + 1.25 * n2 + 1.25 * n3) * phi -
            (3.0 * n + 3.0 * n2 + 21.0 / 8.0 * n3) * std::sin(phi) * std::cos(phi) +
            (15.0 / 8.0 * n2 + 15.0 / 8.0 * n3) * std::sin(2.0 * phi) * std::cos(2.0 * phi) -
            35.0 / 24.0 * n3 * std::sin(3.0 * phi) * std::cos(3.0 * phi));
}

// Forward projection of (lat, lon) in degrees on GRS80 into metres of the zone.
bool forward(double lat, double lon, int zone, double* easting, double* northing)
{
    if (zone < 1 || zone > 60) return false;
    double phi = lat * internal::kDegToRad;
    double dl = lon * internal::kDegToRad - zone_meridian_rad(zone);
    Curvatures c(phi);
    double s = std::sin(phi), co = std::cos(phi), co3 = co * co * co, co5 = co3 * co * co;
    double t2 = c.t * c.t, t4 = t2 * t2;
    double dl2 = dl * dl;
    double fn = lat < 0.0 ? kFalseNorthingSouth : 0.0;
    *northing = meridian_distance(phi) + fn + c.nu * s * co * dl2 / 2.0 +
                c.nu * s * co3 * (5.0 - t2 + 9.0 * c.eta2) * dl2 * dl2 / 24.0 +
                c.nu * s * co5 * (61.0 - 58.0 * t2 + t4) * dl2 * dl2 * dl2 / 720.0;
    *easting = kFalseEasting + c.nu * co * dl + c.nu * co3 * (c.psi - t2) * dl2 * dl / 6.0 +
               c.nu * co5 * (5.0 - 18.0 * t2 + t4 + 14.0 * c.eta2 - 58.0 * t2 * c.eta2) * dl2 * dl2 * dl / 120.0;
    return std::isfinite(*easting) && std::isfinite(*northing);
}

// Inverse projection into degrees on GRS80.
bool inverse(double easting, double northing, int zone, bool south, double* lat, double* lon)
{
    if (zone < 1 || zone > 60) return false;
    double n_rel = northing - (south ? kFalseNorthingSouth : 0.0);
    double phi = n_rel / (kA * kK0);
    // The footpoint stops on the size of the residual; a signed test would stop as soon
    // as the estimate overshoots, far from the root at high latitudes.
    for (int i = 0; i < internal::kMaxIterations; ++i) {
        double r = n_rel - meridian_distance(phi);
        if (std::fabs(r) <= 1e-6) break;
        phi += r / (kA * kK0);
    }
    Curvatures c(phi);
    double d = easting - kFalseEasting;
    double t2 = c.t * c.t, t4 = t2 * t2, t6 = t4 * t2;
    double nu2 = c.nu * c.nu, nu3 = nu2 * c.nu, nu5 = nu3 * nu2, nu7 = nu5 * nu2;
    double d2 = d * d, d3 = d2 * d, d4 = d2 * d2, d5 = d4 * d, d6 = d3 * d3, d7 = d6 * d;
    double sec = 1.0 / std::cos(phi);
    double lat_r = phi - c.t / (2.0 * c.rho * c.nu) * d2 +
                   c.t / (24.0 * c.rho * nu3) * (5.0 + 3.0 * t2 + c.eta2 - 9.0 * t2 * c.eta2) * d4 -
                   c.t / (720.0 * c.rho * nu5) * (61.0 + 90.0 * t2 + 45.0 * t4) * d6;
    double lon_r = zone_meridian_rad(zone) + d * sec / c.nu - d3 * sec / (6.0 * nu3) * (c.psi + 2.0 * t2) +
                   d5 * sec / (120.0 * nu5) * (5.0 + 28.0 * t2 + 24.0 * t4) -
                   d7 * sec / (5040.0 * nu7) * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6);
    *lat = lat_r * internal::kRadToDeg;
    *lon = lon_r * internal::kRadToDeg;
    return std::isfinite(*lat) && std::isfinite(*lon);
}

Cp_dbl2 failed_point() { return Cp_dbl2(-1, ZEL_UNSET, ZEL_UNSET); }

}  // namespace

short sUtmZone(int longitude)
{
    if (longitude < -180 || longitude > 180) return -1;
    int z = floor_div6(longitude) + 31;
    return static_cast<short>(z > 60 ? 60 : z);
}

double central_meridian(int longitude)
{
    short z = sUtmZone(longitude);
    if (z < 0) return -1.0;
    return 6.0 * z - 183.0;
}

double central_meridian(Cp_dms longitude) { return central_meridian(static_cast<int>(longitude.degrees)); }

namespace {

Cp_dbl2 to_utm_zone(const Cp_blcoo& p, int zone)
{
    // UTM's latitudes are those of the point as given, -80 up to 84 (not the shifted ones, which
    // can fall a hair outside).
    const double given_lat = p.latitude.to_degree();
    if (!(given_lat >= -80.0 && given_lat < 84.0)) return failed_point();
    double lat, lon, h;
    // The point is on WGS 84; the projection runs on GRS80.
    if (!zel_wgs84_to_datum(given_lat, p.longitude.to_degree(), 0.0, ZEL_DATUM_NORTH_AMERICA_83, &lat, &lon, &h))
        return failed_point();
    double e, n;
    if (!forward(lat, lon, zone, &e, &n)) return failed_point();
    return Cp_dbl2(0, e / 1000.0, n / 1000.0);
}

}  // namespace

Cp_dbl2 Cp_blcoo::to_utm() const
{
    int zone = zone_of(longitude.to_degree());
    if (zone == 0) return failed_point();
    return to_utm_zone(*this, zone);
}

Cp_dbl2 Cp_blcoo::to_utm(int zone_longitude) const
{
    short zone = sUtmZone(zone_longitude);
    if (zone < 0) return failed_point();
    return to_utm_zone(*this, zone);
}

Cp_dbl2 Cp_blcoo::to_utm(double zone_longitude) const
{
    if (!(zone_longitude >= -180.0 && zone_longitude <= 180.0)) return failed_point();
    return to_utm(static_cast<int>(std::trunc(zone_longitude)));
}

bool Cp_blcoo::from_utm(int zone_longitude, Cp_dbl2 en_km) { return from_utm(zone_longitude, en_km, false); }

bool Cp_blcoo::from_utm(int zone_longitude, Cp_dbl2 en_km, bool south)
{
    short zone = sUtmZone(zone_longitude);
    double lat, lon;
    if (zone < 0 || !inverse(en_km.x * 1000.0, en_km.y * 1000.0, zone, south, &lat, &lon)) return false;
    double wlat, wlon, h;
    if (!zel_datum_to_wgs84(lat, lon, 0.0, ZEL_DATUM_NORTH_AMERICA_83, &wlat, &wlon, &h)) return false;
    latitude.from_degree(wlat);
    longitude.from_degree(wlon);
    return true;
}
