// Relative orientation as a whole: points, the three stages and their failure reports.
#include "orientation/console.h"
#include "orientation/relative_internal.h"
#include "orientation/work_matrix.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

namespace {

// Runs a relative orientation from start to finish: it drops excluded point pairs, derives
// starting angles in the linear stages and hands both to the strict adjustment. The orientation
// record carries the angles between stages in degrees, while the adjustment starts from radians. A
// linear failure other than lack of memory does not end the run, but its code is what the caller
// gets if the adjustment fails too.
const char* strict_failure_message(int code)
{
    switch (code) {
        case -1:
            return "厳密相互標定: 収束しなかった\a\n";
        case -2:
            return "厳密相互標定: 点数が足りない\a\n";
        case -3:
            return "厳密相互標定: rela_rot_mirror_reversの失敗\a\n";
        case -6:
            return "厳密相互標定: 内部エラー\a\n";
        default:
            return "厳密相互標定: 原因不明の失敗\a\n";
    }
}

// The linear stages: 1 with the stage-2 angles in the record, else the code they end with.
int linear_stages(const Cp_list_dbl2& left, const Cp_list_dbl2& right, double* focal, _Relative_Ori* ori,
                  _Y_Parallax* ypar)
{
    const orient::WorkMatrix vectors(10, 10);
    if (!vectors.ok()) return ZEL_NO_MEMORY;
    int candidates = 0;
    if (rela_get_egn(left.count, left, right, focal, &ypar->threshold, vectors.get(), &candidates) != 1) return -2;
    if (candidates <= 0) return -2;
    // Each candidate takes three rows: 4 candidates need a 12 x 3 matrix.
    const orient::WorkMatrix matrices(3 * candidates, 3);
    if (!matrices.ok()) return -6;
    rela_egn_vector_to_mtx(candidates, vectors.get(), matrices.get());
    int accepted = 0, flag = 0;
    if (rela_get_rotation_mtx(candidates, &accepted, matrices.get(), ori, &flag) != 1 || flag != 1) return -3;
    ypar->candidates = candidates;
    ypar->accepted = accepted;
    return 1;
}

}  // namespace

int rela_rltv_calc(_orvane_camera_information_ left_camera, _orvane_camera_information_ right_camera, Cp_list_dbl2 left,
                   Cp_list_dbl2 right, _Relative_Ori* ori, _Y_Parallax* ypar, int* iterations)
{
    Cp_list_dbl2 l, r;
    // Holds references, so every return below frees whatever the two lists contain by then.
    struct Release {
        Cp_list_dbl2 &l, &r;
        ~Release()
        {
            l.release();
            r.release();
        }
    } release{l, r};
    const int n = rela_common_pnt_set(left, right, ypar, &l, &r);
    if (n < 0) return -6;
    if (n < 6) return -1;
    double focal[2] = {left_camera.focal_length, right_camera.focal_length};

    const int linear = linear_stages(l, r, focal, ori, ypar);
    // Codes -2 and -3 go on to the adjustment; only memory failures stop here.
    if (linear == ZEL_NO_MEMORY || linear == -6) return linear;
    // Without a decomposition the strict adjustment still runs from level photographs.
    double start[5];
    const double rad = 1.0 / orient::kDegreesPerRadian;
    if (linear == 1) {
        // The left omega is not among the five unknowns. A phi of 1.8 degrees becomes about
        // 0.0314.
        const double angles[5] = {ori->phi[0], ori->kappa[0], ori->omega[1], ori->phi[1], ori->kappa[1]};
        for (int i = 0; i < 5; ++i) start[i] = angles[i] * rad;
    }
    const int strict = orient::finish_relative(focal, l, r, ori, ypar, linear == 1 ? start : nullptr);
    *iterations = strict;
    // The caller's iteration count holds the negative strict code in this case.
    if (strict < 0) {
        if (linear != 1) return linear;
        orient::say(orient::out, "%s", strict_failure_message(strict));
        return -3;
    }
    return 1;
}
