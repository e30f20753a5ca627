#pragma once
// The conversions of zel geo, one record at a time: a line's fields in, the result's text out.
#include <string>

#include "geo_text.h"

namespace zelgeo {

// Projections are used within this many degrees of their central meridian.
inline constexpr double kMaxFromMeridian = 35.0;

// What the command line fixed once for every line.
struct Job {
    bool dms = false;
    int level = 2;           // mesh: 1, 2 or 50
    int plane_zone = 0;      // to-plane, from-plane: 1 ... 18
    int utm_zone = 0;        // to-utm, from-utm: 1 ... 60; 0 = from each point's longitude
    char hemisphere = '\0';  // 'N' or 'S' as given with the zone (or --south); '\0' = by latitude
    int datum_from = -1, datum_to = -1;
};

// Appends the result for one line's fields to out; throws Failure with the reason.
using Converter = void (*)(const Job& job, const Fields& fields, std::string& out);

void to_plane(const Job& job, const Fields& f, std::string& out);
void from_plane(const Job& job, const Fields& f, std::string& out);
void to_utm(const Job& job, const Fields& f, std::string& out);
void from_utm(const Job& job, const Fields& f, std::string& out);
void datum(const Job& job, const Fields& f, std::string& out);
void mesh(const Job& job, const Fields& f, std::string& out);
void mesh_corners(const Job& job, const Fields& f, std::string& out);

// The central meridian of a UTM zone in degrees.
inline int utm_meridian(int zone) { return 6 * zone - 183; }

}  // namespace zelgeo
