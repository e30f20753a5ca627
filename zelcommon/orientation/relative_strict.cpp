// Stage 3 of relative orientation: the strict Gauss-Newton adjustment of the five angles, then the
// y-parallaxes, the model geometry and the mirror step.
#include <cmath>

#include "orientation/console.h"
#include "orientation/relative_internal.h"
#include "orientation/rotations.h"
#include "orientation/work_matrix.h"
#include "zelcommon/angles.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

using orient::Mat3;
using orient::Vec3;

namespace {

// Inverts the matrix in place and multiplies; false (solution untouched) at a zero pivot.
bool solve_square(int n, double** matrix, const double* rhs, double* solution)
{
    if (!mtx_invers(matrix, n)) return false;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += matrix[i][j] * rhs[j];
        solution[i] = s;
    }
    return true;
}

}  // namespace

void rela_solve_simlt(int n, double** matrix, double* rhs, double* solution) { solve_square(n, matrix, rhs, solution); }

namespace orient {

Mat3 left_rotation(double phi1, double kappa1) { return passive_y(phi1) * passive_z(kappa1); }

Mat3 right_rotation(double omega2, double phi2, double kappa2)
{
    return passive_x(omega2) * passive_y(phi2) * passive_z(kappa2);
}

namespace {

constexpr int kMaxIteration = 19;        // iteration numbers above this end the adjustment
constexpr double kSigmaChange = 0.01;    // converged: sigma changes by less than 1 %
constexpr double kSmallestStep = 1e-10;  // converged too: no correction reaches this (radians)

}  // namespace

StrictRun strict_adjustment(const double* focal, const Cp_list_dbl2& left, const Cp_list_dbl2& right,
                            const double* start)
{
    StrictRun run;
    for (int i = 0; i < 5; ++i) run.angles[i] = start[i];
    const int n = left.count < right.count ? left.count : right.count;
    double sigma_prev = 1e20;
    const WorkMatrix a(n > 0 ? n : 1, 5);
    const WorkArray<double> b(n > 0 ? n : 1);
    if (!a.ok() || !b.ok()) {
        run.status = -6;
        return run;
    }
    for (int it = 0;; ++it) {
        double* x = run.angles;  // phi1, kappa1, omega2, phi2, kappa2
        const Mat3 r1 = left_rotation(x[0], x[1]), r2 = right_rotation(x[2], x[3], x[4]);
        const Mat3 d1[2] = {passive_y_d(x[0]) * passive_z(x[1]), passive_y(x[0]) * passive_z_d(x[1])};
        const Mat3 d2[3] = {passive_x_d(x[2]) * passive_y(x[3]) * passive_z(x[4]),
                            passive_x(x[2]) * passive_y_d(x[3]) * passive_z(x[4]),
                            passive_x(x[2]) * passive_y(x[3]) * passive_z_d(x[4])};
        say(out, "iteration %d....\r", it);
        if (n < 5) {
            say(out, "-> error : insufficient r.o points : %d\n", n);
            run.status = -2;
            return run;
        }
        for (int k = 0; k < n; ++k) {
            const Vec3 vl = {left.points[k].x, left.points[k].y, -focal[0]};
            const Vec3 vr = {right.points[k].x, right.points[k].y, -focal[1]};
            const Vec3 u = r1 * vl, w = r2 * vr;
            for (int p = 0; p < 2; ++p) {
                const Vec3 du = d1[p] * vl;
                a[k][p] = du[1] * w[2] - du[2] * w[1];
            }
            for (int p = 0; p < 3; ++p) {
                const Vec3 dw = d2[p] * vr;
                a[k][2 + p] = u[1] * dw[2] - u[2] * dw[1];
            }
            b[k] = -(u[1] * w[2] - u[2] * w[1]);
        }
        double d[5] = {}, sigma = sigma_prev;
        if (n == 5) {
            WorkMatrix sq(5, 5);
            if (!sq.ok()) {
                run.status = -6;
                return run;
            }
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) sq[i][j] = a[i][j];
            if (!solve_square(5, sq.get(), b.get(), d)) {
                run.status = -5;
                return run;
            }
        } else {
            const int rc = pp_solv_normal_eqn(n, 5, a.get(), b.get(), d, &sigma);
            if (rc != 1) {  // out of memory, or the points do not determine the angles
                run.status = rc == ZEL_NO_MEMORY ? -6 : -5;
                return run;
            }
        }
        double largest = 0.0;
        for (double c : d) largest = std::fmax(largest, std::fabs(c));
        const double change = std::fabs(sigma - sigma_prev) / sigma_prev;
        bool converged = n > 5 && change < kSigmaChange;
        if (!converged) {
            // On exact data sigma falls to rounding level and jitters there; a vanishing step
            // ends the adjustment as well (the step is applied).
            converged = largest < kSmallestStep;
            sigma_prev = sigma;
            for (int i = 0; i < 5; ++i) x[i] += d[i];
        }
        run.sigma = sigma;
        if (it > kMaxIteration) {
            say(out, "not converged after %d iteration....\n", it);
            run.status = -1;
            return run;
        }
        if (converged) {
            say(out, "\nSTRICT: ");
            say(out, "CONVERGED after %d / %d ITERATION with %f.\n", it, kMaxIteration + 1, change);
            run.status = 1;
            run.iteration = it;
            return run;
        }
    }
}

}  // namespace orient

int rela_strict_rotation_mtx(double* focal, Cp_list_dbl2 left, Cp_list_dbl2 right, _Relative_Ori* ori,
                             _Y_Parallax* ypar)
{
    const double r = 1.0 / orient::kDegreesPerRadian;
    const double start[5] = {ori->phi[0] * r, ori->kappa[0] * r, ori->omega[1] * r, ori->phi[1] * r, ori->kappa[1] * r};
    return orient::finish_relative(focal, left, right, ori, ypar, start);
}
