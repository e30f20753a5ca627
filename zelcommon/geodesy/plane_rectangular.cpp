// Gauss-Krueger projection of Bessel 1841 for the Japanese plane rectangular system.
#include <cmath>

#include "geodesy/geodesy_internal.h"
#include "zelcommon/geodesy.h"

namespace {

constexpr double kA = 6377397.155;
constexpr double kE2 = 0.006674372231315;
constexpr double kEp2 = 0.006719218798677;
constexpr double kAOneMinusE2 = 6334832.0325206015;
constexpr double kInvAOneMinusE2 = 1.5785738198998536e-07;
constexpr double kInvC = 1.5627962355010004e-07;
constexpr double kM0 = 0.9999;
constexpr double kInvM0 = 1.000100010001;
constexpr double kSecToRad = 4.848136811262156e-06;
constexpr double kRho = 206264.80624;
constexpr double kArcA = 1.0050373060455773;
constexpr double kArcB = 0.002523924618950187;
constexpr double kArcC = 2.64094672057225e-06;
constexpr double kArcD = 3.438891619833333e-09;
constexpr double kArcE = 4.857755125e-12;
constexpr double kArcF = 7.1568e-15;

// Quantities of the series at one latitude.
struct AtLatitude {
    double s, c, t, eta2, n;
    explicit AtLatitude(double phi)
        : s(std::sin(phi)), c(std::cos(phi)), t(s / c), eta2(kEp2 * c * c), n(kA / std::sqrt(1.0 - kE2 * s * s))
    {
    }
};

double convergence_series(const AtLatitude& p, double dlambda)
{
    double q2 = dlambda * p.c * dlambda * p.c;
    return dlambda * p.s *
           (1.0 + (1.0 + 3.0 * p.eta2 + 2.0 * p.eta2 * p.eta2) * q2 / 3.0 + (2.0 - p.t * p.t) * q2 * q2 / 15.0);
}

double scale_series(const AtLatitude& p, double dlambda)
{
    double q2 = dlambda * p.c * dlambda * p.c;
    return kM0 * (1.0 + (1.0 + p.eta2) * q2 / 2.0 + (5.0 - 4.0 * p.t * p.t) * q2 * q2 / 24.0);
}

// Meridian arc of a zone origin: the same few origins come back call after call.
double origin_arc(double B0)
{
    thread_local double last_b0 = NAN, last_arc = 0.0;
    if (B0 != last_b0) {
        last_arc = pp_xybl_merid_arc(B0 * kSecToRad);
        last_b0 = B0;
    }
    return last_arc;
}

}  // namespace

double pp_xybl_merid_arc(double phi)
{
    return kAOneMinusE2 * (kArcA * phi - kArcB * std::sin(2.0 * phi) + kArcC * std::sin(4.0 * phi) -
                           kArcD * std::sin(6.0 * phi) + kArcE * std::sin(8.0 * phi) - kArcF * std::sin(10.0 * phi));
}

double pp_xybl_newton(double arc)
{
    double phi = arc * kInvAOneMinusE2;
    for (int i = 0; i < internal::kMaxIterations; ++i) {
        double s = std::sin(phi);
        double w = 1.0 - kE2 * s * s;
        double delta = (pp_xybl_merid_arc(phi) - arc) * w * std::sqrt(w) * kInvAOneMinusE2;
        phi -= delta;
        if (std::fabs(delta) <= 1e-12) break;
    }
    return phi;
}

double pp_xybl_prime_vrt(double phi)
{
    double s = std::sin(phi);
    return kA / std::sqrt(1.0 - kE2 * s * s);
}

double pp_xybl_merid_con(double phi, double dlambda) { return convergence_series(AtLatitude(phi), dlambda); }

double pp_xybl_multi_fct(double phi, double dlambda) { return scale_series(AtLatitude(phi), dlambda); }

void pp_xybl_bl_to_xy(double* x, double* y, double* B, double* L, double* convergence, double* scale, double B0,
                      double L0)
{
    double phi = *B * kSecToRad;
    double dl = (*L - L0) * kSecToRad;
    AtLatitude p(phi);
    double t2 = p.t * p.t, e2 = p.eta2;
    double q = dl * p.c, q2 = q * q;
    double sx = 1.0 + (5.0 - t2 + 9.0 * e2 + 4.0 * e2 * e2) * q2 / 12.0 +
                (61.0 - 58.0 * t2 + t2 * t2 + 270.0 * e2 - 330.0 * t2 * e2) * q2 * q2 / 360.0;
    *x = kM0 * (pp_xybl_merid_arc(phi) - origin_arc(B0) + p.n * p.s * p.c * dl * dl / 2.0 * sx);
    *y =
        kM0 * p.n * q *
        (1.0 + (1.0 - t2 + e2) * q2 / 6.0 + (5.0 - 18.0 * t2 + t2 * t2 + 14.0 * e2 - 58.0 * t2 * e2) * q2 * q2 / 120.0);
    *convergence = convergence_series(p, dl) * kRho;
    *scale = scale_series(p, dl);
}

void pp_xybl_xy_to_bl(double* x, double* y, double* B, double* L, double* convergence, double* scale, double B0,
                      double L0)
{
    double phi1 = pp_xybl_newton(origin_arc(B0) + *x * kInvM0);
    AtLatitude p(phi1);
    double t2 = p.t * p.t, e2 = p.eta2;
    double pp = *y * kInvM0 / p.n, p2 = pp * pp;
    double w = *y * kInvM0 * (1.0 + e2) * kInvC;
    double phi = phi1 - w * w * p.t / 2.0 *
                            (1.0 - (5.0 + 3.0 * t2 + e2 - 9.0 * t2 * e2) * p2 / 12.0 +
                             (61.0 + 90.0 * t2 + 45.0 * t2 * t2) * p2 * p2 / 360.0);
    double dl =
        pp * (1.0 - (1.0 + 2.0 * t2 + e2) * p2 / 6.0 + (5.0 + 28.0 * t2 + 24.0 * t2 * t2) * p2 * p2 / 120.0) / p.c;
    *B = phi * kRho;
    *L = dl * kRho + L0;
    *convergence = pp_xybl_merid_con(phi, dl) * kRho;
    *scale = pp_xybl_multi_fct(phi, dl);
}
