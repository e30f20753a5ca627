#pragma once
// The convex hull that keeps collinear points, decided by orientation alone (a monotone
// chain). The staged engine's hull (CreateConvexHull) sorts by angle and takes turns within
// a tolerance of 1e-8 radians, as its triangle files need; this one is exact, as the
// scalable engine's pockets need: the two differ on nearly collinear points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel_tin_kernel {

// The hull of the points idx (distinct; every point on the boundary among them),
// counter-clockwise from the lowest of the leftmost points, every point on the boundary kept.
template <class Geo>
std::vector<int32_t> HullOf(const Geo& g, std::vector<int32_t> idx)
{
    const size_t n = idx.size();
    std::sort(idx.begin(), idx.end(),
              [&](int32_t a, int32_t b) { return g.x(a) != g.x(b) ? g.x(a) < g.x(b) : g.y(a) < g.y(b); });
    std::vector<int32_t> hull;
    if (n < 3) return idx;
    // Pops only on strict right turns, so points on the boundary stay; the lower chain left
    // to right, then the upper chain right to left.
    auto chain = [&](auto begin, auto end) {
        const size_t base = hull.size();
        for (auto it = begin; it != end; ++it) {
            while (hull.size() >= base + 2 && g.Side(hull[hull.size() - 2], hull.back(), *it) < 0) hull.pop_back();
            hull.push_back(*it);
        }
        hull.pop_back();
    };
    chain(idx.begin(), idx.end());
    chain(idx.rbegin(), idx.rend());
    return hull;
}

// The same hull of the first n points.
template <class Geo>
std::vector<int32_t> HullWithCollinear(const Geo& g, size_t n)
{
    std::vector<int32_t> idx;
    if (n == 0) return idx;
    // Points strictly inside the octagon of the extreme points in eight directions (leftmost,
    // lower left, lowest, lower right, and so on round) are not on the hull; the few others
    // are sorted. Eight directions, not four: on a rectangle of data the four axis extremes
    // span only half of it.
    size_t e[8] = {};
    for (size_t i = 1; i < n; ++i) {
        const auto v = static_cast<int32_t>(i);
        const double x = g.x(v), y = g.y(v);
        auto X = [&](int k) { return g.x(static_cast<int32_t>(e[k])); };
        auto Y = [&](int k) { return g.y(static_cast<int32_t>(e[k])); };
        if (x < X(0)) e[0] = i;
        if (x + y < X(1) + Y(1)) e[1] = i;
        if (y < Y(2)) e[2] = i;
        if (x - y > X(3) - Y(3)) e[3] = i;
        if (x > X(4)) e[4] = i;
        if (x + y > X(5) + Y(5)) e[5] = i;
        if (y > Y(6)) e[6] = i;
        if (x - y < X(7) - Y(7)) e[7] = i;
    }
    // The octagon counter-clockwise, with repeated corners left out.
    std::vector<int32_t> corner;
    for (size_t k = 0; k < 8; ++k) {
        const auto c = static_cast<int32_t>(e[k]);
        if (corner.empty() || (c != corner.back() && c != corner.front())) corner.push_back(c);
    }
    for (size_t i = 0; i < n; ++i) {
        const auto p = static_cast<int32_t>(i);
        bool inside = corner.size() >= 3;
        for (size_t k = 0; inside && k < corner.size(); ++k)
            inside = g.Side(corner[k], corner[(k + 1) % corner.size()], p) > 0;
        if (!inside) idx.push_back(p);
    }
    return HullOf(g, std::move(idx));
}

}  // namespace zel_tin_kernel
