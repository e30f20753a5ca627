#include "geodesy/transverse_mercator.h"

#include <algorithm>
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
// recurrence on 2 cos(2z), from sin, cos (2 xi) and sinh, cosh (2 eta); s = +1 forward (alpha),
// -1 inverse (beta).
void krueger_sums(const double (&c)[7], double s, double s2, double c2, double sh2, double ch2, Complex* sum,
                  Complex* derivative)
{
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

// The odd power series of sinh(e atanh(e x)) = sum_k out[k] x^(2k+1): atanh's series times e,
// composed into sinh's, all truncated at x^(2 kSigmaTerms - 1).
void sigma_series(double e, double (&out)[TransverseMercator::kSigmaTerms])
{
    constexpr int kDegree = 2 * TransverseMercator::kSigmaTerms;  // coefficients 0 ... kDegree - 1
    double y[kDegree] = {}, power[kDegree] = {}, sum[kDegree] = {};
    for (int k = 1; k < kDegree; k += 2) y[k] = std::pow(e, k + 1) / k;  // e atanh(e x)
    for (int k = 0; k < kDegree; ++k) power[k] = y[k];
    double factorial = 1.0;
    for (int m = 1; m < kDegree; m += 2) {  // sinh(y) = sum y^m / m!
        for (int k = 0; k < kDegree; ++k) sum[k] += power[k] / factorial;
        for (int twice = 0; twice < 2; ++twice) {  // power *= y, twice
            double next[kDegree] = {};
            for (int i = 0; i < kDegree; ++i)
                for (int j = 1; i + j < kDegree; j += 2) next[i + j] += power[i] * y[j];
            std::copy(next, next + kDegree, power);
        }
        factorial *= (m + 1.0) * (m + 2.0);
    }
    for (int k = 0; k < TransverseMercator::kSigmaTerms; ++k) out[k] = sum[2 * k + 1];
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
    sigma_series(std::sqrt(e2), sigma_);
    alpha_[0] = beta_[0] = 0.0;
    for (int j = 0; j < 6; ++j) {
        alpha_[j + 1] = series(kAlpha[j], n);
        beta_[j + 1] = series(kBeta[j], n);
    }
}

double TransverseMercator::conformal_tan(double tau) const
{
    if (!std::isfinite(tau)) return tau;
    // Past 1e150 the square would overflow, and sqrt(1 + tau^2) is |tau| to the last bit anyway.
    const double tau1 = std::fabs(tau) < 1e150 ? std::sqrt(1.0 + tau * tau) : std::fabs(tau);
    const double x = tau / tau1, x2 = x * x;
    // sinh(e atanh(e x)) as its odd power series in x (terms fall by e^2 each; the last is 1e-23).
    double sig = sigma_[kSigmaTerms - 1];
    for (int k = kSigmaTerms - 2; k >= 0; --k) sig = sig * x2 + sigma_[k];
    sig *= x;
    return std::sqrt(1.0 + sig * sig) * tau - sig * tau1;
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
            (taup - taupa) * (1.0 + e2m_ * tau * tau) / (e2m_ * std::sqrt((1.0 + tau * tau) * (1.0 + taupa * taupa)));
        tau += dtau;
        if (!(std::fabs(dtau) >= stop)) break;
    }
    return tau;
}

bool TransverseMercator::forward(double phi, double dlambda, Plane* out, bool factors) const
{
    const double tau = std::tan(phi), taup = conformal_tan(tau);
    const double sl = std::sin(dlambda), cl = std::cos(dlambda);
    // On the conformal sphere: xi' = atan2(taup, cl), sinh(eta') = sl / |(taup, cl)|; the doubled
    // angles follow from these without further transcendentals.
    const double r2 = taup * taup + cl * cl, r = std::sqrt(r2);
    const double xip = std::atan2(taup, cl);
    const double sh = sl / r, ch = std::sqrt(1.0 + sh * sh), etap = std::asinh(sh);
    const double s2 = 2.0 * taup * cl / r2, c2 = (cl - taup) * (cl + taup) / r2;
    // From the sphere to the ellipsoid: d is the derivative of the mapping.
    Complex sum, d;
    krueger_sums(alpha_, 1.0, s2, c2, 2.0 * sh * ch, 1.0 + 2.0 * sh * sh, &sum, &d);
    out->northing = k0a_ * (xip + sum.re);
    out->easting = k0a_ * (etap + sum.im);
    if (!factors) return std::isfinite(out->northing) && std::isfinite(out->easting);
    const double gamma_sphere = std::atan2(sl * taup, cl * std::sqrt(1.0 + taup * taup));
    const double k_sphere = std::sqrt(1.0 + e2m_ * tau * tau) / r;
    out->convergence = gamma_sphere + std::atan2(-d.im, d.re);
    out->scale = k0ratio_ * k_sphere * std::sqrt(d.re * d.re + d.im * d.im);
    return std::isfinite(out->northing) && std::isfinite(out->easting) && std::isfinite(out->convergence) &&
           std::isfinite(out->scale);
}

bool TransverseMercator::inverse(double northing, double easting, Geographic* out, bool factors) const
{
    const double xi = northing / k0a_, eta = easting / k0a_;
    // The mapping is periodic in xi: a point of the earth (the hemisphere about the meridian) has
    // |xi| <= pi/2, the pole's northing; the sums would wrap anything beyond back onto the earth.
    // Beyond |eta| = 350 the exponentials below overflow; such a point is none of the earth's.
    if (!(std::fabs(xi) <= kQuarterTurn) || !(std::fabs(eta) <= 350.0)) return false;
    const double e = std::exp(2.0 * eta), ei = 1.0 / e;
    // From the ellipsoid to the conformal sphere: d is the derivative of that mapping.
    Complex sum, d;
    krueger_sums(beta_, -1.0, std::sin(2.0 * xi), std::cos(2.0 * xi), (e - ei) / 2.0, (e + ei) / 2.0, &sum, &d);
    const double xip = xi - sum.re, etap = eta - sum.im;
    const double sx = std::sin(xip), cx = std::cos(xip), sh = std::sinh(etap);
    const double r = std::sqrt(sh * sh + cx * cx);
    const double tau = geodetic_tan(sx / r);
    out->phi = std::atan(tau);
    out->dlambda = std::atan2(sh, cx);
    if (!factors) return std::isfinite(out->phi) && std::isfinite(out->dlambda);
    const double gamma_sphere = std::atan2(sx * sh, cx * std::sqrt(1.0 + sh * sh));
    const double k_sphere = std::sqrt(1.0 + e2m_ * tau * tau) * r;
    out->convergence = gamma_sphere + std::atan2(d.im, d.re);
    out->scale = k0ratio_ * k_sphere / std::sqrt(d.re * d.re + d.im * d.im);
    return std::isfinite(out->phi) && std::isfinite(out->dlambda) && std::isfinite(out->convergence) &&
           std::isfinite(out->scale);
}

}  // namespace internal
