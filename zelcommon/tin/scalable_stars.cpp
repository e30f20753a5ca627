// Stars of the finished triangulation in the staged construction's terms: each star
// clockwise from the centre's nearest neighbour; each triangle listed by the first of its
// real nodes in processing order, rotated to start at that centre.
#include <algorithm>
#include <climits>

#include "tin/scalable_internal.h"

namespace zel_scalable {

int32_t Stars::FirstNeighbour(int32_t a) const
{
    int32_t t = vt_[a];
    int i = LocalIndex(m_, t, a);
    const int32_t t0 = t;
    int32_t best = -1;
    double best_d = 0;
    do {
        const int32_t h = m_.v[3 * static_cast<size_t>(t) + (i + 2) % 3];
        const double dx = p_[h].x - p_[a].x, dy = p_[h].y - p_[a].y;
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < best_d || (d == best_d && h < best)) {
            best = h;
            best_d = d;
        }
        Next(&t, &i);
    } while (t != t0 && t >= 0);
    return best;
}

void Stars::FindWedge(int32_t a, int32_t h, int32_t* t_out, int* i_out) const
{
    int32_t t = vt_[a];
    int i = LocalIndex(m_, t, a);
    const int32_t t0 = t;
    do {
        if (m_.v[3 * static_cast<size_t>(t) + (i + 2) % 3] == h) {
            *t_out = t;
            *i_out = i;
            return;
        }
        Next(&t, &i);
    } while (t != t0 && t >= 0);
    *t_out = -1;
    *i_out = -1;
}

void Stars::Ring(int32_t a, std::vector<int32_t>* ring) const
{
    ring->clear();
    int32_t t;
    int i;
    FindWedge(a, FirstNeighbour(a), &t, &i);
    const int32_t t0 = t;
    do {
        ring->push_back(m_.v[3 * static_cast<size_t>(t) + (i + 2) % 3]);
        Next(&t, &i);
    } while (t != t0 && t >= 0);
}

int32_t EmitTriangles(const Stars& stars, const std::vector<int32_t>& order, size_t n,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame)
{
    const Mesh& m = stars.mesh();
    const size_t total = m.v.size() ? static_cast<size_t>(*std::max_element(m.v.begin(), m.v.end())) + 1 : 0;
    std::vector<int32_t> rank(std::max(total, n), INT_MAX);
    for (size_t k = 0; k < order.size(); ++k) rank[order[k]] = static_cast<int32_t>(k);
    int32_t id = 0;
    for (int32_t a : order) {
        int32_t t;
        int i;
        stars.FindWedge(a, stars.FirstNeighbour(a), &t, &i);
        if (t < 0) continue;
        const int32_t t0 = t, ra = rank[a];
        do {
            const int32_t h = m.v[3 * static_cast<size_t>(t) + (i + 2) % 3];
            const int32_t j = m.v[3 * static_cast<size_t>(t) + (i + 1) % 3];
            if (rank[h] > ra && rank[j] > ra) {
                const bool is_real = static_cast<size_t>(h) < n && static_cast<size_t>(j) < n;
                (is_real ? real : frame)->emplace_back(id, a, h, j);
                ++id;
            }
            stars.Next(&t, &i);
        } while (t != t0 && t >= 0);
    }
    return id;
}

}  // namespace zel_scalable
