// Convex closure: the pockets between the TIN's boundary and the convex hull of the data.
// The staged construction's way (boundary walk and ear clipping) is followed where it
// works; where it cannot close a pocket, the hull edges are forced into the mesh by flips,
// which always covers the hull.
#include <algorithm>
#include <cstddef>

#include "tin/exact_predicates.h"
#include "tin/scalable_internal.h"

namespace zel_scalable {
namespace {

double Orient(const XyList& p, int32_t a, int32_t b, int32_t c)
{
    return zel_exact::orient2d(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
}

// 1 left turn, 2 right turn, 0 collinear (the ear clipper's point relation, exact).
int Relation(const XyList& p, int32_t a, int32_t b, int32_t c)
{
    const double o = Orient(p, a, b, c);
    return o > 0 ? 1 : o < 0 ? 2 : 0;
}

int Sign(double v) { return (v > 0) - (v < 0); }

// Where the counter-clockwise angle at q from the direction q->r to q->w falls:
// 0 in (0, pi), 1 at pi, 2 in (pi, 2pi), 3 at 0 (same direction).
int Half(const XyList& p, int32_t q, int32_t r, int32_t w)
{
    const double o = Orient(p, q, r, w);
    if (o > 0) return 0;
    if (o < 0) return 2;
    int dot = Sign(p[r].x - p[q].x) * Sign(p[w].x - p[q].x);
    if (p[r].x == p[q].x) dot = Sign(p[r].y - p[q].y) * Sign(p[w].y - p[q].y);
    return dot > 0 ? 3 : 1;
}

// Counter-clockwise angle at q from q->r to q->u smaller than to q->w.
bool AngleLess(const XyList& p, int32_t q, int32_t r, int32_t u, int32_t w)
{
    const int hu = Half(p, q, r, u), hw = Half(p, q, r, w);
    if (hu != hw) return hu < hw;
    if (hu == 1 || hu == 3) return false;
    return Orient(p, q, u, w) > 0;
}

bool ProperCrossing(const XyList& p, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int r1 = Relation(p, a, b, c), r2 = Relation(p, a, b, d);
    const int r3 = Relation(p, c, d, a), r4 = Relation(p, c, d, b);
    if (r1 == 0 || r2 == 0 || r3 == 0 || r4 == 0) return false;
    return r1 != r2 && r3 != r4;
}

bool Diagonalie(const XyList& p, const std::vector<int32_t>& poly, size_t i, size_t j)
{
    const size_t n = poly.size();
    for (size_t e = 0; e < n; ++e) {
        const size_t f = (e + 1) % n;
        if (e == i || e == j || f == i || f == j) continue;
        if (ProperCrossing(p, poly[i], poly[j], poly[e], poly[f])) return false;
    }
    return true;
}

bool Cone(const XyList& p, const std::vector<int32_t>& poly, size_t i, size_t j)
{
    const size_t n = poly.size();
    const int32_t prev = poly[(i + n - 1) % n], vi = poly[i], next = poly[(i + 1) % n], vj = poly[j];
    if (Relation(p, prev, vi, next) == 1) return Relation(p, vi, vj, prev) == 1 && Relation(p, vj, vi, next) == 1;
    return !(Relation(p, vi, vj, next) == 1 && Relation(p, vj, vi, prev) == 1);
}

class Pockets {
public:
    Pockets(const Stars& stars, const XyList& pts, size_t n) : s_(stars), p_(pts), n_(n), state_(n, -1) {}

    bool Boundary(int32_t v)
    {
        if (static_cast<size_t>(v) >= n_) return false;
        if (state_[v] < 0) {
            s_.Ring(v, &ring_);
            state_[v] = 0;
            for (int32_t w : ring_)
                if (static_cast<size_t>(w) >= n_) state_[v] = 1;
        }
        return state_[v] == 1;
    }

    // The staged boundary walk from hull vertex a to b; false when it cannot be closed.
    bool Walk(int32_t a, int32_t b, std::vector<int32_t>* chain)
    {
        chain->assign(1, a);
        std::vector<int32_t> row;
        s_.Ring(a, &row);
        int32_t first = -1;
        for (int32_t c : row)
            if (Boundary(c) && (first < 0 || AngleLess(p_, a, b, c, first))) first = c;
        if (first < 0) return false;
        chain->push_back(first);
        int32_t prev = a, cur = first;
        while (chain->size() <= n_ + 1) {
            s_.Ring(cur, &row);
            int32_t best = -1;
            bool reached = false;
            for (int32_t c : row) {
                if (static_cast<size_t>(c) >= n_ || c == prev) continue;
                if (c == b) {
                    reached = true;
                    break;
                }
                if (Boundary(c) && (best < 0 || AngleLess(p_, cur, prev, c, best))) best = c;
            }
            if (reached) {
                chain->push_back(b);
                return true;
            }
            if (best < 0) return false;
            chain->push_back(best);
            prev = cur;
            cur = best;
        }
        return false;
    }

    bool Adjacent(int32_t a, int32_t b) { return s_.Adjacent(a, b); }

private:
    const Stars& s_;
    const XyList& p_;
    size_t n_;
    std::vector<int8_t> state_;
    std::vector<int32_t> ring_;
};

}  // namespace

std::vector<int32_t> HullNextToFrame(const Stars& stars, size_t n)
{
    // Next to the hull on its outer side lie only triangles with a frame node, so every
    // point on the hull's boundary neighbours a frame point: the hull is found among the
    // few points that do.
    std::vector<int32_t> near;
    std::vector<Stars::Wedge> wedges;
    for (size_t f = n; f < n + kPseudoCount; ++f) {
        stars.Collect(static_cast<int32_t>(f), &wedges);
        for (const Stars::Wedge& w : wedges)
            for (int32_t v : {w.h, w.j})
                if (static_cast<size_t>(v) < n) near.push_back(v);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return HullOf(*stars.points(), std::move(near));
}

std::vector<int32_t> HullWithCollinear(const XyList& pts, size_t n)
{
    std::vector<int32_t> idx;
    if (n == 0) return idx;
    // Points strictly inside the octagon of the extreme points in eight directions
    // (leftmost, lower left, lowest, lower right, and so on round) are not on the hull; the
    // few others are sorted. Eight directions, not four: on a rectangle of data the four
    // axis extremes span only half of it.
    size_t e[8] = {};
    for (size_t i = 1; i < n; ++i) {
        const double x = pts[i].x, y = pts[i].y;
        if (x < pts[e[0]].x) e[0] = i;
        if (x + y < pts[e[1]].x + pts[e[1]].y) e[1] = i;
        if (y < pts[e[2]].y) e[2] = i;
        if (x - y > pts[e[3]].x - pts[e[3]].y) e[3] = i;
        if (x > pts[e[4]].x) e[4] = i;
        if (x + y > pts[e[5]].x + pts[e[5]].y) e[5] = i;
        if (y > pts[e[6]].y) e[6] = i;
        if (x - y < pts[e[7]].x - pts[e[7]].y) e[7] = i;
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
            inside = Orient(pts, corner[k], corner[(k + 1) % corner.size()], p) > 0;
        if (!inside) idx.push_back(p);
    }
    return HullOf(pts, std::move(idx));
}

std::vector<int32_t> HullOf(const XyList& pts, std::vector<int32_t> idx)
{
    const size_t n = idx.size();
    std::sort(idx.begin(), idx.end(),
              [&](int32_t a, int32_t b) { return pts[a].x != pts[b].x ? pts[a].x < pts[b].x : pts[a].y < pts[b].y; });
    std::vector<int32_t> hull;
    if (n < 3) return idx;
    // Monotone chain that pops only on strict right turns, so points on the boundary
    // stay; lower chain left to right, then upper chain right to left.
    auto chain = [&](auto begin, auto end) {
        const size_t base = hull.size();
        for (auto it = begin; it != end; ++it) {
            while (hull.size() >= base + 2 && Orient(pts, hull[hull.size() - 2], hull.back(), *it) < 0) hull.pop_back();
            hull.push_back(*it);
        }
        hull.pop_back();
    };
    chain(idx.begin(), idx.end());
    chain(idx.rbegin(), idx.rend());
    return hull;
}

size_t ClipEars(const XyList& pts, std::vector<int32_t> poly, int32_t* next_id, std::vector<Cp_dtri>* out)
{
    size_t cut = 0;
    for (;;) {
        const size_t n = poly.size();
        if (n < 3) return cut;
        if (n == 3) {
            out->emplace_back((*next_id)++, poly[0], poly[1], poly[2]);
            return cut + 1;
        }
        bool found = false;
        for (size_t i = 0; i < n && !found; ++i) {
            const size_t j = (i + 2) % n;
            if (Cone(pts, poly, i, j) && Diagonalie(pts, poly, i, j)) {
                const size_t ear = (i + 1) % n;
                out->emplace_back((*next_id)++, poly[i], poly[ear], poly[j]);
                ++cut;
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(ear));
                found = true;
            }
        }
        if (!found) return cut;
    }
}

bool FillPocketsStaged(const Stars& stars, const std::vector<int32_t>& hull, size_t n, int32_t* next_id,
                       std::vector<Cp_dtri>* out)
{
    const XyList& pts = *stars.points();
    Pockets pockets(stars, pts, n);
    std::vector<int32_t> chain;
    for (size_t e = 0; e < hull.size(); ++e) {
        const int32_t a = hull[e], b = hull[(e + 1) % hull.size()];
        if (pockets.Adjacent(a, b)) continue;
        if (!pockets.Walk(a, b, &chain)) return false;
        std::vector<int32_t> sorted = chain;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
        if (chain.size() == 3) {
            out->emplace_back((*next_id)++, chain[0], chain[1], chain[2]);
            continue;
        }
        // Walk order is clockwise about the pocket; the ear clipper wants it reversed
        // with the first vertex kept.
        std::reverse(chain.begin() + 1, chain.end());
        if (ClipEars(pts, chain, next_id, out) != chain.size() - 2) return false;
    }
    return true;
}

void FillPocketsByFlips(const XyList& pts, Mesh* mesh, LargeVector<int32_t>* vt, const std::vector<int32_t>& hull,
                        size_t n, int32_t* next_id, std::vector<Cp_dtri>* out)
{
    Mesh& m = *mesh;
    auto real = [&](int32_t t) {
        return static_cast<size_t>(m.v(t, 0)) < n && static_cast<size_t>(m.v(t, 1)) < n &&
               static_cast<size_t>(m.v(t, 2)) < n;
    };
    // Flips only touch triangles with a frame node (an edge that crosses a hull edge has
    // an end outside the hull), so the real triangles found here stay as they are.
    const size_t nt = m.triangle_count();
    std::vector<bool> was_real(nt);
    for (size_t t = 0; t < nt; ++t) was_real[t] = real(static_cast<int32_t>(t));
    auto opposite = [&](int32_t t, int32_t x, int32_t y) {
        int k = 0;
        while (m.v(t, k) == x || m.v(t, k) == y) ++k;
        return k;
    };
    Stars stars(pts, m, *vt);
    std::vector<Stars::Wedge> wedges;
    std::vector<std::pair<int32_t, int>> crossing;
    for (size_t e = 0; e < hull.size(); ++e) {
        const int32_t a = hull[e], b = hull[(e + 1) % hull.size()];
        for (;;) {
            // The edges that segment a-b crosses, in order from a.
            crossing.clear();
            int32_t t = -1;
            int i = -1;
            bool is_edge = false;
            stars.Collect(a, &wedges);
            for (const Stars::Wedge& w : wedges) {
                if (w.h == b || w.j == b) {
                    is_edge = true;
                    break;
                }
                // Wedge (a, h, j) clockwise: segment a-b leaves through edge h-j.
                if (Orient(pts, a, w.j, b) > 0 && Orient(pts, a, w.h, b) < 0) {
                    t = w.t;
                    i = w.i;
                }
            }
            if (is_edge || t < 0) break;
            int32_t right = m.v(t, (i + 1) % 3), left = m.v(t, (i + 2) % 3);
            crossing.push_back({t, i});
            for (;;) {
                const int32_t nxt = m.n(t, opposite(t, right, left));
                if (nxt < 0) break;
                const int32_t w = m.v(nxt, opposite(nxt, right, left));
                if (w == b) break;
                t = nxt;
                (Orient(pts, a, b, w) > 0 ? left : right) = w;
                crossing.push_back({t, opposite(t, right, left)});
            }
            bool flipped = false;
            for (auto [ct, ci] : crossing)
                if (FlipIfConvex(pts, &m, vt, ct, ci)) {
                    flipped = true;
                    break;
                }
            if (!flipped) break;  // cannot happen in a triangulation
        }
    }
    for (size_t t = 0; t < nt; ++t) {
        const auto ti = static_cast<int32_t>(t);
        if (!was_real[t] && real(ti)) out->emplace_back((*next_id)++, m.v(ti, 0), m.v(ti, 2), m.v(ti, 1));
    }
}

}  // namespace zel_scalable
