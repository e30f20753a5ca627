#pragma once
// Terrain files of a job: the triangle list of a TIN (2010, node numbers into a 3-D point list),
// the header of a grid DTM (2041), the cell index of a TIN (2051), named 3-D polylines (2046) and
// the parameters of a rendered view of a DTM (2044).
#include <cstdint>
#include <cstdio>

#include "zelcommon/control_points.h"
#include "zelcommon/export.h"
#include "zelcommon/language.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/value_types.h"

// ---- triangles (11001 count, 11002 triangles: id, node1, node2, node3) ----------------------------

ZELCOMMON_API int WriteTriangles(const char* path, int count, const Cp_dtri* triangles);
// The count of the first record, which must be 11001; -1 for every failure.
ZELCOMMON_API int ReadTriangleNumber(const char* path);
// Into the caller's array: at most the first count record's count, or at most capacity.
ZELCOMMON_API int ReadTriangles(const char* path, Cp_dtri* triangles);
ZELCOMMON_API int ReadTriangles(const char* path, Cp_dtri* triangles, int capacity);
// The triangle at that position, read in place: 1; 3 for a negative position or one not below the
// count; else the reader's code.
ZELCOMMON_API int pp_read_nth_triangle(const char* path, int position, Cp_dtri* triangle);
// The triangle and its three nodes from the 3-D point list at positions node1, node2, node3: the
// first failing step's code.
ZELCOMMON_API int pp_read_nth_triinfo(const char* triangle_path, const char* point_path, int position,
                                      Cp_dtri* triangle, Cp_dbl3* p1, Cp_dbl3* p2, Cp_dbl3* p3);

// ---- grid DTM header (4000 ... 4005, then 4006 in place of the end tag) --------------------------

// Node (column c, row r) lies at (origin_x + c * pitch_x, origin_y - r * pitch_y).
struct _grid_dtm_head_ {
    double origin_x = 0;
    double origin_y = 0;
    double pitch_x = 0;
    double pitch_y = 0;
    int32_t ncols = 0;
    int32_t nrows = 0;
    int32_t data_offset = -1;  // the file position after the header, where the grid's values start
};

// Sets data_offset (-1 until written). The grid's owner appends the values.
ZELCOMMON_API int WriteGridDtmHead(const char* path, _grid_dtm_head_* head);
// Sets data_offset when it meets 4006 (-1 before): 1; 42, 44; 40 also for an unknown tag.
ZELCOMMON_API int ReadGridDtmHead(const char* path, _grid_dtm_head_* head);

// ---- the cell index of a TIN (3002 nrows, 3001 ncols, 3003 ... 3005, 3006 the cells) -------------

// A square raster over the TIN: value1 the cell size, value2 and value3 the lower-left corner x0,
// y0. cells and value_index are range matrices of rows 0 ... nrows and columns 0 ... ncols (of which
// the first nrows x ncols are used); a cell is defined above ZEL_PRESENT_LIMIT.
struct pp_dtm_index {
    int32_t ncols = 0;
    int32_t nrows = 0;
    double value1 = 0;
    double value2 = 0;
    double value3 = 0;
    float** cells = nullptr;
    int** value_index = nullptr;  // the value class of each cell, 0 ... 11, -1 where undefined
};

ZELCOMMON_API int pp_write_dtm_index(const char* path, const pp_dtm_index* index);
// Allocates cells at 3006 and value_index at the end tag, whose classes it computes. 1; 42, 40, 44,
// 47; 40 for cells before both counts; 48 for counts beyond the file or no cells at all; 51.
ZELCOMMON_API int pp_read_alloc_dtm_index(const char* path, pp_dtm_index* index);
// The twelve value classes of the defined cells, by their sorted values (value_index is allocated
// when it is null): 1, or 51. With no defined cell every class is -1.
ZELCOMMON_API int dtm_index_set_value_index(pp_dtm_index* index);
// Frees both matrices and nulls them (the sizes stay).
ZELCOMMON_API void dtm_index_release_param(pp_dtm_index* index);

// ---- 3-D polylines (7004 count, 7005, then per line 7001 count, 7003 name, 7002 points) -----------

ZELCOMMON_API int pp_write_3d_polylines(const char* path, int count, const Cp_list_dbl3* lines);
// Replaces the set's lines (each with its extent) and computes the set's range: 1; 42, 40, 44, 47,
// 48; 41 for a short name record; 51 (count 0) when the lines cannot be had.
ZELCOMMON_API int pp_read_3d_polylines(const char* path, Cpp_3d_plines* set);
// One line on the caller's stream: its three records. Writing: 1, or 41 after closing the stream.
// Reading replaces the line's points: 1; 40 short (the stream closed); 41 a short name; 47 another
// tag (the stream left open); 48; 51.
ZELCOMMON_API int pp_write_single_3d_polyline(FILE* stream, const Cp_list_dbl3* line);
ZELCOMMON_API int pp_read_single_3d_polyline(FILE* stream, Cp_list_dbl3* line, int order);

// ---- render parameters (2044) -------------------------------------------------------------------

inline constexpr int ZEL_DTM_TEXT_SIZE = 256;
inline constexpr int ZEL_DTM_NAME_SIZE = 32;

// The model a view belongs to.
struct _zel_model_names_ {
    char job_name[ZEL_DTM_NAME_SIZE] = {};
    char job_directory[ZEL_DTM_TEXT_SIZE] = {};
    char model_name[ZEL_DTM_NAME_SIZE] = {};
};

// A DTM data set: its kind (210 TIN, 211 lattice; -1 none), where it is and its base name.
struct pp_dtm_definition {
    int32_t kind = -1;
    char drive[ZEL_DTM_TEXT_SIZE] = {};
    char directory[ZEL_DTM_TEXT_SIZE] = {};
    char name[ZEL_DTM_NAME_SIZE] = {};
};

// A rendered 3-D view of a DTM.
struct _render_view_params_ {
    double theta = 0, phi = 0, radius = 0;
    Cp_dbl3 vref;
    double vref_z = 0;
    double angle = 0;
    double z_magnif = 0;
    double exp_distance = 0;
    double screen_size = 0;
    Cp_dbl3 light_src;
    double shade_factor[3] = {};
    int32_t shade_nvalue = 0;
    int32_t block_mode = 0;
};

// The names only when the job name is not empty, the DTM only when its kind is not -1; each group's
// values are printed on standard output as written ("W_RENDER --> ...").
ZELCOMMON_API int pp_write_render_params(const char* path, const _zel_model_names_* names, const pp_dtm_definition* dtm,
                                         const Cp_dbl3* pmin, const Cp_dbl3* pmax, const _render_view_params_* view);
// Clears the names and the DTM's name and directory and sets its kind -1 first; at the end tag
// prints "R_RENDER---->" and a line per value on standard output.
ZELCOMMON_API int pp_read_render_params(const char* path, _zel_model_names_* names, pp_dtm_definition* dtm,
                                        Cp_dbl3* pmin, Cp_dbl3* pmax, _render_view_params_* view);
