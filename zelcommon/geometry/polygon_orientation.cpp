#include <algorithm>
#include <cmath>

#include "zelcommon/angles.h"
#include "zelcommon/point_set.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// The interior angles of a simple polygon sum to (n - 2) pi; walked the other way round the
// angles measured here are their complements and sum to (n + 2) pi.
template <typename P>
int RotDirection(int n, const P* v)
{
    if (n < 3) return 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const P& prev = v[(i + n - 1) % n];
        const P& next = v[(i + 1) % n];
        const double a = get_3angle(&prev, &v[i], &next);
        if (a == 0.0 || a == kTwoPi) return 2;  // a reversal: no orientation
        sum += a;
    }
    const double m = std::floor(sum / kPi + 0.5);
    if (m == n - 2) return 0;
    if (m == n + 2) return 1;
    return 2;
}

template <typename P>
bool SwapRotation(int n, P* v, bool keep_first)
{
    if (n < 2) return true;  // nothing to swap (a fresh empty vector has no data pointer)
    if (!v) return false;
    std::reverse(v + (keep_first ? 1 : 0), v + n);
    return true;
}

}  // namespace

int iPolygonRotDirection(const std::vector<Cp_dbl2>* poly)
{
    return RotDirection(static_cast<int>(poly->size()), poly->data());
}
int iPolygonRotDirection(int n, const Cp_dbl2* poly) { return RotDirection(n, poly); }
int iPolygonRotDirection(int n, const Cp_dbl3* poly) { return RotDirection(n, poly); }

bool bPolygonSwapRotation(std::vector<Cp_dbl2>* poly, bool keep_first)
{
    return SwapRotation(static_cast<int>(poly->size()), poly->data(), keep_first);
}
bool bPolygonSwapRotation(int n, Cp_dbl2* poly, bool keep_first) { return SwapRotation(n, poly, keep_first); }
bool bPolygonSwapRotation3(std::vector<Cp_dbl3>* poly, bool keep_first)
{
    return SwapRotation(static_cast<int>(poly->size()), poly->data(), keep_first);
}
bool bPolygonSwapRotation3(int n, Cp_dbl3* poly, bool keep_first) { return SwapRotation(n, poly, keep_first); }
