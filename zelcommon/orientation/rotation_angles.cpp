// Angles from a cosine and sine, and the decomposition of a rotation matrix into three angles.
#include <cmath>

#include "orientation/console.h"
#include "orientation/rotations.h"
#include "zelcommon/orientation.h"

using orient::kPi;
using orient::Mat3;

int pp_cossin_angle(double x, double y, double* angle)
{
    // Written so that a NaN fails the test too.
    if (!(std::fabs(std::sqrt(x * x + y * y) - 1.0) <= 0.1)) return 0;
    x = std::fmin(1.0, std::fmax(-1.0, x));
    y = std::fmin(1.0, std::fmax(-1.0, y));
    const double alpha = std::acos(x), beta = std::asin(y);
    if (x >= 0.0)
        *angle = y >= 0.0 ? (beta + alpha) / 2.0 : (beta - alpha) / 2.0;
    else
        *angle = y >= 0.0 ? (alpha + kPi - beta) / 2.0 : (-alpha - kPi - beta) / 2.0;
    return 1;
}

namespace {

constexpr double kTolerance = 0.2;

bool near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

// Case 1 as the library always had it: r = Rx(w) Ry(p) Rz(k), p from r[0][2], the four elements
// the angles were not taken from compared.
int case1(const Mat3& r, double* kappa, double* phi, double* omega)
{
    if (std::fabs(r[0][2]) > 1.0) {
        // The diagnostic in DbgPrintf's form, through the orientation's sink.
        orient::say(orient::err, "[[%-20s] %-20s]: TRING TO GET asin for rotin[0][2] = %f.\n\a", "zel_orient_calc",
                    "pp_rotmtx_to_angles", r[0][2]);
        return 0;  // no rotation: its sine is beyond 1
    }
    const double p0 = std::asin(r[0][2]);
    const double candidates[2] = {p0, r[0][2] > 0.0 ? kPi - p0 : -kPi - p0};
    for (const double p : candidates) {
        const double k = 1.0 / std::cos(p);
        double kap = 0.0, om = 0.0;
        if (!pp_cossin_angle(k * r[0][0], -k * r[0][1], &kap)) {
            orient::say(orient::out, "> error : inconsistant cos / sin ");
            orient::say(orient::out, "kappa in mode= %d.\n", 1);
            return 0;
        }
        if (!pp_cossin_angle(k * r[2][2], -k * r[1][2], &om)) {
            orient::say(orient::out, "> error : inconsistant cos / sin ");
            orient::say(orient::out, "omega in mode= %d.\n", 1);
            return 0;
        }
        const double sk = std::sin(kap), ck = std::cos(kap), sw = std::sin(om), cw = std::cos(om), sp = std::sin(p);
        if (near(r[1][0], sw * ck * sp + sk * cw) && near(r[1][1], ck * cw - sp * sw * sk) &&
            near(r[2][0], sw * sk - sp * ck * cw) && near(r[2][1], sk * cw * sp + sw * ck)) {
            *kappa = kap;
            *phi = p;
            *omega = om;
            return 1;
        }
    }
    return 0;
}

bool rebuilds(const Mat3& r, const Mat3& product)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!near(r[i][j], product[i][j])) return false;
    return true;
}

// Cases 2 and 3: the middle angle m from asin(sign * r[mi][mj]) with both candidates, the outer
// angles from cosine-sine pairs divided by cos m; a candidate stands when its own product
// rebuilds all nine elements.
struct OuterPair {
    int ci, cj, si, sj;  // cosine r[ci][cj] / cos m, sine r[si][sj] / cos m
    const char* name;
};

int middle_case(const Mat3& r, int number, double middle_sine, OuterPair first, OuterPair second,
                Mat3 (*build)(double, double, double), double* a_first, double* a_middle, double* a_second)
{
    if (std::fabs(middle_sine) > 1.0) return 0;
    const double m0 = std::asin(middle_sine);
    const double candidates[2] = {m0, middle_sine > 0.0 ? kPi - m0 : -kPi - m0};
    for (const double m : candidates) {
        const double k = 1.0 / std::cos(m);
        double a[2];
        const OuterPair pairs[2] = {first, second};
        for (int i = 0; i < 2; ++i) {
            const OuterPair& o = pairs[i];
            if (!pp_cossin_angle(k * r[o.ci][o.cj], k * r[o.si][o.sj], &a[i])) {
                orient::say(orient::out, "> error : inconsistant cos / sin ");
                orient::say(orient::out, "%s in mode= %d.\n", o.name, number);
                return 0;
            }
        }
        if (rebuilds(r, build(a[0], m, a[1]))) {
            *a_first = a[0];
            *a_middle = m;
            *a_second = a[1];
            return 1;
        }
    }
    return 0;
}

// r = Rz(kappa) Ry(phi) Rx(omega)
Mat3 case2_product(double kappa, double phi, double omega)
{
    using namespace orient;
    return active_z(kappa) * active_y(phi) * active_x(omega);
}

// r = Ry(phi) Rx(omega) Rz(kappa)
Mat3 case3_product(double phi, double omega, double kappa)
{
    using namespace orient;
    return active_y(phi) * active_x(omega) * active_z(kappa);
}

}  // namespace

int pp_rotmtx_to_angles(double** rows, int* angle_case, double* kappa, double* phi, double* omega)
{
    const Mat3 r = orient::from_rows(rows);
    double k = 0.0, p = 0.0, w = 0.0;
    int ok = 0;
    if (std::fabs(std::fabs(r[0][2]) - 1.0) > kTolerance) {
        *angle_case = 1;
        ok = case1(r, &k, &p, &w);
    } else if (std::fabs(std::fabs(r[2][0]) - 1.0) > kTolerance) {
        *angle_case = 2;
        // kappa from (r00, r10), omega from (r22, r21), phi = asin(-r20)
        ok = middle_case(r, 2, -r[2][0], {0, 0, 1, 0, "kappa"}, {2, 2, 2, 1, "omega"}, case2_product, &k, &p, &w);
    } else {
        *angle_case = 3;
        // phi from (r22, r02), kappa from (r11, r10), omega = asin(-r12)
        ok = middle_case(r, 3, -r[1][2], {2, 2, 0, 2, "phi"}, {1, 1, 1, 0, "kappa"}, case3_product, &p, &w, &k);
    }
    if (!ok) return 0;
    *kappa = k * orient::kDegreesPerRadian;
    *phi = p * orient::kDegreesPerRadian;
    *omega = w * orient::kDegreesPerRadian;
    return 1;
}
