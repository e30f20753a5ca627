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

int32_t EmitTriangles(const Stars& stars, const std::vector<int32_t>& order, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame)
{
    // A triangle is listed by the first of its real nodes in processing order, in that
    // node's star order. Sweeping the stars in mesh order (memory order) and placing each
    // triangle by its lister's rank gives the listing without visiting the points in the
    // scattered processing order.
    const size_t n = num.to_mesh.size();
    std::vector<int32_t> rank(n + kPseudoCount, INT_MAX);
    for (size_t k = 0; k < order.size(); ++k) rank[num.to_mesh[order[k]]] = static_cast<int32_t>(k);
    std::vector<uint32_t> start(n + 1, 0u);
    const Mesh& m = stars.mesh();
    const std::vector<Xy>& p = *stars.points();
    // One sweep over the triangles: how many each point lists (a triangle goes to its
    // first real node in processing order), and each point's nearest neighbour with the
    // triangle where the star starts (the wedge whose h is that neighbour).
    struct Nearest {
        double d;
        int32_t g;
        int32_t t;
    };
    std::vector<Nearest> near(n, Nearest{0, -1, -1});
    const auto nt = static_cast<int32_t>(m.triangle_count());
    for (int32_t t = 0; t < nt; ++t) {
        const int32_t* v = m.vp(t);
        const int32_t r = std::min(rank[v[0]], std::min(rank[v[1]], rank[v[2]]));
        if (r != INT_MAX) ++start[static_cast<size_t>(r) + 1];
        for (int i = 0; i < 3; ++i) {
            const int32_t a = v[i];
            if (static_cast<size_t>(a) >= n) continue;
            Nearest& best = near[a];
            const int32_t cand[2] = {v[(i + 2) % 3], v[(i + 1) % 3]};
            for (int c = 0; c < 2; ++c) {
                const int32_t h = cand[c];
                const double dx = p[h].x - p[a].x, dy = p[h].y - p[a].y;
                const double d = dx * dx + dy * dy;
                if (best.g < 0 || d < best.d || (d == best.d && h < best.g))
                    best = {d, h, c == 0 ? t : m.n(t, (i + 2) % 3)};
            }
        }
    }
    for (size_t r = 1; r <= n; ++r) start[r] += start[r - 1];
    std::vector<Cp_dtri>& all = *real;
    all.resize(start[n]);
    ParallelRanges(n, ThreadsFor(n), [&](size_t b, size_t e, int) {
        for (size_t a = b; a < e; ++a) {
            const auto ai = static_cast<int32_t>(a);
            int32_t t = near[a].t;
            if (t < 0) continue;
            int i = LocalIndex(m, t, ai);
            const int32_t t0 = t, ra = rank[a], w = num.to_caller[a];
            uint32_t slot = start[ra];
            do {
                const int32_t* v = m.vp(t);
                const int32_t h = v[(i + 2) % 3], j = v[(i + 1) % 3];
                if (rank[h] > ra && rank[j] > ra) all[slot++] = Cp_dtri(0, w, num.caller(h), num.caller(j));
                // Clockwise on across edge (a, j); there it is the next triangle's edge l & 3,
                // which runs from j to a, so a sits two places after it.
                const int32_t l = m.link(t, (i + 2) % 3);
                if (l < 0) break;
                t = l >> 2;
                i = ((l & 3) + 2) % 3;
            } while (t != t0);
        }
    });
    near = std::vector<Nearest>();
    rank = std::vector<int32_t>();
    start = std::vector<uint32_t>();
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

}  // namespace zel_scalable
