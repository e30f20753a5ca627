// zel.project: the job file (images and stereo models) and camera files through the library's
// readers and writers. The kernels return the library's codes; the Python side raises.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "bindings.h"
#include "zelcommon/control_points.h"
#include "zelcommon/project_files.h"
#include "zelcommon/terrain_files.h"

namespace zelpy {

namespace {

// Reads one fixed-size job text field. The size passed along is ZEL_JOB_TEXT_SIZE, so use it just
// for fields of that length; the model name in read_job is passed with its own sizeof instead.
std::string field(const char* f) { return text_of(f, ZEL_JOB_TEXT_SIZE); }

// directory (with its separator) and name without ".job": (code, images [(directory, name)],
// models [(name, left, right)])
py::tuple read_job(const py::bytes& directory, const py::bytes& name)
{
    // On a failed step the code is kept, the loops are skipped and both lists go back empty, so
    // the caller must look at the code to tell a failure from a job with nothing in it.
    C_job_data job;
    // The temporary strings live until the end of this statement, so the c_str() pointers are
    // valid for the length of the call and no longer. A zero byte inside a path would end it
    // early, since the library sees a C string.
    int rc = job.func_set_job_data("", std::string(directory).c_str(), std::string(name).c_str());
    if (rc == ZEL_OK) rc = job.func_read_job_data();
    py::list images, models;
    if (rc == ZEL_OK) {
        for (int i = 0; i < job.image_count; ++i)
            images.append(
                py::make_tuple(py::bytes(field(job.images[i].directory)), py::bytes(field(job.images[i].name))));
        for (int i = 0; i < job.model_count; ++i) {
            // A reference into the job's own array, which is why the release comes after the loop.
            // The texts have been copied into Python objects by then.
            const C_mdl_data& m = job.models[i];
            // Names are returned as bytes rather than str, so a name that is not valid UTF-8
            // raises nothing here and the Python side chooses the decoding.
            models.append(py::make_tuple(py::bytes(text_of(m.name, sizeof m.name)), py::bytes(field(m.left_image)),
                                         py::bytes(field(m.right_image))));
        }
    }
    job.func_release_job_data();
    return py::make_tuple(rc, images, models);
}

// 1, or the first failing step's code (49 for a name that does not fit its field).
int write_job(const py::bytes& directory, const py::bytes& name, const py::list& images, const py::list& models)
{
    C_job_data job;
    int rc = job.func_set_job_data("", std::string(directory).c_str(), std::string(name).c_str());
    // The test of rc in the loop condition stops at the first failure and keeps its code. With
    // three images where the second is refused, the third is not tried, the model loop does not
    // start and nothing is written.
    for (size_t i = 0; rc == ZEL_OK && i < images.size(); ++i) {
        const py::tuple t = images[i].cast<py::tuple>();
        C_img_data image;
        rc = image.func_set_image_data("", std::string(t[0].cast<py::bytes>()).c_str(),
                                       std::string(t[1].cast<py::bytes>()).c_str());
        if (rc == ZEL_OK) rc = job.func_add_image(&image);
    }
    // Models are added after all images, each tuple in the order name, left image, right image,
    // the same order read_job returns.
    for (size_t i = 0; rc == ZEL_OK && i < models.size(); ++i) {
        const py::tuple t = models[i].cast<py::tuple>();
        C_mdl_data model;
        rc = model.func_set_model_data(std::string(t[0].cast<py::bytes>()).c_str(),
                                       std::string(t[1].cast<py::bytes>()).c_str(),
                                       std::string(t[2].cast<py::bytes>()).c_str());
        if (rc == ZEL_OK) rc = job.func_add_model(&model);
    }
    // Reached with ZEL_OK just when each image and model was accepted, so a refused entry does not
    // lead to a partial job file.
    if (rc == ZEL_OK) rc = job.func_write_job_data();
    job.func_release_job_data();
    return rc;
}

// (code, camera dict)
py::tuple read_camera(const py::bytes& path)
{
    _orvane_camera_information_ c;
    ClearCameraInfo(&c);
    const int rc = ReadCameraInfo(std::string(path).c_str(), &c);
    py::dict d;
    // The dict stays empty when the read fails, so check the code before asking for a key.
    if (rc == ZEL_OK) {
        d["name"] = py::bytes(text_of(c.name, sizeof c.name));
        d["focal_length"] = c.focal_length;
        d["flag"] = c.flag;
        // One row a mark, x then y, with the ids in a separate 1-D array because they are
        // integers. Row i of marks belongs to element i of ids, and a camera without marks gives
        // shapes (0, 2) and (0,).
        F64 marks({py::ssize_t{c.mark_count}, py::ssize_t{2}});
        I32 ids(py::ssize_t{c.mark_count});
        for (int i = 0; i < c.mark_count; ++i) {
            marks.mutable_data()[2 * i] = c.marks[i].x;
            marks.mutable_data()[2 * i + 1] = c.marks[i].y;
            ids.mutable_data()[i] = c.marks[i].id;
        }
        d["marks"] = marks;
        d["mark_ids"] = ids;
        d["principal_point"] = py::make_tuple(c.ref_point.x, c.ref_point.y);
        d["principal_point_id"] = c.ref_point.id;
        d["coefficients"] = py::make_tuple(c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3]);
    }
    return py::make_tuple(rc, d);
}

// Fills a cleared camera record from the arguments and writes it. The checks raise ValueError
// before the library is asked to write, so rejected arguments leave an existing file untouched; a
// failed write comes back as the return code.
int write_camera(const py::bytes& path, const py::bytes& name, double focal, int flag, const F64& marks, const I32& ids,
                 double ppx, double ppy, int pp_id, const F64& coefficients)
{
    _orvane_camera_information_ c;
    // Clearing comes first because the code below sets just part of the record: name bytes past
    // the given length and marks past mark_count keep what this call left there.
    ClearCameraInfo(&c);
    const std::string n(name);
    // A name of exactly 16 bytes is accepted and fills the field with no terminating zero, so
    // readers of the field must go by its size, as read_camera does.
    if (n.size() > sizeof c.name) throw py::value_error("a camera name holds at most 16 bytes");
    std::copy(n.begin(), n.end(), c.name);
    c.focal_length = focal;
    c.flag = flag;
    // ndim is tested before shape because pybind11 raises an index error when asked for an axis
    // the array does not have. The test on ids makes sure that each mark has its own id.
    if (marks.ndim() != 2 || marks.shape(1) != 2 || ids.ndim() != 1 || ids.shape(0) != marks.shape(0))
        throw py::value_error("marks must be (N, 2) with N ids");
    // Must stay ahead of the copy loop, since c.marks is a fixed array inside the record. It also
    // keeps the narrowing to int32_t below in range.
    if (marks.shape(0) > ZEL_CAMERA_MAX_MARKS) throw py::value_error("a camera holds at most 24 marks");
    c.mark_count = static_cast<int32_t>(marks.shape(0));
    for (int i = 0; i < c.mark_count; ++i)
        c.marks[i] = Cp_dbl2(ids.data()[i], marks.data()[2 * i], marks.data()[2 * i + 1]);
    // Cp_dbl2 takes the id first, then x and y, for the principal point as for the marks.
    c.ref_point = Cp_dbl2(pp_id, ppx, ppy);
    // size() counts elements over all axes, so shapes (4,), (4, 1) and (2, 2) all pass and are
    // read in storage order.
    if (coefficients.size() != 4) throw py::value_error("a camera has four distortion coefficients");
    for (int k = 0; k < 4; ++k) c.coefficients[k] = coefficients.data()[k];
    return WriteCameraInfo(std::string(path).c_str(), &c);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns the library's mark for an unset coordinate into NaN on the way out to Python; stored does
// the reverse on the way in. Coordinates of the point lists and polylines go through this pair,
// while camera values and control point weights are copied as they are.
double value_of(double v) { return zel_is_present(v) ? v : kNaN; }
// Infinities are replaced as well as NaN, so after writing, an infinite coordinate can no longer
// be told from an unset one.
double stored(double v) { return std::isfinite(v) ? v : ZEL_UNSET; }

// Puts a name into a control point's fixed field. The length counts bytes, not characters: 20
// letters of two UTF-8 bytes each make 40 and are refused. Exactly 32 bytes fit, leaving no
// terminating zero.
void put_name(char* f, const std::string& name)
{
    if (name.size() > ZEL_CONTROL_NAME_SIZE) throw py::value_error("'" + name + "' is longer than a name's 32 bytes");
    // Clearing the whole field first leaves zeros after a shorter name, so no old bytes trail it.
    std::memset(f, 0, ZEL_CONTROL_NAME_SIZE);
    std::memcpy(f, name.data(), name.size());
}

// Guards the raw pointer loops of the writers: once it passes, reading cols values at offset cols
// * i stays inside the array for each i below n. The row count comes from the names or ids, so a
// missing or extra row raises ValueError before any file is touched.
void need_shape(const F64& a, py::ssize_t n, int cols, const char* what)
{
    if (a.ndim() != 2 || a.shape(0) != n || a.shape(1) != cols)
        throw py::value_error(std::string(what) + " must be (N, " + std::to_string(cols) + ") with one row a name");
}

// Named ground control points (file 2024): (code, names, xyz (N, 3) NaN where unset, weights (N, 3))
py::tuple read_gcp_list(const py::bytes& path)
{
    Cpp_gcp_list list;
    const int rc = list.read_gcp_list(std::string(path).c_str());
    py::list names;
    // The row count is 0 after a failed read, giving empty (0, 3) arrays instead of touching
    // list.items. The weights take their shape from xyz, which is declared first for that reason.
    F64 xyz({py::ssize_t{rc == ZEL_OK ? list.count : 0}, py::ssize_t{3}}), w(xyz.request().shape);
    for (int i = 0; rc == ZEL_OK && i < list.count; ++i) {
        const Cpp_gcp& g = list.items[i];
        names.append(py::bytes(text_of(g.name, ZEL_CONTROL_NAME_SIZE)));
        // Rows lie one after another, three values each, so point 2 fills elements 6 to 8.
        double* p = xyz.mutable_data() + 3 * i;
        p[0] = value_of(g.x), p[1] = value_of(g.y), p[2] = value_of(g.z);
        double* q = w.mutable_data() + 3 * i;
        q[0] = g.weight_x, q[1] = g.weight_y, q[2] = g.weight_z;
    }
    list.release_list();
    return py::make_tuple(rc, names, xyz, w);
}

int write_gcp_list(const py::bytes& path, const std::vector<std::string>& names, const F64& xyz, const F64& weights)
{
    const auto n = static_cast<py::ssize_t>(names.size());
    need_shape(xyz, n, 3, "xyz");
    need_shape(weights, n, 3, "weights");
    // A constructor has no return code, so a count other than the one asked for is taken as a
    // failed allocation; pybind11 raises it as MemoryError.
    Cpp_gcp_list list(static_cast<int>(n));
    if (list.count != n) throw std::bad_alloc();
    // put_name throws on a name that is too long. The list is released before the same exception
    // goes on to Python.
    try {
        for (py::ssize_t i = 0; i < n; ++i) {
            Cpp_gcp& g = list.items[i];
            put_name(g.name, names[static_cast<size_t>(i)]);
            const double *p = xyz.data() + 3 * i, *q = weights.data() + 3 * i;
            g.x = stored(p[0]), g.y = stored(p[1]), g.z = stored(p[2]);
            // Weights skip stored, so a NaN weight is handed to the library as NaN and not as
            // ZEL_UNSET.
            g.weight_x = q[0], g.weight_y = q[1], g.weight_z = q[2];
        }
    } catch (...) {
        list.release_list();
        throw;
    }
    const int rc = list.write_gcp_list(std::string(path).c_str());
    list.release_list();
    return rc;
}

// Named image control points (file 2025): (code, names, xy (N, 2))
py::tuple read_icp_list(const py::bytes& path)
{
    Cpp_icp_list list;
    const int rc = list.read_icp_list(std::string(path).c_str());
    py::list names;
    // Zero rows on a failed read, as in read_gcp_list, with two columns because image points have
    // no z and no weights here.
    F64 xy({py::ssize_t{rc == ZEL_OK ? list.count : 0}, py::ssize_t{2}});
    for (int i = 0; rc == ZEL_OK && i < list.count; ++i) {
        names.append(py::bytes(text_of(list.items[i].name, ZEL_CONTROL_NAME_SIZE)));
        xy.mutable_data()[2 * i] = value_of(list.items[i].x);
        xy.mutable_data()[2 * i + 1] = value_of(list.items[i].y);
    }
    list.release_list();
    return py::make_tuple(rc, names, xy);
}

// Same steps as write_gcp_list: shape check, allocation check, filling under a catch that
// releases, then the write. The xy row and the name at the same index make one point.
int write_icp_list(const py::bytes& path, const std::vector<std::string>& names, const F64& xy)
{
    const auto n = static_cast<py::ssize_t>(names.size());
    need_shape(xy, n, 2, "xy");
    Cpp_icp_list list(static_cast<int>(n));
    if (list.count != n) throw std::bad_alloc();
    try {
        for (py::ssize_t i = 0; i < n; ++i) {
            put_name(list.items[i].name, names[static_cast<size_t>(i)]);
            list.items[i].x = stored(xy.data()[2 * i]);
            list.items[i].y = stored(xy.data()[2 * i + 1]);
        }
    } catch (...) {
        list.release_list();
        throw;
    }
    const int rc = list.write_icp_list(std::string(path).c_str());
    list.release_list();
    return rc;
}

// Numbered 3-D points (file 2003): (code, ids, xyz (N, 3), list name)
py::tuple read_points(const py::bytes& path)
{
    Cp_list_dbl3 list;
    const int rc = pp_read_dbl3_list(std::string(path).c_str(), &list);
    // A failed read is treated as an empty list, so the arrays are still returned with their usual
    // types and column count.
    const int n = rc == ZEL_OK ? list.count : 0;
    I32 ids(py::ssize_t{n});
    F64 xyz({py::ssize_t{n}, py::ssize_t{3}});
    for (int i = 0; i < n; ++i) {
        const Cp_dbl3& p = list.points[i];
        ids.mutable_data()[i] = p.id;
        double* o = xyz.mutable_data() + 3 * i;
        o[0] = value_of(p.x), o[1] = value_of(p.y), o[2] = value_of(p.z);
    }
    // The name is copied out before the list is released.
    const std::string name = text_of(list.name, sizeof list.name);
    list.release();
    return py::make_tuple(rc, ids, xyz, py::bytes(name));
}

int write_points(const py::bytes& path, const I32& ids, const F64& xyz, const py::bytes& name)
{
    // Comes before need_shape because ids.shape(0) on a 0-D array would raise pybind11's index
    // error instead of this message.
    if (ids.ndim() != 1) throw py::value_error("ids must be 1-D");
    need_shape(xyz, ids.shape(0), 3, "xyz");
    std::vector<Cp_dbl3> pts;
    for (py::ssize_t i = 0; i < ids.shape(0); ++i) {
        const double* p = xyz.data() + 3 * i;
        // Ids are passed on as given, with no test for duplicates or order.
        pts.emplace_back(ids.data()[i], stored(p[0]), stored(p[1]), stored(p[2]));
    }
    Cp_list_dbl3 list;
    if (list.set(static_cast<int>(pts.size()), pts.data(), 0) != ZEL_OK) throw std::bad_alloc();
    const std::string nm(name);
    // The list already holds its points here, so it is released by hand before throwing.
    if (nm.size() > sizeof list.name) {
        list.release();
        throw py::value_error("a point list's name holds 32 bytes at most");
    }
    // Copies just the name's own bytes; a 32-byte name fills the field without a terminating zero.
    std::memcpy(list.name, nm.data(), nm.size());
    const int rc = pp_write_dbl3_list(std::string(path).c_str(), &list);
    list.release();
    return rc;
}

// Numbered image coordinates (file 2007): (code, ids, xy (N, 2))
py::tuple read_image_points(const py::bytes& path)
{
    Cp_list_dbl2 list;
    const int rc = ReadImageControlPoints(std::string(path).c_str(), &list);
    // As in read_points, failure gives n = 0 and empty arrays beside the code.
    const int n = rc == ZEL_OK ? list.count : 0;
    I32 ids(py::ssize_t{n});
    F64 xy({py::ssize_t{n}, py::ssize_t{2}});
    for (int i = 0; i < n; ++i) {
        ids.mutable_data()[i] = list.points[i].id;
        xy.mutable_data()[2 * i] = value_of(list.points[i].x);
        xy.mutable_data()[2 * i + 1] = value_of(list.points[i].y);
    }
    list.release();
    return py::make_tuple(rc, ids, xy);
}

int write_image_points(const py::bytes& path, const I32& ids, const F64& xy)
{
    if (ids.ndim() != 1) throw py::value_error("ids must be 1-D");
    need_shape(xy, ids.shape(0), 2, "xy");
    std::vector<Cp_dbl2> pts;
    for (py::ssize_t i = 0; i < ids.shape(0); ++i)
        pts.emplace_back(ids.data()[i], stored(xy.data()[2 * i]), stored(xy.data()[2 * i + 1]));
    Cp_list_dbl2 list;
    // Set gets the points from the temporary vector, and any result but ZEL_OK is raised as a
    // MemoryError rather than returned as a file code.
    if (list.Set(static_cast<int>(pts.size()), pts.data(), 0) != ZEL_OK) throw std::bad_alloc();
    const int rc = WriteImageControlPoints(std::string(path).c_str(), &list);
    list.release();
    return rc;
}

// A TIN's triangle list (file 2010): (code, triangles (M, 3) int32 node numbers)
py::tuple read_triangle_list(const py::bytes& path)
{
    // Kept in a named string because the file is read in two passes, first for the number of
    // triangles and then for the triangles themselves.
    const std::string p(path);
    const int n = ReadTriangleNumber(p.c_str());
    // A negative count means the file could not be read. Both failure returns give None in place
    // of the array, unlike the point readers, which give empty arrays.
    if (n < 0) return py::make_tuple(ZEL_READ_FAILED, py::none());
    std::vector<Cp_dtri> tris(static_cast<size_t>(n));
    // An empty list skips the second pass and counts as success, so the caller gets a (0, 3)
    // array.
    const int rc = n ? ReadTriangles(p.c_str(), tris.data(), n) : ZEL_OK;
    if (rc != ZEL_OK) return py::make_tuple(rc, py::none());
    I32 out({py::ssize_t{n}, py::ssize_t{3}});
    for (int i = 0; i < n; ++i) {
        // Only the node numbers are returned, so a triangle's own number is lost. Triangle 4 fills
        // elements 12 to 14.
        out.mutable_data()[3 * i] = tris[i].node1;
        out.mutable_data()[3 * i + 1] = tris[i].node2;
        out.mutable_data()[3 * i + 2] = tris[i].node3;
    }
    return py::make_tuple(rc, out);
}

int write_triangle_list(const py::bytes& path, const I32& tri)
{
    if (tri.ndim() != 2 || tri.shape(1) != 3) throw py::value_error("the triangles must be (M, 3)");
    std::vector<Cp_dtri> tris;
    // Triangles are renumbered from 0 by row, whatever numbers they had in a file they were read
    // from. The node numbers go through unchecked against any point list.
    for (py::ssize_t i = 0; i < tri.shape(0); ++i)
        tris.emplace_back(static_cast<int32_t>(i), tri.data()[3 * i], tri.data()[3 * i + 1], tri.data()[3 * i + 2]);
    return WriteTriangles(std::string(path).c_str(), static_cast<int>(tris.size()), tris.data());
}

// Named 3-D polylines (file 2046): (code, [(name, (N, 3))])
py::tuple read_polylines(const py::bytes& path)
{
    Cpp_3d_plines set;
    const int rc = pp_read_3d_polylines(std::string(path).c_str(), &set);
    py::list lines;
    for (int k = 0; rc == ZEL_OK && k < set.count; ++k) {
        const Cp_list_dbl3& l = set.lines[k];
        // Each line gets an array of its own, since lines differ in length; a line without points
        // gives (0, 3). The point ids are not returned.
        F64 xyz({py::ssize_t{l.count}, py::ssize_t{3}});
        for (int i = 0; i < l.count; ++i) {
            double* o = xyz.mutable_data() + 3 * i;
            o[0] = value_of(l.points[i].x), o[1] = value_of(l.points[i].y), o[2] = value_of(l.points[i].z);
        }
        lines.append(py::make_tuple(py::bytes(text_of(l.name, sizeof l.name)), xyz));
    }
    set.release();
    return py::make_tuple(rc, lines);
}

// Builds one point list for each (name, array) tuple, then writes them all in one call. Any bad
// tuple raises before that call, so a file is not written with only some of the lines.
int write_polylines(const py::bytes& path, const py::list& lines)
{
    std::vector<Cp_list_dbl3> out(lines.size());
    // Runs over the whole vector, including lists not yet filled when an earlier line throws, so
    // release is also called on lists that were only constructed.
    auto release = [&out] {
        for (Cp_list_dbl3& l : out) l.release();
    };
    try {
        for (size_t k = 0; k < out.size(); ++k) {
            const py::tuple t = lines[k].cast<py::tuple>();
            // The cast takes str, as UTF-8, or bytes, so the names read_polylines returns can be
            // passed straight back. The limit below counts bytes.
            const std::string name = t[0].cast<std::string>();
            const F64 xyz = t[1].cast<F64>();
            if (xyz.ndim() != 2 || xyz.shape(1) != 3) throw py::value_error("a polyline is an (N, 3) array");
            if (name.size() > sizeof out[k].name) throw py::value_error("a polyline's name holds 32 bytes at most");
            std::vector<Cp_dbl3> pts;
            for (py::ssize_t i = 0; i < xyz.shape(0); ++i) {
                const double* p = xyz.data() + 3 * i;
                // Point ids restart at 0 in each line, because the input holds coordinates only.
                pts.emplace_back(static_cast<int32_t>(i), stored(p[0]), stored(p[1]), stored(p[2]));
            }
            if (out[k].set(static_cast<int>(pts.size()), pts.data(), 0) != ZEL_OK) throw std::bad_alloc();
            std::memcpy(out[k].name, name.data(), name.size());
        }
    } catch (...) {
        release();
        throw;
    }
    const int rc = pp_write_3d_polylines(std::string(path).c_str(), static_cast<int>(out.size()), out.data());
    release();
    return rc;
}

}  // namespace

// Registers the functions under their project_ names. The py::arg names are the keywords Python
// callers may use and must follow the order of the C++ parameters. Failures reach Python in two
// ways: bad shapes, long names and failed allocations as exceptions, library failures as the
// returned code, which the caller has to test.
void bind_project(py::module_& m)
{
    m.def("project_read_job", &read_job, py::arg("directory"), py::arg("name"));
    m.def("project_write_job", &write_job, py::arg("directory"), py::arg("name"), py::arg("images"), py::arg("models"));
    m.def("project_read_camera", &read_camera, py::arg("path"));
    m.def("project_write_camera", &write_camera, py::arg("path"), py::arg("name"), py::arg("focal_length"),
          py::arg("flag"), py::arg("marks"), py::arg("mark_ids"), py::arg("ppx"), py::arg("ppy"), py::arg("pp_id"),
          py::arg("coefficients"));
    m.def("project_read_gcp_list", &read_gcp_list, py::arg("path"));
    m.def("project_write_gcp_list", &write_gcp_list, py::arg("path"), py::arg("names"), py::arg("xyz"),
          py::arg("weights"));
    m.def("project_read_icp_list", &read_icp_list, py::arg("path"));
    m.def("project_write_icp_list", &write_icp_list, py::arg("path"), py::arg("names"), py::arg("xy"));
    m.def("project_read_points", &read_points, py::arg("path"));
    m.def("project_write_points", &write_points, py::arg("path"), py::arg("ids"), py::arg("xyz"), py::arg("name"));
    m.def("project_read_image_points", &read_image_points, py::arg("path"));
    m.def("project_write_image_points", &write_image_points, py::arg("path"), py::arg("ids"), py::arg("xy"));
    m.def("project_read_triangle_list", &read_triangle_list, py::arg("path"));
    m.def("project_write_triangle_list", &write_triangle_list, py::arg("path"), py::arg("triangles"));
    m.def("project_read_polylines", &read_polylines, py::arg("path"));
    m.def("project_write_polylines", &write_polylines, py::arg("path"), py::arg("lines"));
}

}  // namespace zelpy
