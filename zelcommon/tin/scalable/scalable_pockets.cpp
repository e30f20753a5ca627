// Convex closure: the pockets between the TIN's boundary and the convex hull of the data.
// The staged construction's way (boundary walk and ear clipping) is followed where it
// works; where it cannot close a pocket, the hull edges are forced into the mesh by flips,
// which always covers the hull.
#include <algorithm>
#include <cstddef>

#include "tin/kernel/ear_clipping.h"
#include "tin/kernel/exact_predicates.h"
#include "tin/kernel/geometry.h"
#include "tin/kernel/hull.h"
#include "tin/kernel/pocket_walk.h"
#include "tin/scalable/scalable_internal.h"

namespace zel_scalable {
namespace {

double Orient(const XyList& p, int32_t a, int32_t b, int32_t c)
{
    return zel_exact::orient2d(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
}

// The finished triangulation's stars as the pocket walk reads them; whether a point is on the
// boundary is found once.
class MeshStars {
public:
    MeshStars(const Stars& stars, size_t n) : s_(stars), n_(n), state_(n, -1) {}

    bool IsReal(int32_t v) const { return static_cast<size_t>(v) < n_; }
    bool IsBoundary(int32_t v)
    {
        if (!IsReal(v)) return false;
        if (state_[v] < 0) {
            s_.Ring(v, &boundary_ring_);
            state_[v] = 0;
            for (int32_t w : boundary_ring_)
                if (!IsReal(w)) state_[v] = 1;
        }
        return state_[v] == 1;
    }
    template <class F>
    void Neighbours(int32_t v, F&& f)
    {
        s_.Ring(v, &ring_);
        for (int32_t c : ring_)
            if (!f(c)) return;
    }
    bool Adjacent(int32_t a, int32_t b) const { return s_.Adjacent(a, b); }

private:
    const Stars& s_;
    size_t n_;
    std::vector<int8_t> state_;
    std::vector<int32_t> ring_;
    std::vector<int32_t> boundary_ring_;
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
    return zel_tin_kernel::HullOf(zel_tin_kernel::Exact(*stars.points()), std::move(near));
}

bool FillPocketsStaged(const Stars& stars, const std::vector<int32_t>& hull, size_t n, int32_t* next_id,
                       std::vector<Cp_dtri>* out)
{
    const auto geo = zel_tin_kernel::Exact(*stars.points());
    MeshStars mesh_stars(stars, n);
    std::vector<int32_t> chain;
    std::vector<uint8_t> taken(n);
    // A pocket of a simple boundary gives counter-clockwise ears, or one clockwise triangle (its
    // walk order); any other turn means the walk went astray (nearly collinear data), and the
    // caller fills the pockets by flips instead.
    bool turned = true;
    auto emit = [&](int32_t a, int32_t b, int32_t c, bool) {
        turned &= geo.Side(a, b, c) > 0;
        out->emplace_back((*next_id)++, a, b, c);
    };
    for (size_t e = 0; e < hull.size(); ++e) {
        const int32_t a = hull[e], b = hull[(e + 1) % hull.size()];
        if (mesh_stars.Adjacent(a, b)) continue;
        if (!zel_tin_kernel::WalkPocket(mesh_stars, geo, a, b, &chain, &taken)) return false;
        if (chain.size() == 3) {
            if (geo.Side(chain[0], chain[1], chain[2]) >= 0) return false;
            out->emplace_back((*next_id)++, chain[0], chain[1], chain[2]);
            continue;
        }
        // Walk order is clockwise about the pocket; the ear clipper wants it reversed with the
        // first vertex kept.
        std::reverse(chain.begin() + 1, chain.end());
        const size_t want = chain.size() - 2;
        if (zel_tin_kernel::ClipEars(geo, &chain, emit) != want || !turned) return false;
    }
    return true;
}

void FillPocketsByFlips(const XyList& pts, Mesh* mesh, LargeVector<int32_t>* vt, const std::vector<int32_t>& hull,
                        size_t n, const int32_t* rank, int32_t* next_id, std::vector<Cp_dtri>* out)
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
    // The new real triangles as the listing orders triangles: each clockwise from its node
    // that comes first in processing order, by that node's rank and then the next one's, so
    // the list does not depend on how the mesh numbers its triangles.
    struct Made {
        int32_t r0, r1, a, h, j;
    };
    std::vector<Made> made;
    for (size_t t = 0; t < nt; ++t) {
        const auto ti = static_cast<int32_t>(t);
        if (was_real[t] || !real(ti)) continue;
        int32_t cw[3] = {m.v(ti, 0), m.v(ti, 2), m.v(ti, 1)};
        std::rotate(cw, std::min_element(cw, cw + 3, [&](int32_t x, int32_t y) { return rank[x] < rank[y]; }), cw + 3);
        made.push_back({rank[cw[0]], rank[cw[1]], cw[0], cw[1], cw[2]});
    }
    std::sort(made.begin(), made.end(),
              [](const Made& x, const Made& y) { return x.r0 != y.r0 ? x.r0 < y.r0 : x.r1 < y.r1; });
    for (const Made& t : made) out->emplace_back((*next_id)++, t.a, t.h, t.j);
}

}  // namespace zel_scalable
