// UTM on GRS80: zones, and the transverse Mercator of the zone.
#include <cmath>

#include "geodesy/geodesy_internal.h"
#include "geodesy/transverse_mercator.h"
#include "zelcommon/geodesy.h"

namespace {

constexpr double kA = 6378137.0;
constexpr double kInvF = 298.257222101;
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

double zone_meridian(int zone) { return 6.0 * zone - 183.0; }

const internal::TransverseMercator& grs80()
{
    static const internal::TransverseMercator tm(kA, 1.0 / kInvF * (2.0 - 1.0 / kInvF), kK0);
    return tm;
}

// The projection serves points within 35 degrees of the central meridian.
constexpr double kMaxDlambda = 35.0;

// lon - meridian in degrees, taken the short way round.
double longitude_offset(double lon, double meridian)
{
    double d = std::fmod(lon - meridian, 360.0);
    if (d >= 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

// Forward projection of (lat, lon) in degrees on GRS80 into metres of the zone.
bool forward(double lat, double lon, int zone, double* easting, double* northing)
{
    const double dl = longitude_offset(lon, zone_meridian(zone));
    if (zone < 1 || zone > 60 || !(std::fabs(lat) <= 90.0) || !(std::fabs(dl) <= kMaxDlambda)) return false;
    internal::TransverseMercator::Plane p;
    if (!grs80().forward(lat * internal::kDegToRad, dl * internal::kDegToRad, &p, false)) return false;
    *northing = p.northing + (lat < 0.0 ? kFalseNorthingSouth : 0.0);
    *easting = kFalseEasting + p.easting;
    return true;
}

// Inverse projection into degrees on GRS80.
bool inverse(double easting, double northing, int zone, bool south, double* lat, double* lon)
{
    if (zone < 1 || zone > 60) return false;
    internal::TransverseMercator::Geographic g;
    if (!grs80().inverse(northing - (south ? kFalseNorthingSouth : 0.0), easting - kFalseEasting, &g, false))
        return false;
    const double dl = g.dlambda * internal::kRadToDeg;
    // Beyond the band, or beyond a pole (which the inverse gives as a longitude behind it).
    if (!(std::fabs(dl) <= kMaxDlambda)) return false;
    double l = zone_meridian(zone) + dl;
    if (l > 180.0) l -= 360.0;
    if (l < -180.0) l += 360.0;
    *lat = g.phi * internal::kRadToDeg;
    *lon = l;
    return true;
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
