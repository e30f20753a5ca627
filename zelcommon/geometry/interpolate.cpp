/*
 * Interpolates linearly in a table of ascending knots and returns ZEL_UNSET for x outside them or
 * for a table that is empty or of unequal lengths.
 */
#include "zelcommon/point_set.h"

double Interpolate1D_PPA(const std::vector<double>* knots, const std::vector<double>* values, double x)
{
    const std::vector<double>& k = *knots;
    const std::vector<double>& v = *values;
    if (k.size() != v.size() || k.empty()) return ZEL_UNSET;
    if (x < k.front() || x > k.back()) return ZEL_UNSET;
    // Exact hits come first, so a repeated knot yields its first value and a table with one knot
    // still answers.
    for (std::size_t j = 0; j < k.size(); ++j)
        if (x == k[j]) return v[j];
    for (std::size_t j = 1; j < k.size(); ++j) {
        if (k[j - 1] <= x && x <= k[j] && k[j - 1] != k[j])
            return v[j - 1] + (v[j] - v[j - 1]) * (x - k[j - 1]) / (k[j] - k[j - 1]);
    }
    return ZEL_UNSET;  // knots out of order, or x is NaN
}
