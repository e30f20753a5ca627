#pragma once
// Test helpers for the scalable engine (header only, used by the *_test.cpp files):
// an exact brute-force check that triangles form a Delaunay triangulation of a convex
// region, and point generators.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tin/exact_predicates.h"
#include "zelcommon/value_types.h"

namespace zel_scalable_test {

struct P {
    double x, y;
};

inline double Orient(const std::vector<P>& p, int a, int b, int c)
{
    return zel_exact::orient2d(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
}

// "" when tris (clockwise when cw, else counter-clockwise) triangulate the convex hull of
// pts with every point a node and hull_vertices points on the boundary (kAnyCover: only
// orientation and edge consistency checked), and no point lies strictly inside any
// triangle's circumcircle (skipped when delaunay is false).
constexpr size_t kAnyCover = ~size_t(0);
inline std::string CheckTriangulation(const std::vector<P>& p, const std::vector<Cp_dtri>& tris, size_t hull_vertices,
                                      bool cw, bool delaunay = true)
{
    char buf[200];
    std::map<std::pair<int, int>, int> directed;
    std::vector<bool> used(p.size(), false);
    for (const Cp_dtri& t : tris) {
        int v[3] = {t.node1, t.node2, t.node3};
        for (int k = 0; k < 3; ++k)
            if (v[k] < 0 || static_cast<size_t>(v[k]) >= p.size()) return "node out of range";
        const double o = Orient(p, v[0], v[1], v[2]);
        if (o == 0 || (o < 0) != cw) {
            std::snprintf(buf, sizeof buf, "triangle %d (%d %d %d) has the wrong orientation", t.id, v[0], v[1], v[2]);
            return buf;
        }
        if (cw) std::swap(v[1], v[2]);
        for (int k = 0; k < 3; ++k) {
            used[v[k]] = true;
            if (++directed[{v[k], v[(k + 1) % 3]}] > 1) return "an edge is used twice in one direction";
        }
    }
    size_t boundary = 0;
    if (hull_vertices == kAnyCover) goto circles;
    for (auto& [e, c] : directed)
        if (!directed.count({e.second, e.first})) ++boundary;
    for (size_t i = 0; i < p.size(); ++i)
        if (!used[i]) {
            std::snprintf(buf, sizeof buf, "point %zu is not a node", i);
            return buf;
        }
    if (boundary != hull_vertices) {
        std::snprintf(buf, sizeof buf, "%zu boundary edges, expected %zu", boundary, hull_vertices);
        return buf;
    }
    if (tris.size() != 2 * p.size() - hull_vertices - 2) {
        std::snprintf(buf, sizeof buf, "%zu triangles, expected %zu", tris.size(), 2 * p.size() - hull_vertices - 2);
        return buf;
    }
circles:
    if (!delaunay) return "";
    for (const Cp_dtri& t : tris) {
        int a = t.node1, b = t.node2, c = t.node3;
        if (cw) std::swap(b, c);
        for (size_t i = 0; i < p.size(); ++i)
            if (zel_exact::incircle(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y, p[i].x, p[i].y) > 0) {
                std::snprintf(buf, sizeof buf, "point %zu inside the circle of triangle %d", i, t.id);
                return buf;
            }
    }
    return "";
}

// Number of points on the convex hull's boundary (vertices and points on its edges).
inline size_t HullBoundaryCount(const std::vector<P>& p)
{
    size_t count = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // i is on the boundary when some line through it has every point on one side.
        bool on = false;
        for (size_t j = 0; j < p.size() && !on; ++j) {
            if (j == i) continue;
            bool left = false, right = false;
            for (size_t k = 0; k < p.size(); ++k) {
                const double o = Orient(p, static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
                left |= o > 0;
                right |= o < 0;
            }
            on = !(left && right);
        }
        count += on;
    }
    return count;
}

inline std::vector<Cp_dbl2> RandomPoints(size_t n, unsigned seed, double x0 = 0, double y0 = 0, double w = 1000,
                                         double h = 1000)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> ux(x0, x0 + w), uy(y0, y0 + h);
    std::vector<Cp_dbl2> pts;
    for (size_t i = 0; i < n; ++i) {
        const double x = ux(rng), y = uy(rng);
        pts.emplace_back(static_cast<int32_t>(i + 1), x, y);
    }
    return pts;
}

inline std::vector<Cp_dbl2> GridPoints(int nx, int ny, double step, double x0 = 0, double y0 = 0)
{
    std::vector<Cp_dbl2> pts;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            pts.emplace_back(static_cast<int32_t>(pts.size() + 1), x0 + i * step, y0 + j * step);
    return pts;
}

inline std::vector<P> Plain(const std::vector<Cp_dbl2>& pts)
{
    std::vector<P> p;
    for (const Cp_dbl2& q : pts) p.push_back({q.x, q.y});
    return p;
}

}  // namespace zel_scalable_test
