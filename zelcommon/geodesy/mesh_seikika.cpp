// Normalised position (u, v) of a point inside a mesh quadrilateral and back.
#include "zelcommon/geodesy.h"

namespace {

// Value at e of the line through (a, c) and (b, d).
double value_segment(double a, double b, double c, double d, double e)
{
    if (a == b) return ZEL_UNSET;
    return c + (d - c) / (b - a) * (e - a);
}

// Corners south-west, north-west, north-east, south-east with level south and north sides.
bool level_corners(const Cp_dbl2* k) { return k && k[0].y == k[3].y && k[1].y == k[2].y && k[0].y != k[1].y; }

Cp_dbl2 invalid() { return Cp_dbl2(0, ZEL_UNSET, ZEL_UNSET); }

// Corners of a secondary mesh as (longitude, latitude) in degrees.
bool mesh_corners(int code, Cp_dbl2* k)
{
    Cp_blcoo bl[4];
    if (!niji_mesh_yosumi(code, bl)) return false;
    for (int i = 0; i < 4; ++i) k[i] = bl[i].to_degree();
    return true;
}

}  // namespace

Cp_dbl2 Cp_dbl2::bl_to_seikika(Cp_dbl2* k) const
{
    if (!level_corners(k)) return invalid();
    double v = (y - k[0].y) / (k[1].y - k[0].y);
    double xl = value_segment(k[0].y, k[1].y, k[0].x, k[1].x, y);
    double xr = value_segment(k[3].y, k[2].y, k[3].x, k[2].x, y);
    // A crossed quadrilateral whose sides meet at the point's height has no u there (it would be
    // a division by zero reported as valid).
    if (xr == xl) return invalid();
    return Cp_dbl2(1, (x - xl) / (xr - xl), v);
}

Cp_dbl2 Cp_dbl2::seikika_to_bl(Cp_dbl2* k) const
{
    if (!level_corners(k) || !(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0)) return invalid();
    double yy = k[0].y + y * (k[1].y - k[0].y);
    double xs = k[0].x + x * (k[3].x - k[0].x);
    double xn = k[1].x + x * (k[2].x - k[1].x);
    return Cp_dbl2(1, value_segment(k[0].y, k[1].y, xs, xn, yy), yy);
}

Cp_dbl2 Cp_dbl2::bl_to_seikika(int secondary_code) const
{
    Cp_dbl2 k[4];
    if (!mesh_corners(secondary_code, k)) return invalid();
    return bl_to_seikika(k);
}

Cp_dbl2 Cp_dbl2::seikika_to_bl(int secondary_code) const
{
    Cp_dbl2 k[4];
    if (!mesh_corners(secondary_code, k)) return invalid();
    return seikika_to_bl(k);
}

Cp_dbl2 Cp_blcoo::bl_to_seikika(Cp_dbl2* corners) const { return to_degree().bl_to_seikika(corners); }

Cp_dbl2 Cp_blcoo::bl_to_seikika(int secondary_code) const { return to_degree().bl_to_seikika(secondary_code); }
