#include "geodesy/transverse_mercator.h"

#include <cmath>
#include <limits>

namespace internal {

namespace {

// A hair beyond pi/2, so that a pole projected and read back is still the pole.
constexpr double kQuarterTurn = 1.5707963267948966 + 1e-12;

// Powers of n in the coefficients, lowest first: c[0] n + c[1] n^2 + ... + c[5] n^6.
double series(const double (&c)[6], double n)
{
    double v = 0.0;
    for (int i = 5; i >= 0; --i) v = (v + c[i]) * n;
    return v;
}

// A complex number as two doubles: the sums below are the whole cost of a conversion.
struct Complex {
    double re, im;
};
Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }

// sum_j c[j] sin(2 j z) and 1 + s * sum_j 2 j c[j] cos(2 j z) for z = xi + i eta, by Clenshaw's
// recurrence on 2 cos(2z); s = +1 forward (alpha), -1 inverse (beta).
void krueger_sums(const double (&c)[7], double s, double xi, double eta, Complex* sum, Complex* derivative)
{
    const double s2 = std::sin(2.0 * xi), c2 = std::cos(2.0 * xi);
    const double sh2 = std::sinh(2.0 * eta), ch2 = std::cosh(2.0 * eta);
    const Complex sin2z{s2 * ch2, c2 * sh2}, cos2z{c2 * ch2, -s2 * sh2};
    const Complex twice_cos{2.0 * cos2z.re, 2.0 * cos2z.im};
    Complex y0{0, 0}, y1{0, 0}, z0{0, 0}, z1{0, 0};
    for (int j = 6; j >= 1; --j) {
        const Complex y = twice_cos * y0 - y1, z = twice_cos * z0 - z1;
        y1 = y0;
        z1 = z0;
        y0 = {y.re + s * c[j], y.im};
        z0 = {z.re + s * 2.0 * j * c[j], z.im};
    }
    const Complex sum_sin = sin2z * y0, sum_cos = cos2z * z0 - z1;
    *sum = {sum_sin.re * s, sum_sin.im * s};  // back to +sum for both directions
    *derivative = {1.0 + sum_cos.re, sum_cos.im};
}

}  // namespace

TransverseMercator::TransverseMercator(double a, double e2, double k0) : e_(std::sqrt(e2)), e2_(e2), e2m_(1.0 - e2)
{
    const double f = e2 / (1.0 + std::sqrt(1.0 - e2));  // 1 - sqrt(1 - e2), without cancellation
    const double n = f / (2.0 - f), n2 = n * n;
    const double ratio = (1.0 + n2 * (1.0 / 4 + n2 * (1.0 / 64 + n2 / 256))) / (1.0 + n);  // A / a
    k0a_ = k0 * a * ratio;
    k0ratio_ = k0 * ratio;
    static const double kAlpha[6][6] = {
        {1.0 / 2, -2.0 / 3, 5.0 / 16, 41.0 / 180, -127.0 / 288, 7891.0 / 37800},
        {0, 13.0 / 48, -3.0 / 5, 557.0 / 1440, 281.0 / 630, -1983433.0 / 1935360},
        {0, 0, 61.0 / 240, -103.0 / 140, 15061.0 / 26880, 167603.0 / 181440},
        {0, 0, 0, 49561.0 / 161280, -179.0 / 168, 6601661.0 / 7257600},
        {0, 0, 0, 0, 34729.0 / 80640, -3418889.0 / 1995840},
        {0, 0, 0, 0, 0, 212378941.0 / 319334400},
    };
    static const double kBeta[6][6] = {
        {1.0 / 2, -2.0 / 3, 37.0 / 96, -1.0 / 360, -81.0 / 512, 96199.0 / 604800},
        {0, 1.0 / 48, 1.0 / 15, -437.0 / 1440, 46.0 / 105, -1118711.0 / 3870720},
        {0, 0, 17.0 / 480, -37.0 / 840, -209.0 / 4480, 5569.0 / 90720},
        {0, 0, 0, 4397.0 / 161280, -11.0 / 504, -830251.0 / 7257600},
        {0, 0, 0, 0, 4583.0 / 161280, -108847.0 / 3991680},
        {0, 0, 0, 0, 0, 20648693.0 / 638668800},
    };
    alpha_[0] = beta_[0] = 0.0;
    for (int j = 0; j < 6; ++j) {
        alpha_[j + 1] = series(kAlpha[j], n);
        beta_[j + 1] = series(kBeta[j], n);
    }
}

double TransverseMercator::conformal_tan(double tau) const
{
    if (!std::isfinite(tau)) return tau;
    const double tau1 = std::hypot(1.0, tau);
    const double sig = std::sinh(e_ * std::atanh(e_ * tau / tau1));
    return std::hypot(1.0, sig) * tau - sig * tau1;
}

double TransverseMercator::geodetic_tan(double taup) const
{
    // Two Newton steps reach full precision except within a hair of the poles; beyond the cap
    // tau is so large that the start is already the answer (and squares would overflow).
    constexpr int kSteps = 5;
    static const double tol = std::sqrt(std::numeric_limits<double>::epsilon()) / 10.0;
    static const double cap = 2.0 / std::sqrt(std::numeric_limits<double>::epsilon());
    // To first order taup = (1 - e2) tau; near a pole taup = exp(-e atanh e) tau.
    double tau = std::fabs(taup) > 70.0 ? taup * std::exp(e_ * std::atanh(e_)) : taup / e2m_;
    if (!(std::fabs(tau) < cap)) return tau;
    const double stop = tol * std::fmax(1.0, std::fabs(taup));
    for (int i = 0; i < kSteps; ++i) {
        const double taupa = conformal_tan(tau);
        const double dtau =
            (taup - taupa) * (1.0 + e2m_ * tau * tau) / (e2m_ * std::hypot(1.0, tau) * std::hypot(1.0, taupa));
        tau += dtau;
        if (!(std::fabs(dtau) >= stop)) break;
    }
    return tau;
}

bool TransverseMercator::forward(double phi, double dlambda, Plane* out) const
{
    const double tau = std::tan(phi), taup = conformal_tan(tau);
    const double sl = std::sin(dlambda), cl = std::cos(dlambda);
    // On the conformal sphere.
    const double xip = std::atan2(taup, cl), etap = std::asinh(sl / std::hypot(taup, cl));
    const double gamma_sphere = std::atan2(sl * taup, cl * std::hypot(1.0, taup));
    const double k_sphere = std::sqrt(1.0 + e2m_ * tau * tau) / std::hypot(taup, cl);
    // From the sphere to the ellipsoid: d is the derivative of the mapping.
    Complex sum, d;
    krueger_sums(alpha_, 1.0, xip, etap, &sum, &d);
    out->northing = k0a_ * (xip + sum.re);
    out->easting = k0a_ * (etap + sum.im);
    out->convergence = gamma_sphere + std::atan2(-d.im, d.re);
    out->scale = k0ratio_ * k_sphere * std::hypot(d.re, d.im);
    return std::isfinite(out->northing) && std::isfinite(out->easting) && std::isfinite(out->convergence) &&
           std::isfinite(out->scale);
}

bool TransverseMercator::inverse(double northing, double easting, Geographic* out) const
{
    const double xi = northing / k0a_, eta = easting / k0a_;
    // The mapping is periodic in xi: a point of the earth (the hemisphere about the meridian) has
    // |xi| <= pi/2, the pole's northing; the sums would wrap anything beyond back onto the earth.
    if (!(std::fabs(xi) <= kQuarterTurn)) return false;
    // From the ellipsoid to the conformal sphere: d is the derivative of that mapping.
    Complex sum, d;
    krueger_sums(beta_, -1.0, xi, eta, &sum, &d);
    const double xip = xi - sum.re, etap = eta - sum.im;
    const double sx = std::sin(xip), cx = std::cos(xip), sh = std::sinh(etap), ch = std::cosh(etap);
    const double r = std::hypot(sh, cx);
    const double tau = geodetic_tan(sx / r);
    out->phi = std::atan(tau);
    out->dlambda = std::atan2(sh, cx);
    const double gamma_sphere = std::atan2(sx * sh, cx * ch);
    const double k_sphere = std::sqrt(1.0 + e2m_ * tau * tau) * r;
    out->convergence = gamma_sphere + std::atan2(d.im, d.re);
    out->scale = k0ratio_ * k_sphere / std::hypot(d.re, d.im);
    return std::isfinite(out->phi) && std::isfinite(out->dlambda) && std::isfinite(out->convergence) &&
           std::isfinite(out->scale);
}

}  // namespace internal
