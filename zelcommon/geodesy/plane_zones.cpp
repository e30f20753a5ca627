// The 18 zones of the Japanese plane rectangular system and the conversions by zone.
#include <cmath>

#include "geodesy/geodesy_internal.h"
#include "zelcommon/geodesy.h"

namespace {

struct ZoneOrigin {
    int lat_deg, lat_min, lon_deg, lon_min;
};

// Origins of zones I to XVIII as published with the system.
const ZoneOrigin kOrigins[18] = {
    {33, 0, 129, 30}, {33, 0, 131, 0},  {36, 0, 132, 10}, {33, 0, 133, 30}, {36, 0, 134, 20}, {36, 0, 136, 0},
    {36, 0, 137, 10}, {36, 0, 138, 30}, {36, 0, 139, 50}, {40, 0, 140, 50}, {44, 0, 140, 15}, {44, 0, 142, 15},
    {44, 0, 144, 15}, {26, 0, 142, 0},  {26, 0, 127, 30}, {26, 0, 124, 0},  {26, 0, 131, 0},  {20, 0, 136, 0},
};

// Failure is id -1 here; successful conversions in this file carry id 0.
Cp_dbl2 failed_point() { return Cp_dbl2(-1, ZEL_UNSET, ZEL_UNSET); }

// type 1: x, y -> B, L; otherwise B, L -> x, y; positions only (no convergence and scale).
bool convert_positions(double* x, double* y, double* B, double* L, int zone, int type)
{
    // Null factor pointers tell the projection to skip convergence and scale.
    double B0, L0;
    if (!zel_plane_zone_origin(zone, &B0, &L0)) return false;
    return type == 1 ? internal::plane_inverse(*x, *y, B, L, nullptr, nullptr, B0, L0)
                     : internal::plane_forward(x, y, *B, *L, nullptr, nullptr, B0, L0);
}

}  // namespace

// Zones count from 1 and the origin is returned in arc-seconds: zone 9, at 36 degrees and 139
// degrees 50 minutes, gives 129600 and 503400. A bad zone leaves both outputs alone.
bool zel_plane_zone_origin(int zone, double* B0, double* L0)
{
    if (zone < 1 || zone > 18) return false;
    const ZoneOrigin& o = kOrigins[zone - 1];
    *B0 = o.lat_deg * 3600.0 + o.lat_min * 60.0;
    *L0 = o.lon_deg * 3600.0 + o.lon_min * 60.0;
    return true;
}

// Type 1 goes from plane to geographic, type 2 the other way, with B, L and convergence in
// arc-seconds. Convergence and scale are filled only if both pointers are given. A result of 0
// means a bad zone or a failed projection, and no output has been written then.
int pp_xy_ddbl_convert(double* x, double* y, double* B, double* L, double* convergence, double* scale, int zone,
                       int type)
{
    double B0, L0;
    if (!zel_plane_zone_origin(zone, &B0, &L0)) return 0;
    if (type == 1) return internal::plane_inverse(*x, *y, B, L, convergence, scale, B0, L0) ? 1 : 0;
    if (type == 2) return internal::plane_forward(x, y, *B, *L, convergence, scale, B0, L0) ? 1 : 0;
    return 1;
}

int pp_xy_dmsbl_convert(double* x, double* y, Cp_dms* B, Cp_dms* L, double* convergence, double* scale, int zone,
                        int type)
{
    if (zone < 1 || zone > 18) return 0;
    // Work happens on copies in arc-seconds, so B and L change only after a successful inverse;
    // type 2 only reads them.
    double b = B->to_second(), l = L->to_second();
    if (type == 1) {
        if (!pp_xy_ddbl_convert(x, y, &b, &l, convergence, scale, zone, 1)) return 0;
        B->from_second(b);
        L->from_second(l);
    } else if (type == 2) {
        return pp_xy_ddbl_convert(x, y, &b, &l, convergence, scale, zone, 2);
    }
    return 1;
}

int pp_xy_dmsbl_convert(double* x, double* y, Cp_dms* B, Cp_dms* L, int zone, int type)
{
    // The factors are still computed here, then dropped.
    double convergence = 0.0, scale = 0.0;
    return pp_xy_dmsbl_convert(x, y, B, L, &convergence, &scale, zone, type);
}

// The result has the northing in x and the easting in y, in metres from the zone origin.
Cp_dbl2 Cp_blcoo::to_sokuryo(int zone) const
{
    double b = latitude.to_second(), l = longitude.to_second();
    double x = 0.0, y = 0.0;
    if (!convert_positions(&x, &y, &b, &l, zone, 2)) return failed_point();
    return Cp_dbl2(0, x, y);
}

bool Cp_blcoo::from_sokuryo(int zone, Cp_dbl2 p)
{
    double x = p.x, y = p.y, b = 0.0, l = 0.0;
    // The position is written only after success; code, name and height are not touched.
    if (!convert_positions(&x, &y, &b, &l, zone, 1)) return false;
    latitude.from_second(zel_xybl_adjust(b));
    longitude.from_second(zel_xybl_adjust(l));
    return true;
}

bool Cp_blcoo::from_sokuryo(int zone, double easting, double northing)
{
    // Swapped into the northing-first order of the other overload.
    return from_sokuryo(zone, Cp_dbl2(0, northing, easting));
}

// Axes are the other way round from to_sokuryo: p holds easting in x and northing in y, and the
// result holds longitude in x and latitude in y, in degrees.
Cp_dbl2 SokuryoToDegreeBl(Cp_dbl2* p, int zone)
{
    double x = p->y, y = p->x, b = 0.0, l = 0.0;
    if (!convert_positions(&x, &y, &b, &l, zone, 1)) return failed_point();
    return Cp_dbl2(0, zel_xybl_adjust(l) / 3600.0, zel_xybl_adjust(b) / 3600.0);
}

// Takes and returns the same axis order as SokuryoToDegreeBl, so a point due north of the origin
// has x 0 and a positive y.
Cp_dbl2 DegreeBlToSokuryo(Cp_dbl2* p, int zone)
{
    double b = p->y * 3600.0, l = p->x * 3600.0, x = 0.0, y = 0.0;
    if (!convert_positions(&x, &y, &b, &l, zone, 2)) return failed_point();
    return Cp_dbl2(0, y, x);
}
