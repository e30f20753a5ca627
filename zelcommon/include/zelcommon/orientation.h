#pragma once
// Photogrammetric orientation: the numerical kernel, relative and absolute orientation of a
// stereo model, and the coordinate chain between image, photo, rectified, model and ground
// coordinates.
//
// Matrices are row-pointer arrays of doubles indexed [row][column] (dmatrix, strings_matrix.h).
// Angles are radians inside the computations and degrees in the records. The rotation
// conventions (active axis rotations of the angle decomposition, passive ones of relative
// orientation) are written down in orientation/rotations.h; in short, pp_rotmtx_to_angles finds
// r = Rx(omega) Ry(phi) Rz(kappa) with Rz(k) = (cos k, -sin k, 0), (sin k, cos k, 0), (0, 0, 1).
//
// The computations write their console diagnostics through one sink (below); nothing else here
// prints.
#include <cstdint>

#include "zelcommon/control_points.h"
#include "zelcommon/export.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/project_files.h"
#include "zelcommon/tiled_image.h"
#include "zelcommon/value_types.h"

// ---- console messages ---------------------------------------------------------------------------

inline constexpr int ZEL_ORIENT_STDOUT = 1;  // a message the computation writes to standard output
inline constexpr int ZEL_ORIENT_STDERR = 2;  // ... to standard error

// Receives every console message of the orientation computations, whole lines or pieces of them as
// the computation writes them, with the stream it would go to.
using zel_orient_message_sink = void (*)(int stream, const char* text, void* context);
// Sets the sink for the whole process (null: the default). Thread-safe.
ZELCOMMON_API void zel_set_orient_message_sink(zel_orient_message_sink sink, void* context);
// The default: the text on the stream it names.
ZELCOMMON_API void zel_orient_default_sink(int stream, const char* text, void* context);

// ---- numerics -----------------------------------------------------------------------------------

// Inverts the n x n matrix in place by Gauss-Jordan elimination, pivots on the diagonal in order
// (no exchanges): 1, or 0 at a zero pivot (the matrix is then partly transformed).
ZELCOMMON_API int mtx_invers(double** a, int n);
// The inverse of source (unchanged) into target, which receives the work matrix even when the
// inversion fails: mtx_invers' result, or 51.
ZELCOMMON_API int pp_invers_mtx(double** source, double** target, int n);
// Least squares a x ~ b (a is m x n) through the normal equations; sigma = sqrt(sum v^2 / (m - n))
// for m > n, else sqrt(sum v^2): 1; 0 for a singular normal matrix; 51.
ZELCOMMON_API int pp_solv_normal_eqn(int m, int n, double** a, double* b, double* x, double* sigma);
// Jacobi rotations on the symmetric n x n matrix a: its diagonal becomes the eigenvalues (in no
// order) and column j of v the eigenvector of a[j][j]. The number of rotations when the largest
// off-diagonal element fell below tolerance; -1 when it was below it before any rotation (v is the
// identity); 0 when max_rotations were made first.
ZELCOMMON_API int pp_get_egn_vector(int n, double** a, double** v, int max_rotations, double tolerance);
// The angle in (-pi, pi] of the cosine x and sine y, the mean of the estimates from both: 1, or 0
// (angle untouched) when (x, y) is not within 0.1 of the unit circle.
ZELCOMMON_API int pp_cossin_angle(double x, double y, double* angle);
// The three angles of a rotation matrix in degrees and the case of the decomposition:
// case 1 r = Rx(omega) Ry(phi) Rz(kappa) while |r[0][2]| is not within 0.2 of 1; else case 2
// r = Rz(kappa) Ry(phi) Rx(omega) while |r[2][0]| is not within 0.2 of 1; else case 3
// r = Ry(phi) Rx(omega) Rz(kappa). The middle angle's cosine stays 0.6 or more, so every rotation
// decomposes. 1, or 0 when r is no rotation (no pair of angles rebuilds it within 0.2).
ZELCOMMON_API int pp_rotmtx_to_angles(double** r, int* angle_case, double* kappa, double* phi, double* omega);

// ---- relative orientation -----------------------------------------------------------------------
//
// From photo coordinates of the same points in the left and right photograph (index-aligned lists)
// to the rotations R1 (left) and R2 (right) that take camera rays (x, y, -f) into the base frame
// (x along the base, base length 1). Three stages: the linear solution of the coplanarity condition
// (stage 1), its decomposition into five angles (stage 2), and a strict least-squares adjustment of
// the angles (stage 3), which also starts from level photographs turned to the mean parallax
// direction and keeps the better of its converged runs. The result fills a _Relative_Ori
// (project_files.h): rectification matrices R1, R2; model rotations I and R1^T R2; projection
// centres (0, 0, 0) and R1^T (1, 0, 0) in the model frame (the left camera's); the mean depth k of
// the points in the base frame (negative); base sign +1; and the angles of R1 and R2 from
// pp_rotmtx_to_angles.

inline constexpr double ZEL_YPARALLAX_UNUSED = 99999.0;

struct _Y_Parallax_entry {
    int32_t id = -1;  // negative: the point takes no part
    double value = ZEL_YPARALLAX_UNUSED;
};

// Y-parallaxes of the points, index-aligned with the point lists. entries is owned: allocated by
// rela_init_points or zel_alloc_yparallax, freed by zel_release_yparallax.
struct _Y_Parallax {
    int32_t count = 0;
    double threshold = 0;    // the eigenvalue threshold of stage 1
    int32_t candidates = 0;  // candidate matrices of stage 1
    int32_t accepted = 0;    // the 1-based candidate that stage 2 took
    double rms = 0;
    _Y_Parallax_entry* entries = nullptr;
};

// count entries (id -1, value 99999.0) in place of the old ones: 1, or 51 (count 0).
ZELCOMMON_API int zel_alloc_yparallax(_Y_Parallax* ypar, int count);
// Frees the entries, nulls them, zeroes the count; safe twice.
ZELCOMMON_API void zel_release_yparallax(_Y_Parallax* ypar);

// The whole relative orientation from index-aligned photo coordinate lists whose parallax entries
// say which points take part: 1 (stage 3's iteration count through iterations); -1 fewer than six
// points; -2 stage 1 failed or found no candidate; -3 no decomposition and no converged
// adjustment, or stage 3 failed; -6 out of memory for the points or candidates; 51 for the 10 x 10
// work matrix.
ZELCOMMON_API int rela_rltv_calc(_orvane_camera_information_ left_camera, _orvane_camera_information_ right_camera,
                                 Cp_list_dbl2 left, Cp_list_dbl2 right, _Relative_Ori* ori, _Y_Parallax* ypar,
                                 int* iterations);
// Pairs the lists by point id (pp_common_icp_list) into left_out and right_out and sets one
// parallax entry (id, 99999.0) per pair: 1 with six pairs or more, else 0; 51 out of memory.
ZELCOMMON_API int rela_init_points(Cp_list_dbl2 left, Cp_list_dbl2 right, _Y_Parallax* ypar, Cp_list_dbl2* left_out,
                                   Cp_list_dbl2* right_out);
// The points whose parallax entry has an id of 0 or more, in order (the others get 99999.0): their
// number (the count of both outputs), or -1 out of memory.
ZELCOMMON_API int rela_common_pnt_set(Cp_list_dbl2 left, Cp_list_dbl2 right, _Y_Parallax* ypar, Cp_list_dbl2* left_out,
                                      Cp_list_dbl2* right_out);
// Stage 1: the eigenvectors (columns of the 9 x 9 eigenvectors) of the coplanarity's normal
// matrix, from rays divided by their focal length, ascending by eigenvalue; the candidates are the
// eigenvalues up to threshold = 2n / 150^2 from the smallest, their vectors scaled by sqrt 2.
// candidates -2 when the matrix needed no rotation, 0 when the eigen-solver did not converge.
// 1; -1 fewer than six points; 51.
ZELCOMMON_API int rela_get_egn(int count, Cp_list_dbl2 left, Cp_list_dbl2 right, double* focal, double* threshold,
                               double** eigenvectors, int* candidates);
// Sorts the diagonal ascending, with the matching columns.
ZELCOMMON_API void rela_min_egn(int n, double** values, double** vectors);
// Candidate i (column i) becomes rows 3i .. 3i+2 of out: element (r, c) = component 3r + c. 1.
ZELCOMMON_API int rela_egn_vector_to_mtx(int n, double** eigenvectors, double** out);
// Stage 2: the first candidate that decomposes; the angle members then hold kappa1, phi1, 0 and
// kappa2, phi2, omega2 in degrees. 1 (flag 1 on success, else the last failed test's code), 51.
ZELCOMMON_API int rela_get_rotation_mtx(int candidates, int* accepted, double** matrices, _Relative_Ori* ori,
                                        int* flag);
// Stage 3 from the record's stage-2 angles (and the level start): the iteration count plus 1, or
// -1 not converged in 20 iterations, -2 fewer than five points, -3 the mirror step failed, -4 no
// mean depth, -5 the points do not determine the angles (a singular system), -6 out of memory.
ZELCOMMON_API int rela_strict_rotation_mtx(double* focal, Cp_list_dbl2 left, Cp_list_dbl2 right, _Relative_Ori* ori,
                                           _Y_Parallax* ypar);
// Y-parallaxes (fL + fR) q / 2 of the points into the parallax entries of id 0 or more, with
// q = (R1 vL)y / (R1 vL)z - (R2 vR)y / (R2 vR)z; extremes, RMS and the mean base-frame depth.
// 1, or -1 when the mean depth is below 0.0001 in magnitude.
ZELCOMMON_API int rela_get_yparallax(double* focal, Cp_list_dbl2 left, Cp_list_dbl2 right, double* largest,
                                     double* largest_normalised, double* smallest, double* smallest_normalised,
                                     double* rms, double* mean_depth, double** r1, double** r2, _Y_Parallax* ypar);
// The model geometry: sign -1 for a positive mean depth, +1 for a negative one; left rotation I,
// right R1^T R2; left centre 0, right centre sign (row 0 of R1).
ZELCOMMON_API void con1(double mean_depth, double* sign, double** rotation_left, double** rotation_right,
                        double* centre_left, double* centre_right, double** r1, double** r2);
// A negative base sign turns both rectifications half about the base-frame z axis (k and the sign
// change sign); then the angles of both rectification matrices. 1; 0 when a decomposition fails.
ZELCOMMON_API int rela_rot_mirror_revers(_Relative_Ori* ori);
ZELCOMMON_API double rela_calc_ypara(double* focal, Cp_dbl2* left, Cp_dbl2* right, _Relative_Ori* ori);
// Into the parallax entries (all points); the RMS, also stored.
ZELCOMMON_API double rela_calc_yparas(double* focal, Cp_list_dbl2 left, Cp_list_dbl2 right, _Relative_Ori* ori,
                                      _Y_Parallax* ypar);
// Space intersection in the base frame (rays R1 vL and R2 vR from (0, 0, 0) and (1, 0, 0)):
// point and y-parallax in base units; all unset at zero x-parallax.
ZELCOMMON_API void rela_get_mdl_coo(double xl, double yl, double xr, double yr, double* point, double* y_parallax,
                                    double focal_left, double focal_right, _Relative_Ori ori);
// Model coordinates (the model frame: the left camera's) of the points of positive parallax id into
// out's entries, index-aligned, weights 1; the others get coordinates 99999.0 and weights 0. out's
// count on entry is the capacity of its entries (-1 when it is below the parallax count); on return
// the number of points written, which is also the result.
ZELCOMMON_API int rela_get_model_coos(_orvane_camera_information_ left_camera, _orvane_camera_information_ right_camera,
                                      Cp_list_dbl2 left, Cp_list_dbl2 right, _orvane_ground_control_points_* out,
                                      _Relative_Ori ori, _Y_Parallax ypar);
// Angle of a cosine-sine pair (the mean of both estimates); the pair becomes that angle's cosine
// and sine. flag -11 (nothing changed) when the pair is 0.15 or more off the unit circle.
ZELCOMMON_API void rela_angle_adjust(double* cosine, double* sine, double* angle, int* flag);
// Inverts the matrix in place (mtx_invers) and multiplies.
ZELCOMMON_API void rela_solve_simlt(int n, double** matrix, double* rhs, double* solution);
// x held to [-1, 1].
ZELCOMMON_API double rela_trnc_value(double x);

// ---- absolute orientation -----------------------------------------------------------------------
//
// The similarity G = s R m + T from model to ground coordinates, fitted to control points known in
// both: the model points (Cpp_gcp, a model point takes part when its weight_x is not 0) and the
// ground points, matched by name. A ground point's weights decide its use: planimetric (wx, wy > 0,
// wz = 0), height (wx = wy = 0, wz > 0), full (all three > 0); others are not used. Then the
// exterior orientation of both photographs and the residuals at the ground points. Results of
// abso_ori_m43_start and abso_ori_svd_calc: 1; -1 too few control points; -2 M43 did not converge,
// or SVD found the systems inconsistent or the points on one line; -3 / -4 the left / right exterior
// rotation has no angles; -5 a fit failed (M43) or the eigen iteration failed (SVD); -6 out of
// memory.

// M43: alternating four-parameter planimetric fits and three-parameter height fits (two tilts and
// a shift), each about its points' centroid, until the rotations of a round are below 1e-7 rad.
// Needs two planimetric-or-full and three height-or-full points.
ZELCOMMON_API int abso_ori_m43_start(Cpp_gcp_list* ground, Cpp_gcp_list* model, _Relative_Ori* relative,
                                     _orvane_absolute_orientation_params_* params, Cpp_absolute_results* results);
// SVD: the closed form from three full points or more: scale = sum |Gi - cG| / sum |mi - cm|,
// R = U diag(1, 1, det(U V^T)) V^T from the SVD of the cross-covariance, T = cG - s R cm.
ZELCOMMON_API int abso_ori_svd_calc(Cpp_gcp_list* ground, Cpp_gcp_list* model, _Relative_Ori* relative,
                                    _orvane_absolute_orientation_params_* params, Cpp_absolute_results* results);

// Pairs the points and runs the iteration into [R | T] (3 x 4); scale 0 too few points, -1 no
// convergence, -2 a fit failed, else the scale. 1, or 51.
ZELCOMMON_API int abso_ori_m43_slv(double** transformation, Cpp_gcp_list* model, Cpp_gcp_list* ground, double* scale);
// The iteration over n pairs of kinds 1 planimetric, 2 height, 3 full; the translation in
// translation's x, y, z. 1, or 51.
ZELCOMMON_API int abso_ori_m43_adjust(int n, int* kinds, Cpp_gcp* model, Cpp_gcp* ground, double* scale,
                                      double** rotation, Cpp_gcp* translation);
// One planimetric fit X = a x + b y + c, Y = -b x + a y + d over the planimetric and full points;
// the model points are transformed in place, the increment S is the rotation part, (a, b, c, d)
// stay in column 4 of work (2n + 2 rows of 5). 1, or 0 (angle 999 for an impossible angle).
ZELCOMMON_API int abso_ori_m43_pln_adjust(double** work, double** increment, int n, int* kinds, Cpp_gcp* model,
                                          Cpp_gcp* ground, double* angle, double* scale_factor);
// One height fit Z - z = -p0 x + p1 y + p2 over the height and full points; the model points are
// rotated by the increment Q and shifted by p2 in place; (p0, p1, p2) stay in column 3 of work.
ZELCOMMON_API int abso_ori_m43_hgt_adjust(double** work, double** increment, int n, int* kinds, Cpp_gcp* model,
                                          Cpp_gcp* ground);
// R <- S R; T <- ds S T + t (kind 1) or S T + t (kind 2); another kind changes R only. 1.
ZELCOMMON_API int abso_ori_m43_updt(int kind, double** increment, double** rotation, double scale_factor,
                                    Cpp_gcp* translation_increment, Cpp_gcp* translation);
// Rows 0 .. n-1 become the normal equations [A^T A | A^T b] of the m observation rows [A | b]. 1.
ZELCOMMON_API int abso_ori_form_normal(double** matrix, int m, int n);
// Gaussian elimination without pivoting; the solution replaces column n. 0 (with a message) at a
// pivot of 1e-7 or less in magnitude, else 1.
ZELCOMMON_API int abso_ori_slv_normal(double** normal, int n);
// The angle of cosine c with the sign of s: 0 within 1e-7 of c = 1, pi within 1e-7 of c = -1, 999
// for |c| > 1, else +-acos c.
ZELCOMMON_API double abso_ori_chk_quad(double c, double s);

// Pairs the full points and fits: the scale, 0 with fewer than three pairs, -1 inconsistent or
// on one line, -2 the eigen iteration failed.
ZELCOMMON_API double abso_ori_svd_slv(double** transformation, Cpp_gcp_list* model, Cpp_gcp_list* ground);
// Centroids and the scale sum |Gi - cG| / sum |mi - cm| (0 when the model points coincide).
ZELCOMMON_API void abso_ori_svd_comscale(int n, Cpp_gcp* model, Cpp_gcp* ground, Cpp_gcp* model_centroid,
                                         Cpp_gcp* ground_centroid, double* scale);
// 1; 0 inconsistent (scale below 0.01) or on one line; -2 the eigen iteration did not converge.
ZELCOMMON_API int abso_ori_svd_adjust(int n, Cpp_gcp* model, Cpp_gcp* ground, double* scale, double** rotation,
                                      Cpp_gcp* translation);

// Exterior orientation: out's camera rotations are R times the model's, its projection centres
// s R C + T. 1.
ZELCOMMON_API int abso_conform_rela(double** transformation, double scale, _Relative_Ori* model, _Relative_Ori* out);
// One residual entry per ground point (ground minus transformed model point) and the statistics;
// an RMS over no points stays -1. 1, or 51.
ZELCOMMON_API int abso_ori_comp_residuals(_orvane_absolute_orientation_params_* params, Cpp_gcp_list* model,
                                          Cpp_gcp_list* ground, Cpp_absolute_results* results);

// ---- interior orientation -----------------------------------------------------------------------

// The least-squares affine from source to target points paired by id (for each target point, the
// first source point of its id): X = m00 x + m01 y + m02, Y = m10 x + m11 y + m12 into the 2 x 3
// matrix, sigma = sqrt(sum v^2 / (2n - 6)). 1; 0 with fewer than four pairs or no target point; 51.
ZELCOMMON_API int pp_get_param_affin(Cp_list_dbl2* source, Cp_list_dbl2* target, double** matrix, double* sigma);
ZELCOMMON_API int pp_get_param_affin(int count, Cp_dbl2* source, Cp_dbl2* target, double** matrix, double* sigma);
// The same fit for interior orientation: measured fiducial marks (source) to calibrated ones.
ZELCOMMON_API int pp_get_inner_affin(Cp_list_dbl2* source, Cp_list_dbl2* target, double** matrix, double* sigma);
// Radial distortion d(r) = k1 r + k3 r^3 + k5 r^5 + k7 r^7, least squares with weights 1/r;
// sigma = sqrt(sum v^2 / (n - 4)) over the samples (0 for four). 1; 51; 0 for a singular system.
ZELCOMMON_API int zel_radial_distort(int n, double* r, double* d, double* k1, double* k3, double* k5, double* k7,
                                     double* sigma);

// ---- model and ground ---------------------------------------------------------------------------

// G = s R m + T (id copied) and m = R^T (G - T) / s (id 0).
ZELCOMMON_API Cp_dbl3 pp_model_to_ground_xyz(Cp_dbl3* model, _orvane_absolute_orientation_params_* params);
ZELCOMMON_API Cp_dbl3 pp_ground_to_model_xyz(Cp_dbl3* ground, _orvane_absolute_orientation_params_* params);

// ---- control points into the model --------------------------------------------------------------

// The points of a and b with the same id (for each point of a in order, the first of b), into
// a_out and b_out (emptied first): their number, or -1 out of memory.
ZELCOMMON_API int pp_common_icp_list(Cp_list_dbl2 a, Cp_list_dbl2 b, Cp_list_dbl2* a_out, Cp_list_dbl2* b_out);
// The same by name (zel_control_names_equal); the outputs are replaced (released first).
ZELCOMMON_API int pp_common_icp_list2(Cpp_icp_list* a, Cpp_icp_list* b, Cpp_icp_list* a_out, Cpp_icp_list* b_out);
// Count 0; the storage stays. 1.
ZELCOMMON_API int clear_image_control_points(Cp_list_dbl2* list);

// ---- the stereo model and its coordinate chain --------------------------------------------------
//
// Coordinates of a model (left image 0, right image 1): image locations (Cp_int2, column and row),
// image coordinates (the plane of a stored image, by its header's origin and pixel size), photo
// coordinates (after interior orientation; a ray is (x, y, -f)), rectified photo coordinates (both
// photographs turned into the base frame, principal distance fL for both, corresponding points on
// equal y), model coordinates (the left camera's frame, base 1) and ground coordinates
// (G = s R m + T). Every conversion is a free function on a loaded model.

inline constexpr int ZEL_MODEL_NO_RELATIVE = 82;  // relative orientation file unreadable / missing
inline constexpr int ZEL_MODEL_NO_ABSOLUTE = 83;
inline constexpr int ZEL_CAMERA_UNREADABLE = 81;
inline constexpr int ZEL_MODEL_MESSAGE_SIZE = 1024;  // the buffer of pp_model_err_messages

// Everything about one loaded model. Copies share the heap members; func_release frees them.
class ZELCOMMON_API C_mdl_info {
public:
    int32_t header = 0;                     // not used by the computations
    _orvane_camera_information_ camera[2];  // of image 0 and 1; the focal length is what counts
    PPT_IMAGE_Head image[2];                // headers of the unrectified images
    PPT_IMAGE_Head rectified_image[2];      // ... of the rectified images
    int32_t rectified = 0;                  // 1 when both rectified headers could be read
    double** image_to_photo[2] = {};        // 3 x 4 allocated; rows 0-1, columns 0-2 used
    double** photo_to_image[2] = {};        // the inverses
    double spare[2] = {};                   // not used by the computations
    _Relative_Ori relative;
    _orvane_absolute_orientation_params_ absolute;
    double cr = 0;                           // principal distance of the rectified images: -fL
    double** ground_to_rectified = nullptr;  // G2R = QL R^T (4 x 4 allocated, 3 x 3 used)
    double** rectified_to_ground = nullptr;  // R2G = (s R) QL^T
    Cp_dbl3 exposure[2];                     // exposure stations, ids 0 and 1
    unsigned char reserved[2][112] = {};     // not used by the computations

    // The model of a job from its project files (job: the job file's path, with or without ".job";
    // left and right: the model's image names, or empty). 1; 11 when the file set or the model
    // definition is not found (or the images are not the model's); 82, 83 for the orientation
    // state; else read_model_data's code.
    int initialize_models(const char* job, const char* model, const char* left, const char* right);
    int initialize_models(const char* job, const char* model, const char* left, const char* right, C_mdl_files* files);
    // Images, cameras and orientations of a resolved file set: 1; 63 an image cannot be opened; 85
    // its header cannot be read or has no invertible affine; 60 no camera file; 81 the camera file
    // is unreadable; 82 / 83 the relative / absolute orientation file. Rectified images are read
    // when both are there.
    int read_model_data(C_mdl_files files);
    // Clears orientations and cameras and allocates what the record holds (once): 1; the clear
    // functions' first other code; 0 when an image header cannot be allocated; 51.
    int func_clear();
    // Frees everything the record holds; safe twice.
    void func_release();
    void func_set_exposure();
};

ZELCOMMON_API int is_model_rectified(C_mdl_info* model);
// The exposure stations; the left one's id becomes 1. 1.
ZELCOMMON_API int pp_exposure_coo(C_mdl_info* model, Cp_dbl3* left, Cp_dbl3* right);
// The camera of an image from its header's camera name (lower-cased, looked up without regard to
// ASCII case): 1; 63 the image cannot be opened; 85 its header cannot be read; 48 a camera name that
// is no plain file name; 60 no such camera file; 81 it cannot be read.
ZELCOMMON_API int pp_read_image_camera(const char* camera_directory, const char* image_path,
                                       _orvane_camera_information_* camera);
// The Japanese report of a model loading code into a buffer of ZEL_MODEL_MESSAGE_SIZE bytes.
ZELCOMMON_API void pp_model_err_messages(int code, C_mdl_files* files, char* buffer);

// Image <-> photo coordinates by the model's affines (index 0 or 1; ids copied), and by the affine
// held in an image header.
ZELCOMMON_API Cp_dbl2 pp_image_to_photo_xy(Cp_dbl2* image, C_mdl_info* model, int index);
ZELCOMMON_API Cp_dbl2 pp_photo_to_image_xy(Cp_dbl2* photo, C_mdl_info* model, int index);
ZELCOMMON_API void pp_image_coo_photo_coo(Cp_dbl2* in, Cp_dbl2* out, PPT_IMAGE_Head* head);
ZELCOMMON_API void pp_photo_coo_image_coo(Cp_dbl2* in, Cp_dbl2* out, PPT_IMAGE_Head* head);

// Rectification of image index (0 left; any other index the right camera with fR on the photo side,
// fL on the rectified side).
ZELCOMMON_API Cp_dbl2 pp_unrect_xy_rect_xy(C_mdl_info* model, Cp_dbl2* unrectified, int index);
// Rectified -> unrectified photo coordinates (id copied; -1 for an index other than 0 or 1).
ZELCOMMON_API Cp_dbl2 pp_rctd_xy_unrctd_xy(C_mdl_info* model, Cp_dbl2* rectified, int index);
ZELCOMMON_API Cp_dbl2 ppo_rectd_to_unrect_xy(C_mdl_info* model, Cp_dbl2* rectified, int index);
// ... and on to image coordinates of the unrectified image, and to its pixel (id 1 inside, -1
// outside or for another index).
ZELCOMMON_API Cp_dbl2 pp_rctd_xy_unrect_imgcoo(C_mdl_info* model, Cp_dbl2* rectified, int index);
ZELCOMMON_API Cp_int2 pp_rctd_xy_unrctd_imgloc(C_mdl_info* model, Cp_dbl2* rectified, int index);
// The right photo point of the left one's ray at the nominal rectified depth k.
ZELCOMMON_API Cp_dbl2 pp_unrectd_left_to_right_xy(Cp_dbl2* left, C_mdl_info* model);
ZELCOMMON_API Cp_dbl2 pp_rectd_left_to_right_xy(Cp_dbl2* left, C_mdl_info* model);

// Space intersection of unrectified photo coordinates into model coordinates, through the base
// frame: 1 with the point and the base-frame y-parallax; 0 at zero x-parallax (outputs unset).
ZELCOMMON_API int zel_mcoord_abs(double xl, double yl, double xr, double yr, double* model_point, double* y_parallax,
                                 C_mdl_info* model);
// The same on points: id 0, or -1 at zero x-parallax.
ZELCOMMON_API Cp_dbl3 pp_unrctd_xy_to_model_xyz(Cp_dbl2* left, Cp_dbl2* right, C_mdl_info* model, double* y_parallax);
// A rectified pair into the model: id 1, or -1 at zero x-parallax.
ZELCOMMON_API Cp_dbl3 pp_rctd_xy_to_model_xyz(Cp_dbl2* left, Cp_dbl2* right, C_mdl_info* model);
// Ground -> rectified pair: 0 for a point in the left camera's rectified plane, else 1 (ids stay).
ZELCOMMON_API unsigned char pp_ground_xyz_to_rctd_xy(C_mdl_info* model, Cp_dbl3* ground, Cp_dbl2* left, Cp_dbl2* right);
ZELCOMMON_API Cp_dbl3 pp_rctd_xy_to_ground_xyz(C_mdl_info* model, Cp_dbl2* left, Cp_dbl2* right);
// Model and ground of a rectified pair: 1, or 0 (ground id -1) at zero x-parallax.
ZELCOMMON_API int pp_rctd_xy_to_model_ground_xyz(C_mdl_info* model, Cp_dbl2* left, Cp_dbl2* right, Cp_dbl3* model_out,
                                                 Cp_dbl3* ground_out);
// Pixels of a ground point in both unrectified images (ids 1 inside, -1 outside): 1, or 0.
ZELCOMMON_API int pp_ground_xyz_both_image_locs(C_mdl_info* model, Cp_dbl3* ground, Cp_int2 locations[2]);
// One image that shows the ground point (rectified images when the model has them): 0 left, 1 right,
// -1 none (both outputs -1); first receives the row, second the column.
ZELCOMMON_API int pp_ground_xyz_image_loc(C_mdl_info* model, Cp_dbl3* ground, int* first, int* second);
// length f / (Tz - Z) and (Tz - Z) / f length, f the left focal length.
ZELCOMMON_API double pp_ground_to_photo_size(C_mdl_info* model, double length, double z);
ZELCOMMON_API double pp_photo_to_ground_size(C_mdl_info* model, double length, double z);

// Model coordinates of the ground control points from both images' points, by id: every ground
// entry whose id a common pair has gets that id, the pair's model point and weights 1; the others
// get unset coordinates and weights 0. The output (capacity: the ground list's count) takes the
// ground list's count.
ZELCOMMON_API void zel_input_mod_abs(C_mdl_info* model, Cp_list_dbl2* left, Cp_list_dbl2* right,
                                     _orvane_ground_control_points_* model_points,
                                     _orvane_ground_control_points_* ground);
// The same by name into a list that is replaced (released first) by one of the ground list's size.
ZELCOMMON_API void zel_input_model_coo_list(C_mdl_info* model, Cpp_icp_list* left, Cpp_icp_list* right,
                                            Cpp_gcp_list* model_points, Cpp_gcp_list* ground);
