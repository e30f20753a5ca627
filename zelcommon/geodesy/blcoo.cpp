// Cp_blcoo: a geographic point with its datum code, name and height.
#include <cmath>
#include <cstring>

#include "zelcommon/geodesy.h"

namespace {

void copy_name(char* dst, const char* src)
{
    // Clearing all 32 bytes and copying at most 31 keeps the name terminated however long src is.
    // A null src gives an empty name.
    std::memset(dst, 0, 32);
    if (src) std::strncpy(dst, src, 31);
}

}  // namespace

Cp_blcoo::Cp_blcoo() { Clear(); }

Cp_blcoo::Cp_blcoo(int code_, const char* name_, int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s,
                   double height_)
{
    set(code_, name_, lat_d, lat_m, lat_s, lon_d, lon_m, lon_s, height_);
}

// Without a datum code the point gets code 0 and the name "NIL"; the set overloads without a code
// leave the name empty instead.
Cp_blcoo::Cp_blcoo(int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s)
{
    set(0, "NIL", lat_d, lat_m, lat_s, lon_d, lon_m, lon_s, 0.0);
}

Cp_blcoo::Cp_blcoo(int code_, const char* name_, Cp_dms lat, Cp_dms lon, double height_)
    : code(code_), latitude(lat), longitude(lon), height(height_)
{
    copy_name(name, name_);
}

Cp_blcoo::Cp_blcoo(Cp_dms lat, Cp_dms lon, double height_) : Cp_blcoo(0, "NIL", lat, lon, height_) {}

Cp_blcoo::Cp_blcoo(Cp_dms lat, Cp_dms lon) : Cp_blcoo(0, "NIL", lat, lon, 0.0) {}

Cp_blcoo::Cp_blcoo(double lat_deg, double lon_deg, double height_) { set(lat_deg, lon_deg, height_); }

Cp_blcoo::Cp_blcoo(double lat_deg, double lon_deg) { set(lat_deg, lon_deg); }

// Code -1 tells a cleared point from one set without a datum code, which has 0.
void Cp_blcoo::Clear()
{
    code = -1;
    std::memset(name, 0, sizeof name);
    latitude.Clear();
    longitude.Clear();
    height = 0.0;
}

void Cp_blcoo::set(int code_, const char* name_, int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s,
                   double height_)
{
    code = code_;
    copy_name(name, name_);
    latitude.set(lat_d, lat_m, lat_s);
    longitude.set(lon_d, lon_m, lon_s);
    height = height_;
}

void Cp_blcoo::set(Cp_dms lat, Cp_dms lon) { set(lat, lon, 0.0); }

void Cp_blcoo::set(Cp_dms lat, Cp_dms lon, double height_)
{
    code = 0;
    copy_name(name, "");
    latitude = lat;
    longitude = lon;
    height = height_;
}

void Cp_blcoo::set(double lat_deg, double lon_deg, double height_)
{
    code = 0;
    copy_name(name, "");
    latitude.from_degree(lat_deg);
    longitude.from_degree(lon_deg);
    height = height_;
}

// The height becomes ZEL_UNSET here, whereas the overload taking two Cp_dms values sets it to 0.0.
void Cp_blcoo::set(double lat_deg, double lon_deg) { set(lat_deg, lon_deg, ZEL_UNSET); }

// The point holds longitude in x and latitude in y, hence the swap; to_degree returns the same
// layout.
void Cp_blcoo::from_degree(Cp_dbl2 p) { from_degree(p.y, p.x); }

// Replaces the angles and zeroes the height but keeps code and name, unlike set with the same
// arguments, which resets both.
void Cp_blcoo::from_degree(double lat_deg, double lon_deg)
{
    latitude.from_degree(lat_deg);
    longitude.from_degree(lon_deg);
    height = 0.0;
}

Cp_dbl2 Cp_blcoo::to_degree() const { return Cp_dbl2(0, longitude.to_degree(), latitude.to_degree()); }

// The height enters the sums as it stands, so a point left at ZEL_UNSET needs a real height first.
// The ellipsoid is fixed to Bessel, whatever code says.
Cp_dbl3 Cp_blcoo::to_bessel() const
{
    const double deg = 0.017453292519943295;
    // The squares of the semi-major and semi-minor axes in metres; one_minus_e2 is their ratio b2
    // / a2, so the three constants must change together.
    const double a2 = 40671194472602.09;
    const double b2 = 40399739781761.12;
    const double one_minus_e2 = 0.9933256277726528;
    double phi = latitude.to_degree() * deg;
    double lam = longitude.to_degree() * deg;
    double c = std::cos(phi), s = std::sin(phi);
    // The radius of curvature in the prime vertical. At latitude 0 it reduces to a2 / sqrt(a2),
    // the semi-major axis of about 6377397.155 m.
    double n = a2 / std::sqrt(a2 * c * c + b2 * s * s);
    return Cp_dbl3(0, (n + height) * c * std::cos(lam), (n + height) * c * std::sin(lam),
                   (n * one_minus_e2 + height) * s);
}

// Code, name and height take no part, so points on different datums or at different heights can
// compare equal.
unsigned char Cp_blcoo::operator==(const Cp_blcoo& b) const
{
    return latitude == b.latitude && longitude == b.longitude;
}

unsigned char Cp_blcoo::operator!=(const Cp_blcoo& b) const { return !(*this == b); }
