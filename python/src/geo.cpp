// zel.geo: the library's geodesy over whole arrays. Each kernel takes 1-D arrays of one length,
// converts row by row with the GIL released and returns its outputs with a status per row
// (0 converted; otherwise why not, see kStatus). A row that fails keeps NaN (or -1 for a code):
// never a value the library did not give.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "bindings.h"
#include "zelcommon/geodesy.h"

namespace zelpy {

namespace {

enum Status : uint8_t {
    kOk = 0,
    kNotANumber = 1,         // an input is NaN or infinite
    kOutOfRange = 2,         // latitude beyond +-90 or longitude beyond +-180
    kOutsideProjection = 3,  // too far from the zone's central meridian, or a plane point of no place
    kOutsideUtm = 4,         // latitude outside UTM's -80 up to 84
    kNearPole = 5,           // the datum shift is not defined there
    kOutsideMeshGrid = 6,    // latitude 0 up to 66:40, longitude 100 up to 180
    kNoSuchCode = 7,         // a mesh code that does not exist
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

size_t common_length(std::initializer_list<py::ssize_t> sizes)
{
    const py::ssize_t n = *sizes.begin();
    for (py::ssize_t s : sizes)
        if (s != n) throw py::value_error("the input arrays differ in length");
    return static_cast<size_t>(n);
}

void need_1d(std::initializer_list<const py::array*> arrays)
{
    for (const py::array* a : arrays)
        if (a->ndim() != 1) throw py::value_error("the kernels take 1-D arrays");
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// A point as zel geo makes it of decimal degrees, through arc-seconds: the same results as zel geo.
Cp_blcoo point_of(double lat_deg, double lon_deg)
{
    return Cp_blcoo(Cp_dms(lat_deg * 3600.0), Cp_dms(lon_deg * 3600.0), 0.0);
}

void need_plane_zone(int zone)
{
    if (zone < 1 || zone > 18) throw py::value_error("plane zone " + std::to_string(zone) + " is not 1 .. 18");
}
bool on_earth(double lat, double lon) { return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0; }

// Outputs of n rows, NaN (or -1) until a row converts.
F64 nan_array(size_t n)
{
    F64 a(static_cast<py::ssize_t>(n));
    std::fill_n(a.mutable_data(), n, kNaN);
    return a;
}
U8 status_array(size_t n) { return U8(static_cast<py::ssize_t>(n)); }

// Latitude, longitude (degrees, Tokyo datum) -> plane x (northing), y (easting) in metres.
py::tuple to_plane(const F64& lat, const F64& lon, int zone)
{
    need_1d({&lat, &lon});
    need_plane_zone(zone);
    const size_t n = common_length({lat.shape(0), lon.shape(0)});
    F64 x = nan_array(n), y = nan_array(n);
    U8 st = status_array(n);
    const double *la = lat.data(), *lo = lon.data();
    double *px = x.mutable_data(), *py_ = y.mutable_data();
    uint8_t* s = st.mutable_data();
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                if (!finite(la[i], lo[i])) {
                    s[i] = kNotANumber;
                } else if (!on_earth(la[i], lo[i])) {
                    s[i] = kOutOfRange;
                } else {
                    const Cp_dbl2 r = point_of(la[i], lo[i]).to_sokuryo(zone);  // x northing, y easting
                    if (r.id != 0) {
                        s[i] = kOutsideProjection;
                    } else {
                        px[i] = r.x;
                        py_[i] = r.y;
                        s[i] = kOk;
                    }
                }
            }
        });
    }
    return py::make_tuple(x, y, st);
}

// Plane x (northing), y (easting) -> latitude, longitude.
py::tuple from_plane(const F64& x, const F64& y, int zone)
{
    need_1d({&x, &y});
    need_plane_zone(zone);
    const size_t n = common_length({x.shape(0), y.shape(0)});
    F64 lat = nan_array(n), lon = nan_array(n);
    U8 st = status_array(n);
    const double *px = x.data(), *py_ = y.data();
    double *la = lat.mutable_data(), *lo = lon.mutable_data();
    uint8_t* s = st.mutable_data();
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                if (!finite(px[i], py_[i])) {
                    s[i] = kNotANumber;
                    continue;
                }
                Cp_blcoo p;
                if (!p.from_sokuryo(zone, Cp_dbl2(0, px[i], py_[i]))) {  // x northing, y easting
                    s[i] = kOutsideProjection;
                } else {
                    la[i] = p.latitude.to_degree();
                    lo[i] = p.longitude.to_degree();
                    s[i] = kOk;
                }
            }
        });
    }
    return py::make_tuple(lat, lon, st);
}

constexpr double kFalseNorthingSouthKm = 10000.0;

// Latitude, longitude (WGS 84) -> easting, northing (m), zone, south. zone 0: each point's own;
// hemisphere -1: by each point's latitude, 0 north, 1 south for every point.
py::tuple to_utm(const F64& lat, const F64& lon, int zone, int hemisphere)
{
    need_1d({&lat, &lon});
    if (zone < 0 || zone > 60) throw py::value_error("UTM zone " + std::to_string(zone) + " is not 1 .. 60");
    if (hemisphere < -1 || hemisphere > 1) throw py::value_error("hemisphere must be -1, 0 or 1");
    const size_t n = common_length({lat.shape(0), lon.shape(0)});
    F64 east = nan_array(n), north = nan_array(n);
    I32 zones(static_cast<py::ssize_t>(n));
    U8 south(static_cast<py::ssize_t>(n));
    U8 st = status_array(n);
    const double *la = lat.data(), *lo = lon.data();
    double *pe = east.mutable_data(), *pn = north.mutable_data();
    int32_t* pz = zones.mutable_data();
    uint8_t *ps = south.mutable_data(), *s = st.mutable_data();
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                pz[i] = zone;
                ps[i] = hemisphere == 1;
                if (!finite(la[i], lo[i])) {
                    s[i] = kNotANumber;
                    continue;
                }
                if (!on_earth(la[i], lo[i])) {
                    s[i] = kOutOfRange;
                    continue;
                }
                if (!(la[i] >= -80.0 && la[i] < 84.0)) {
                    s[i] = kOutsideUtm;
                    continue;
                }
                const Cp_blcoo p = point_of(la[i], lo[i]);
                Cp_dbl2 en;
                int z = zone;
                if (z == 0) {
                    z = std::min(60, static_cast<int>(std::floor(lo[i] / 6.0)) + 31);
                    en = p.to_utm();
                } else {
                    en = p.to_utm(6 * z - 183);
                }
                pz[i] = z;
                const bool is_south = hemisphere < 0 ? la[i] < 0.0 : hemisphere == 1;
                ps[i] = is_south;
                if (en.id != 0) {
                    s[i] = kOutsideProjection;
                    continue;
                }
                // The library gives the false northing of the point's own hemisphere.
                if (is_south && la[i] >= 0.0) en.y += kFalseNorthingSouthKm;
                if (!is_south && la[i] < 0.0) en.y -= kFalseNorthingSouthKm;
                pe[i] = en.x * 1000.0;
                pn[i] = en.y * 1000.0;
                s[i] = kOk;
            }
        });
    }
    return py::make_tuple(east, north, zones, south, st);
}

// Easting, northing (m) of a zone (1 .. 60) and hemisphere per row -> latitude, longitude (WGS 84).
py::tuple from_utm(const F64& east, const F64& north, const I32& zone, const U8& south)
{
    need_1d({&east, &north, &zone, &south});
    const size_t n = common_length({east.shape(0), north.shape(0), zone.shape(0), south.shape(0)});
    F64 lat = nan_array(n), lon = nan_array(n);
    U8 st = status_array(n);
    const double *pe = east.data(), *pn = north.data();
    const int32_t* pz = zone.data();
    const uint8_t* ps = south.data();
    double *la = lat.mutable_data(), *lo = lon.mutable_data();
    uint8_t* s = st.mutable_data();
    for (size_t i = 0; i < n; ++i)
        if (pz[i] < 1 || pz[i] > 60) throw py::value_error("UTM zone " + std::to_string(pz[i]) + " is not 1 .. 60");
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                if (!finite(pe[i], pn[i])) {
                    s[i] = kNotANumber;
                    continue;
                }
                Cp_blcoo p;
                if (!p.from_utm(6 * pz[i] - 183, Cp_dbl2(0, pe[i] / 1000.0, pn[i] / 1000.0), ps[i] != 0)) {
                    s[i] = kOutsideProjection;
                    continue;
                }
                la[i] = p.latitude.to_degree();
                lo[i] = p.longitude.to_degree();
                s[i] = kOk;
            }
        });
    }
    return py::make_tuple(lat, lon, st);
}

// The row of a datum by name (case ignored), -1 when there is none, -2 when the row carries no values.
int datum_row(const std::string& name)
{
    const int row = zel_find_datum(name.c_str());
    if (row < 0) return -1;
    return zel_datum_usable(row) ? row : -2;
}

// The usable rows of the datum table: (name, ellipsoid, a, f, dx, dy, dz), shifts to WGS 84 in metres.
py::list datum_table()
{
    py::list out;
    for (int row = 0; row < zel_datum_count(); ++row) {
        if (!zel_datum_usable(row)) continue;
        const ZelDatum* d = zel_datum(row);
        const ZelEllipsoid* e = zel_ellipsoid(d->ellipsoid);
        out.append(py::make_tuple(d->name, e->name, e->a, zel_ellipsoid_flattening(d->ellipsoid), d->dx, d->dy, d->dz));
    }
    return out;
}

// Molodensky shift between two datum rows, through WGS 84 (the table's pivot); a datum to itself
// is no shift at all (two first-order shifts would not cancel exactly), as zel geo datum does it.
py::tuple datum_shift(const F64& lat, const F64& lon, const F64& h, int from, int to)
{
    need_1d({&lat, &lon, &h});
    const size_t n = common_length({lat.shape(0), lon.shape(0), h.shape(0)});
    if (!zel_datum_usable(from) || !zel_datum_usable(to)) throw py::value_error("a datum row that cannot be used");
    F64 olat = nan_array(n), olon = nan_array(n), oh = nan_array(n);
    U8 st = status_array(n);
    const double *la = lat.data(), *lo = lon.data(), *ph = h.data();
    double *ra = olat.mutable_data(), *ro = olon.mutable_data(), *rh = oh.mutable_data();
    uint8_t* s = st.mutable_data();
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                if (!finite(la[i], lo[i]) || !std::isfinite(ph[i])) {
                    s[i] = kNotANumber;
                    continue;
                }
                if (!on_earth(la[i], lo[i])) {
                    s[i] = kOutOfRange;
                    continue;
                }
                double a = la[i], o = lo[i], z = ph[i];
                if (from != to) {
                    const bool ok = (from == ZEL_DATUM_WGS84 || zel_datum_to_wgs84(a, o, z, from, &a, &o, &z)) &&
                                    (to == ZEL_DATUM_WGS84 || zel_wgs84_to_datum(a, o, z, to, &a, &o, &z));
                    if (!ok) {
                        s[i] = kNearPole;
                        continue;
                    }
                }
                // A shift across the antimeridian stays within -180 .. 180.
                if (o > 180.0) o -= 360.0;
                if (o < -180.0) o += 360.0;
                ra[i] = a;
                ro[i] = o;
                rh[i] = z;
                s[i] = kOk;
            }
        });
    }
    return py::make_tuple(olat, olon, oh, st);
}

// Mesh code of each point: level 1 (primary), 2 (secondary) or 50; -1 where there is none.
py::tuple mesh_code(const F64& lat, const F64& lon, int level)
{
    need_1d({&lat, &lon});
    if (level != 1 && level != 2 && level != 50) throw py::value_error("mesh level must be 1, 2 or 50");
    const size_t n = common_length({lat.shape(0), lon.shape(0)});
    I64 code(static_cast<py::ssize_t>(n));
    U8 st = status_array(n);
    const double *la = lat.data(), *lo = lon.data();
    int64_t* c = code.mutable_data();
    uint8_t* s = st.mutable_data();
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                c[i] = -1;
                if (!finite(la[i], lo[i])) {
                    s[i] = kNotANumber;
                    continue;
                }
                // Codes have four digits (primary) or six: the grid ends at 66:40 north.
                if (la[i] < 0.0 || la[i] >= 66.0 + 40.0 / 60.0 || lo[i] < 100.0 || lo[i] >= 180.0) {
                    s[i] = kOutsideMeshGrid;
                    continue;
                }
                const Cp_blcoo p = point_of(la[i], lo[i]);
                const int k = level == 1    ? p.itiji_mesh_name()
                              : level == 50 ? p.iNijiMesh50Name()
                                            : p.iNijiMesh25Name();
                if (k < 0) {
                    s[i] = kOutsideMeshGrid;
                    continue;
                }
                c[i] = k;
                s[i] = kOk;
            }
        });
    }
    return py::make_tuple(code, st);
}

// Corners south-west, north-west, north-east, south-east of each code: (n, 4) latitudes and longitudes.
py::tuple mesh_corners(const I64& code, int level)
{
    need_1d({&code});
    if (level != 1 && level != 2 && level != 50) throw py::value_error("mesh level must be 1, 2 or 50");
    const size_t n = static_cast<size_t>(code.shape(0));
    F64 lat({static_cast<py::ssize_t>(n), py::ssize_t{4}}), lon({static_cast<py::ssize_t>(n), py::ssize_t{4}});
    std::fill_n(lat.mutable_data(), 4 * n, kNaN);
    std::fill_n(lon.mutable_data(), 4 * n, kNaN);
    U8 st = status_array(n);
    const int64_t* c = code.data();
    double *la = lat.mutable_data(), *lo = lon.mutable_data();
    uint8_t* s = st.mutable_data();
    {
        py::gil_scoped_release release;
        const int64_t top = level == 1 ? 9999 : 999999;
        for (size_t i = 0; i < n; ++i) {
            s[i] = kNoSuchCode;
            if (c[i] < 0 || c[i] > top) continue;
            const int k = static_cast<int>(c[i]);
            Cp_blcoo sw, ne;
            bool ok;
            if (level == 1)
                ok = sw.from_itiji_mesh(k) && ne.from_itiji_mesh_ur(k);
            else if (level == 50)
                ok = sw.NijiMesh50Origin(k) && ne.NijiMesh50NECorner(k);
            else
                ok = sw.NijiMeshOrigin(k) && ne.NijiMeshNECorner(k);
            if (!ok) continue;
            const double south = sw.latitude.to_degree(), west = sw.longitude.to_degree();
            const double north = ne.latitude.to_degree(), east = ne.longitude.to_degree();
            const double corner_lat[4] = {south, north, north, south}, corner_lon[4] = {west, west, east, east};
            for (int j = 0; j < 4; ++j) {
                la[4 * i + j] = corner_lat[j];
                lo[4 * i + j] = corner_lon[j];
            }
            s[i] = kOk;
        }
    }
    return py::make_tuple(lat, lon, st);
}

}  // namespace

void bind_geo(py::module_& m)
{
    m.def("geo_to_plane", &to_plane, py::arg("lat"), py::arg("lon"), py::arg("zone"));
    m.def("geo_from_plane", &from_plane, py::arg("x"), py::arg("y"), py::arg("zone"));
    m.def("geo_to_utm", &to_utm, py::arg("lat"), py::arg("lon"), py::arg("zone"), py::arg("hemisphere"));
    m.def("geo_from_utm", &from_utm, py::arg("easting"), py::arg("northing"), py::arg("zone"), py::arg("south"));
    m.def("geo_datum_row", &datum_row, py::arg("name"));
    m.def("geo_datum_table", &datum_table);
    m.def("geo_datum_shift", &datum_shift, py::arg("lat"), py::arg("lon"), py::arg("h"), py::arg("from_row"),
          py::arg("to_row"));
    m.def("geo_mesh_code", &mesh_code, py::arg("lat"), py::arg("lon"), py::arg("level"));
    m.def("geo_mesh_corners", &mesh_corners, py::arg("code"), py::arg("level"));
    // Row statuses of the kernels, for the Python side's messages.
    py::dict status;
    status["ok"] = static_cast<int>(kOk);
    status["not_a_number"] = static_cast<int>(kNotANumber);
    status["out_of_range"] = static_cast<int>(kOutOfRange);
    status["outside_projection"] = static_cast<int>(kOutsideProjection);
    status["outside_utm"] = static_cast<int>(kOutsideUtm);
    status["near_pole"] = static_cast<int>(kNearPole);
    status["outside_mesh_grid"] = static_cast<int>(kOutsideMeshGrid);
    status["no_such_code"] = static_cast<int>(kNoSuchCode);
    m.attr("GEO_STATUS") = status;
}

}  // namespace zelpy
