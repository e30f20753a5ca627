// zel ppf: the job file, the camera file and the orientation files, each one table.
#include <cstring>
#include <string>
#include <vector>

#include "ppf_codec.h"
#include "zelcommon/project_files.h"

using namespace zelppf;

namespace {

// The first value of the first record of a tag, or 0.
int first_value(const Decoded& d, int32_t tag)
{
    // A record of the tag that is empty or does not start with an integer is passed over, so a
    // later record of the same tag can still give the value.
    for (const DecodedRecord& r : d.records)
        if (r.tag == tag && !r.values.empty() && r.values[0].is_number_integer()) return r.values[0].get<int>();
    return 0;
}

// The struct is cleared first, so that what the file does not set has its cleared value when it is
// written. 1 means success; another code from the reader is returned as it is, and the writer is
// not called.
int rewrite_camera(const char* in, const char* out, const Decoded&)
{
    _orvane_camera_information_ c;
    ClearCameraInfo(&c);
    int rc = ReadCameraInfo(in, &c);
    return rc == 1 ? WriteCameraInfo(out, &c) : rc;
}

// Each step runs only while rc is 1, so the caller gets the first code that is not 1. The release
// is outside these tests and also runs after a failure.
int rewrite_relative(const char* in, const char* out, const Decoded&)
{
    _Relative_Ori o;
    int rc = ClearRelativeParameters(&o);
    if (rc == 1) rc = pp_read_relative_ori(in, &o);
    if (rc == 1) rc = pp_write_relative_ori(out, &o);
    ReleaseRelativeParameters(&o);
    return rc;
}

// Works as the chain in rewrite_relative does: clear, read and write while rc is 1, then release
// whatever the result.
int rewrite_absolute(const char* in, const char* out, const Decoded&)
{
    _orvane_absolute_orientation_params_ p;
    int rc = ClearAbsoluteOrientation(&p);
    if (rc == 1) rc = ReadAbsoluteOrientation(in, &p);
    if (rc == 1) rc = WriteAbsoluteOrientation(out, &p);
    ReleaseAbsoluteOrientation(&p);
    return rc;
}

int rewrite_reference(const char* in, const char* out, const Decoded& d)
{
    // The reader fills arrays of the caller's size: sized from the file's own counts.
    const int capacity = std::max({first_value(d, 9002), first_value(d, 9006), 0});
    // The 0 in the maximum above keeps a negative count from becoming a huge size_t. With 9002 = 3
    // and 9006 = 5, both vectors get five elements, enough for either count.
    std::vector<_orvane_ground_control_point_> a(static_cast<size_t>(capacity)), b(a.size());
    // These structs only borrow the storage of a and b, so the vectors must not be resized or
    // destroyed before the write is done.
    _orvane_ground_control_points_ first{capacity, a.data()}, second{capacity, b.data()};
    Cpp_absolute_results results(capacity);
    // Room for the 32 characters of tag 9001 and a terminator.
    char name[33] = {};
    int rc = ReadAbsoluteRefference(in, name, &first, &second, &results);
    if (rc == 1) rc = WriteAbsoluteRefference(out, name, &first, &second, &results);
    // The writer still needs the results, so their list is released only after it, and on failure
    // too.
    results.release_list();
    return rc;
}

int rewrite_rectification(const char* in, const char* out, const Decoded&)
{
    // Each buffer is one byte longer than the text of its tag, 1400 to 1404 in this order, which
    // leaves room for a terminator. A width changed in the table has to be changed here as well.
    char t1[33] = {}, t2[257] = {}, t3[33] = {}, t4[257] = {}, t5[257] = {};
    Cp_dbl2 points[2];
    double v1 = 0, v2 = 0;
    int rc = ReadImageRectifParams(in, t1, t2, t3, t4, t5, points, &v1, &v2);
    return rc == 1 ? WriteImageRectifParams(out, t1, t2, t3, t4, t5, points, &v1, &v2) : rc;
}

int rewrite_affine(const char* in, const char* out, const Decoded&)
{
    double rows[2][3] = {};
    // The library takes the matrix as an array of row pointers, so m points at the two rows of
    // three, together the six numbers of tag 27002.
    double* m[2] = {rows[0], rows[1]};
    int kind = 1;
    int rc = pp_read_affin_params(in, &kind, m);
    // A file of another kind holds no matrix: both sides say so with 0.
    if (rc == 0 && kind != 1) return pp_write_affin_params(out, kind, m) == 0 ? 1 : 41;
    // Reached when kind is 1 or the read gave something other than 0. The case above turns 0 into
    // success only if the writer also answers 0; otherwise it returns 41.
    return rc == 1 ? pp_write_affin_params(out, kind, m) : rc;
}

int rewrite_relative_points(const char* in, const char* out, const Decoded&)
{
    C_relative_pnts list;
    int rc = list.pp_read_alloc_list(in);
    // The read allocates the list inside the object, so the release below has to come after the
    // write.
    if (rc == 1) rc = list.pp_write_list(out);
    list.pp_release();
    return rc;
}

// A job path "DIR/NAME.job" as the job record's parts.
bool job_parts(const char* path, std::string* dir, std::string* name)
{
    std::string p(path);
    // The length is tested first because p.size() - 4 would wrap around for a shorter path. The
    // comparison is exact, so "s.JOB" is refused.
    if (p.size() < 4 || p.compare(p.size() - 4, 4, ".job") != 0) return false;
    // The directory keeps its slash and the name loses its ending: "a/b/s.job" gives "a/b/" and
    // "s", and "s.job" gives an empty directory. Only '/' separates here.
    size_t slash = p.rfind('/');
    *dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    *name = p.substr(dir->size(), p.size() - dir->size() - 4);
    return true;
}

int rewrite_job(const char* in, const char* out, const Decoded&)
{
    std::string in_dir, in_name, out_dir, out_name;
    // Both paths are checked before the job is read, so an output path of the wrong form fails
    // with 42 and nothing is written.
    if (!job_parts(in, &in_dir, &in_name) || !job_parts(out, &out_dir, &out_name)) return 42;
    C_job_data job("", in_dir.c_str(), in_name.c_str());
    int rc = job.func_read_job_data();
    // One object serves both files. This call has to stand between read and write: it gives the
    // object the output's directory and name in place of the input's.
    if (rc == 1) rc = job.func_set_job_data("", out_dir.c_str(), out_name.c_str());
    if (rc == 1) rc = job.func_write_job_data();
    job.func_release_job_data();
    return rc;
}

// Three bare doubles, 24 bytes. A pnt3 would not fit, as it has an integer id in front of its
// coordinates.
Item triple() { return times(3, f64()); }

}  // namespace

// A row gives the tag, the label in the dump and the layout of the values. The number of marks
// comes from 4004: with 2 there, 4005 holds two points of 20 bytes each.
ZEL_PPF_KIND(camera, {2004,
                      "camera information",
                      {{4001, "name", {name(16)}},
                       {4002, "focal_length", {f64()}},
                       {4003, "flag", {i32()}},
                       {4004, "mark_count", {i32()}},
                       {4005, "marks", {counted_by_or(4004, 4, pnt2())}},
                       {4006, "ref_point", {pnt2()}},
                       {4007, "coefficients", {times(4, f64())}}},
                      rewrite_camera});

// Labels such as old_int and old_value occur twice, so only the tag identifies a record. 6014
// counts the pairs in 6016: a count of 3 means 3 times 12, or 36 bytes.
ZEL_PPF_KIND(relative, {2005,
                        "relative orientation",
                        {{6003, "angles", {times(6, f64())}},
                         {6004, "rectifications", {times(18, f64())}},
                         {6005, "nominal_depth", {f64()}},
                         {6006, "base_sign", {f64()}},
                         {6007, "model_rotation_left", {times(9, f64())}},
                         {6008, "centre_left", {triple()}},
                         {6009, "model_rotation_right", {times(9, f64())}},
                         {6010, "centre_right", {triple()}},
                         {6001, "old_name", {name(32)}},
                         {6002, "old_names", {name(32), name(32)}},
                         {6011, "old_value", {f64()}},
                         {6012, "old_int", {i32()}},
                         {6013, "old_int", {i32()}},
                         {6014, "old_pair_count", {i32()}},
                         {6015, "old_value", {f64()}},
                         {6016, "old_pairs", {counted_by(6014, group({i32(), f64()}))}},
                         {6017, "old_point_count", {i32()}},
                         {6018, "old_points", {counted_by(6017, pnt3())}}},
                        rewrite_relative});

ZEL_PPF_KIND(absolute, {2006,
                        "absolute orientation",
                        {{8001, "name", {name(32)}},
                         {8002, "transformation", {times(12, f64())}},
                         {8003, "scale", {f64()}},
                         {8004, "rotation_left", {times(9, f64())}},
                         {8005, "station_left", {triple()}},
                         {8006, "rotation_right", {times(9, f64())}},
                         {8007, "station_right", {triple()}},
                         {8008, "angles", {times(6, f64())}},
                         {8009, "trailing", {i32()}}},
                        rewrite_absolute});

// The count in 9002 sizes three records. With 2 there, 9003 takes 2 times 52 bytes, and 9004 and
// 9005 take 48 each. 9006 sizes no record in this table but enters the capacity in
// rewrite_reference.
ZEL_PPF_KIND(reference, {2008,
                         "absolute orientation reference",
                         {{9001, "name", {name(32)}},
                          {9002, "count", {i32()}},
                          {9003, "first_points", {counted_by(9002, group({i32(), times(6, f64())}))}},
                          {9004, "second_weights", {counted_by(9002, group({triple()}))}},
                          {9005, "residuals", {counted_by(9002, group({triple()}))}},
                          {9006, "gcp_count", {i32()}},
                          {9007, "plan_count", {i32()}},
                          {9008, "plan_max", {f64()}},
                          {9009, "plan_rms", {f64()}},
                          {9010, "height_count", {i32()}},
                          {9011, "height_max", {f64()}},
                          {9012, "height_rms", {f64()}},
                          {9013, "method", {i32()}}},
                         rewrite_reference});

// A text takes one byte per character and a name four, so text(32) is 32 bytes long where name(32)
// is 128.
ZEL_PPF_KIND(rectification, {2013,
                             "image rectification parameters",
                             {{1400, "text1", {text(32)}},
                              {1401, "text2", {text(256)}},
                              {1402, "text3", {text(32)}},
                              {1403, "text4", {text(256)}},
                              {1404, "text5", {text(256)}},
                              {1405, "points", {times(2, pnt2())}},
                              {1407, "values", {times(2, f64())}}},
                             rewrite_rectification});

// The matrix record can be absent: rewrite_affine accepts a file without one if its kind is not 1.
ZEL_PPF_KIND(affine, {2077,
                      "affine parameters",
                      {{27001, "kind", {i32()}}, {27002, "matrix", {times(6, f64())}}},
                      rewrite_affine});

// A point is an integer and four doubles, 36 bytes, so a flat list of ten numbers makes two
// points.
ZEL_PPF_KIND(relative_points,
             {2081,
              "relative orientation points",
              {{16001, "count", {i32()}}, {16002, "points", {counted_by(16001, group({i32(), times(4, f64())}))}}},
              rewrite_relative_points});

// A job has no tags, so the record table is empty and the body is two lists, each a count and its
// entries. An image entry takes 3 times 1024 bytes, a model entry 128 + 1024 + 1024 = 2176.
ZEL_PPF_KIND(job, {2050,
                   "job definition",
                   {},
                   rewrite_job,
                   9999,
                   4,
                   {{"images", group({name(256), name(256), name(256)})},
                    {"models", group({name(32), name(256), name(256)})}}});
