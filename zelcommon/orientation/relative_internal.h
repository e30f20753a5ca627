#pragma once
// Internal: the pieces of relative orientation that its stages share.
#include "orientation/rotations.h"
#include "zelcommon/orientation.h"

namespace orient {

// R1 = Py(phi1) Pz(kappa1) and R2 = Px(omega2) Py(phi2) Pz(kappa2) (rotations.h).
Mat3 left_rotation(double phi1, double kappa1);
Mat3 right_rotation(double omega2, double phi2, double kappa2);

// The rays ql (xl, yl, -fl) from (0, 0, 0) and qr (xr, yr, -fr) from (1, 0, 0) in the base frame,
// met in its x-z plane (along the base, where the intersection is well conditioned): the point b
// and the y-parallax (left minus right) in base units. False for zero x-parallax.
bool intersect_base(const Mat3& ql, const Mat3& qr, double fl, double fr, double xl, double yl, double xr, double yr,
                    double* b, double* y_parallax);
// The same point in the model frame: m = CL + R'L QL^T b.
bool intersect_model(const _Relative_Ori& ori, double fl, double fr, double xl, double yl, double xr, double yr,
                     double* m, double* y_parallax);

// One run of the strict adjustment from start angles (phi1, kappa1, omega2, phi2, kappa2; radians).
struct StrictRun {
    // 1 converged; -1 not in 20 iterations; -2 fewer than five points; -5 a singular system; -6 memory
    int status = 0;
    int iteration = 0;
    double angles[5] = {};
    double sigma = 0.0;  // of the last iteration
};
StrictRun strict_adjustment(const double* focal, const Cp_list_dbl2& left, const Cp_list_dbl2& right,
                            const double* start);

// Stage 3 as a whole: the adjustment from start (none when stage 2 gave nothing) and from level
// photographs turned to the mean parallax direction, the better converged run kept; then the
// y-parallaxes, the model geometry, the stored record and the mirror step. Stage 3's result.
int finish_relative(const double* focal, const Cp_list_dbl2& left, const Cp_list_dbl2& right, _Relative_Ori* ori,
                    _Y_Parallax* ypar, const double* start);

}  // namespace orient
