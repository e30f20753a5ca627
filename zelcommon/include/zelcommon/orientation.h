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
#include "zelcommon/export.h"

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
