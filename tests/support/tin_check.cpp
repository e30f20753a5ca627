// Independent of the construction's own validity check. Where the triangles must cover the hull,
// the boundary edges are compared with an exact hull of our own; that settles overlap (below) and
// lets the empty circles be judged edge by edge. Otherwise overlap is tested pairwise (with a grid
// of bounding boxes), the empty circles against every nearby point.
#include "tin_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>

#include "tin/kernel/exact_predicates.h"

namespace zel_test {

namespace {

int orient(const Cp_dbl2& a, const Cp_dbl2& b, const Cp_dbl2& c)
{
    return zel_exact::orient2d_sign(a.x, a.y, b.x, b.y, c.x, c.y);
}

struct Box {
    double x0, y0, x1, y1;
};

// Buckets of a uniform grid over [x0, x1] x [y0, y1].
class Grid {
public:
    Grid(const Box& b, size_t items)
        : b_(b), n_(std::max<size_t>(1, static_cast<size_t>(std::sqrt(static_cast<double>(items))))), cells_(n_ * n_)
    {
    }
    std::pair<size_t, size_t> Cell(double x, double y) const
    {
        return {Clamp((x - b_.x0) / (b_.x1 - b_.x0)), Clamp((y - b_.y0) / (b_.y1 - b_.y0))};
    }
    std::vector<int>& At(size_t cx, size_t cy) { return cells_[cy * n_ + cx]; }
    const std::vector<int>& At(size_t cx, size_t cy) const { return cells_[cy * n_ + cx]; }
    template <typename F>
    void ForBox(const Box& q, F f) const
    {
        const auto lo = Cell(q.x0, q.y0), hi = Cell(q.x1, q.y1);
        for (size_t cy = lo.second; cy <= hi.second; ++cy)
            for (size_t cx = lo.first; cx <= hi.first; ++cx) f(cx, cy);
    }

private:
    size_t Clamp(double t) const
    {
        if (!(t > 0.0)) return 0;
        const double c = t * static_cast<double>(n_);
        return c >= static_cast<double>(n_) ? n_ - 1 : static_cast<size_t>(c);
    }
    Box b_;
    size_t n_;
    std::vector<std::vector<int>> cells_;
};

std::string name(size_t k, const Cp_dtri& t)
{
    return "triangle " + std::to_string(k) + " (" + std::to_string(t.node1) + "," + std::to_string(t.node2) + "," +
           std::to_string(t.node3) + ")";
}

// Interiors of two counter-clockwise triangles are disjoint exactly when an edge of one has
// the whole other triangle on its closed outer side.
bool separated(const Cp_dbl2* a, const Cp_dbl2* b)
{
    for (int e = 0; e < 3; ++e) {
        const Cp_dbl2& p = a[e];
        const Cp_dbl2& q = a[(e + 1) % 3];
        if (orient(p, q, b[0]) <= 0 && orient(p, q, b[1]) <= 0 && orient(p, q, b[2]) <= 0) return true;
    }
    return false;
}

// The convex hull's boundary counter-clockwise, every point on it included (those on its edges
// too), by an exact monotone chain; empty when all points lie on one line.
std::vector<int> HullBoundary(const std::vector<Cp_dbl2>& p)
{
    std::vector<int> order(p.size());
    for (size_t i = 0; i < p.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return p[a].x < p[b].x || (p[a].x == p[b].x && p[a].y < p[b].y); });
    // Strict hull vertices first: a chain keeping collinear points goes wrong at the ends.
    std::vector<int> h;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t floor = h.size();
        for (int i : order) {
            while (h.size() >= floor + 2 && orient(p[h[h.size() - 2]], p[h.back()], p[i]) <= 0) h.pop_back();
            h.push_back(i);
        }
        h.pop_back();
        std::reverse(order.begin(), order.end());
    }
    if (h.size() < 3) return {};
    // Then every other point that lies on a hull edge, in order along it. Points are sorted, so a
    // point's edge is found by its position along the lower or upper chain.
    std::vector<std::vector<std::pair<double, int>>> on_edge(h.size());
    std::vector<char> vertex(p.size(), 0);
    for (int v : h) vertex[static_cast<size_t>(v)] = 1;
    for (size_t i = 0; i < p.size(); ++i) {
        if (vertex[i]) continue;
        for (size_t e = 0; e < h.size(); ++e) {
            const Cp_dbl2& a = p[h[e]];
            const Cp_dbl2& b = p[h[(e + 1) % h.size()]];
            if (p[i].x < std::min(a.x, b.x) || p[i].x > std::max(a.x, b.x) || p[i].y < std::min(a.y, b.y) ||
                p[i].y > std::max(a.y, b.y))
                continue;
            if (orient(a, b, p[i]) != 0) continue;
            const double along = std::fabs(p[i].x - a.x) + std::fabs(p[i].y - a.y);
            on_edge[e].push_back({along, static_cast<int>(i)});
            break;
        }
    }
    std::vector<int> boundary;
    for (size_t e = 0; e < h.size(); ++e) {
        boundary.push_back(h[e]);
        std::sort(on_edge[e].begin(), on_edge[e].end());
        for (const auto& [along, i] : on_edge[e]) boundary.push_back(i);
    }
    return boundary;
}

}  // namespace

std::string CheckTriangulation(const std::vector<Cp_dbl2>& points, const std::vector<Cp_dtri>& triangles,
                               const TinCheckOptions& options)
{
    const int np = static_cast<int>(points.size());
    std::vector<Cp_dbl2> ccw(3 * triangles.size());
    std::vector<int> node(3 * triangles.size());
    std::map<std::pair<int, int>, int> directed;  // edge of a ccw triangle -> the triangle's third node
    Box all{1e300, 1e300, -1e300, -1e300};
    for (const Cp_dbl2& p : points)
        all = {std::min(all.x0, p.x), std::min(all.y0, p.y), std::max(all.x1, p.x), std::max(all.y1, p.y)};
    for (size_t k = 0; k < triangles.size(); ++k) {
        const Cp_dtri& t = triangles[k];
        int v[3] = {t.node1, t.node2, t.node3};
        for (int x : v)
            if (x < 0 || x >= np) return name(k, t) + ": node out of range";
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return name(k, t) + ": repeated node";
        const int o = orient(points[v[0]], points[v[1]], points[v[2]]);
        if (o == 0) return name(k, t) + ": zero area";
        if (k < options.clockwise_count && o > 0 && !options.counter_clockwise) return name(k, t) + ": not clockwise";
        if (options.counter_clockwise && o < 0) return name(k, t) + ": not counter-clockwise";
        if (o < 0) std::swap(v[1], v[2]);
        for (int e = 0; e < 3; ++e) {
            node[3 * k + e] = v[e];
            ccw[3 * k + e] = points[v[e]];
            const std::pair<int, int> d{v[e], v[(e + 1) % 3]};
            if (!directed.emplace(d, v[(e + 2) % 3]).second) {
                const bool three = directed.count({d.second, d.first}) > 0;
                return "edge " + std::to_string(d.first) + "-" + std::to_string(d.second) +
                       (three ? " in more than two triangles" : " has two triangles on one side");
            }
        }
    }
    if (triangles.empty()) return options.cover_hull && np >= 3 ? "no triangles" : "";

    // The boundary edges, those without a reverse partner.
    std::map<int, int> boundary_next;  // node -> the next one along the boundary
    size_t boundary = 0;
    for (const auto& [d, third] : directed) {
        (void)third;
        if (directed.count({d.second, d.first})) continue;
        ++boundary;
        // (A TIN that need not cover the hull may touch its own boundary at a node.)
        if (!boundary_next.emplace(d.first, d.second).second && options.cover_hull)
            return "the boundary passes node " + std::to_string(d.first) + " twice";
    }
    if (options.boundary_edges != static_cast<size_t>(-1) && boundary != options.boundary_edges)
        return std::to_string(boundary) + " boundary edges, expected " + std::to_string(options.boundary_edges);

    if (options.cover_hull) {
        // The triangles cover the hull exactly once when every point is a node and the boundary is
        // the hull's, once round: the ccw triangles' boundaries add up (interior edges cancel in
        // pairs) to the hull's boundary, so every point inside the hull lies in exactly one triangle.
        std::vector<char> used(static_cast<size_t>(np), 0);
        for (int v : node) used[static_cast<size_t>(v)] = 1;
        for (int i = 0; i < np; ++i)
            if (!used[static_cast<size_t>(i)]) return "point " + std::to_string(i) + " is in no triangle";
        const std::vector<int> hull = HullBoundary(points);
        if (hull.size() != boundary)
            return std::to_string(boundary) + " boundary edges, but " + std::to_string(hull.size()) +
                   " points on the convex hull's boundary";
        for (size_t k = 0; k < hull.size(); ++k) {
            const int a = hull[k], b = hull[(k + 1) % hull.size()];
            const auto it = boundary_next.find(a);
            if (it == boundary_next.end() || it->second != b)
                return "boundary edge " + std::to_string(a) + "-" + std::to_string(b) +
                       " of the convex hull is missing";
        }
        if (!options.delaunay) return "";
        // A triangulation of the hull whose every interior edge is locally Delaunay is Delaunay.
        for (const auto& [d, third] : directed) {
            const auto other = directed.find({d.second, d.first});
            if (other == directed.end() || d.first > d.second) continue;
            const Cp_dbl2 &a = points[d.first], &b = points[d.second], &c = points[third];
            const Cp_dbl2& s = points[other->second];
            if (zel_exact::incircle_sign(a.x, a.y, b.x, b.y, c.x, c.y, s.x, s.y) > 0)
                return "edge " + std::to_string(d.first) + "-" + std::to_string(d.second) + ": point " +
                       std::to_string(other->second) + " inside the circumcircle of its neighbour";
        }
        return "";
    }

    // Overlap: every pair of triangles whose boxes share a grid cell.
    Grid tri_grid(all, triangles.size());
    std::vector<Box> boxes(triangles.size());
    for (size_t k = 0; k < triangles.size(); ++k) {
        const Cp_dbl2* p = &ccw[3 * k];
        boxes[k] = {std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                    std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})};
        tri_grid.ForBox(boxes[k], [&](size_t cx, size_t cy) { tri_grid.At(cx, cy).push_back(static_cast<int>(k)); });
    }
    for (size_t k = 0; k < triangles.size(); ++k) {
        std::string fault;
        tri_grid.ForBox(boxes[k], [&](size_t cx, size_t cy) {
            if (!fault.empty()) return;
            for (int other : tri_grid.At(cx, cy)) {
                if (static_cast<size_t>(other) <= k) continue;
                const Box& b = boxes[static_cast<size_t>(other)];
                if (b.x0 > boxes[k].x1 || b.x1 < boxes[k].x0 || b.y0 > boxes[k].y1 || b.y1 < boxes[k].y0) continue;
                if (!separated(&ccw[3 * k], &ccw[3 * static_cast<size_t>(other)]) &&
                    !separated(&ccw[3 * static_cast<size_t>(other)], &ccw[3 * k])) {
                    const size_t o = static_cast<size_t>(other);
                    fault = name(k, triangles[k]) + " overlaps " + name(o, triangles[o]);
                    return;
                }
            }
        });
        if (!fault.empty()) return fault;
    }

    if (options.delaunay) {
        Grid pt_grid(all, points.size());
        for (int i = 0; i < np; ++i) {
            const auto c = pt_grid.Cell(points[i].x, points[i].y);
            pt_grid.At(c.first, c.second).push_back(i);
        }
        for (size_t k = 0; k < triangles.size(); ++k) {
            const Cp_dbl2* p = &ccw[3 * k];
            // Circumcircle in floating point, only to bound the points worth an exact test.
            const double bx = p[1].x - p[0].x, by = p[1].y - p[0].y;
            const double cx = p[2].x - p[0].x, cy = p[2].y - p[0].y;
            const double d = 2.0 * (bx * cy - by * cx);
            const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
            const double r = std::sqrt(ux * ux + uy * uy);
            const double margin = 1e-6 * r + 1e-9 * (std::fabs(p[0].x) + std::fabs(p[0].y) + 1.0);
            Box q{p[0].x + ux - r - margin, p[0].y + uy - r - margin, p[0].x + ux + r + margin,
                  p[0].y + uy + r + margin};
            if (!std::isfinite(r)) q = all;
            std::string fault;
            pt_grid.ForBox(q, [&](size_t gx, size_t gy) {
                if (!fault.empty()) return;
                for (int i : pt_grid.At(gx, gy)) {
                    if (i == node[3 * k] || i == node[3 * k + 1] || i == node[3 * k + 2]) continue;
                    const Cp_dbl2& s = points[static_cast<size_t>(i)];
                    if (zel_exact::incircle_sign(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, s.x, s.y) > 0) {
                        fault = name(k, triangles[k]) + ": point " + std::to_string(i) + " inside its circumcircle";
                        return;
                    }
                }
            });
            if (!fault.empty()) return fault;
        }
    }
    return "";
}

int Orientation(const std::vector<Cp_dbl2>& points, int a, int b, int c)
{
    return orient(points[static_cast<size_t>(a)], points[static_cast<size_t>(b)], points[static_cast<size_t>(c)]);
}

size_t HullBoundaryCount(const std::vector<Cp_dbl2>& p)
{
    size_t count = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // i is on the boundary when some line through it has every point on one side.
        bool on = false;
        for (size_t j = 0; j < p.size() && !on; ++j) {
            if (j == i) continue;
            bool left = false, right = false;
            for (size_t k = 0; k < p.size(); ++k) {
                const int o = orient(p[i], p[j], p[k]);
                left |= o > 0;
                right |= o < 0;
            }
            on = !(left && right);
        }
        count += on;
    }
    return count;
}

std::vector<Cp_dbl2> RandomPoints(size_t n, unsigned seed, double x0, double y0, double w, double h)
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

std::vector<Cp_dbl2> GridPoints(int nx, int ny, double step, double x0, double y0)
{
    std::vector<Cp_dbl2> pts;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            pts.emplace_back(static_cast<int32_t>(pts.size() + 1), x0 + i * step, y0 + j * step);
    return pts;
}

}  // namespace zel_test
