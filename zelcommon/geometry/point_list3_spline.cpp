#include <climits>
#include <new>
#include <vector>

#include "cubic_spline.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/segments_polygons.h"

// Knots at the distinct consecutive points (a point equal to the one before is left out), with
// chord-length parameters scaled to [0, 1]; a closed list comes back to its first point, so that
// the resampling covers its closing edge as its length does.
int Cp_list_dbl3::spline(double step, Cp_list_dbl3* out) const
{
    if (count < 3 || !points || !out || !(step > 0.0) || !(length() > 0.0)) return 0;
    try {
        std::vector<Cp_dbl3> knots;
        knots.reserve(static_cast<std::size_t>(count) + 1);
        for (int i = 0; i < count; ++i)
            if (knots.empty() || !(points[i] == knots.back())) knots.push_back(points[i]);
        if (type != 0 && knots.size() > 1 && !(points[0] == knots.back())) knots.push_back(points[0]);
        const int n = static_cast<int>(knots.size());
        if (n < 2) return 0;
        std::vector<double> t(static_cast<std::size_t>(n), 0.0);
        for (int k = 1; k < n; ++k) t[k] = t[k - 1] + Cp_dbl3_distance(&knots[k - 1], &knots[k]);
        const double total = t[n - 1];
        for (double& v : t) v /= total;
        if (!(total / step < static_cast<double>(INT32_MAX - out->count))) return 51;
        std::vector<Cp_dbl3> sigma(static_cast<std::size_t>(n));
        const int rc = ZelMakeSplineTableDouble3(n, t.data(), knots.data(), sigma.data());
        if (rc != 1) return rc == 51 ? 51 : 0;
        for (long long k = 0;; ++k) {
            const double d = static_cast<double>(k) * step;
            if (d > total) break;
            Cp_dbl3 p = zel_internal::SplineValue(n, t.data(), knots.data(), sigma.data(), d / total);
            p.id = 0;
            if (out->add(p) != 1) return 51;
        }
    } catch (const std::bad_alloc&) {
        return 51;
    }
    return 1;
}
