// zel.orient: relative and absolute orientation, the interior affine, the orientation files and
// the coordinate chain of a stereo model, through the library's orientation computations. The
// kernels return the library's codes; the Python side turns a failure into an exception.
//
// The computations write their console diagnostics through one process-wide sink: a kernel
// collects them (the Python side returns them as the result's log) and keeps the GIL, so that two
// Python threads never share the sink.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bindings.h"
#include "zelcommon/orientation.h"

namespace zelpy {

namespace {

// Marks a missing value in the results for Python. The library's own marks, such as ZEL_UNSET or a
// negative rms, are turned into it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Collects the computations' console messages while it lives.
class Messages {
public:
    // The sink keeps the address of this object, which is why copying is deleted. Make it before
    // the first library call of a kernel, or the earlier messages are missing from the log.
    Messages() { zel_set_orient_message_sink(&collect, this); }
    // Clears the sink and does not restore an earlier one, so two Messages must not be nested. It
    // also keeps the library from calling into a destroyed object.
    ~Messages() { zel_set_orient_message_sink(nullptr, nullptr); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
    const std::string& text() const { return text_; }

private:
    // Static because the sink takes a plain function and a context pointer. The stream number is
    // ignored, so messages to different streams end up in one text, in the order they came.
    static void collect(int /*stream*/, const char* text, void* self) { static_cast<Messages*>(self)->text_ += text; }
    std::string text_;
};

// Copies a matrix held as row pointers into a new array, which stays valid when the record is
// released. A null matrix gives an array of NaN of the same shape.
F64 matrix_of(double** m, int rows, int cols)
{
    F64 out({py::ssize_t{rows}, py::ssize_t{cols}});
    double* d = out.mutable_data();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) *d++ = m ? m[r][c] : kNaN;
    return out;
}

F64 vector_of(const double* v, int n)
{
    F64 out(py::ssize_t{n});
    std::copy(v, v + n, out.mutable_data());
    return out;
}

// The kernels index the raw data by row and fixed width, so the shape has to be checked before
// data() is used. An array with no rows passes if its width is right.
void need_rows(const F64& a, int cols, const char* what)
{
    if (a.ndim() != 2 || a.shape(1) != cols)
        throw py::value_error(std::string(what) + " must be an (N, " + std::to_string(cols) + ") array");
}

// A relative orientation record (matrices allocated while it lives).
struct RelativeRecord {
    _Relative_Ori ori;
    RelativeRecord()
    {
        // Clearing also allocates the matrices, so a record made empty from Python is ready for
        // read to fill.
        if (ClearRelativeParameters(&ori) != ZEL_OK) throw std::bad_alloc();
    }
    ~RelativeRecord() { ReleaseRelativeParameters(&ori); }
    // The record owns its matrices, and a copy would release them a second time. Records are
    // therefore handed on through unique_ptr.
    RelativeRecord(const RelativeRecord&) = delete;
    RelativeRecord& operator=(const RelativeRecord&) = delete;
};

// Same ownership as RelativeRecord: set up and allocated in the constructor, released in the
// destructor, not copyable.
struct AbsoluteRecord {
    _orvane_absolute_orientation_params_ params;
    AbsoluteRecord()
    {
        if (ClearAbsoluteOrientation(&params) != ZEL_OK) throw std::bad_alloc();
    }
    ~AbsoluteRecord() { ReleaseAbsoluteOrientation(&params); }
    AbsoluteRecord(const AbsoluteRecord&) = delete;
    AbsoluteRecord& operator=(const AbsoluteRecord&) = delete;
};

// Sets the focal length alone; the other fields stay as ClearCameraInfo leaves them.
_orvane_camera_information_ camera_of(double focal)
{
    _orvane_camera_information_ c;
    ClearCameraInfo(&c);
    c.focal_length = focal;
    return c;
}

// Index-aligned photo lists with ids 1 .. n and their parallax record, as the computations pair them.
struct PairLists {
    Cp_list_dbl2 left, right;
    _Y_Parallax ypar;
    // Both arrays must be (N, 2) and of equal length, which need_pairs checks beforehand; the loop
    // takes its length from l and reads r at the same offsets.
    PairLists(const F64& l, const F64& r)
    {
        Cp_list_dbl2 a, b;
        const double *pl = l.data(), *pr = r.data();
        bool ok = true;
        for (py::ssize_t i = 0; ok && i < l.shape(0); ++i) {
            const int id = static_cast<int>(i) + 1;
            // Row 0 gets id 1 in both lists, row 1 gets id 2, and so on, so equal ids mark a pair.
            // The loop ends at the first entry that cannot be added.
            ok = a.add(id, pl[2 * i], pl[2 * i + 1]) == ZEL_OK && b.add(id, pr[2 * i], pr[2 * i + 1]) == ZEL_OK;
        }
        // Lack of memory is the one code turned into an exception here; other codes are passed
        // over, and the computation that follows gives its own result.
        const int rc = ok ? rela_init_points(a, b, &ypar, &left, &right) : ZEL_NO_MEMORY;
        // The two input lists are needed no longer, whether or not the call succeeded.
        a.release();
        b.release();
        // A destructor does not run for an object whose constructor throws, so the members are
        // released by hand here.
        if (rc == ZEL_NO_MEMORY) {
            left.release();
            right.release();
            zel_release_yparallax(&ypar);
            throw std::bad_alloc();
        }
    }
    ~PairLists()
    {
        left.release();
        right.release();
        zel_release_yparallax(&ypar);
    }
    PairLists(const PairLists&) = delete;
    PairLists& operator=(const PairLists&) = delete;
};

// Pairs are matched by row: row i of left and row i of right are the same point on the two photos.
void need_pairs(const F64& left, const F64& right)
{
    need_rows(left, 2, "left");
    need_rows(right, 2, "right");
    if (left.shape(0) != right.shape(0)) throw py::value_error("left and right differ in length");
}

// Model coordinates (the left camera's frame, base 1) and the y-parallax of each pair; NaN where the
// rays do not meet.
py::tuple model_points_of(const F64& left, const F64& right, double fl, double fr, const _Relative_Ori& ori)
{
    const py::ssize_t n = left.shape(0);
    F64 xyz({n, py::ssize_t{3}}), ypar(n);
    // Both results start as NaN, so a pair skipped below keeps NaN in its coordinates and its
    // y-parallax.
    std::fill_n(xyz.mutable_data(), 3 * n, kNaN);
    std::fill_n(ypar.mutable_data(), n, kNaN);
    if (n == 0) return py::make_tuple(xyz, ypar);
    PairLists lists(left, right);
    // The output record points into this vector, so the vector must keep its size and outlive the
    // call.
    std::vector<_orvane_ground_control_point_> entries(static_cast<size_t>(n));
    _orvane_ground_control_points_ out{static_cast<int32_t>(n), entries.data()};
    // A negative result is taken as lack of memory and raised; other results go on to the test of
    // the single entries.
    if (rela_get_model_coos(camera_of(fl), camera_of(fr), lists.left, lists.right, &out, ori, lists.ypar) < 0)
        throw std::bad_alloc();
    const double *pl = left.data(), *pr = right.data();
    double *m = xyz.mutable_data(), *y = ypar.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        // A weight of 0 marks a pair for which no model point was found.
        if (entries[i].wx == 0) continue;
        m[3 * i] = entries[i].x, m[3 * i + 1] = entries[i].y, m[3 * i + 2] = entries[i].z;
        // The second call is made for the y-parallax alone; the coordinates returned come from
        // entries, and base is not read.
        double base[3];
        rela_get_mdl_coo(pl[2 * i], pl[2 * i + 1], pr[2 * i], pr[2 * i + 1], base, &y[i], fl, fr, ori);
    }
    return py::make_tuple(xyz, ypar);
}

// (code, record or None, iterations, rms y-parallax, accepted candidate, log)
py::tuple orient_relative(const F64& left, const F64& right, double fl, double fr)
{
    need_pairs(left, right);
    // Made ahead of the library calls so that the log is complete. Each return copies the text
    // into the tuple while the object still lives.
    Messages messages;
    auto rel = std::make_unique<RelativeRecord>();
    // Fewer than six pairs end here with code -1, without the solver being called: no record, 0
    // iterations, and NaN for the rms.
    if (left.shape(0) < 6) return py::make_tuple(-1, py::none(), 0, kNaN, 0, messages.text());
    PairLists lists(left, right);
    int iterations = 0;
    const int rc =
        rela_rltv_calc(camera_of(fl), camera_of(fr), lists.left, lists.right, &rel->ori, &lists.ypar, &iterations);
    // Read before the test of rc, so that Python gets the rms and the accepted candidate of a
    // failed computation too.
    const double rms = lists.ypar.rms;
    const int accepted = lists.ypar.accepted;
    if (rc != 1) return py::make_tuple(rc, py::none(), iterations, rms, accepted, messages.text());
    // Moving the unique_ptr gives the record to Python without a copy; rel is empty afterwards.
    return py::make_tuple(rc, py::cast(std::move(rel)), iterations, rms, accepted, messages.text());
}

// Writes the row number as decimal text, so row 12 becomes "12". orient_absolute turns it back
// into a row when it sorts the residuals.
void set_name(char* field, size_t index)
{
    std::memset(field, 0, ZEL_CONTROL_NAME_SIZE);
    const std::string name = std::to_string(index);
    std::memcpy(field, name.data(), name.size());
}

bool all_finite(const double* v, int n)
{
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(v[k])) return false;
    return true;
}

// model, ground: (N, 3) index-aligned; a model row with NaN takes no part, a NaN ground coordinate
// is not known. weights: (N, 3), or (0, 3) for the weights the known coordinates give.
// (code, record or None, residuals (N, 3), plan rms, height rms, plan max, height max, log)
py::tuple orient_absolute(const F64& model, const F64& ground, const F64& weights, RelativeRecord& rel, bool svd)
{
    need_rows(model, 3, "model");
    need_rows(ground, 3, "ground");
    need_rows(weights, 3, "weights");
    const py::ssize_t n = model.shape(0);
    if (ground.shape(0) != n) throw py::value_error("model and ground differ in length");
    // No rows means that no weights were given. The array must still have three columns, since
    // need_rows has checked its shape.
    const bool weighted = weights.shape(0) != 0;
    if (weighted && weights.shape(0) != n) throw py::value_error("weights and ground differ in length");
    Messages messages;
    Cpp_gcp_list m(static_cast<int>(n)), g(static_cast<int>(n));
    auto abs = std::make_unique<AbsoluteRecord>();
    Cpp_absolute_results results;
    // Releases the three lists on each return and throw below. It holds references and is declared
    // after them, so it is destroyed while they still exist.
    struct Release {
        Cpp_gcp_list &m, &g;
        Cpp_absolute_results& r;
        ~Release()
        {
            m.release_list();
            g.release_list();
            r.release_list();
        }
    } release{m, g, results};
    // A constructor returns no code, so a count that differs from n is how a failed allocation
    // shows.
    if (m.count != n || g.count != n) throw std::bad_alloc();
    const double *pm = model.data(), *pg = ground.data(), *pw = weights.data();
    for (py::ssize_t i = 0; i < n; ++i) {
        Cpp_gcp& a = m.items[i];
        set_name(a.name, static_cast<size_t>(i));
        // One coordinate that is not finite takes the whole model row out: its three weights
        // become 0 and its coordinates are not set.
        if (all_finite(pm + 3 * i, 3)) {
            a.x = pm[3 * i], a.y = pm[3 * i + 1], a.z = pm[3 * i + 2];
            a.weight_x = a.weight_y = a.weight_z = 1;
        } else {
            a.weight_x = a.weight_y = a.weight_z = 0;
        }
        Cpp_gcp& b = g.items[i];
        set_name(b.name, static_cast<size_t>(i));
        const double* c = pg + 3 * i;
        // Ground coordinates are judged one by one. A height point (NaN, NaN, 412.5) gets
        // ZEL_UNSET for x and y and keeps z = 412.5. Infinite values count as unknown as well.
        b.x = std::isfinite(c[0]) ? c[0] : ZEL_UNSET;
        b.y = std::isfinite(c[1]) ? c[1] : ZEL_UNSET;
        b.z = std::isfinite(c[2]) ? c[2] : ZEL_UNSET;
        // Comes after the coordinates are set, because the default weights depend on which of them
        // are known. Weights from the caller are taken over unchanged.
        if (weighted)
            b.weight_x = pw[3 * i], b.weight_y = pw[3 * i + 1], b.weight_z = pw[3 * i + 2];
        else
            b.set_default_weight();
    }
    // Both solvers take the same lists and fill the same records, so the code below does not
    // depend on which one ran.
    const int rc = svd ? abso_ori_svd_calc(&g, &m, &rel.ori, &abs->params, &results)
                       : abso_ori_m43_start(&g, &m, &rel.ori, &abs->params, &results);
    // Filled with NaN first: a failed computation returns this array as it is, and a point without
    // a residual keeps NaN in its row.
    F64 res({n, py::ssize_t{3}});
    std::fill_n(res.mutable_data(), 3 * n, kNaN);
    if (rc != 1) return py::make_tuple(rc, py::none(), res, kNaN, kNaN, kNaN, kNaN, messages.text());
    double* r = res.mutable_data();
    for (int k = 0; k < results.gcp_count; ++k) {
        const Cpp_gcp_residual& e = results.gcp_res[k];
        // The residual's name is the ground row it belongs to (set_name above).
        const std::string name = text_of(e.name, ZEL_CONTROL_NAME_SIZE);
        char* end = nullptr;
        const unsigned long i = std::strtoul(name.c_str(), &end, 10);
        // A name that is empty, has other characters after the number or names a row outside 0 to
        // n - 1 is skipped. The last test also keeps the writes below inside the array.
        if (name.empty() || *end != '\0' || i >= static_cast<unsigned long>(n)) continue;
        const double v[3] = {e.dx, e.dy, e.dz};
        // Components are marked one by one, so a point known in height alone can have a dz and NaN
        // for dx and dy.
        for (int j = 0; j < 3; ++j) r[3 * i + j] = zel_is_present(v[j]) ? v[j] : kNaN;
    }
    // A negative rms stands for none. The maxima have no such mark, so their counts decide below
    // whether there is a value.
    auto rms = [](double v) { return v < 0 ? kNaN : v; };
    return py::make_tuple(rc, py::cast(std::move(abs)), res, rms(results.plan_rms), rms(results.height_rms),
                          results.plan_count ? results.plan_max : kNaN,
                          results.height_count ? results.height_max : kNaN, messages.text());
}

// (code, matrix (2, 3), sigma)
py::tuple affine(const F64& source, const F64& target)
{
    need_rows(source, 2, "source");
    need_rows(target, 2, "target");
    if (source.shape(0) != target.shape(0)) throw py::value_error("source and target differ in length");
    Cp_list_dbl2 s, t;
    const double *ps = source.data(), *pt = target.data();
    bool ok = true;
    for (py::ssize_t i = 0; ok && i < source.shape(0); ++i) {
        // Row i gets id i + 1 in both lists, which ties each source point to its target.
        const int id = static_cast<int>(i) + 1;
        ok = s.add(id, ps[2 * i], ps[2 * i + 1]) == ZEL_OK && t.add(id, pt[2 * i], pt[2 * i + 1]) == ZEL_OK;
    }
    // The library fills a matrix through row pointers, so matrix points into the local rows array.
    // The coefficients start at 0 and sigma at NaN.
    double rows[2][3] = {}, *matrix[2] = {rows[0], rows[1]}, sigma = kNaN;
    const int rc = ok ? pp_get_param_affin(&s, &t, matrix, &sigma) : ZEL_NO_MEMORY;
    s.release();
    t.release();
    // The matrix is returned whatever the code, so the caller must look at the code first: after a
    // failed add it holds just zeros. matrix_of copies it before the local array goes away.
    return py::make_tuple(rc, matrix_of(matrix, 2, 3), sigma);
}

// Each row of points (N, 3) through G = s R m + T (or its inverse).
F64 transform(const AbsoluteRecord& abs, const F64& points, bool to_ground)
{
    need_rows(points, 3, "points");
    const py::ssize_t n = points.shape(0);
    F64 out({n, py::ssize_t{3}});
    const double* p = points.data();
    double* o = out.mutable_data();
    // The library's functions take a pointer to non-const, while the bindings hand over a const
    // record.
    auto* params = const_cast<_orvane_absolute_orientation_params_*>(&abs.params);
    for (py::ssize_t i = 0; i < n; ++i) {
        Cp_dbl3 in(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        // One point at a time, in the direction chosen by to_ground. The rows are not tested for
        // NaN here, unlike in model_to_image.
        const Cp_dbl3 r = to_ground ? pp_model_to_ground_xyz(&in, params) : pp_ground_to_model_xyz(&in, params);
        o[3 * i] = r.x, o[3 * i + 1] = r.y, o[3 * i + 2] = r.z;
    }
    return out;
}

// ---- the stereo model of a job ----------------------------------------------------------------

struct LoadedModel {
    // Released by the destructor also after a failed load, because load_model then drops its
    // unique_ptr.
    C_mdl_info m;
    LoadedModel() = default;
    ~LoadedModel() { m.func_release(); }
    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;
};

// (code, model or None, message): the library's report of a code that failed.
py::tuple load_model(const py::bytes& job, const std::string& model, const std::string& left, const std::string& right)
{
    Messages messages;
    auto loaded = std::make_unique<LoadedModel>();
    // Passed to the loading call and then to the message call, so the report can draw on what the
    // load left in it.
    C_mdl_files files;
    const std::string j(job);
    const int rc = loaded->m.initialize_models(j.c_str(), model.c_str(), left.c_str(), right.c_str(), &files);
    // On success the third value is the collected log. On failure it is the library's report of
    // the code, and the log is dropped.
    if (rc == ZEL_OK) return py::make_tuple(rc, py::cast(std::move(loaded)), messages.text());
    char text[ZEL_MODEL_MESSAGE_SIZE] = "";
    pp_model_err_messages(rc, &files, text);
    return py::make_tuple(rc, py::none(), std::string(text));
}

// Image coordinates <-> fractional pixels in double (the header's float forms round to a thousandth
// of a pixel on large images).
void pixel_of(const PPT_IMAGE_Head& h, const Cp_dbl2& image, double* col, double* row)
{
    *col = (image.x - static_cast<double>(h.ulmap_x)) / static_cast<double>(h.dim_x);
    *row = (static_cast<double>(h.ulmap_y) - image.y) / static_cast<double>(h.dim_y);
}

// The inverse of pixel_of. With ulmap_x = 100 and dim_x = 0.5, column 10 gives x = 105, and
// pixel_of takes 105 back to 10. The y coordinate falls as the row grows.
Cp_dbl2 image_of(const PPT_IMAGE_Head& h, double col, double row)
{
    return Cp_dbl2(static_cast<double>(h.ulmap_x) + col * static_cast<double>(h.dim_x),
                   static_cast<double>(h.ulmap_y) - row * static_cast<double>(h.dim_y));
}

// Ground (N, 3) -> (N, 4) fractional pixels colL rowL colR rowR; NaN for a point in the left
// camera's plane (on no photograph).
F64 model_to_image(LoadedModel& lm, const F64& ground)
{
    need_rows(ground, 3, "ground");
    const py::ssize_t n = ground.shape(0);
    F64 out({n, py::ssize_t{4}});
    // Rows skipped below keep NaN in all four columns.
    std::fill_n(out.mutable_data(), 4 * n, kNaN);
    const double* g = ground.data();
    double* o = out.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        if (!all_finite(g + 3 * i, 3)) continue;
        Cp_dbl3 p(g[3 * i], g[3 * i + 1], g[3 * i + 2]);
        Cp_dbl2 rect[2];
        // A false result leaves the row as NaN; otherwise rect holds the rectified position for
        // the left photo and the right one.
        if (!pp_ground_xyz_to_rctd_xy(&lm.m, &p, &rect[0], &rect[1])) continue;
        // k is 0 for left and 1 for right. The chain goes from rectified to photo to image
        // coordinates and then to pixels. The results land at 4 * i + 2 * k, so point 2 on the
        // right photo fills elements 10 and 11.
        for (int k = 0; k < 2; ++k) {
            Cp_dbl2 photo = pp_rctd_xy_unrctd_xy(&lm.m, &rect[k], k);
            pixel_of(lm.m.image[k], pp_photo_to_image_xy(&photo, &lm.m, k), &o[4 * i + 2 * k], &o[4 * i + 2 * k + 1]);
        }
    }
    return out;
}

// Pixels (N, 4) -> ground (N, 3); NaN for parallel rays. Also the y-parallax in model units.
py::tuple model_to_ground(LoadedModel& lm, const F64& pixels)
{
    // The columns are in the order that model_to_image returns, colL rowL colR rowR, so its output
    // can be passed straight in.
    need_rows(pixels, 4, "pixels");
    const py::ssize_t n = pixels.shape(0);
    F64 out({n, py::ssize_t{3}}), ypar(n);
    std::fill_n(out.mutable_data(), 3 * n, kNaN);
    std::fill_n(ypar.mutable_data(), n, kNaN);
    const double* v = pixels.data();
    double *o = out.mutable_data(), *y = ypar.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        // One value that is not finite is enough to skip the point, since both rays are needed to
        // intersect.
        if (!all_finite(v + 4 * i, 4)) continue;
        Cp_dbl2 photo[2];
        // The chain of model_to_image backwards for each photo: pixel to image to photo
        // coordinates. Rectification is not undone here; the next call takes unrectified
        // positions.
        for (int k = 0; k < 2; ++k) {
            Cp_dbl2 image = image_of(lm.m.image[k], v[4 * i + 2 * k], v[4 * i + 2 * k + 1]);
            photo[k] = pp_image_to_photo_xy(&image, &lm.m, k);
        }
        double yp = kNaN;
        Cp_dbl3 mp = pp_unrctd_xy_to_model_xyz(&photo[0], &photo[1], &lm.m, &yp);
        // A negative id marks rays without an intersection. Leaving before the writes keeps NaN in
        // the coordinates and in the y-parallax alike.
        if (mp.id < 0) continue;
        // The model point goes to the ground through the absolute orientation that was loaded with
        // the model.
        const Cp_dbl3 g = pp_model_to_ground_xyz(&mp, &lm.m.absolute);
        o[3 * i] = g.x, o[3 * i + 1] = g.y, o[3 * i + 2] = g.z;
        y[i] = yp;
    }
    return py::make_tuple(out, ypar);
}

}  // namespace

void bind_orient(py::module_& m)
{
    // Python can make an empty record and fill it with read. The vector and matrix properties
    // build a new array at each access, so changing one does not change the record.
    py::class_<RelativeRecord>(m, "RelativeRecord", "A relative orientation (see zel.orient.Relative).")
        .def(py::init<>())
        .def_property_readonly("name", [](const RelativeRecord& r) { return text_of(r.ori.name, sizeof r.ori.name); })
        .def_property_readonly("kappa", [](const RelativeRecord& r) { return vector_of(r.ori.kappa, 2); })
        .def_property_readonly("phi", [](const RelativeRecord& r) { return vector_of(r.ori.phi, 2); })
        .def_property_readonly("omega", [](const RelativeRecord& r) { return vector_of(r.ori.omega, 2); })
        .def_property_readonly("model_rotation_left",
                               [](const RelativeRecord& r) { return matrix_of(r.ori.model_rotation_left, 3, 3); })
        .def_property_readonly("model_rotation_right",
                               [](const RelativeRecord& r) { return matrix_of(r.ori.model_rotation_right, 3, 3); })
        .def_property_readonly("rectification_left",
                               [](const RelativeRecord& r) { return matrix_of(r.ori.rectification_left, 3, 3); })
        .def_property_readonly("rectification_right",
                               [](const RelativeRecord& r) { return matrix_of(r.ori.rectification_right, 3, 3); })
        .def_property_readonly("nominal_depth", [](const RelativeRecord& r) { return r.ori.nominal_depth; })
        .def_property_readonly("base_sign", [](const RelativeRecord& r) { return r.ori.base_sign; })
        .def_property_readonly("centre_left", [](const RelativeRecord& r) { return vector_of(r.ori.centre_left, 3); })
        .def_property_readonly("centre_right", [](const RelativeRecord& r) { return vector_of(r.ori.centre_right, 3); })
        .def("write", [](const RelativeRecord& r,
                         const py::bytes& path) { return pp_write_relative_ori(std::string(path).c_str(), &r.ori); })
        .def("read", [](RelativeRecord& r, const py::bytes& path) {
            // Overwrites the record in place and returns the library's code, which the caller must
            // check before using the properties.
            return pp_read_relative_ori(std::string(path).c_str(), &r.ori);
        });

    // Follows the pattern of RelativeRecord; to_ground and to_model are the two directions of
    // transform.
    py::class_<AbsoluteRecord>(m, "AbsoluteRecord", "An absolute orientation (see zel.orient.Absolute).")
        .def(py::init<>())
        .def_property_readonly("scale", [](const AbsoluteRecord& a) { return a.params.scale; })
        .def_property_readonly("transformation",
                               [](const AbsoluteRecord& a) { return matrix_of(a.params.transformation, 3, 4); })
        .def_property_readonly("rotation_left",
                               [](const AbsoluteRecord& a) { return matrix_of(a.params.rotation_left, 3, 3); })
        .def_property_readonly("rotation_right",
                               [](const AbsoluteRecord& a) { return matrix_of(a.params.rotation_right, 3, 3); })
        .def_property_readonly("station_left",
                               [](const AbsoluteRecord& a) { return vector_of(a.params.station_left, 3); })
        .def_property_readonly("station_right",
                               [](const AbsoluteRecord& a) { return vector_of(a.params.station_right, 3); })
        .def_property_readonly("angles_left",
                               [](const AbsoluteRecord& a) { return vector_of(a.params.angles_left, 3); })
        .def_property_readonly("angles_right",
                               [](const AbsoluteRecord& a) { return vector_of(a.params.angles_right, 3); })
        .def("to_ground", [](const AbsoluteRecord& a, const F64& p) { return transform(a, p, true); })
        .def("to_model", [](const AbsoluteRecord& a, const F64& p) { return transform(a, p, false); })
        .def("write",
             [](const AbsoluteRecord& a, const py::bytes& path) {
                 return WriteAbsoluteOrientation(std::string(path).c_str(), &a.params);
             })
        .def("read", [](AbsoluteRecord& a, const py::bytes& path) {
            // Fills the existing record, as the read of RelativeRecord does, and hands the code
            // back without raising.
            return ReadAbsoluteOrientation(std::string(path).c_str(), &a.params);
        });

    // No constructor is bound, so Python gets a LoadedModel from orient_load_model, which returns
    // one just when loading succeeded.
    py::class_<LoadedModel>(m, "LoadedModel", "A stereo model of a job (see zel.orient.Model).")
        .def("to_image", &model_to_image)
        .def("to_ground", &model_to_ground);

    m.def("orient_relative", &orient_relative, py::arg("left"), py::arg("right"), py::arg("focal_left"),
          py::arg("focal_right"));
    // model_points_of does not check its arrays, so need_pairs has to run first.
    m.def("orient_model_points", [](const F64& l, const F64& r, double fl, double fr, const RelativeRecord& rel) {
        need_pairs(l, r);
        return model_points_of(l, r, fl, fr, rel.ori);
    });
    // The relative record is taken by reference, so None is refused by the binding. Pass weights
    // of shape (0, 3) for the default weights.
    m.def("orient_absolute", &orient_absolute, py::arg("model"), py::arg("ground"), py::arg("weights"),
          py::arg("relative"), py::arg("svd"));
    m.def("orient_affine", &affine, py::arg("source"), py::arg("target"));
    m.def("orient_load_model", &load_model, py::arg("job"), py::arg("model"), py::arg("left"), py::arg("right"));
}

}  // namespace zelpy
