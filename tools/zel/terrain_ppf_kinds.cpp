// zel ppf: the triangle, grid header, DTM index, polyline and render files, each one table.
#include <vector>

#include "ppf_codec.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/terrain_files.h"

using namespace zelppf;

namespace {

// Reads a ppf file through the library and writes what was read straight back out, with one
// function for each kind of file. Each function returns 1 only when both the read and the write
// do; when the read fails, its code is returned and the writer is not called. The tables at the
// end pair a kind number with its numbered fields and with the function here that rewrites it. A
// field of repeated values names the field or fields that give its length.
int rewrite_triangles(const char* in, const char* out, const Decoded&)
{
    const int count = ReadTriangleNumber(in);
    // A negative count ends here with 48, since the cast to size_t below would turn it into a huge
    // length.
    if (count < 0) return 48;
    // The count is fetched first so that the array has its full size before ReadTriangles fills
    // it.
    std::vector<Cp_dtri> triangles(static_cast<size_t>(count));
    int rc = ReadTriangles(in, triangles.data(), count);
    return rc == 1 ? WriteTriangles(out, count, triangles.data()) : rc;
}

int rewrite_grid_head(const char* in, const char* out, const Decoded&)
{
    _grid_dtm_head_ h;
    int rc = ReadGridDtmHead(in, &h);
    return rc == 1 ? WriteGridDtmHead(out, &h) : rc;
}

int rewrite_dtm_index(const char* in, const char* out, const Decoded&)
{
    pp_dtm_index x;
    int rc = pp_read_alloc_dtm_index(in, &x);
    if (rc == 1) rc = pp_write_dtm_index(out, &x);
    // Released on every path, after a failed read or write too, while rc keeps the code to return.
    dtm_index_release_param(&x);
    return rc;
}

int rewrite_polylines(const char* in, const char* out, const Decoded&)
{
    Cpp_3d_plines set;
    int rc = pp_read_3d_polylines(in, &set);
    if (rc == 1) rc = pp_write_3d_polylines(out, set.count, set.lines);
    // The writer takes set.lines directly, so the release has to come after it.
    set.release();
    return rc;
}

int rewrite_render(const char* in, const char* out, const Decoded&)
{
    _zel_model_names_ names;
    pp_dtm_definition dtm;
    Cp_dbl3 pmin, pmax;
    _render_view_params_ view;
    int rc = pp_read_render_params(in, &names, &dtm, &pmin, &pmax, &view);
    return rc == 1 ? pp_write_render_params(out, &names, &dtm, &pmin, &pmax, &view) : rc;
}

}  // namespace

// Each triangle is a group of four integers repeated by field 11001, so a count of 2 means 8
// integers.
ZEL_PPF_KIND(triangles, {2010,
                         "triangle list",
                         {{11001, "count", {i32()}},
                          {11002, "triangles", {counted_by(11001, group({i32(), i32(), i32(), i32()}))}}},
                         rewrite_triangles});

ZEL_PPF_KIND(grid_head, {2041,
                         "grid DTM header",
                         {{4000, "pitch_x", {f64()}},
                          {4001, "pitch_y", {f64()}},
                          {4002, "origin_x", {f64()}},
                          {4003, "origin_y", {f64()}},
                          {4004, "nrows", {i32()}},
                          {4005, "ncols", {i32()}}},
                         rewrite_grid_head,
                         4006,
                         4,
                         {},
                         {},
                         true});

// The number of cells is the product of two fields: 3 rows and 4 columns take 12 floats.
ZEL_PPF_KIND(dtm_index, {2051,
                         "DTM index",
                         {{3002, "nrows", {i32()}},
                          {3001, "ncols", {i32()}},
                          {3003, "value1", {f64()}},
                          {3004, "value2", {f64()}},
                          {3005, "value3", {f64()}},
                          {3006, "cells", {counted_by(3002, 3001, f32())}}},
                         rewrite_dtm_index});

// The points take their length from point_count (7001), not from count (7004), and lines (7005)
// has no values of its own.
ZEL_PPF_KIND(polylines, {2046,
                         "3-D polylines",
                         {{7004, "count", {i32()}},
                          {7005, "lines", {}},
                          {7001, "point_count", {i32()}},
                          {7003, "name", {text(32)}},
                          {7002, "points", {counted_by(7001, pnt3())}}},
                         rewrite_polylines});

// Field 26007 carries two points in one record, pmin and then pmax, which rewrite_render holds as
// two variables.
ZEL_PPF_KIND(render, {2044,
                      "render parameters",
                      {{26001, "job_name", {text(32)}},
                       {26002, "job_directory", {text(256)}},
                       {26003, "model_name", {text(32)}},
                       {26004, "dtm_type", {i32()}},
                       {26005, "dtm_name", {text(32)}},
                       {26006, "dtm_path", {text(256)}},
                       {26007, "pmin_pmax", {pnt3(), pnt3()}},
                       {26008, "theta_phi_radius", {times(3, f64())}},
                       {26009, "vref", {pnt3(), f64()}},
                       {26010, "angle", {f64()}},
                       {26011, "z_magnif", {f64()}},
                       {26012, "exp_distance", {f64()}},
                       {26013, "screen_size", {f64()}},
                       {26014, "light_src", {pnt3()}},
                       {26015, "shade_factor", {times(3, f64())}},
                       {26016, "shade_nvalue", {i32()}},
                       {26017, "block_mode", {i32()}}},
                      rewrite_render});
