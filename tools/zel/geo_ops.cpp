/*
 * Converts the fields of one input line into result text, with a separate function for each
 * conversion. Each checks the number of fields, parses them, calls the geodesy library and appends
 * to the caller's string, without a line end; a refused line leaves as a thrown Failure. Parsed
 * angles are in seconds of arc, so limits are multiplied by 3600 and degree values divided by it.
 * The settings come in a constant Job and nothing is kept between calls, so lines do not depend on
 * one another.
 */
#include "geo_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zelcli/toolkit.h"
#include "zelcommon/geodesy.h"

namespace zelgeo {

namespace {

using zelcli::quoted;

// UTM's latitudes: from 80 degrees south up to, not including, 84 north.
constexpr double kUtmSouth = -80.0, kUtmNorth = 84.0;
// In kilometres, the unit of the library's UTM values here; it equals 10,000,000 metres in the
// output.
constexpr double kFalseNorthingSouthKm = 10000.0;

Cp_blcoo point_of(double lat_seconds, double lon_seconds)
{
    return Cp_blcoo(Cp_dms(lat_seconds), Cp_dms(lon_seconds), 0.0);
}

// The library gives the origin in seconds of arc; the result is in degrees, as near_meridian and
// the messages expect.
double plane_meridian(int zone)
{
    double b0 = 0, l0 = 0;
    zel_plane_zone_origin(zone, &b0, &l0);
    return l0 / 3600.0;
}

std::string degrees_text(double v)
{
    char buf[32];
    // The %g form drops trailing zeros, so a whole limit reads "35" and not "35.000000".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The library refuses a point too far from the zone's central meridian (degrees); this says why.
[[noreturn]] void far_from_meridian(std::string_view text, int zone, double meridian)
{
    throw Failure{"longitude " + quoted(text) + " more than " + degrees_text(kMaxFromMeridian) + " degrees from zone " +
                  std::to_string(zone) + "'s central meridian " + angle_words(meridian)};
}

// A plane point whose inverse is no point of the earth near the zone.
[[noreturn]] void outside_projection(const Fields& f, int zone)
{
    throw Failure{quoted(f.at[0]) + " " + quoted(f.at[1]) + " outside zone " + std::to_string(zone) +
                  "'s projection (beyond a pole, or more than " + degrees_text(kMaxFromMeridian) +
                  " degrees from its central meridian)"};
}

bool near_meridian(double lon, double meridian)
{
    // Takes the difference the short way round the globe: longitude 179 against meridian -177 is
    // 356 degrees apart by subtraction, but remainder makes it -4, which is near.
    double d = std::remainder(lon - meridian, 360.0);
    return std::fabs(d) <= kMaxFromMeridian;
}

void append_lat_lon(std::string& out, const Cp_blcoo& p, bool dms)
{
    append_angle(out, p.latitude.to_degree(), dms);
    out.push_back(' ');
    append_angle(out, p.longitude.to_degree(), dms);
}

}  // namespace

void to_plane(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 2, 2);
    const double lat = angle_field(f.at[0], "latitude", 90), lon = angle_field(f.at[1], "longitude", 180);
    const Cp_dbl2 xy = point_of(lat, lon).to_sokuryo(job.plane_zone);
    // A nonzero id marks a refused point. The distance is worked out only then, so that the
    // message blames the meridian only when that is the cause.
    if (xy.id != 0) {
        const double meridian = plane_meridian(job.plane_zone);
        if (!near_meridian(lon / 3600.0, meridian)) far_from_meridian(f.at[1], job.plane_zone, meridian);
        throw Failure{"conversion failed"};
    }
    // x is the northing and comes first, the reverse of the UTM order.
    append_metres(out, xy.x);
    out.push_back(' ');
    append_metres(out, xy.y);
}

void from_plane(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 2, 2);
    const double x = number_field(f.at[0], "x (northing)"), y = number_field(f.at[1], "y (easting)");
    Cp_blcoo p;
    // The library itself decides whether the plane point has an inverse near the zone; a false
    // result is reported as outside the projection.
    if (!p.from_sokuryo(job.plane_zone, Cp_dbl2(0, x, y))) outside_projection(f, job.plane_zone);
    append_lat_lon(out, p, job.dms);
}

void to_utm(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 2, 2);
    const double lat = angle_field(f.at[0], "latitude", 90), lon = angle_field(f.at[1], "longitude", 180);
    if (lat < kUtmSouth * 3600 || lat >= kUtmNorth * 3600)
        throw Failure{"latitude " + quoted(f.at[0]) + " outside UTM's -80 .. 84 (84 itself excluded)"};
    const Cp_blcoo p = point_of(lat, lon);
    int zone = job.utm_zone;
    Cp_dbl2 en;
    if (zone == 0) {
        // Zones are 6 degrees wide and zone 31 starts at longitude 0: 139.75 / 6 = 23.29, floor
        // 23, plus 31 gives zone 54. Longitude 180 would give 61, which min brings back to 60.
        zone = std::min(60, static_cast<int>(std::floor(lon / (6.0 * 3600))) + 31);
        // This overload picks the zone itself, and the number worked out above only labels the
        // result, so the two must follow the same rule.
        en = p.to_utm();
    } else {
        en = p.to_utm(utm_meridian(zone));
    }
    if (en.id != 0) {
        if (!near_meridian(lon / 3600.0, utm_meridian(zone))) far_from_meridian(f.at[1], zone, utm_meridian(zone));
        throw Failure{"conversion failed"};
    }
    // A hemisphere given with the zone holds for every point: its false northing throughout.
    const bool south = job.hemisphere ? job.hemisphere == 'S' : lat < 0;
    // The library's northing follows the sign of the latitude, so it is moved when the requested
    // hemisphere differs. A point 100 km north of the equator becomes 10100 km under 55S; one 100
    // km south of it goes from 9900 to -100 km under 55N.
    if (south && lat >= 0) en.y += kFalseNorthingSouthKm;
    if (!south && lat < 0) en.y -= kFalseNorthingSouthKm;
    out += std::to_string(zone);
    out += south ? "S " : "N ";
    append_metres(out, en.x * 1000.0);
    out.push_back(' ');
    append_metres(out, en.y * 1000.0);
}

void from_utm(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 2, 2);
    const double e = number_field(f.at[0], "easting"), n = number_field(f.at[1], "northing");
    Cp_blcoo p;
    // Metres become the library's kilometres. The northing alone cannot tell the hemisphere, so
    // everything but 'S' is read as north.
    if (!p.from_utm(utm_meridian(job.utm_zone), Cp_dbl2(0, e / 1000.0, n / 1000.0), job.hemisphere == 'S'))
        outside_projection(f, job.utm_zone);
    append_lat_lon(out, p, job.dms);
}

void datum(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 2, 3);
    // The datum functions take degrees, unlike the projections, so the seconds are divided here.
    double lat = angle_field(f.at[0], "latitude", 90) / 3600.0, lon = angle_field(f.at[1], "longitude", 180) / 3600.0;
    // The height is optional on input and counts as 0 when absent, yet the output has it in either
    // case.
    double h = f.count > 2 ? number_field(f.at[2], "height") : 0.0;
    // Through WGS 84, the pivot of the table's shifts; a datum to itself is no shift at all
    // (two first-order shifts would not cancel exactly).
    if (job.datum_from != job.datum_to) {
        // The first step overwrites lat, lon and h and the second starts from those values, so the
        // order matters. The step on the WGS 84 side is skipped, and a failed first step keeps the
        // second from running.
        const bool ok =
            (job.datum_from == ZEL_DATUM_WGS84 || zel_datum_to_wgs84(lat, lon, h, job.datum_from, &lat, &lon, &h)) &&
            (job.datum_to == ZEL_DATUM_WGS84 || zel_wgs84_to_datum(lat, lon, h, job.datum_to, &lat, &lon, &h));
        if (!ok) throw Failure{"latitude " + quoted(f.at[0]) + " too near a pole for the datum shift"};
    }
    // A shift across the antimeridian stays within -180 ... 180.
    if (lon > 180.0) lon -= 360.0;
    // A longitude of -180.001 becomes 179.999, and in the line above 180.001 becomes -179.999.
    if (lon < -180.0) lon += 360.0;
    append_angle(out, lat, job.dms);
    out.push_back(' ');
    append_angle(out, lon, job.dms);
    out.push_back(' ');
    append_metres(out, h);
}

void mesh(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 2, 2);
    const double lat = angle_field(f.at[0], "latitude", 90), lon = angle_field(f.at[1], "longitude", 180);
    // Codes have four digits (primary) or six: the grid ends at 66:40 north (pp = 99).
    if (lat < 0 || lat >= 66 * 3600 + 40 * 60 || lon < 100 * 3600 || lon >= 180 * 3600)
        throw Failure{"point outside the mesh grid (latitude 0 up to 66:40, longitude 100 up to 180)"};
    const Cp_blcoo p = point_of(lat, lon);
    // Any level other than 1 and 50 gets the ordinary secondary mesh, which is the default.
    const int code = job.level == 1 ? p.itiji_mesh_name() : job.level == 50 ? p.iNijiMesh50Name() : p.iNijiMesh25Name();
    if (code < 0) throw Failure{"point outside the mesh grid"};
    char buf[16];
    // Zeros fill the code up to its full width, so 39 is written as 0039. mesh_corners tells the
    // kinds of code apart by their length and could not read a shortened one.
    std::snprintf(buf, sizeof buf, job.level == 1 ? "%04d" : "%06d", code);
    out += buf;
}

void mesh_corners(const Job& job, const Fields& f, std::string& out)
{
    need_fields(f, 1, 1);
    const std::string_view text = f.at[0];
    int code;
    // The length is tested on the text because the number loses leading zeros: 0039 and 39 have
    // the same value, but only the first is a code.
    if ((text.size() != 4 && text.size() != 6) || !zelcli::parse_integer(text, 0, 999999, &code))
        throw Failure{"bad mesh code " + quoted(text) + " (4 or 6 digits)"};
    Cp_blcoo sw, ne;
    bool ok;
    // Four digits mean a primary mesh whatever the level. Six digits fit both secondary kinds, so
    // there the level decides how the code is read.
    if (text.size() == 4)
        ok = sw.from_itiji_mesh(code) && ne.from_itiji_mesh_ur(code);
    else if (job.level == 50)
        ok = sw.NijiMesh50Origin(code) && ne.NijiMesh50NECorner(code);
    else
        ok = sw.NijiMeshOrigin(code) && ne.NijiMeshNECorner(code);
    if (!ok) throw Failure{"mesh code " + quoted(text) + " does not exist"};
    std::string s, w, n, e;
    append_angle(s, sw.latitude.to_degree(), job.dms);
    append_angle(w, sw.longitude.to_degree(), job.dms);
    append_angle(n, ne.latitude.to_degree(), job.dms);
    append_angle(e, ne.longitude.to_degree(), job.dms);
    // Two opposite corners are enough, because the sides of a mesh run along parallels and
    // meridians; the other two combine their latitudes and longitudes.
    out += s + " " + w + " " + n + " " + w + " " + n + " " + e + " " + s + " " + e;
}

}  // namespace zelgeo
