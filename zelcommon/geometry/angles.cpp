/*
 * Measures plane directions and the angle between two successive segments, in radians. Directions
 * come from the quadrant rules of get_angle_atan, and get_3angle takes the difference of two of
 * them. Results that need folding go through GoodRadian. The point overloads use x and y alone.
 */
#include "zelcommon/angles.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Beyond this many turns the step-wise reduction would take too long (or never end for
// values whose ulp exceeds 2pi); such values are reduced with fmod first.
constexpr double kStepLimit = 64.0 * kTwoPi;

}  // namespace

// Folds an angle into 0 to 2pi with both ends allowed: 2pi stays 2pi, and -pi/2 becomes 3pi/2.
double GoodRadian(double a)
{
    if (!std::isfinite(a)) return std::numeric_limits<double>::quiet_NaN();
    // fmod keeps the sign, so the first loop below is still needed for negative values.
    if (std::fabs(a) > kStepLimit) a = std::fmod(a, kTwoPi);
    while (a < 0.0) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    return a;
}

// The added pi makes two equal directions give pi, which means straight on.
double get_anglex_diff(double a, double b) { return GoodRadian(b - a + kPi); }

double get_angle_atan(double x1, double y1, double x2, double y2)
{
    if (x1 == x2) {
        if (y1 == y2) return 0.0;
        if (y2 > y1) return kPi / 2.0;
        if (y2 < y1) return 3.0 * kPi / 2.0;
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // atan covers only the right half plane, so leftward vectors add pi. A level vector to the
    // right falls in the last case and gives 2pi, not 0.
    const double t = std::atan(dy / dx);
    if (y1 < y2 && x1 < x2) return GoodRadian(t);
    if (x1 > x2) return GoodRadian(t + kPi);
    if (y1 >= y2 && x1 < x2) return GoodRadian(t + kTwoPi);
    return std::numeric_limits<double>::quiet_NaN();  // a NaN coordinate
}

double get_angle_atan(const Cp_dbl2* a, const Cp_dbl2* b) { return get_angle_atan(a->x, a->y, b->x, b->y); }
double get_angle_atan(const Cp_dbl3* a, const Cp_dbl3* b) { return get_angle_atan(a->x, a->y, b->x, b->y); }

double get_3angle(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r)
{
    return get_anglex_diff(get_angle_atan(p, q), get_angle_atan(q, r));
}

double get_3angle(const Cp_dbl3* p, const Cp_dbl3* q, const Cp_dbl3* r)
{
    return get_anglex_diff(get_angle_atan(p, q), get_angle_atan(q, r));
}

double Cp_dbl2::get_angle_atan(const Cp_dbl2* p) const { return ::get_angle_atan(this, p); }

double Cp_dbl2::get_3angle(const Cp_dbl2* a, const Cp_dbl2* b) const { return ::get_3angle(a, this, b); }
