// Rounding of converted angles and the converter of coordinate pair records.
#include <charconv>
#include <cmath>

#include "zelcommon/geodesy.h"

// Splits the arc seconds into degrees, minutes and seconds, rounds just the seconds part and puts
// the sum together again. 3599.99999999 splits into 0, 59 and 59.99999999; the text reads
// 60.0000000, so the carry runs through minute 60 to degree 1 and the result is exactly 3600.0.
double zel_xybl_adjust(double arc_seconds)
{
    Cp_dms split(arc_seconds);
    int d = split.degrees, m = split.minutes;
    // Seven decimals, rounded as a decimal text would be, whatever the process locale.
    char text[64];
    auto res = std::to_chars(text, text + sizeof text, split.seconds, std::chars_format::fixed, 7);
    double s = split.seconds;
    // If the text could not be written, s keeps the unrounded seconds.
    if (res.ec == std::errc()) std::from_chars(text, res.ptr, s);
    if (s >= 60.0) {
        s -= 60.0;
        if (++m == 60) {
            m = 0;
            ++d;
        }
    } else if (s <= -60.0) {
        // The same carry mirrored for a negative angle, whose minutes and seconds are negative
        // too.
        s += 60.0;
        if (--m == -60) {
            m = 0;
            --d;
        }
    }
    return d * 3600.0 + m * 60.0 + s;
}

// Direction 1 goes from plane to geographic, and every other value goes the other way. On failure
// it returns 0 before a field of the record has been written.
int zel_convert_xybl(_orvane_xybl_point_* rec)
{
    double convergence = 0.0, scale = 0.0;
    if (rec->direction == 1) {
        double x = rec->point.x, y = rec->point.y, b = 0.0, l = 0.0;
        if (!pp_xy_ddbl_convert(&x, &y, &b, &l, &convergence, &scale, rec->zone, 1)) return 0;
        rec->lat_seconds = zel_xybl_adjust(b);
        rec->lon_seconds = zel_xybl_adjust(l);
        rec->latitude.from_second(rec->lat_seconds);
        rec->longitude.from_second(rec->lon_seconds);
        return 1;
    }
    const bool from_dms = rec->input_form == 0;
    double b = from_dms ? rec->latitude.to_second() : rec->lat_seconds;
    double l = from_dms ? rec->longitude.to_second() : rec->lon_seconds;
    double x = 0.0, y = 0.0;
    if (!pp_xy_ddbl_convert(&x, &y, &b, &l, &convergence, &scale, rec->zone, 2)) return 0;
    // With input_form 0 the angles are the source and stay as the caller set them.
    if (!from_dms) {
        rec->latitude.from_second(b);
        rec->longitude.from_second(l);
    }
    rec->point.x = x;
    rec->point.y = y;
    rec->lat_seconds = zel_xybl_adjust(b);
    rec->lon_seconds = zel_xybl_adjust(l);
    return 1;
}

// The zone is stored in each record even if its conversion fails, and a failure does not stop the
// loop. An empty set returns 1.
int zel_convert_xybl_set(int zone, int count, _orvane_xybl_point_* recs)
{
    int ok = 1;
    for (int i = 0; i < count; ++i) {
        recs[i].zone = zone;
        if (!zel_convert_xybl(&recs[i])) ok = 0;
    }
    return ok;
}

// Lays a west-east and a south-north segment, each 2d long, across the zone 9 origin and returns
// the longer of their lengths in degrees.
void GroundDistanceToBlOffset(double d, double* out)
{
    Cp_blcoo origin(0, "NIL", 36, 0, 0.0, 139, 50, 0.0, 0.0);
    Cp_dbl2 o = origin.to_sokuryo(9);  // (x northing, y easting)
    auto degree_distance = [](Cp_dbl2 en1, Cp_dbl2 en2) {
        Cp_dbl2 a = SokuryoToDegreeBl(&en1, 9), b = SokuryoToDegreeBl(&en2, 9);
        return std::hypot(b.x - a.x, b.y - a.y);
    };
    // SokuryoToDegreeBl takes (easting, northing).
    double east_west = degree_distance(Cp_dbl2(o.y - d, o.x), Cp_dbl2(o.y + d, o.x));
    double north_south = degree_distance(Cp_dbl2(o.y, o.x - d), Cp_dbl2(o.y, o.x + d));
    *out = east_west > north_south ? east_west : north_south;
}
