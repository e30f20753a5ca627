// Validity of a TIN in linear time. With every triangle oriented counter-clockwise, the
// number of triangles over a point equals the winding number of the boundary chain (the
// directed edges without a reverse partner) around it; so when that chain is one simple
// cycle (the frame, the hull), every point inside is covered exactly once: no overlap, no gap.
#include "tin/driver/tin_validity.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "tin/kernel/exact_predicates.h"

namespace zel_tin_internal {

namespace {

int orient(const Cp_dbl2& a, const Cp_dbl2& b, const Cp_dbl2& c)
{
    return zel_exact::orient2d_sign(a.x, a.y, b.x, b.y, c.x, c.y);
}

// Nodes in the messages carry the caller's numbering (the input file's), pseudo points
// their place in the frame.
struct Names {
    const std::vector<int>* map;
    int real;
    std::string operator()(int v) const
    {
        if (v >= real && real >= 0 && v < real + 12) return "pseudo point " + std::to_string(v - real);
        if (map && v >= 0 && static_cast<size_t>(v) < map->size())
            return std::to_string((*map)[static_cast<size_t>(v)]);
        return std::to_string(v);
    }
    std::string Triangle(const Cp_dtri& t) const
    {
        return "triangle (" + (*this)(t.node1) + ", " + (*this)(t.node2) + ", " + (*this)(t.node3) + ")";
    }
    std::string Edge(int u, int v) const { return (*this)(u) + " - " + (*this)(v); }
};

// Directed edges grouped by their start node (counting sort), each group sorted.
struct EdgeTable {
    std::vector<int> start;   // per node: first position in target
    std::vector<int> target;  // end nodes

    bool has(int u, int v) const
    {
        const auto b = target.begin() + start[static_cast<size_t>(u)];
        const auto e = target.begin() + start[static_cast<size_t>(u) + 1];
        return std::binary_search(b, e, v);
    }
};

bool lex_less(const Cp_dbl2& a, const Cp_dbl2& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

int sign_of(double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; }

// A straight vertex of a convex boundary goes on forwards, not back along the line.
bool forwards(const Cp_dbl2& u, const Cp_dbl2& v, const Cp_dbl2& w)
{
    return sign_of(v.x - u.x) == sign_of(w.x - v.x) && sign_of(v.y - u.y) == sign_of(w.y - v.y);
}

// Small ranges (the edges out of one node) sort faster by insertion.
void sort_small(std::vector<int>::iterator b, std::vector<int>::iterator e)
{
    if (e - b > 24) {
        std::sort(b, e);
        return;
    }
    for (auto i = b + (b != e ? 1 : 0); i < e; ++i) {
        const int v = *i;
        auto j = i;
        for (; j > b && *(j - 1) > v; --j) *j = *(j - 1);
        *j = v;
    }
}

constexpr size_t kNone = static_cast<size_t>(-1);

// The first triangle of the sample of the first count whose circumcircle holds a neighbour of
// one of its nodes; kNone when there is none.
size_t not_delaunay(const std::vector<Cp_dbl2>& points, const EdgeTable& edges, const std::vector<int>& ccw,
                    const std::vector<int>& node_of, size_t count)
{
    // All of a TIN of up to this many triangles, else as many spread evenly over it.
    constexpr size_t kSample = 16384;
    const size_t stride = count <= kSample ? 1 : count / kSample;
    auto at = [&](int rank) -> const Cp_dbl2& {
        return points[static_cast<size_t>(node_of[static_cast<size_t>(rank)])];
    };
    for (size_t k = 0; k < count; k += stride) {
        const Cp_dbl2& a = at(ccw[3 * k]);
        const Cp_dbl2& b = at(ccw[3 * k + 1]);
        const Cp_dbl2& c = at(ccw[3 * k + 2]);
        for (int e = 0; e < 3; ++e) {
            const int u = ccw[3 * k + static_cast<size_t>(e)];
            for (int p = edges.start[static_cast<size_t>(u)]; p < edges.start[static_cast<size_t>(u) + 1]; ++p) {
                const Cp_dbl2& d = at(edges.target[static_cast<size_t>(p)]);
                if (zel_exact::incircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y) > 0) return k;
            }
        }
    }
    return kNone;
}

}  // namespace

TinVerdict CheckTin(const std::vector<Cp_dbl2>& points, int real, const std::vector<Cp_dtri>& triangles,
                    size_t clockwise_count, TinBoundary boundary, const std::vector<int>* hull,
                    const std::vector<int>* names, size_t delaunay_count, const std::function<void(double done)>& step)
{
    // The node pass takes about half of the time, the edge sort most of the rest.
    constexpr size_t kStep = size_t{1} << 16;
    auto stepped = [&](size_t i, size_t n, double from, double share) {
        if (step && i % kStep == 0 && n > 0) step(from + share * static_cast<double>(i) / static_cast<double>(n));
    };
    const int np = static_cast<int>(points.size());
    const Names name{names, boundary == TinBoundary::PseudoFrame || np == real + 12 ? real : -1};
    auto fail = [](std::string why) { return TinVerdict{false, std::move(why)}; };

    // Nodes, areas, orientation; then every triangle as counter-clockwise (a, b, c). The
    // nodes are renumbered by first use, so that the edge tables below are walked in the
    // triangles' own (local) order even when the point list is in random order.
    std::vector<int> rank(static_cast<size_t>(np), -1);
    std::vector<int> node_of;  // rank -> point index
    node_of.reserve(triangles.size() / 2 + 3);
    std::vector<int> ccw(3 * triangles.size());
    for (size_t k = 0; k < triangles.size(); ++k) {
        stepped(k, triangles.size(), 0.0, 0.5);
        // The nodes' points lie anywhere in the list: fetch a later triangle's ahead, so
        // that several fetches are under way at once.
        if (k + 16 < triangles.size()) {
            const Cp_dtri& ahead = triangles[k + 16];
            for (int x : {ahead.node1, ahead.node2, ahead.node3})
                if (x >= 0 && x < np) {
                    __builtin_prefetch(&points[static_cast<size_t>(x)]);
                    __builtin_prefetch(&rank[static_cast<size_t>(x)]);
                }
        }
        const Cp_dtri& t = triangles[k];
        const int v[3] = {t.node1, t.node2, t.node3};
        for (int x : v)
            if (x < 0 || x >= np) return fail(name.Triangle(t) + " has a node outside the point list");
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) return fail(name.Triangle(t) + " repeats a node");
        const int o = orient(points[static_cast<size_t>(v[0])], points[static_cast<size_t>(v[1])],
                             points[static_cast<size_t>(v[2])]);
        if (o == 0) return fail(name.Triangle(t) + " has zero area");
        if (k < clockwise_count && o > 0) return fail(name.Triangle(t) + " is not clockwise");
        const int turned[3] = {v[0], o > 0 ? v[1] : v[2], o > 0 ? v[2] : v[1]};
        for (int e = 0; e < 3; ++e) {
            int& r = rank[static_cast<size_t>(turned[e])];
            if (r < 0) {
                r = static_cast<int>(node_of.size());
                node_of.push_back(turned[e]);
            }
            ccw[3 * k + static_cast<size_t>(e)] = r;
        }
    }
    const int nr = static_cast<int>(node_of.size());
    auto node = [&](int r) { return node_of[static_cast<size_t>(r)]; };

    EdgeTable edges;
    edges.start.assign(static_cast<size_t>(nr) + 1, 0);
    for (int r : ccw) ++edges.start[static_cast<size_t>(r) + 1];
    for (int i = 0; i < nr; ++i) edges.start[static_cast<size_t>(i) + 1] += edges.start[static_cast<size_t>(i)];
    edges.target.resize(ccw.size());
    {
        std::vector<int> fill(edges.start.begin(), edges.start.end() - 1);
        for (size_t k = 0; k < triangles.size(); ++k)
            for (int e = 0; e < 3; ++e) {
                const int u = ccw[3 * k + static_cast<size_t>(e)], v = ccw[3 * k + static_cast<size_t>((e + 1) % 3)];
                edges.target[static_cast<size_t>(fill[static_cast<size_t>(u)]++)] = v;
            }
    }
    for (int u = 0; u < nr; ++u) {
        stepped(static_cast<size_t>(u), static_cast<size_t>(nr), 0.5, 0.4);
        auto b = edges.target.begin() + edges.start[static_cast<size_t>(u)];
        auto e = edges.target.begin() + edges.start[static_cast<size_t>(u) + 1];
        sort_small(b, e);
        const auto dup = std::adjacent_find(b, e);
        if (dup != e) {
            const int v = *dup;
            const std::string edge = name.Edge(node(u), node(v));
            if (edges.has(v, u)) return fail("edge " + edge + " is in more than two triangles");
            return fail("edge " + edge + " has two triangles on the same side");
        }
    }
    const size_t bad = not_delaunay(points, edges, ccw, node_of, std::min(delaunay_count, triangles.size()));
    if (bad != kNone) return fail("a point lies inside the circumcircle of " + name.Triangle(triangles[bad]));
    if (boundary == TinBoundary::Any) return {};

    // Every real point must be a node: one lying inside a triangle would be lost.
    for (int u = 0; u < real; ++u)
        if (rank[static_cast<size_t>(u)] < 0) return fail("point " + name(u) + " is in no triangle");
    std::vector<int> next(static_cast<size_t>(nr), -1);  // along the boundary, in ranks
    size_t boundary_edges = 0;
    int first = -1;
    for (int u = 0; u < nr; ++u)
        for (int p = edges.start[static_cast<size_t>(u)]; p < edges.start[static_cast<size_t>(u) + 1]; ++p) {
            const int v = edges.target[static_cast<size_t>(p)];
            if (edges.has(v, u)) continue;
            if (boundary == TinBoundary::PseudoFrame && (node(u) < real || node(v) < real))
                return fail("real point on the boundary of the working TIN (edge " + name.Edge(node(u), node(v)) + ")");
            if (next[static_cast<size_t>(u)] >= 0) return fail("the boundary branches at point " + name(node(u)));
            next[static_cast<size_t>(u)] = v;
            ++boundary_edges;
            if (first < 0) first = u;
        }
    if (first < 0) return fail("the triangles have no boundary");

    if (boundary == TinBoundary::ConvexHull) {
        // The hull is a polygon sorted by angle about its lowest-left point, so a boundary
        // that is exactly this cycle is simple and goes round once.
        if (!hull || hull->size() < 3) return fail("no convex hull to close to");
        const size_t h = hull->size();
        for (size_t e = 0; e < h; ++e) {
            const int u = (*hull)[e], v = (*hull)[(e + 1) % h];
            const bool valid = u >= 0 && u < np && v >= 0 && v < np;
            const int ru = valid ? rank[static_cast<size_t>(u)] : -1, rv = valid ? rank[static_cast<size_t>(v)] : -1;
            if (ru < 0 || rv < 0 || next[static_cast<size_t>(ru)] != rv)
                return fail("the triangles do not reach the hull edge " + name.Edge(u, v));
        }
        if (boundary_edges != h) return fail("the triangles leave a hole inside the hull");
        return {};
    }

    // Follow the one cycle; it must hold every boundary edge and go round once: round the
    // frame, or (convex) turning left at every corner with one lowest point.
    size_t length = 0;
    long long frame_steps = 0;
    int minima = 0;
    int prev = -1;
    for (int r = 0; r < nr && prev < 0; ++r)
        if (next[static_cast<size_t>(r)] == first) prev = r;
    if (prev < 0) return fail("the boundary is not closed at point " + name(node(first)));
    int u = first;
    do {
        const int v = next[static_cast<size_t>(u)];
        if (v < 0) return fail("the boundary is not closed at point " + name(node(u)));
        if (++length > boundary_edges) return fail("the boundary is not one cycle");
        if (boundary == TinBoundary::PseudoFrame) {
            // Frame points run clockwise, so the counter-clockwise boundary steps backwards.
            frame_steps += ((node(u) - real) - (node(v) - real) + 12) % 12;
        } else {
            const Cp_dbl2& a = points[static_cast<size_t>(node(prev))];
            const Cp_dbl2& b = points[static_cast<size_t>(node(u))];
            const Cp_dbl2& c = points[static_cast<size_t>(node(v))];
            const int o = orient(a, b, c);
            if (o < 0 || (o == 0 && !forwards(a, b, c)))
                return fail("the boundary is not convex at point " + name(node(u)));
            if (lex_less(b, a) && lex_less(b, c)) ++minima;
        }
        prev = u;
        u = v;
    } while (u != first);
    if (length != boundary_edges) return fail("the boundary has more than one cycle");
    if (boundary == TinBoundary::PseudoFrame && frame_steps != 12)
        return fail("the boundary does not go once round the frame");
    if (boundary == TinBoundary::Convex && minima != 1) return fail("the boundary winds more than once");
    return {};
}

}  // namespace zel_tin_internal
