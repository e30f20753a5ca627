// Stars of the finished triangulation in the staged construction's terms: each star
// clockwise from the centre's nearest neighbour; each triangle listed by the first of its
// real nodes in processing order, rotated to start at that centre.
#include <algorithm>
#include <climits>

#include "tin/scalable_internal.h"
#include "tin/scalable_parallel.h"

namespace zel_scalable {

void Stars::Collect(int32_t a, std::vector<Wedge>* out) const
{
    out->clear();
    const int32_t t0 = vt_[a];
    if (t0 < 0) return;
    const double ax = p_[a].x, ay = p_[a].y;
    size_t best = 0;
    double best_d = 0;
    auto sweep = [&](int32_t t) {
        // Clockwise from t; true when the star closed.
        int i = LocalIndex(m_, t, a);
        const int32_t first = t;
        do {
            const int32_t* tv = m_.vp(t);
            const int32_t h = tv[(i + 2) % 3], j = tv[(i + 1) % 3];
            const double dx = p_[h].x - ax, dy = p_[h].y - ay;
            const double d = dx * dx + dy * dy;
            if (out->empty() || d < best_d || (d == best_d && h < (*out)[best].h)) {
                best = out->size();
                best_d = d;
            }
            out->push_back({t, i, h, j});
            t = m_.n(t, (i + 2) % 3);
            if (t < 0) return false;
            i = LocalIndex(m_, t, a);
        } while (t != first);
        return true;
    };
    if (sweep(t0)) {
        std::rotate(out->begin(), out->begin() + static_cast<std::ptrdiff_t>(best), out->end());
        return;
    }
    // An open star (a on the mesh boundary): start at its counter-clockwise end.
    int32_t t = t0;
    for (int32_t back = m_.n(t, (LocalIndex(m_, t, a) + 1) % 3); back >= 0;
         back = m_.n(t, (LocalIndex(m_, t, a) + 1) % 3))
        t = back;
    out->clear();
    sweep(t);
}

void Stars::Ring(int32_t a, std::vector<int32_t>* ring) const
{
    std::vector<Wedge> w;
    Collect(a, &w);
    ring->clear();
    for (const Wedge& e : w) ring->push_back(e.h);
}

bool Stars::Adjacent(int32_t a, int32_t b) const
{
    std::vector<Wedge> w;
    Collect(a, &w);
    for (const Wedge& e : w)
        if (e.h == b || e.j == b) return true;
    return false;
}

void ListStars(const Stars& stars, const std::vector<int32_t>& order, const Numbering& num, Listing* out)
{
    // A triangle is listed by the first of its real nodes in processing order, in that
    // node's star order. The stars are walked in mesh order (memory order); each star's
    // triangles are written straight to their place in processing order (scattered
    // writes cost less than a second pass of scattered reads).
    const size_t n = num.to_mesh.size();
    std::vector<int32_t> rank(n + kPseudoCount, INT_MAX);
    for (size_t k = 0; k < order.size(); ++k) rank[num.to_mesh[order[k]]] = static_cast<int32_t>(k);
    const Mesh& m = stars.mesh();
    const std::vector<Xy>& p = *stars.points();
    // One sweep over the triangles: how many each point lists.
    std::vector<uint32_t> offset(n + 1, 0u);
    const auto nt = static_cast<int32_t>(m.triangle_count());
    for (int32_t t = 0; t < nt; ++t) {
        const int32_t* v = m.vp(t);
        const int32_t r0 = rank[v[0]], r1 = rank[v[1]], r2 = rank[v[2]];
        const int k = r0 < r1 ? (r0 < r2 ? 0 : 2) : (r1 < r2 ? 1 : 2);
        if (std::min(r0, std::min(r1, r2)) != INT_MAX) ++offset[static_cast<size_t>(v[k]) + 1];
    }
    // Each point's first place in the listing: the counts summed in processing order.
    uint32_t total = 0;
    for (size_t r = 0; r < order.size(); ++r) {
        uint32_t& o = offset[static_cast<size_t>(num.to_mesh[order[r]]) + 1];
        const uint32_t c = o;
        o = total;
        total += c;
    }
    std::vector<Cp_dtri>& all = out->in_order;
    all.resize(total);
    const std::vector<int32_t>& vt = stars.vertex_triangles();
    // Each star once: its wedges into a small buffer with the nearest neighbour marked,
    // then the listed ones from there on.
    ParallelRanges(n, ThreadsFor(n), [&](size_t b, size_t e, int) {
        std::vector<std::pair<int32_t, int32_t>> wedge(64);
        std::vector<Cp_dtri> listed(64);
        for (size_t a = b; a < e; ++a) {
            // The walk chases links from triangle to triangle; fetch a later star's first
            // triangle ahead so its record is in cache when the walk gets there.
            if (a + 16 < e && vt[a + 16] >= 0) __builtin_prefetch(m.vp(vt[a + 16]));
            const auto ai = static_cast<int32_t>(a);
            int32_t t = vt[a];
            if (t < 0) continue;
            int i = LocalIndex(m, t, ai);
            const int32_t t0 = t;
            const double ax = p[a].x, ay = p[a].y;
            size_t k = 0, best = 0;
            double best_d = 0;
            int32_t best_h = -1;
            do {
                const int32_t* v = m.vp(t);
                const int32_t h = v[(i + 2) % 3], j = v[(i + 1) % 3];
                const double dx = p[h].x - ax, dy = p[h].y - ay;
                const double d = dx * dx + dy * dy;
                // Equal distances: the lower number.
                // Bitwise, not short-circuit: the outcome is unpredictable, a branch costly.
                const bool nearer = (k == 0) | (d < best_d) | ((d == best_d) & (h < best_h));
                best = nearer ? k : best;
                best_d = nearer ? d : best_d;
                best_h = nearer ? h : best_h;
                if (k == wedge.size()) {
                    wedge.resize(2 * k);
                    listed.resize(2 * k);
                }
                wedge[k++] = {h, j};
                // Clockwise on across edge (a, j); there it is the next triangle's edge l & 3,
                // which runs from j to a, so a sits two places after it.
                const int32_t l = m.link(t, (i + 2) % 3);
                if (l < 0) break;
                t = l >> 2;
                i = ((l & 3) + 2) % 3;
            } while (t != t0);
            const int32_t ra = rank[a], w = num.to_caller[a];
            // Every wedge is written, the count advanced only for the listed ones: no
            // unpredictable branch per wedge.
            size_t c = 0;
            for (size_t q = 0, x = best; q < k; ++q, x = x + 1 == k ? 0 : x + 1) {
                const auto& [h, j] = wedge[x];
                listed[c] = Cp_dtri(0, w, num.caller(h), num.caller(j));
                c += static_cast<size_t>((rank[h] > ra) & (rank[j] > ra));
            }
            Cp_dtri* dst = all.data() + offset[a + 1];
            for (size_t q = 0; q < c; ++q) dst[q] = listed[q];
        }
    });
}

int32_t ArrangeListing(Listing* listing, const Numbering& num, std::vector<Cp_dtri>* real,
                       std::vector<Cp_dtri>* frame)
{
    const size_t n = num.to_mesh.size();
    std::vector<Cp_dtri>& all = *real;
    all = std::move(listing->in_order);
    *listing = Listing();
    // Ids are positions in the whole list; the triangles touching the frame move out.
    const auto nn = static_cast<int32_t>(n);
    size_t kept = 0;
    for (size_t k = 0; k < all.size(); ++k) {
        Cp_dtri t = all[k];
        t.id = static_cast<int32_t>(k);
        if (t.node2 >= nn || t.node3 >= nn)
            frame->push_back(t);
        else
            all[kept++] = t;
    }
    const auto id = static_cast<int32_t>(all.size());
    all.resize(kept);
    return id;
}

int32_t EmitTriangles(const Stars& stars, const std::vector<int32_t>& order, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame)
{
    Listing listing;
    ListStars(stars, order, num, &listing);
    return ArrangeListing(&listing, num, real, frame);
}

}  // namespace zel_scalable
