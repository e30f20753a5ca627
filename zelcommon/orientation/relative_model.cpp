// The model of a relative orientation: y-parallaxes, depth, the model geometry, the mirror step and
// the intersection of rays in the base frame.
#include <cmath>

#include "orientation/console.h"
#include "orientation/relative_internal.h"
#include "orientation/rotations.h"
#include "zelcommon/angles.h"
#include "zelcommon/orientation.h"

using orient::Mat3;
using orient::operator*;
using orient::Vec3;

namespace {

// Carries a relative orientation from start angles to the stored record and intersects rays with
// it. finish_relative runs the strict adjustment, measures y-parallaxes and mean depth with the
// resulting rotations, lets con1 take the sign of the base from that depth, stores the record and
// last applies the mirror step, which may turn the stored matrices. The functions that read the
// record, such as rela_calc_ypara and intersect_model, need it filled first. The base has length
// 1, and rays point to negative z, as built below.
Vec3 ray(const Cp_dbl2& p, double focal) { return {p.x, p.y, -focal}; }

// Row pointers over a Mat3.
struct Rows {
    // m must be declared before p, whose pointers are taken from it. They point into this very
    // object, so a copy would still refer to the matrix of its source.
    Mat3 m;
    double* p[3];
    explicit Rows(const Mat3& a) : m(a), p{m[0].data(), m[1].data(), m[2].data()} {}
    double** get() { return p; }
};

}  // namespace

int rela_get_yparallax(double* focal, Cp_list_dbl2 left, Cp_list_dbl2 right, double* largest,
                       double* largest_normalised, double* smallest, double* smallest_normalised, double* rms,
                       double* mean_depth, double** r1_rows, double** r2_rows, _Y_Parallax* ypar)
{
    const Mat3 r1 = orient::from_rows(r1_rows), r2 = orient::from_rows(r2_rows);
    // The mean focal length turns the unit-free parallax q into p, in the units of the image
    // coordinates.
    const double half = (focal[0] + focal[1]) / 2.0;
    *largest = *largest_normalised = -99999999.0;
    *smallest = *smallest_normalised = 99999999.0;
    // Surplus points of the longer list have no partner and are ignored.
    const int n = left.count < right.count ? left.count : right.count;
    double sum_squares = 0.0, sum_depth = 0.0;
    int entry = 0;
    for (int k = 0; k < n; ++k) {
        // The points are those of the parallax entries that take part, in order.
        if (ypar && ypar->entries)
            while (entry < ypar->count && ypar->entries[entry].id < 0) ++entry;
        const Vec3 u = r1 * ray(left.points[k], focal[0]), w = r2 * ray(right.points[k], focal[1]);
        // Dividing by z carries both rays to one common plane, where a perfect pair has equal y.
        const double q = u[1] / u[2] - w[1] / w[2];
        const double p = half * q;
        if (ypar && ypar->entries && entry < ypar->count) ypar->entries[entry++].value = p;
        *largest = std::fmax(*largest, p);
        *smallest = std::fmin(*smallest, p);
        *largest_normalised = std::fmax(*largest_normalised, q);
        *smallest_normalised = std::fmin(*smallest_normalised, q);
        sum_squares += p * p;
        // Rays from x = 0 and x = 1 meet where z * (u0/u2 - w0/w2) = 1. Ratios of -0.5 on the left
        // and 0 on the right give a depth of -2, in front of cameras that look along negative z.
        sum_depth += -1.0 / (w[0] / w[2] - u[0] / u[2]);
    }
    *rms = n > 0 ? std::sqrt(sum_squares / n) : 0.0;
    if (ypar) ypar->rms = *rms;
    *mean_depth = n > 0 ? sum_depth / n : 0.0;
    // The negated test also rejects a NaN depth. With no points the mean is 0 and fails here as
    // well.
    if (!(std::fabs(*mean_depth) >= 0.0001)) {
        orient::say(orient::out, " -> error : z-centroid is zero in the model.\n\a");
        return -1;
    }
    return 1;
}

void con1(double mean_depth, double* sign, double** rotation_left, double** rotation_right, double* centre_left,
          double* centre_right, double** r1_rows, double** r2_rows)
{
    // A positive depth puts the points behind the cameras, so the base has to be reversed. At
    // exactly zero the sign is left as it was; rela_get_yparallax refuses such a depth beforehand.
    if (mean_depth > 0.0) *sign = -1.0;
    if (mean_depth < 0.0) *sign = 1.0;
    const Mat3 r1 = orient::from_rows(r1_rows), r2 = orient::from_rows(r2_rows);
    orient::to_rows(orient::identity3(), rotation_left);
    // The left camera becomes the model frame, so the right rotation is the one relative to it.
    orient::to_rows(orient::transpose(r1) * r2, rotation_right);
    for (int i = 0; i < 3; ++i) {
        centre_left[i] = 0.0;
        // The first row of R1 is the base direction seen from the left camera, R1^T (1, 0, 0).
        centre_right[i] = *sign * r1[0][i];
    }
}

int rela_rot_mirror_revers(_Relative_Ori* ori)
{
    // Reversing the first two rows is a half turn about z, so both matrices remain rotations. The
    // x-parallax changes sign, and the depth with it: 2 becomes -2. Setting the sign to 1 keeps a
    // second call from turning them back.
    if (ori->base_sign < 0.0) {
        ori->nominal_depth = -ori->nominal_depth;
        ori->base_sign = 1.0;
        for (double** m : {ori->rectification_left, ori->rectification_right})
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) m[r][c] = -m[r][c];
    }
    // The angles are always derived anew from the stored matrices, turned or not. If only the
    // right matrix fails, the left angles have already been replaced.
    int angle_case = 0;
    if (!pp_rotmtx_to_angles(ori->rectification_left, &angle_case, &ori->kappa[0], &ori->phi[0], &ori->omega[0]))
        return 0;
    if (!pp_rotmtx_to_angles(ori->rectification_right, &angle_case, &ori->kappa[1], &ori->phi[1], &ori->omega[1]))
        return 0;
    return 1;
}

// Same formula as in rela_get_yparallax, but with the matrices of the record. If the mirror step
// turned them, both y components are reversed and so is the sign of the parallax; its size and the
// rms stay the same.
double rela_calc_ypara(double* focal, Cp_dbl2* left, Cp_dbl2* right, _Relative_Ori* ori)
{
    const Vec3 u = orient::from_rows(ori->rectification_left) * ray(*left, focal[0]);
    const Vec3 w = orient::from_rows(ori->rectification_right) * ray(*right, focal[1]);
    return (u[1] / u[2] - w[1] / w[2]) * (focal[0] + focal[1]) / 2.0;
}

double rela_calc_yparas(double* focal, Cp_list_dbl2 left, Cp_list_dbl2 right, _Relative_Ori* ori, _Y_Parallax* ypar)
{
    const int n = left.count < right.count ? left.count : right.count;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double p = rela_calc_ypara(focal, &left.points[k], &right.points[k], ori);
        if (ypar && ypar->entries && k < ypar->count) ypar->entries[k].value = p;
        sum += p * p;
    }
    const double rms = n > 0 ? std::sqrt(sum / n) : 0.0;
    if (ypar) ypar->rms = rms;
    return rms;
}

bool orient::intersect_base(const Mat3& ql, const Mat3& qr, double fl, double fr, double xl, double yl, double xr,
                            double yr, double* b, double* y_parallax)
{
    const Vec3 al = ql * Vec3{xl, yl, -fl}, ar = qr * Vec3{xr, yr, -fr};
    const double den = al[0] * ar[2] - al[2] * ar[0];
    // Only an exact zero is refused. Nearly parallel rays give a very distant point, and on
    // failure the outputs are not written.
    if (den == 0.0) return false;
    // Solves z * (al0/al2 - ar0/ar2) = 1. For al = (0.5, 0, -1) and ar = (-0.5, 0, -1), den is -1,
    // z is -1 and x comes out as 0.5, midway along the base.
    const double z = al[2] * ar[2] / den;
    const double yl_at = al[1] * z / al[2], yr_at = ar[1] * z / ar[2];
    b[0] = al[0] * z / al[2];
    // The rays seldom meet exactly, so the point takes the mean of their y values and the
    // difference is handed back as the parallax.
    b[1] = (yl_at + yr_at) / 2.0;
    b[2] = z;
    *y_parallax = yl_at - yr_at;
    return true;
}

bool orient::intersect_model(const _Relative_Ori& ori, double fl, double fr, double xl, double yl, double xr, double yr,
                             double* m, double* y_parallax)
{
    const Mat3 ql = from_rows(ori.rectification_left);
    double b[3];
    if (!intersect_base(ql, from_rows(ori.rectification_right), fl, fr, xl, yl, xr, yr, b, y_parallax)) return false;
    // The transposed matrix takes the point from the base frame back to the left camera, and the
    // model rotation then takes it to the model frame.
    const Vec3 v = from_rows(ori.model_rotation_left) * transposed_times(ql, {b[0], b[1], b[2]});
    for (int i = 0; i < 3; ++i) m[i] = ori.centre_left[i] + v[i];
    return true;
}

void rela_get_mdl_coo(double xl, double yl, double xr, double yr, double* point, double* y_parallax, double focal_left,
                      double focal_right, _Relative_Ori ori)
{
    // The point is in the base frame, unlike those of rela_get_model_coos, which are in the model
    // frame.
    if (!orient::intersect_base(orient::from_rows(ori.rectification_left), orient::from_rows(ori.rectification_right),
                                focal_left, focal_right, xl, yl, xr, yr, point, y_parallax))
        point[0] = point[1] = point[2] = *y_parallax = ZEL_UNSET;
}

int rela_get_model_coos(_orvane_camera_information_ left_camera, _orvane_camera_information_ right_camera,
                        Cp_list_dbl2 left, Cp_list_dbl2 right, _orvane_ground_control_points_* out, _Relative_Ori ori,
                        _Y_Parallax ypar)
{
    // On entry the count of out is the room available, which must cover all the parallax entries.
    if (out->count < ypar.count || !out->entries) return -1;
    int written = 0;
    for (int i = 0; i < ypar.count; ++i) {
        _orvane_ground_control_point_& e = out->entries[i];
        // Written first, so that an entry passed over by a continue below keeps its id,
        // coordinates of 99999.0 and three zeros.
        e = {ypar.entries[i].id, 99999.0, 99999.0, 99999.0, 0.0, 0.0, 0.0};
        if (ypar.entries[i].id <= 0 || i >= left.count || i >= right.count) continue;
        // In the model frame, where the record's camera rotations and centres are.
        double m[3], yp;
        if (!orient::intersect_model(ori, left_camera.focal_length, right_camera.focal_length, left.points[i].x,
                                     left.points[i].y, right.points[i].x, right.points[i].y, m, &yp))
            continue;
        e = {ypar.entries[i].id, m[0], m[1], m[2], 1.0, 1.0, 1.0};
        ++written;
    }
    out->count = written;
    return written;
}

namespace orient {

namespace {

// Level photographs whose x axes turn to the mean parallax direction.
void level_start(const Cp_list_dbl2& left, const Cp_list_dbl2& right, double* start)
{
    const int n = left.count < right.count ? left.count : right.count;
    double dx = 0.0, dy = 0.0;
    for (int k = 0; k < n; ++k) {
        dx += left.points[k].x - right.points[k].x;
        dy += left.points[k].y - right.points[k].y;
    }
    // The sums have the same direction as the means. A parallax purely along y, such as (0, 10),
    // gives 90 degrees, and without points atan2(0, 0) gives 0.
    const double kappa = std::atan2(dy, dx);
    // The order is phi1, kappa1, omega2, phi2, kappa2: both photographs get the same kappa and no
    // tilt.
    const double angles[5] = {0.0, kappa, 0.0, 0.0, kappa};
    for (int i = 0; i < 5; ++i) start[i] = angles[i];
}

}  // namespace

// Returns the iteration number plus one on success. A negative result is the status of the
// adjustment, -4 for a depth near zero or -3 when the stored matrices yield no angles; in that
// last case the record is already partly filled.
int finish_relative(const double* focal_in, const Cp_list_dbl2& left, const Cp_list_dbl2& right, _Relative_Ori* ori,
                    _Y_Parallax* ypar, const double* start)
{
    double level[5];
    level_start(left, right, level);
    StrictRun run = strict_adjustment(focal_in, left, right, start ? start : level);
    if (start) {
        const StrictRun other = strict_adjustment(focal_in, left, right, level);
        // The level run wins only if it converged and the other did not, or has the larger sigma.
        // If both fail, the status reported is that of the run from start.
        if (other.status == 1 && (run.status != 1 || other.sigma < run.sigma)) run = other;
    }
    if (run.status != 1) return run.status;

    const double* x = run.angles;
    Rows r1(left_rotation(x[0], x[1])), r2(right_rotation(x[2], x[3], x[4]));
    double focal[2] = {focal_in[0], focal_in[1]};
    double largest, largest_q, smallest, smallest_q, rms, depth;
    if (rela_get_yparallax(focal, left, right, &largest, &largest_q, &smallest, &smallest_q, &rms, &depth, r1.get(),
                           r2.get(), ypar) != 1)
        return -4;
    // The sign of the base comes from the depth, so the parallaxes have to be computed before this
    // call.
    con1(depth, &ori->base_sign, ori->model_rotation_left, ori->model_rotation_right, ori->centre_left,
         ori->centre_right, r1.get(), r2.get());
    const double d = kDegreesPerRadian;
    // When the mirror step below succeeds, it overwrites these angles with those it reads from the
    // stored matrices.
    ori->phi[0] = GoodRadian(x[0]) * d;
    ori->kappa[0] = GoodRadian(x[1]) * d;
    ori->omega[0] = 0.0;
    ori->omega[1] = GoodRadian(x[2]) * d;
    ori->phi[1] = GoodRadian(x[3]) * d;
    ori->kappa[1] = GoodRadian(x[4]) * d;
    ori->nominal_depth = depth;
    // Must precede the mirror step, which works on the matrices in the record.
    to_rows(r1.m, ori->rectification_left);
    to_rows(r2.m, ori->rectification_right);
    if (rela_rot_mirror_revers(ori) != 1) return -3;
    return run.iteration + 1;
}

}  // namespace orient
