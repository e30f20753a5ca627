// Transverse Mercator of Bessel 1841 for the Japanese plane rectangular system; the meridian arc,
// footpoint and prime vertical of the Gauss-Krueger series stay as functions of their own.
#include <algorithm>
#include <cmath>

#include "geodesy/geodesy_internal.h"
#include "geodesy/transverse_mercator.h"
#include "zelcommon/geodesy.h"

namespace {

constexpr double kA = 6377397.155;
constexpr double kE2 = 0.006674372231315;
constexpr double kAOneMinusE2 = 6334832.0325206015;
constexpr double kInvAOneMinusE2 = 1.5785738198998536e-07;
constexpr double kM0 = 0.9999;
constexpr double kSecToRad = 4.848136811262156e-06;
constexpr double kRho = 206264.80624;
constexpr double kArcA = 1.0050373060455773;
constexpr double kArcB = 0.002523924618950187;
constexpr double kArcC = 2.64094672057225e-06;
constexpr double kArcD = 3.438891619833333e-09;
constexpr double kArcE = 4.857755125e-12;
constexpr double kArcF = 7.1568e-15;

const internal::TransverseMercator& bessel()
{
    static const internal::TransverseMercator tm(kA, kE2, kM0);
    return tm;
}

// The projection serves points within 35 degrees of the central meridian, in arc-seconds.
constexpr double kMaxDlambda = 35.0 * 3600.0;
constexpr double kHalfTurn = 180.0 * 3600.0;
constexpr double kPole = 1.5707963267948966;

// L - L0 in arc-seconds, taken the short way round.
double longitude_offset(double L, double L0)
{
    double d = std::fmod(L - L0, 2.0 * kHalfTurn);
    if (d >= kHalfTurn) d -= 2.0 * kHalfTurn;
    if (d < -kHalfTurn) d += 2.0 * kHalfTurn;
    return d;
}

// Northing of a zone origin from the equator: the same few origins come back call after call.
double origin_northing(double B0)
{
    thread_local double last_b0 = NAN, last_northing = 0.0;
    if (B0 != last_b0) {
        internal::TransverseMercator::Plane o;
        bessel().forward(B0 * kSecToRad, 0.0, &o);
        last_northing = o.northing;
        last_b0 = B0;
    }
    return last_northing;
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

double pp_xybl_merid_con(double phi, double dlambda)
{
    internal::TransverseMercator::Plane p{};
    bessel().forward(phi, dlambda, &p);
    return p.convergence;
}

double pp_xybl_multi_fct(double phi, double dlambda)
{
    internal::TransverseMercator::Plane p{};
    bessel().forward(phi, dlambda, &p);
    return p.scale;
}

namespace internal {

bool plane_forward(double* x, double* y, double B, double L, double* convergence, double* scale, double B0, double L0)
{
    const double dl = longitude_offset(L, L0);
    if (!(std::fabs(B) <= 90.0 * 3600.0) || !(std::fabs(dl) <= kMaxDlambda)) return false;
    // The arc-second constant is a hair large: 90 degrees would land beyond the pole.
    const double phi = std::clamp(B * kSecToRad, -kPole, kPole);
    TransverseMercator::Plane p;
    const bool factors = convergence && scale;
    if (!bessel().forward(phi, dl * kSecToRad, &p, factors)) return false;
    *x = p.northing - origin_northing(B0);
    *y = p.easting;
    if (factors) {
        *convergence = p.convergence * kRho;
        *scale = p.scale;
    }
    return true;
}

bool plane_inverse(double x, double y, double* B, double* L, double* convergence, double* scale, double B0, double L0)
{
    TransverseMercator::Geographic g;
    const bool factors = convergence && scale;
    if (!std::isfinite(B0) || !bessel().inverse(origin_northing(B0) + x, y, &g, factors)) return false;
    const double dl = g.dlambda * kRho;
    // Beyond the band, or beyond a pole (which the inverse gives as a longitude behind it).
    if (!(std::fabs(dl) <= kMaxDlambda)) return false;
    double lon = L0 + dl;
    if (lon > kHalfTurn) lon -= 2.0 * kHalfTurn;
    if (lon < -kHalfTurn) lon += 2.0 * kHalfTurn;
    *B = g.phi * kRho;
    *L = lon;
    if (factors) {
        *convergence = g.convergence * kRho;
        *scale = g.scale;
    }
    return true;
}

}  // namespace internal

void pp_xybl_bl_to_xy(double* x, double* y, double* B, double* L, double* convergence, double* scale, double B0,
                      double L0)
{
    internal::plane_forward(x, y, *B, *L, convergence, scale, B0, L0);
}

void pp_xybl_xy_to_bl(double* x, double* y, double* B, double* L, double* convergence, double* scale, double B0,
                      double L0)
{
    internal::plane_inverse(*x, *y, B, L, convergence, scale, B0, L0);
}
