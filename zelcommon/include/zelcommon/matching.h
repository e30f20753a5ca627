#pragma once
// Stereo matching support: correlation coefficients of 8-bit windows, the point matching grid, and
// the geometry of interval matching (interval relations, chains of matched pairs, their outlines,
// the ground grid they fill, a median filter of height grids) and the polylines of meta text files.
// The search for corresponding points itself belongs to the applications.
//
// Sums of pixel values, their squares and products are formed exactly in 64-bit integers; every
// coefficient is then taken from a closed form of those sums, so a flat window gives exactly 0 and
// a window against itself exactly 1. When the root in a denominator is not positive, 1e-6 stands
// in its place.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/matching_files.h"
#include "zelcommon/orientation.h"
#include "zelcommon/platform_types.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/terrain_files.h"
#include "zelcommon/tiled_image.h"
#include "zelcommon/value_types.h"

// ---- correlation ------------------------------------------------------------------------------------
// Windows are row pointers, element [row][column].

// mean = sum / N and spread = sum of squared deviations (not divided), N = width * rows. Returns 1.
ZELCOMMON_API int pm_corr_image_stat(unsigned char** w, int width, int rows, double* mean, double* spread);
// The normalised cross-correlation of two windows of one size.
ZELCOMMON_API double pm_corr_const_norm(unsigned char** a, unsigned char** b, int width, int rows);
// The same with a's spread given by the caller (its mean cancels).
ZELCOMMON_API double pm_corr_const_norm2(unsigned char** a, unsigned char** b, int width, int rows, double ma,
                                         double sa);
// Without removal of the means: sum ab / sqrt(sum b^2 * sum a^2).
ZELCOMMON_API double pm_corr_const_nonorm(unsigned char** a, unsigned char** b, int width, int rows);

// The template t against the search image s placed at (row y0, column x0). The template is
// addressed [column][row] relative to the search image: t holds n rows of m values, and t[j][i]
// pairs with s[y0 + i][x0 + j], so the placement covers m rows and n columns of s (pass a window
// cut from an image transposed). Positions outside the search image count with the value 0. mt and
// st are the template's mean and spread as pm_corr_image_stat gives them for n rows of m values.
ZELCOMMON_API double pm_corr_const0(unsigned char** s, unsigned char** t, int n, int m, int search_width,
                                    int search_rows, int x0, int y0, double mt, double st);
// The same placement without removal of the means, et = sum of t^2.
ZELCOMMON_API double pm_corr_const1(unsigned char** s, unsigned char** t, int n, int m, int search_width,
                                    int search_rows, int x0, int y0, double et);

// ---- the point matching grid ------------------------------------------------------------------------

// v rounded up to a multiple of f = 2^(nstep - 1) (1 when nstep <= 1), at least f; -1 when that
// does not fit an int.
ZELCOMMON_API int pm_adjust_value_nstep(int v, int nstep);
// The matching grid of the area into params. lower and upper each hold the left and then the
// right image point (rectified photo coordinates) of the area's lower and upper corner; with flag
// 0 the corners already in params are used. 1; 2 when no grid can be made: a lattice size that is
// not a positive number, a corner without a finite ground point, a side not longer than the
// lattice size, 3 rows or columns or fewer, or counts beyond an int.
ZELCOMMON_API int zel_pmatch_points(int flag, Cp_dbl2* lower, Cp_dbl2* upper, _zel_pmatch_params_* params,
                                    C_mdl_info* model);
// Entry points of a search the applications provide: they compute nothing and return 0.0.
ZELCOMMON_API double pm_search_point(unsigned char** search, int search_width, int search_rows, unsigned char** templ,
                                     int templ_width, int templ_rows, CRect* area, Cp_int2* best, int flags);
ZELCOMMON_API double pm_pyramid_pmatch(unsigned char*** left_pyramid, unsigned char*** right_pyramid,
                                       Cp_int2* left_sizes, Cp_int2* right_sizes, _zel_pmatch_params_* params,
                                       Cp_int2* out);

// ---- intervals ----------------------------------------------------------------------------------------
// An interval's values are: a leading int not used here, start column, end column, length. A common
// interval's members are used as: first the id (negative: not valid), intervals the left and right
// interval, points model start, model end, ground start, ground end, extras the ground length and
// the slope (radians).

inline constexpr int ZEL_INTV_BEFORE = 1002;          // b ends before a starts
inline constexpr int ZEL_INTV_AFTER = 2002;           // b starts after a ends
inline constexpr int ZEL_INTV_B_COVERS_A = 3002;      // out = b.length - a.length
inline constexpr int ZEL_INTV_A_COVERS_B = 4002;      // out = a.length - b.length
inline constexpr int ZEL_INTV_OVERLAPS_START = 5002;  // b overlaps a's start; out = b.end - a.start
inline constexpr int ZEL_INTV_OVERLAPS_END = 6002;    // otherwise; out = a.end - b.start

// The relation of b to a. Equal ends count as covering: b covers a when b.start <= a.start and
// a.end <= b.end (tested first, so identical intervals are 3002), a covers b when a.start <=
// b.start and b.end <= a.end, b overlaps a's start when b.start < a.start <= b.end < a.end.
ZELCOMMON_API int IntervalsRelation(const _int_match_interval_* a, const _int_match_interval_* b, int* out);
// 1 when a and b count as the same run by the overlap ratio (d1337); an interval whose length is
// not positive never does.
ZELCOMMON_API int IntervalDuplication(const _int_match_parameters_* params, const _int_match_interval_* a,
                                      const _int_match_interval_* b);
// 1 when q may follow p in a chain: q valid, both sides duplicates, slopes within d1335, ground
// lengths within the ratio d1336 and the difference d1334.
ZELCOMMON_API int ConnectInterval(const _int_match_parameters_* params, const _int_match_common_interval_* p,
                                  const _int_match_common_interval_* q);
// The 3-D segment of a matched pair on image row `row`, from the two images' legacy headers: 1; 0
// when a header cannot be made or the rays of either end do not meet (the entry's id is then -1).
ZELCOMMON_API int CommonIntervalModel(const _int_match_parameters_* params, int row, C_mdl_info* model,
                                      const _old_brenn_image_header_ heads[2], _int_match_common_interval_* entry);

// ---- chains -----------------------------------------------------------------------------------------
// A chain is a pair entry of the results: `first` holds the line numbers and `second` the positions
// within the line of its members. Members are checked against the results (a line below count, a
// position below that line's count); a chain with a bad member is refused as the functions say.

// The 3-D length of one edge of a chain (ground ends when side != 0, else ground starts); 0 for
// fewer than two members or a bad member.
ZELCOMMON_API double interval_edge_size(int count, const int* positions, const int* line_numbers,
                                        const _auto_poly_results_* results, int side);
// The box of the ground starts and ends of every member of every chain: 1; 0 without any member
// (outputs untouched); 48 for a bad member (outputs untouched).
ZELCOMMON_API int interval_ground_range(const _auto_poly_results_* results, Cp_dbl3* min, Cp_dbl3* max);
// Generalises (tolerance) and smooths (angle) one edge of a chain and writes it back: the number of
// points kept; -1 for fewer than two valid members, a bad member, or a failed step.
ZELCOMMON_API int interval_edge_screening(int count, const int* positions, const int* line_numbers,
                                          _auto_poly_results_* results, int side, double tolerance, double angle);
// 1 when p lies in the chain's outline (its ground starts, then its ground ends backwards), else 0.
// Note the order of the arrays.
ZELCOMMON_API int point_in_interval(const Cp_dbl2* p, int count, const int* line_numbers, const int* positions,
                                    const _auto_poly_results_* results);

struct _poly_line_ {
    int32_t kind = 0;  // not set here
    int32_t count = 0;
    Cp_dbl3* points = nullptr;  // malloc'd
};

struct _poly_line_set_ {
    int32_t count = 0;
    _poly_line_* entries = nullptr;  // malloc'd
};

// One closed outline of 2n points per chain: 1; 51 without memory (what was built stays); 48 for a
// bad member (the set untouched).
ZELCOMMON_API int ap_results_to_pline_set(const _auto_poly_results_* results, _poly_line_set_* set);
// Frees the points of every entry and the entries, and nulls them. Returns 1.
ZELCOMMON_API int pe_release_polyline_set(_poly_line_set_* set);

// ---- ground grids -----------------------------------------------------------------------------------
// A grid is row pointers, grid[row][column]; node (r, k) lies at (origin_x + k pitch_x,
// origin_y - r pitch_y). Values above -99999989.0 are defined.

// Every node to the highest of the chains' triangles over it: 1; 51 without memory; 48 for a bad
// member (the grid untouched). Progress on standard output.
ZELCOMMON_API int connected_intvs_ground_pix(const _grid_dtm_head_* head, double** grid,
                                             const _auto_poly_results_* results);
// Median of the defined values of a window (width x height, each taken as size div 2 on each side;
// sizes below 1 count as 1); bands the window does not fit are copied. in and out must differ. 1, or
// 51 without memory.
ZELCOMMON_API int dtm_median_filter(int rows, int columns, double** in, double** out, int window_width,
                                    int window_height);
// The number of defined values.
ZELCOMMON_API int dtm_valid_grid(int rows, int columns, double** grid);

// ---- meta text files --------------------------------------------------------------------------------

// Reads one polyline (after its 4001 line) into list: 1 at its 4002 or at the end of the file; 0
// without memory or when a point cannot be added (a 4006 line short of its fields). dimension, when
// given, receives the polyline's last dimension (2 or 3).
ZELCOMMON_API int meta_load_poly(FILE* stream, Cp_list_dbl3* list);
ZELCOMMON_API int meta_load_poly(FILE* stream, Cp_list_dbl3* list, int* dimension);
// Reads the file through: 1; 42 when it cannot be opened; 0 when a polyline cannot be read.
ZELCOMMON_API int meta_load_file(const char* path, int unused);
