#pragma once
// 3-D vectors on Cp_dbl3, products of row-pointer matrices, the LU decomposition and inverse,
// polar forms, the image transform fixed by two point pairs, and small numeric helpers.
// Matrices are row-pointer arrays of doubles indexed [row][column]; the caller owns them.

#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// ---- vectors (results have id 0 unless stated) ----
ZELCOMMON_API Cp_dbl3 ZelVectorDiff3(const Cp_dbl3* a, const Cp_dbl3* b);  // b - a
ZELCOMMON_API double ZelNolm3(const Cp_dbl3* v);
ZELCOMMON_API double ZelInnerProduct3(const Cp_dbl3* a, const Cp_dbl3* b);
ZELCOMMON_API Cp_dbl3 ZelOuterProduct3(const Cp_dbl3* a, const Cp_dbl3* b);  // a x b
// (cos e cos a, cos e sin a, sin e), unit length, id 1.
ZELCOMMON_API Cp_dbl3 ZelUnitVector3(double azimuth, double elevation);
// The unit vector from a to b with id 1; coinciding points give id 0 and unset coordinates.
ZELCOMMON_API Cp_dbl3 ZelUnitVector3(const Cp_dbl3* a, const Cp_dbl3* b);
// Sum of p_i x p_(i+1) around the polygon: twice its vector area, not normalised.
ZELCOMMON_API Cp_dbl3 ZelPolygonNormalVector3(int n, const Cp_dbl3* points);
// -2 for fewer than three vertices; for three ZelFacetDirection; otherwise the sign (1, -1, 0)
// of N . (view - p0) with N the polygon normal above.
ZELCOMMON_API int ZelPolygonDirection(const Cp_dbl3* view, int n, const Cp_dbl3* points);
ZELCOMMON_API Cp_dbl3 zel_cube_center(const Cp_dbl3* a, const Cp_dbl3* b);
ZELCOMMON_API Cp_dbl2 zel_rectangle_center(const Cp_dbl2* a, const Cp_dbl2* b);

// ---- matrices ----
ZELCOMMON_API double TwoDet(double m[2][2]);
// C = A B for n x n matrices (C must not be A or B).
ZELCOMMON_API void pp_product_sqr_mtx(int n, double** a, double** b, double** c);
// C (rows x columns) = A (rows x inner) B (inner x columns); 1.
ZELCOMMON_API int pp_matrix_product(double** a, double** b, double** c, int rows, int inner, int columns);
// B[j][i] = A[i][j], B columns x rows; 1.
ZELCOMMON_API int ppt_matrix_transpose(int rows, int columns, double** a, double** b);
ZELCOMMON_API Cp_dbl2 pp_product_dbl2_mtx(const Cp_dbl2* p, double** m);
ZELCOMMON_API Cp_dbl3 pp_product_dbl3_mtx(const Cp_dbl3* p, double** m);
ZELCOMMON_API Cp_dbl3 pp_product_invs_dbl3_mtx(const Cp_dbl3* p, double** m);  // M^T p
// LU decomposition in place with implicit row scaling and partial pivoting recorded in perm (the
// rows stay where they are); returns the determinant, 0 for a singular matrix.
ZELCOMMON_API double DoubleMatrixLu(int n, double** a, int* perm);
// Writes the inverse of A (unchanged) to ainv and returns det A; 0 (ainv untouched) when A is
// singular or memory runs out.
ZELCOMMON_API double DoubleMatrixInverse(int n, double** a, double** ainv);

// The inverse of a 2 x 3 affine matrix into another; 1, or 0 (out untouched) when
// a00 a11 - a01 a10 is 0.
ZELCOMMON_API int pp_invs_affin_mtx(double** in, double** out);
// Solves a x + b y = -c1, d x + c y = -c2; both outputs ZEL_UNSET when a c - b d = 0.
ZELCOMMON_API void solve_renritsu_nigen(double a, double b, double c1, double d, double c, double c2, double* x,
                                        double* y);

// ---- polar forms ----
struct _double_polar_2_ {
    int32_t id = 0;
    double angle = 0.0;  // radians, 0 .. 2pi
    double cosine = 0.0;
    double sine = 0.0;
    double distance = 0.0;
};

// The viewing form of a 3-D direction at the reference distance 201.
struct _double_polar_3_ {
    int32_t id = 0;
    double azimuth = 0.0;      // radians, 0 .. 2pi
    double dx_201 = 0.0;       // dx / 201
    double dy_201 = 0.0;       // dy / 201
    double elevation = 0.0;    // radians
    double ratio_201_l = 0.0;  // 201 / L
    double dz_201 = 0.0;       // dz / 201
    double l = 0.0;            // sqrt(dz^2 + 201^2)
};

class ZELCOMMON_API Cp_Plr3 {
public:
    int32_t id;
    double azimuth;
    double elevation;
    double distance;
    double cos_azimuth;
    double sin_azimuth;
    double cos_elevation;
    double sin_elevation;

    Cp_Plr3();
    void Set(double azimuth_, double elevation_, double distance_);
};

// Direction and distance of a seen from b. Coinciding points give the angle -pi/2, sine -1 and
// distance 0.
ZELCOMMON_API _double_polar_2_ PointToPolar2(const Cp_dbl2* a, const Cp_dbl2* b);
ZELCOMMON_API Cp_dbl2 PolarToPoint2(const Cp_dbl2* origin, const _double_polar_2_* polar);
// The viewing form of a - b.
ZELCOMMON_API _double_polar_3_ ViewPointToPolar(const Cp_dbl3* a, const Cp_dbl3* b);
// Its inverse: origin + (dx, dy, dz).
ZELCOMMON_API Cp_dbl3 ViewPolarToPoint(const Cp_dbl3* origin, const _double_polar_3_* polar);

// ---- image transforms ----
struct _orvane_image_transform_parameters_ {
    double rotation = 0.0;  // radians
    double x_scale = 0.0;
    double y_scale = 0.0;
    double x_offset = 0.0;
    double y_offset = 0.0;
    double a[6] = {0, 0, 0, 0, 0, 0};  // x' = a0 x + a1 y + a2, y' = a3 x + a4 y + a5
    double b[6] = {0, 0, 0, 0, 0, 0};  // the inverse in the same form
};

// The similarity (one scale, a rotation, offsets) that maps s1 to t1 and s2 to t2; 1, or 0 when
// s1 = s2 or t1 = t2.
ZELCOMMON_API int ppa_get_img_trans(const Cp_dbl2* t1, const Cp_dbl2* s1, const Cp_dbl2* t2, const Cp_dbl2* s2,
                                    _orvane_image_transform_parameters_* params);
ZELCOMMON_API int ppa_get_imgloc_trans(const Cp_int2* t1, const Cp_int2* s1, const Cp_int2* t2, const Cp_int2* s2,
                                       _orvane_image_transform_parameters_* params);
// Forward and inverse affine of x and y (out's id untouched); 1.
ZELCOMMON_API int ppa_img_trans_point(const Cp_dbl2* in, Cp_dbl2* out,
                                      const _orvane_image_transform_parameters_* params);
ZELCOMMON_API int ppa_img_invs_trans_point(const Cp_dbl2* in, Cp_dbl2* out,
                                           const _orvane_image_transform_parameters_* params);
// The same on integer locations, the results truncated toward zero; 1.
ZELCOMMON_API int ppa_img_trans_loc(const Cp_int2* in, Cp_int2* out, const _orvane_image_transform_parameters_* params);
ZELCOMMON_API int ppa_img_invs_trans_loc(const Cp_int2* in, Cp_int2* out,
                                         const _orvane_image_transform_parameters_* params);
// p turned by -angle about the origin, id 0.
ZELCOMMON_API Cp_dbl2 ppa_rotate_point(const Cp_dbl2* p, double angle);

// ---- numeric helpers ----
ZELCOMMON_API int is_integer_power2(int n);      // k for n = 2^k, else -1
ZELCOMMON_API int find_included_power2(int n);   // largest power of two <= n; -1 for n <= 0
ZELCOMMON_API int find_including_power2(int n);  // smallest power of two >= n; 1 for n <= 1; -1 above 2^30
// floor(v + 0.5), held to the int range.
ZELCOMMON_API int pp_round_off_flt(float v);
ZELCOMMON_API int pp_round_off_dbl(double v);
ZELCOMMON_API unsigned char dbl3_comp(const Cp_dbl3* a, const Cp_dbl3* b);  // 1 when exactly equal
ZELCOMMON_API double int2_distance(const Cp_int2* a, const Cp_int2* b);
ZELCOMMON_API double dbl2_distance(double x1, double y1, double x2, double y2);
ZELCOMMON_API double dbl2_distance(const Cp_dbl2* a, const Cp_dbl2* b);
ZELCOMMON_API double dbl2_distance(const Cp_dbl3* a, const Cp_dbl3* b);  // planar
// Linear interpolation between va at a and vb at b; ZEL_UNSET when a = b.
ZELCOMMON_API double value_segment(int a, int b, double va, double vb, int t);
ZELCOMMON_API double value_segment(int a, int b, int va, int vb, int t);
// By the x position of q between p1 and p2 (by y when they share x); ZEL_UNSET when they coincide.
ZELCOMMON_API double value_segment(const Cp_dbl2* p1, const Cp_dbl2* p2, double va, double vb, const Cp_dbl2* q);
// 1 when x0 <= x < x1 and y0 <= y < y1.
ZELCOMMON_API int check_position(double x, double y, double x0, double y0, double x1, double y1);
ZELCOMMON_API void pp_tri_minimax(const Cp_dbl2* a, const Cp_dbl2* b, const Cp_dbl2* c, double* xmin, double* ymin,
                                  double* xmax, double* ymax);
// The first three points of the array.
ZELCOMMON_API void pp_tri_minimax3(const Cp_dbl3* abc, double* xmin, double* ymin, double* zmin, double* xmax,
                                   double* ymax, double* zmax);
ZELCOMMON_API void RenderRectangleMinimax(const Cp_int2* corners, int* xmin, int* ymin, int* xmax, int* ymax);
// Planar box of n points (x and y only, ids untouched); 1, or 0 for n <= 0 (nothing read).
ZELCOMMON_API unsigned char ZelPlaneMiniMax3(int n, const Cp_dbl3* points, Cp_dbl3* min, Cp_dbl3* max);
// Scales the planar box about its centre; 1.
ZELCOMMON_API unsigned char ExpandRectangle(Cp_dbl2* min, Cp_dbl2* max, double factor);
// sqrt((dx^2 + 4 dy^2) / 4) truncated toward zero.
ZELCOMMON_API int GetEllipseSize(const Cp_dbl2* a, const Cp_dbl2* b);
// order[i] = i, then pp_int_qsx over 0 .. n-1.
ZELCOMMON_API void pp_int_array_qsort(int* values, int n, int* order);
// The Hoare quicksort of DoubleQsx on ints, every exchange applied to order as well.
ZELCOMMON_API void pp_int_qsx(int* values, int lo, int hi, int* order);
