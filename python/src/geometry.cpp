// zel.geometry: the library's planar geometry over numpy arrays, the operations of zel geom. Whole
// polylines go through the list operations; per-row operations run with the GIL released.
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "bindings.h"
#include "zelcommon/geometry.h"
#include "zelcommon/language.h"

namespace zelpy {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void need_cols(const F64& a, int cols, const char* what)
{
    if (a.ndim() != 2 || a.shape(1) != cols)
        throw py::value_error(std::string(what) + " must be an (N, " + std::to_string(cols) + ") array");
}

// Rows of (N, 2) as points whose ids are their row numbers.
std::vector<Cp_dbl2> planar(const F64& xy)
{
    need_cols(xy, 2, "the points");
    const double* d = xy.data();
    std::vector<Cp_dbl2> out;
    out.reserve(static_cast<size_t>(xy.shape(0)));
    for (py::ssize_t i = 0; i < xy.shape(0); ++i) out.emplace_back(static_cast<int32_t>(i), d[2 * i], d[2 * i + 1]);
    return out;
}

std::vector<Cp_dbl3> spatial(const F64& xyz)
{
    need_cols(xyz, 3, "the points");
    const double* d = xyz.data();
    std::vector<Cp_dbl3> out;
    out.reserve(static_cast<size_t>(xyz.shape(0)));
    for (py::ssize_t i = 0; i < xyz.shape(0); ++i)
        out.emplace_back(static_cast<int32_t>(i), d[3 * i], d[3 * i + 1], d[3 * i + 2]);
    return out;
}

I32 ids_of(const Cp_dbl2* points, int n)
{
    I32 out(py::ssize_t{n});
    int32_t* o = out.mutable_data();
    for (int i = 0; i < n; ++i) o[i] = points[i].id;
    return out;
}

F64 rows_of(const Cp_list_dbl2& list)
{
    F64 out({py::ssize_t{list.count}, py::ssize_t{2}});
    double* o = out.mutable_data();
    for (int i = 0; i < list.count; ++i) o[2 * i] = list.points[i].x, o[2 * i + 1] = list.points[i].y;
    return out;
}

// Indices of the convex hull's vertices, counter-clockwise from the lowest of the leftmost; -1 when
// fewer than three points.
py::object hull(const F64& xy)
{
    const std::vector<Cp_dbl2> pts = planar(xy);
    if (pts.size() < 3) return py::none();
    Cp_list_dbl2 list;
    if (list.Set(static_cast<int>(pts.size()), pts.data(), 0) != ZEL_OK) throw std::bad_alloc();
    Cp_list_dbl2 h = list.convex_hul();
    list.release();
    if (h.count < 0) {
        h.release();
        throw std::bad_alloc();
    }
    I32 out = ids_of(h.points, h.count);
    h.release();
    return out;
}

I32 simplify(const F64& xy, double tolerance)
{
    const std::vector<Cp_dbl2> in = planar(xy);
    if (in.empty()) return I32(py::ssize_t{0});
    std::vector<Cp_dbl2> out(in.size());
    const int n = zel_generalize_polyline(static_cast<int>(in.size()), in.data(), out.data(), tolerance);
    if (n < 0) throw std::bad_alloc();
    return ids_of(out.data(), n);
}

I32 smooth(const F64& xy, double angle)
{
    const std::vector<Cp_dbl2> in = planar(xy);
    if (in.empty()) return I32(py::ssize_t{0});
    std::vector<Cp_dbl2> out(in.size());
    const int n = zel_smooth_polyline(static_cast<int>(in.size()), in.data(), out.data(), angle);
    if (n < 0) throw std::bad_alloc();
    return ids_of(out.data(), n);
}

py::dict measure(const F64& xyz, bool closed)
{
    const std::vector<Cp_dbl3> p3 = spatial(xyz);
    std::vector<Cp_dbl2> p2;
    p2.reserve(p3.size());
    for (const Cp_dbl3& p : p3) p2.emplace_back(p.id, p.x, p.y);
    const int n = static_cast<int>(p3.size()), c = closed ? 1 : 0;
    py::dict out;
    out["area"] = polygon_area(n, p2.data()) / 2.0;
    out["perimeter"] = polygon_perimeter(n, p2.data(), c);
    out["length"] = PassLengthDbl3(n, p3.data(), c);
    out["zrange"] = polygon_zrange(n, p3.data());
    return out;
}

// Points every step along the polyline (the vertices too with keep; the closing edge when closed);
// None when the library refuses (fewer than 2 vertices, no memory, too many points).
py::object resample(const F64& xy, double step, bool keep, bool closed)
{
    const std::vector<Cp_dbl2> pts = planar(xy);
    Cp_list_dbl2 line;
    if (line.Set(static_cast<int>(pts.size()), pts.data(), closed ? 1 : 0) != ZEL_OK) throw std::bad_alloc();
    Cp_list_dbl2 points = line.divide(step, keep ? 1 : 0);
    line.release();
    py::object out = py::none();
    if (points.count >= 0) out = rows_of(points);
    points.release();
    return out;
}

// (code, points (M, 3)): the natural cubic spline through the vertices every step.
py::tuple spline(const F64& xyz, double step, bool closed)
{
    const std::vector<Cp_dbl3> pts = spatial(xyz);
    Cp_list_dbl3 line, out;
    if (line.set(static_cast<int>(pts.size()), pts.data(), closed ? 1 : 0) != ZEL_OK) throw std::bad_alloc();
    const int rc = line.spline(step, &out);
    line.release();
    F64 rows({static_cast<py::ssize_t>(rc == ZEL_OK ? out.count : 0), py::ssize_t{3}});
    double* o = rows.mutable_data();
    for (int i = 0; rc == ZEL_OK && i < out.count; ++i)
        o[3 * i] = out.points[i].x, o[3 * i + 1] = out.points[i].y, o[3 * i + 2] = out.points[i].z;
    out.release();
    return py::make_tuple(rc, rows);
}

// 1 for each point inside the polygon or on its boundary.
U8 inside(const F64& points, const F64& polygon)
{
    need_cols(points, 2, "the points");
    const std::vector<Cp_dbl2> poly = planar(polygon);
    const size_t n = static_cast<size_t>(points.shape(0));
    U8 out(static_cast<py::ssize_t>(n));
    const double* p = points.data();
    uint8_t* o = out.mutable_data();
    if (poly.empty()) {
        std::fill_n(o, n, uint8_t{0});
        return out;
    }
    Cp_dbl2 lo, hi;
    ZelMiniMax(static_cast<int>(poly.size()), poly.data(), &lo, &hi);
    {
        py::gil_scoped_release release;
        parallel_rows(n, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                const Cp_dbl2 q(p[2 * i], p[2 * i + 1]);
                o[i] =
                    static_cast<uint8_t>(ZelPointInPolygon2(static_cast<int>(poly.size()), poly.data(), &q, &lo, &hi));
            }
        });
    }
    return out;
}

// Rows x1 y1 x2 y2 x3 y3 x4 y4: the relation of segment 1-2 to 3-4 and the crossing (NaN unless 1).
py::tuple segments(const F64& rows)
{
    need_cols(rows, 8, "the segment pairs");
    const size_t n = static_cast<size_t>(rows.shape(0));
    py::array_t<int8_t> rel(static_cast<py::ssize_t>(n));
    F64 at({static_cast<py::ssize_t>(n), py::ssize_t{2}});
    const double* v = rows.data();
    int8_t* r = rel.mutable_data();
    double* a = at.mutable_data();
    {
        py::gil_scoped_release release;
        for (size_t i = 0; i < n; ++i) {
            const double* s = v + 8 * i;
            const Cp_dbl2 p1(s[0], s[1]), p2(s[2], s[3]), p3(s[4], s[5]), p4(s[6], s[7]);
            Cp_dbl2 x;
            r[i] = static_cast<int8_t>(segments_intersect(&p1, &p2, &p3, &p4, &x));
            a[2 * i] = r[i] == 1 ? x.x : kNaN;
            a[2 * i + 1] = r[i] == 1 ? x.y : kNaN;
        }
    }
    return py::make_tuple(rel, at);
}

// Rows x1 y1 x2 y2 x3 y3 -> centre x, y and radius of the circle through them; NaN when collinear.
F64 circles(const F64& rows)
{
    need_cols(rows, 6, "the point triples");
    const size_t n = static_cast<size_t>(rows.shape(0));
    F64 out({static_cast<py::ssize_t>(n), py::ssize_t{3}});
    const double* v = rows.data();
    double* o = out.mutable_data();
    {
        py::gil_scoped_release release;
        for (size_t i = 0; i < n; ++i) {
            const double* s = v + 6 * i;
            const Cp_dbl2 a(s[0], s[1]), b(s[2], s[3]), c(s[4], s[5]);
            Cp_dbl2 centre;
            const double r = OuterCircle(&a, &b, &c, &centre);
            o[3 * i] = r < 0 ? kNaN : centre.x;
            o[3 * i + 1] = r < 0 ? kNaN : centre.y;
            o[3 * i + 2] = r < 0 ? kNaN : r;
        }
    }
    return out;
}

// Rows of three vertices x y z -> slope and aspect in degrees; NaN where no facet.
F64 facets(const F64& rows)
{
    need_cols(rows, 9, "the facets");
    const size_t n = static_cast<size_t>(rows.shape(0));
    F64 out({static_cast<py::ssize_t>(n), py::ssize_t{2}});
    const double* v = rows.data();
    double* o = out.mutable_data();
    {
        py::gil_scoped_release release;
        for (size_t i = 0; i < n; ++i) {
            const double* s = v + 9 * i;
            const Cp_dbl3 a(s[0], s[1], s[2]), b(s[3], s[4], s[5]), c(s[6], s[7], s[8]);
            double aspect, slope;
            const bool ok = sZelTriangleSlopeAspect3(&a, &b, &c, &aspect, &slope, 2) != 0;
            o[2 * i] = ok ? slope : kNaN;
            o[2 * i + 1] = ok ? aspect : kNaN;
        }
    }
    return out;
}

}  // namespace

void bind_geometry(py::module_& m)
{
    m.def("geom_hull", &hull, py::arg("xy"));
    m.def("geom_simplify", &simplify, py::arg("xy"), py::arg("tolerance"));
    m.def("geom_smooth", &smooth, py::arg("xy"), py::arg("angle"));
    m.def("geom_measure", &measure, py::arg("xyz"), py::arg("closed"));
    m.def("geom_resample", &resample, py::arg("xy"), py::arg("step"), py::arg("keep"), py::arg("closed"));
    m.def("geom_spline", &spline, py::arg("xyz"), py::arg("step"), py::arg("closed"));
    m.def("geom_inside", &inside, py::arg("points"), py::arg("polygon"));
    m.def("geom_segments", &segments, py::arg("rows"));
    m.def("geom_circles", &circles, py::arg("rows"));
    m.def("geom_facets", &facets, py::arg("rows"));
}

}  // namespace zelpy
