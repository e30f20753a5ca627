// Every project file kind of the job against the test-side encoder: the writer's bytes, both byte
// orders, truncation at every byte, and a writer stopped by a full disk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/file_kind_testing.h"
#include "zelcommon/project_files.h"

using zeltest::Kind;
using zeltest::padded;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

// Holds one fixed sample for each of eight file kinds and three views of it: the bytes from the
// test-side encoder, the file from the library's writer, and a text made from the fields. A
// *_kind() function bundles these with a reader into a Kind, together with the text expected after
// reading. all_kinds() collects them, and each test hands the list to a shared check. A changed
// sample value reaches encoder, writer and expected text together, while a changed layout needs
// the encoder edited by hand.
constexpr int32_t kOffset = zeltest::kNameOffset;

// ---- camera ----

_orvane_camera_information_ sample_camera()
{
    _orvane_camera_information_ c;
    // Clearing comes first because summary() goes over all ZEL_CAMERA_MAX_MARKS marks, not just
    // the three set here; a value left in an unused mark would show up as a difference.
    ClearCameraInfo(&c);
    std::strcpy(c.name, "RC30-15/4");
    c.focal_length = 153.124;
    c.flag = 7;
    c.mark_count = 3;
    c.marks[0] = Cp_dbl2(1, 106.0, -106.001);
    c.marks[1] = Cp_dbl2(2, -105.998, 106.0);
    c.marks[2] = Cp_dbl2(3, 1e-3, -0.25);
    c.ref_point = Cp_dbl2(9, 0.01, -0.02);
    c.coefficients[0] = 1e-5;
    c.coefficients[1] = -2e-9;
    c.coefficients[2] = 0.5;
    c.coefficients[3] = 3;
    return c;
}

std::string summary(const _orvane_camera_information_& c)
{
    Summary s;
    s.text(c.name, 16) << c.focal_length << c.flag << c.mark_count;
    for (int i = 0; i < ZEL_CAMERA_MAX_MARKS; ++i) s.point(c.marks[i]);
    s.point(c.ref_point);
    for (double k : c.coefficients) s << k;
    return s.str();
}

TaggedEncoder encode_camera(bool big)
{
    _orvane_camera_information_ c = sample_camera();
    TaggedEncoder e(big);
    e.header(2004).i32(4001).name(padded(c.name, 16).data(), 16, kOffset);
    e.i32(4002).f64(c.focal_length).i32(4003).i32(c.flag).i32(4004).i32(c.mark_count).i32(4005);
    // Only the mark_count marks in use are stored; the count after 4004 tells how many follow
    // 4005.
    for (int i = 0; i < c.mark_count; ++i) e.pnt2(c.marks[i].id, c.marks[i].x, c.marks[i].y);
    e.i32(4006).pnt2(c.ref_point.id, c.ref_point.x, c.ref_point.y).i32(4007);
    for (double k : c.coefficients) e.f64(k);
    return e.i32(9999);
}

Kind camera_kind()
{
    _orvane_camera_information_ c = sample_camera();
    // The writer keeps its own copy of c, because it runs after camera_kind() has returned.
    return {"camera", encode_camera, [c](const char* p) { return WriteCameraInfo(p, &c); },
            [](const char* p, std::string* s) {
                _orvane_camera_information_ r;
                // r starts cleared and not as the sample, so a field the reader misses does not
                // match by chance.
                ClearCameraInfo(&r);
                int rc = ReadCameraInfo(p, &r);
                *s = summary(r);
                return rc;
            },
            summary(c)};
}

// ---- relative orientation ----

struct Relative {
    Relative()
    {
        // Clearing also provides the four matrices, which are filled below without any allocation
        // here.
        ClearRelativeParameters(&o);
        double v = 0.5;
        // The commas run left to right, so v steps once per value: phi[0] is 0.5, kappa[0] is -1.5
        // and omega[0] is 2.5/3, then phi[1] goes on with 3.5.
        for (int i = 0; i < 2; ++i) o.phi[i] = v++, o.kappa[i] = -v++, o.omega[i] = v++ / 3;
        // v leaves the line above as 6.5, so the first matrix starts with 6.625 on its diagonal
        // and -0.00675 beside it. No two entries of the four matrices are equal, which makes
        // swapped matrices or swapped indices show.
        for (double** m : {o.rectification_left, o.rectification_right, o.model_rotation_left, o.model_rotation_right})
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[r][c] = (v += 0.125) * (r == c ? 1 : -1e-3);
        o.nominal_depth = -1.75;
        o.base_sign = 1;
        for (int i = 0; i < 3; ++i) o.centre_left[i] = 0, o.centre_right[i] = i * 0.3 - 0.1;
    }
    // The matrices are held through pointers and released here, so a Relative must not be copied:
    // both objects would release the same ones.
    ~Relative() { ReleaseRelativeParameters(&o); }
    _Relative_Ori o;
};

std::string summary(const _Relative_Ori& o)
{
    // The order here is free and differs from the file's; it matters only that read and expected
    // values pass through the same function.
    Summary s;
    for (int i = 0; i < 2; ++i) s << o.phi[i] << o.kappa[i] << o.omega[i];
    for (double** m : {o.rectification_left, o.rectification_right, o.model_rotation_left, o.model_rotation_right})
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s << m[r][c];
    s << o.nominal_depth << o.base_sign;
    for (int i = 0; i < 3; ++i) s << o.centre_left[i] << o.centre_right[i];
    return s.str();
}

void encode_matrix(TaggedEncoder& e, double** m, int rows, int cols)
{
    // Values go out row by row with nothing between them, so a reader has to know the shape from
    // the tag.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) e.f64(m[r][c]);
}

TaggedEncoder encode_relative(bool big)
{
    Relative rel;
    const _Relative_Ori& o = rel.o;
    TaggedEncoder e(big);
    e.header(2005).i32(6003).f64(o.phi[0]).f64(o.phi[1]).f64(o.kappa[0]).f64(o.kappa[1]).f64(o.omega[0]);
    e.f64(o.omega[1]).i32(6004);
    // Two 3 by 3 matrices share tag 6004, 18 doubles in all, left before right.
    encode_matrix(e, o.rectification_left, 3, 3);
    encode_matrix(e, o.rectification_right, 3, 3);
    e.i32(6005).f64(o.nominal_depth).i32(6006).f64(o.base_sign).i32(6007);
    encode_matrix(e, o.model_rotation_left, 3, 3);
    e.i32(6008).f64(o.centre_left[0]).f64(o.centre_left[1]).f64(o.centre_left[2]).i32(6009);
    encode_matrix(e, o.model_rotation_right, 3, 3);
    e.i32(6010).f64(o.centre_right[0]).f64(o.centre_right[1]).f64(o.centre_right[2]);
    return e.i32(9999);
}

Kind relative_kind()
{
    // Relative() in the last entry is a temporary that lasts until summary() has returned, so its
    // matrices are still there to be read.
    return {"relative orientation", encode_relative,
            [](const char* p) {
                Relative r;
                return pp_write_relative_ori(p, &r.o);
            },
            [](const char* p, std::string* s) {
                // A bare record is used instead of Relative, whose constructor would fill in the
                // very values the test expects.
                _Relative_Ori o;
                ClearRelativeParameters(&o);
                int rc = pp_read_relative_ori(p, &o);
                *s = summary(o);
                ReleaseRelativeParameters(&o);
                return rc;
            },
            summary(Relative().o)};
}

// ---- absolute orientation ----

struct Absolute {
    Absolute()
    {
        ClearAbsoluteOrientation(&p);
        std::strcpy(p.name, "model 1");
        double v = 1;
        // v flips its sign and grows by half at each step: -1.5, 2.25, -3.375 and so on.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) p.transformation[r][c] = (v *= -1.5);
        // v carries on from the transformation, now shrinking to a third each time, so the two
        // rotations differ in every entry.
        for (double** m : {p.rotation_left, p.rotation_right})
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[r][c] = (v /= 3);
        p.scale = 2.5e3;
        for (int i = 0; i < 3; ++i) {
            p.station_left[i] = 1000.0 + i;
            p.station_right[i] = -2000.0 - i;
            p.angles_left[i] = 0.1 * i;
            p.angles_right[i] = -0.2 * i;
        }
        p.trailing = 12345;
    }
    ~Absolute() { ReleaseAbsoluteOrientation(&p); }
    _orvane_absolute_orientation_params_ p;
};

std::string summary(const _orvane_absolute_orientation_params_& p)
{
    Summary s;
    s.text(p.name, 32);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) s << p.transformation[r][c];
    for (double** m : {p.rotation_left, p.rotation_right})
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) s << m[r][c];
    s << p.scale;
    for (int i = 0; i < 3; ++i) s << p.station_left[i] << p.station_right[i] << p.angles_left[i] << p.angles_right[i];
    return (s << p.trailing).str();
}

TaggedEncoder encode_absolute(bool big)
{
    Absolute a;
    const _orvane_absolute_orientation_params_& p = a.p;
    TaggedEncoder e(big);
    e.header(2006).i32(8001).name(padded(p.name, 32).data(), 32, kOffset).i32(8002);
    encode_matrix(e, p.transformation, 3, 4);
    e.i32(8003).f64(p.scale).i32(8004);
    encode_matrix(e, p.rotation_left, 3, 3);
    e.i32(8005).f64(p.station_left[0]).f64(p.station_left[1]).f64(p.station_left[2]).i32(8006);
    encode_matrix(e, p.rotation_right, 3, 3);
    e.i32(8007).f64(p.station_right[0]).f64(p.station_right[1]).f64(p.station_right[2]).i32(8008);
    // Both angle triples share tag 8008, the three left ones first.
    for (double v : p.angles_left) e.f64(v);
    for (double v : p.angles_right) e.f64(v);
    return e.i32(8009).i32(p.trailing).i32(9999);
}

Kind absolute_kind()
{
    return {"absolute orientation", encode_absolute,
            [](const char* path) {
                Absolute a;
                return WriteAbsoluteOrientation(path, &a.p);
            },
            [](const char* path, std::string* s) {
                _orvane_absolute_orientation_params_ p;
                ClearAbsoluteOrientation(&p);
                int rc = ReadAbsoluteOrientation(path, &p);
                *s = summary(p);
                ReleaseAbsoluteOrientation(&p);
                return rc;
            },
            summary(Absolute().p)};
}

// ---- absolute orientation reference ----

// Lists and results of a capacity, or the sample record.
struct Reference {
    // capacity must not exceed the 4 entries in each row of points. The counts first state the
    // room available and fill_sample() lowers them to 2, so a capacity of 3 leaves one entry
    // unused.
    explicit Reference(int capacity, bool sample = false) : results(capacity)
    {
        first.entries = points[0];
        second.entries = points[1];
        first.count = second.count = capacity;
        if (sample) fill_sample();
    }
    ~Reference() { results.release_list(); }
    // The entries pointers lead into this object's own points array, so a copy's lists would still
    // refer to the original.
    Reference(const Reference&) = delete;
    void fill_sample()
    {
        Reference& r = *this;
        r.first.count = r.second.count = 2;
        for (int i = 0; i < 2; ++i) {
            r.points[0][i] = {100 + i, 1.5 * i, -2.5, 3.25, 1, 1, static_cast<double>(i)};
            r.points[1][i] = {200 + i, 9, 9, 9, 0.5 * i, 1, 0};
            r.results.gcp_res[i].dx = 0.01 * (i + 1);
            r.results.gcp_res[i].dy = -0.02;
            r.results.gcp_res[i].dz = 1e-4;
        }
        // These figures do not follow from the residuals above: dz is 1e-4 throughout while
        // height_max is -0.004. The file only has to carry them.
        r.results.plan_count = 2;
        r.results.height_count = 1;
        r.results.plan_rms = 0.015;
        r.results.height_rms = 0.001;
        r.results.plan_max = 0.03;
        r.results.height_max = -0.004;
        r.results.method = ZEL_ABSOLUTE_SVD;
        std::strcpy(r.name, "ref model");
    }
    char name[32] = {};
    _orvane_ground_control_point_ points[2][4];
    _orvane_ground_control_points_ first, second;
    Cpp_absolute_results results;
};

std::string summary(const Reference& r)
{
    Summary s;
    s.text(r.name, 32) << r.first.count << r.second.count;
    for (int i = 0; i < r.first.count; ++i) {
        const auto& p = r.first.entries[i];
        s << p.id << p.x << p.y << p.z << p.wx << p.wy << p.wz;
    }
    for (int i = 0; i < r.second.count; ++i)
        s << r.second.entries[i].wx << r.second.entries[i].wy << r.second.entries[i].wz;
    for (int i = 0; i < r.first.count; ++i)
        s << r.results.gcp_res[i].dx << r.results.gcp_res[i].dy << r.results.gcp_res[i].dz;
    const Cpp_absolute_results& x = r.results;
    return (s << x.gcp_count << x.plan_count << x.plan_max << x.plan_rms << x.height_count << x.height_max
              << x.height_rms << x.method)
        .str();
}

TaggedEncoder encode_reference(bool big)
{
    // Encoder, writer and expected text all build Reference(3, true), so gcp_count, which
    // fill_sample() does not set, starts out the same in all three.
    Reference r(3, true);
    TaggedEncoder e(big);
    // The 2 after 9002 serves both lists and the residuals: 9003, 9004 and 9005 each hold two
    // entries without a count of their own.
    e.header(2008).i32(9001).name(padded(r.name, 32).data(), 32, kOffset).i32(9002).i32(2).i32(9003);
    for (int i = 0; i < 2; ++i) {
        const auto& p = r.points[0][i];
        e.i32(p.id).f64(p.x).f64(p.y).f64(p.z).f64(p.wx).f64(p.wy).f64(p.wz);
    }
    e.i32(9004);
    // Only wx, wy and wz of the second list are stored; its ids and coordinates are left out here
    // and in summary().
    for (int i = 0; i < 2; ++i) e.f64(r.points[1][i].wx).f64(r.points[1][i].wy).f64(r.points[1][i].wz);
    e.i32(9005);
    for (int i = 0; i < 2; ++i)
        e.f64(r.results.gcp_res[i].dx).f64(r.results.gcp_res[i].dy).f64(r.results.gcp_res[i].dz);
    const Cpp_absolute_results& x = r.results;
    e.i32(9006).i32(x.gcp_count).i32(9007).i32(x.plan_count).i32(9008).f64(x.plan_max).i32(9009).f64(x.plan_rms);
    e.i32(9010).i32(x.height_count).i32(9011).f64(x.height_max).i32(9012).f64(x.height_rms);
    return e.i32(9013).i32(x.method).i32(9999);
}

Kind reference_kind()
{
    return {"absolute orientation reference", encode_reference,
            [](const char* path) {
                Reference r(3, true);
                return WriteAbsoluteRefference(path, r.name, &r.first, &r.second, &r.results);
            },
            [](const char* path, std::string* s) {
                // The lists offer room for three and the file holds two, so the reader has to
                // bring both counts down to 2 for the texts to match.
                Reference r(3);
                int rc = ReadAbsoluteRefference(path, r.name, &r.first, &r.second, &r.results);
                *s = summary(r);
                return rc;
            },
            summary(Reference(3, true))};
}

// ---- image rectification parameters ----

struct Rectification {
    char t1[32] = "left", t2[256] = "/images/left_r.pp2", t3[32] = "right", t4[256] = "/images/right_r.pp2",
         t5[256] = "model.rel";
    Cp_dbl2 points[2] = {Cp_dbl2(1, -10.5, 20.25), Cp_dbl2(2, 3e5, -4e-5)};
    double v1 = 0.5, v2 = -1024.0;
};

std::string summary(const Rectification& r)
{
    Summary s;
    s.text(r.t1, 32).text(r.t2, 256).text(r.t3, 32).text(r.t4, 256).text(r.t5, 256);
    return (s.point(r.points[0]).point(r.points[1]) << r.v1 << r.v2).str();
}

TaggedEncoder encode_rectification(bool big)
{
    Rectification r;
    TaggedEncoder e(big);
    // These texts go through raw(), where the camera, absolute, reference and job texts use name()
    // with kOffset; the offset plays no part in this kind.
    e.header(2013).i32(1400).raw(padded(r.t1, 32).data(), 32).i32(1401).raw(padded(r.t2, 256).data(), 256);
    e.i32(1402).raw(padded(r.t3, 32).data(), 32).i32(1403).raw(padded(r.t4, 256).data(), 256);
    e.i32(1404).raw(padded(r.t5, 256).data(), 256).i32(1405);
    // Both points share tag 1405 and both values share 1407, without counts.
    for (const Cp_dbl2& p : r.points) e.pnt2(p.id, p.x, p.y);
    return e.i32(1407).f64(r.v1).f64(r.v2).i32(9999);
}

Kind rectification_kind()
{
    return {"image rectification parameters", encode_rectification,
            [](const char* path) {
                Rectification r;
                return WriteImageRectifParams(path, r.t1, r.t2, r.t3, r.t4, r.t5, r.points, &r.v1, &r.v2);
            },
            [](const char* path, std::string* s) {
                Rectification r;
                // Every byte is overwritten, the sample texts and their closing NULs included, so
                // a field the reader does not fill shows up as x. The cast to void* keeps
                // compilers from warning about memset on a class type.
                std::memset(static_cast<void*>(&r), 'x', sizeof r);
                int rc = ReadImageRectifParams(path, r.t1, r.t2, r.t3, r.t4, r.t5, r.points, &r.v1, &r.v2);
                *s = summary(r);
                return rc;
            },
            summary(Rectification())};
}

// ---- affine parameters ----

constexpr double kAffine[2][3] = {{0.5, -0.25, 100.0}, {0.125, 2.0, -50.5}};

TaggedEncoder encode_affine(bool big)
{
    TaggedEncoder e(big);
    e.header(2077).i32(27001).i32(1).i32(27002);
    for (const auto& row : kAffine)
        for (double v : row) e.f64(v);
    return e.i32(9999);
}

Kind affine_kind()
{
    auto summary_of = [](double** m) {
        Summary s;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) s << m[r][c];
        return s.str();
    };
    double rows[2][3];
    // kAffine is const and a plain 2 by 3 array, while the library functions take double**, so it
    // is copied and reached through one pointer per row.
    std::memcpy(rows, kAffine, sizeof rows);
    double* m[2] = {rows[0], rows[1]};
    return {"affine parameters", encode_affine,
            [](const char* path) {
                double r[2][3];
                std::memcpy(r, kAffine, sizeof r);
                double* mm[2] = {r[0], r[1]};
                return pp_write_affin_params(path, 1, mm);
            },
            [summary_of](const char* path, std::string* s) {
                double r[2][3] = {};
                double* mm[2] = {r[0], r[1]};
                // kind starts as 0, so the 1 at the end of the expected text can come only from
                // the file.
                int kind = 0;
                int rc = pp_read_affin_params(path, &kind, mm);
                *s = summary_of(mm) + std::to_string(kind);
                return rc;
            },
            summary_of(m) + "1"};
}

// ---- relative orientation points ----

std::vector<C_relative_pnt> sample_relative_points()
{
    std::vector<C_relative_pnt> v(3);
    // The ids are 1, 11 and 21. The coords run -1.5, -0.5, 0.5, 1.5 in the first point and are
    // doubled and tripled in the next two.
    for (int i = 0; i < 3; ++i) {
        v[i].id = 10 * i + 1;
        for (int k = 0; k < 4; ++k) v[i].coords[k] = (i + 1) * (k - 1.5);
    }
    return v;
}

std::string summary(const C_relative_pnts& list)
{
    Summary s;
    s << list.count;
    for (int i = 0; i < list.count; ++i) {
        s << list.items[i].id;
        for (double c : list.items[i].coords) s << c;
    }
    return s.str();
}

TaggedEncoder encode_relative_points(bool big)
{
    TaggedEncoder e(big);
    e.header(2081).i32(16001).i32(3).i32(16002);
    for (const C_relative_pnt& p : sample_relative_points()) {
        e.i32(p.id);
        for (double c : p.coords) e.f64(c);
    }
    return e.i32(9999);
}

Kind relative_points_kind()
{
    std::vector<C_relative_pnt> v = sample_relative_points();
    C_relative_pnts expected;
    expected.count = 3;
    // The list borrows the vector's memory, so pp_release() must not be called on it; only the
    // list filled by pp_read_alloc_list() is released.
    expected.items = v.data();
    return {"relative orientation points", encode_relative_points,
            [](const char* path) {
                std::vector<C_relative_pnt> pts = sample_relative_points();
                C_relative_pnts list;
                list.count = 3;
                list.items = pts.data();
                return list.pp_write_list(path);
            },
            [](const char* path, std::string* s) {
                C_relative_pnts list;
                int rc = list.pp_read_alloc_list(path);
                *s = summary(list);
                list.pp_release();
                return rc;
            },
            summary(expected)};
}

// ---- job ----

const char* kImages[][3] = {{"c:", "\\photos\\strip1\\", "img-0101"}, {"", "/data/", "img-0102"}};
const char* kModels[][3] = {{"m0101", "img-0101", "img-0102"}, {"m-empty", "", ""}};

// The job record of a path "dir/name.job".
C_job_data job_at(const std::string& path)
{
    // "/tmp/a.job" splits into "/tmp/", with its slash, and "a.job". A path without a slash gives
    // an empty directory, since npos + 1 is 0.
    size_t slash = path.rfind('/');
    std::string dir = path.substr(0, slash + 1), name = path.substr(slash + 1);
    // Cuts the four characters of .job without looking at them, so the name must be at least that
    // long.
    name = name.substr(0, name.size() - 4);
    return C_job_data("", dir.c_str(), name.c_str());
}

TaggedEncoder encode_job(bool big)
{
    TaggedEncoder e(big);
    // This kind has no record tags and no closing 9999. The image count comes straight after the
    // header, then three 256-byte fields per image, then the model count and 32 + 256 + 256 = 544
    // bytes per model.
    e.header(2050).i32(2);
    for (const auto& img : kImages)
        for (const char* part : img) e.name(padded(part, 256).data(), 256, kOffset);
    e.i32(2);
    for (const auto& m : kModels)
        e.name(padded(m[0], 32).data(), 32, kOffset)
            .name(padded(m[1], 256).data(), 256, kOffset)
            .name(padded(m[2], 256).data(), 256, kOffset);
    return e;
}

std::string summary(const C_job_data& j)
{
    Summary s;
    s << j.image_count << j.model_count;
    for (int i = 0; i < j.image_count; ++i)
        s.text(j.images[i].drive, 256).text(j.images[i].directory, 256).text(j.images[i].name, 256);
    for (int i = 0; i < j.model_count; ++i)
        s.text(j.models[i].name, 32).text(j.models[i].left_image, 256).text(j.models[i].right_image, 256);
    return s.str();
}

Kind job_kind()
{
    C_job_data expected;
    C_img_data images[2] = {{kImages[0][0], kImages[0][1], kImages[0][2]},
                            {kImages[1][0], kImages[1][1], kImages[1][2]}};
    C_mdl_data models[2] = {{kModels[0][0], kModels[0][1], kModels[0][2]},
                            {kModels[1][0], kModels[1][1], kModels[1][2]}};
    // expected borrows the two local arrays, so it is neither released nor kept; only its text
    // goes into the Kind.
    expected.image_count = expected.model_count = 2;
    expected.images = images;
    expected.models = models;
    Kind k{"job", encode_job,
           [](const char* path) {
               C_job_data job = job_at(path);
               for (const auto& img : kImages) {
                   C_img_data image(img[0], img[1], img[2]);
                   job.func_add_image(&image);
               }
               for (const auto& m : kModels) {
                   C_mdl_data model(m[0], m[1], m[2]);
                   job.func_add_model(&model);
               }
               int rc = job.func_write_job_data();
               // Released after rc is taken, so the job's memory goes back whether or not the
               // write worked.
               job.func_release_job_data();
               return rc;
           },
           [](const char* path, std::string* s) {
               C_job_data job = job_at(path);
               int rc = job.func_read_job_data();
               *s = summary(job);
               job.func_release_job_data();
               return rc;
           },
           summary(expected)};
    // job_at() cuts off four characters, so the extension has to be exactly this long.
    k.extension = ".job";
    return k;
}

std::vector<Kind> all_kinds()
{
    // A kind added here is covered by all three tests at once. The list is built anew at each
    // call.
    return {camera_kind(),        relative_kind(), absolute_kind(),        reference_kind(),
            rectification_kind(), affine_kind(),   relative_points_kind(), job_kind()};
}

class ProjectFileKinds : public testing::Test {
protected:
    zel_test::TempDir dir_{"pfkinds"};
};

TEST_F(ProjectFileKinds, WritersGiveTheEncodersBytesAndBothOrdersReadBack)
{
    zeltest::expect_writers_and_readers(all_kinds(), dir_);
}

TEST_F(ProjectFileKinds, TruncatedAtAnyByteFails) { zeltest::expect_cuts_fail(all_kinds(), dir_); }

TEST_F(ProjectFileKinds, AFullDiskFailsTheWriterAndKeepsTheOldFile)
{
    zeltest::expect_full_disk_keeps_old_file(all_kinds(), dir_);
}

}  // namespace
