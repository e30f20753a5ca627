#pragma once
// Geodetic coordinates: angles in degrees, minutes and seconds, geographic points,
// reference ellipsoids and datums with the Molodensky shift, the Japanese plane
// rectangular system (zones 1 to 18), UTM, and the map mesh codes of Japan.
//
// Conversions that are asked for outside their domain (a zone that does not exist,
// a latitude UTM does not cover, a point more than 35 degrees from the central meridian
// of its zone or a plane point that is the image of none, a datum row without shift
// values, a mesh code that does not exist) report failure and leave their outputs as
// they were. Functions that
// return a point report it with both coordinates ZEL_UNSET and id -1 (the normalised
// mesh position keeps its own id 0 for "invalid"); functions that return a mesh code
// report it with -1; itiji_mesh_base returns a cleared point (code -1).

#include <cstdint>
#include <cstdio>
#include <string>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// ---------------------------------------------------------------------------------------
// One angle in degrees, minutes and seconds. Each part carries the angle's sign.
class ZELCOMMON_API Cp_dms {
public:
    int32_t status;
    int32_t degrees;
    int32_t minutes;
    double seconds;

    Cp_dms() : status(-1), degrees(0), minutes(0), seconds(-0.0) {}
    explicit Cp_dms(double total_seconds);
    Cp_dms(int d, int m, double s);

    void Clear();
    void set(int d, int m, double s);
    void set(int d, int m, int s);

    double to_second() const;
    double to_dd() const { return to_second(); }
    void from_second(double total_seconds);
    void from_dd(double total_seconds) { from_second(total_seconds); }
    double to_degree() const;
    void from_degree(double deg);
    double to_dd100() const;
    void from_dd100(double packed);

    // Fixed form DDDMMSS of stored files. from_buffer reads at most seven characters and
    // stops at a NUL: false (angle unchanged) when fewer than seven are there.
    bool from_buffer(const char* buf);
    // Writes exactly seven characters, no NUL. false (nothing written) when a part does
    // not fit its width (a negative angle of 100 degrees or more, for one).
    bool to_buffer(char* buf) const;
    // "DDD\xDFMM'SS\"", seconds rounded with the carry into minutes and degrees.
    std::string ToString() const;

    Cp_dms operator+(const Cp_dms& b) const;
    Cp_dms operator-(const Cp_dms& b) const;
    Cp_dms operator*(double factor) const;
    Cp_dms operator/(double divisor) const;
    double operator/(const Cp_dms& divisor) const;
    bool operator==(const Cp_dms& b) const;
    bool operator!=(const Cp_dms& b) const;
    bool operator>(const Cp_dms& b) const;
    bool operator<(const Cp_dms& b) const;

    // 20 bytes little-endian: status, degrees, minutes (int32), seconds (float64). 1 or 0.
    int read(FILE* fp);
    int write(FILE* fp) const;
};

// ---------------------------------------------------------------------------------------
// A geographic point: latitude B (north positive), longitude L (east positive), height.
class ZELCOMMON_API Cp_blcoo {
public:
    int32_t code;
    char name[32];
    Cp_dms latitude;
    Cp_dms longitude;
    double height;

    Cp_blcoo();
    Cp_blcoo(int code_, const char* name_, int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s,
             double height_);
    Cp_blcoo(int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s);
    Cp_blcoo(int code_, const char* name_, Cp_dms lat, Cp_dms lon, double height_);
    Cp_blcoo(Cp_dms lat, Cp_dms lon, double height_);
    Cp_blcoo(Cp_dms lat, Cp_dms lon);
    Cp_blcoo(double lat_deg, double lon_deg, double height_);
    Cp_blcoo(double lat_deg, double lon_deg);

    void Clear();
    void set(int code_, const char* name_, int lat_d, int lat_m, double lat_s, int lon_d, int lon_m, double lon_s,
             double height_);
    void set(Cp_dms lat, Cp_dms lon);
    void set(Cp_dms lat, Cp_dms lon, double height_);
    void set(double lat_deg, double lon_deg, double height_);
    void set(double lat_deg, double lon_deg);
    void from_degree(Cp_dbl2 p);
    void from_degree(double lat_deg, double lon_deg);
    // x = longitude, y = latitude, in degrees.
    Cp_dbl2 to_degree() const;
    // Geocentric coordinates on Bessel 1841.
    Cp_dbl3 to_bessel() const;

    unsigned char operator==(const Cp_blcoo& b) const;
    unsigned char operator!=(const Cp_blcoo& b) const;

    // UTM on GRS80 (the point is taken as WGS 84): x = easting, y = northing, kilometres.
    // The zone comes from the point's own longitude (to_utm()), from an integer longitude,
    // or from the truncated double longitude. Latitudes outside -80 .. 84 fail.
    Cp_dbl2 to_utm() const;
    Cp_dbl2 to_utm(int zone_longitude) const;
    Cp_dbl2 to_utm(double zone_longitude) const;
    // (easting km, northing km) of the zone of zone_longitude; northern hemisphere unless
    // south is set (false northing 10000 km). false leaves the point unchanged.
    bool from_utm(int zone_longitude, Cp_dbl2 en_km);
    bool from_utm(int zone_longitude, Cp_dbl2 en_km, bool south);

    // Plane rectangular coordinates (x northing, y easting) in metres, zone 1 to 18.
    Cp_dbl2 to_sokuryo(int zone) const;
    bool from_sokuryo(int zone, Cp_dbl2 p);  // p.x northing, p.y easting
    bool from_sokuryo(int zone, double easting, double northing);

    // Map mesh codes; -1 for a point outside the mesh grid (latitude 0 .. 90,
    // longitude 100 .. 180).
    Cp_blcoo itiji_mesh_base() const;
    int itiji_mesh_name() const;
    int iNijiMesh25Name() const;
    int iNijiMesh50Name() const;
    // Corners of a code; false (point unchanged) for a code that does not exist.
    bool from_itiji_mesh(int code_);
    bool from_itiji_mesh_ur(int code_);
    bool NijiMeshOrigin(int code_);
    bool NijiMeshNECorner(int code_);
    bool NijiMesh50Origin(int code_);
    bool NijiMesh50NECorner(int code_);

    Cp_dbl2 bl_to_seikika(Cp_dbl2* corners) const;
    Cp_dbl2 bl_to_seikika(int secondary_code) const;
};

// An exported record that callers only assign whole.
struct ZELCOMMON_API CDT_SokuchiKeiConv {
    int32_t from_datum = 118;
    int32_t to_datum = 118;
    int32_t zone = 0;
    int32_t flags = 0;
};

// ---------------------------------------------------------------------------------------
// Reference ellipsoids (27 rows) and datums (122 rows, shifts to WGS 84 in metres).
struct ZelEllipsoid {
    const char* name;
    double a;
    double inv_f;  // rows 19 and 20 hold the semi-minor axis here, as the table stores it
};

struct ZelDatum {
    const char* name;
    int ellipsoid;  // -1: the row carries no values and cannot be used
    double dx, dy, dz;
};

inline constexpr int ZEL_DATUM_NORTH_AMERICA_83 = 77;
inline constexpr int ZEL_DATUM_TOKYO_MEAN = 112;
inline constexpr int ZEL_DATUM_WGS84 = 118;

ZELCOMMON_API int zel_ellipsoid_count();
ZELCOMMON_API const ZelEllipsoid* zel_ellipsoid(int row);  // null outside the table
ZELCOMMON_API double zel_ellipsoid_flattening(int row);    // 0 outside the table
ZELCOMMON_API int zel_datum_count();
ZELCOMMON_API const ZelDatum* zel_datum(int row);  // null outside the table
ZELCOMMON_API bool zel_datum_usable(int row);
// Row of a datum by its name (ASCII case ignored), or -1.
ZELCOMMON_API int zel_find_datum(const char* name);

// Molodensky shift of a point (degrees, metres) between a datum row and WGS 84.
// 1 on success; 0 (outputs unchanged) for a row that is missing or carries no values, and for
// a point outside the shift's domain (a latitude beyond +-90, a value that is not finite, or
// so near a pole that the first-order shift of the longitude passes a degree).
ZELCOMMON_API int zel_datum_to_wgs84(double lat, double lon, double h, int datum, double* lat_out, double* lon_out,
                                     double* h_out);
ZELCOMMON_API int zel_wgs84_to_datum(double lat, double lon, double h, int datum, double* lat_out, double* lon_out,
                                     double* h_out);

// ---------------------------------------------------------------------------------------
// Japanese plane rectangular system (Bessel 1841, m0 = 0.9999). Angles in arc-seconds.
// The projections leave their outputs unchanged outside the domain; the convergence and
// scale are those of the same mapping.
ZELCOMMON_API void pp_xybl_bl_to_xy(double* x, double* y, double* B, double* L, double* convergence, double* scale,
                                    double B0, double L0);
ZELCOMMON_API void pp_xybl_xy_to_bl(double* x, double* y, double* B, double* L, double* convergence, double* scale,
                                    double B0, double L0);
ZELCOMMON_API double pp_xybl_merid_arc(double phi);
ZELCOMMON_API double pp_xybl_newton(double arc);
ZELCOMMON_API double pp_xybl_prime_vrt(double phi);
ZELCOMMON_API double pp_xybl_merid_con(double phi, double dlambda);
ZELCOMMON_API double pp_xybl_multi_fct(double phi, double dlambda);
ZELCOMMON_API double zel_xybl_adjust(double arc_seconds);
// Origin of a zone in arc-seconds; false for a zone outside 1 .. 18.
ZELCOMMON_API bool zel_plane_zone_origin(int zone, double* B0, double* L0);

// type 1: x, y -> B, L; type 2: B, L -> x, y; other types do nothing. 0 for a bad zone
// or a point outside the projection's domain (outputs unchanged).
ZELCOMMON_API int pp_xy_ddbl_convert(double* x, double* y, double* B, double* L, double* convergence, double* scale,
                                     int zone, int type);
ZELCOMMON_API int pp_xy_dmsbl_convert(double* x, double* y, Cp_dms* B, Cp_dms* L, double* convergence, double* scale,
                                      int zone, int type);
ZELCOMMON_API int pp_xy_dmsbl_convert(double* x, double* y, Cp_dms* B, Cp_dms* L, int zone, int type);

// A coordinate pair record (plane x northing / y easting in point.x / point.y, metres).
struct ZELCOMMON_API _orvane_xybl_point_ {
    int32_t direction = 0;   // 1: plane -> geographic; otherwise geographic -> plane
    int32_t zone = 0;        // 1 .. 18
    int32_t input_form = 0;  // geographic -> plane: 0 from the Cp_dms members, 1 from the seconds
    int32_t fourth = 0;      // not interpreted
    int32_t fifth = 1;       // not interpreted
    char text[256] = {};
    Cp_dbl3 point;
    double lat_seconds = 0.0;
    double lon_seconds = 0.0;
    Cp_dms latitude;
    Cp_dms longitude;
};

// 1; 0 (record unchanged) for a zone outside 1 .. 18 or a point outside the projection.
ZELCOMMON_API int zel_convert_xybl(_orvane_xybl_point_* rec);
// Stores the zone into each record and converts it; 0 when any record could not be converted.
ZELCOMMON_API int zel_convert_xybl_set(int zone, int count, _orvane_xybl_point_* recs);

// p.x easting, p.y northing -> x longitude, y latitude (degrees).
ZELCOMMON_API Cp_dbl2 SokuryoToDegreeBl(Cp_dbl2* p, int zone);
// p.x longitude, p.y latitude (degrees) -> x easting, y northing.
ZELCOMMON_API Cp_dbl2 DegreeBlToSokuryo(Cp_dbl2* p, int zone);
ZELCOMMON_API void GroundDistanceToBlOffset(double d, double* out);

// ---------------------------------------------------------------------------------------
// UTM zones: -1 for a longitude outside -180 .. 180; 180 belongs to zone 60.
ZELCOMMON_API short sUtmZone(int longitude);
ZELCOMMON_API double central_meridian(int longitude);
ZELCOMMON_API double central_meridian(Cp_dms longitude);

// ---------------------------------------------------------------------------------------
// Mesh code arithmetic. Codes that do not exist give -1.
ZELCOMMON_API int itiji_mesh_shift(int code, int direction);
ZELCOMMON_API int itiji_mesh_shift(int code, int direction1, int direction2);
ZELCOMMON_API int iNijiMeshShift(int code, int direction);
ZELCOMMON_API int iNiji50MeshShift(int code, int direction);
ZELCOMMON_API bool niji_mesh_sequential(int code, int* row, int* column);
ZELCOMMON_API bool sequential_niji_mesh(int row, int column, int* code);
// id 0 on success; id -1 and zero offsets when a code does not exist.
ZELCOMMON_API Cp_int2 niji_mesh_diff(int code_a, int code_b);
ZELCOMMON_API Cp_int2 niji_mesh_minus(int code_a, int code_b);
// Corners south-west, north-west, north-east, south-east; false leaves them unchanged.
ZELCOMMON_API bool niji_mesh_yosumi(int code, Cp_blcoo* corners);
ZELCOMMON_API bool niji_mesh_yosumi(int code, int zone_longitude, Cp_dbl2* corners);
ZELCOMMON_API bool niji_mesh_yosumi(int code, int zone_longitude, double* x, double* y);
