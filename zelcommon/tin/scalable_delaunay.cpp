// Incremental Delaunay insertion: locate by a visibility walk from the previous point's
// triangle, split, restore the empty-circle property by flips. Points arrive in Hilbert
// order in rounds of growing size (a biased randomised order), so that walks stay short
// and the expected work is O(N log N).
#include "tin/scalable_delaunay.h"

#include <algorithm>
#include <cmath>

#include "tin/exact_predicates.h"

namespace zel_scalable {
namespace {

// Hilbert index of (x, y) on a 2^16 x 2^16 grid.
uint32_t HilbertKey(uint32_t x, uint32_t y)
{
    uint32_t d = 0;
    for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const uint32_t rx = (x & s) ? 1u : 0u;
        const uint32_t ry = (y & s) ? 1u : 0u;
        d += s * s * ((3u * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = (s - 1) - (x & (s - 1)) + (x & ~(s - 1));
                y = (s - 1) - (y & (s - 1)) + (y & ~(s - 1));
                x &= 0xFFFFu;
                y &= 0xFFFFu;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// Sorts (key << 32 | index) values by key, keeping index order among equal keys.
void RadixSortByHighWord(std::vector<uint64_t>& a)
{
    std::vector<uint64_t> tmp(a.size());
    for (int shift = 32; shift < 64; shift += 16) {
        std::vector<uint32_t> count(65537, 0u);
        for (uint64_t e : a) ++count[((e >> shift) & 0xFFFFu) + 1];
        for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
        for (uint64_t e : a) tmp[count[(e >> shift) & 0xFFFFu]++] = e;
        a.swap(tmp);
    }
}

// Insertion order: Hilbert order of the points not yet inserted.
std::vector<int32_t> SpatialOrder(const std::vector<Xy>& pts, const std::vector<bool>& done)
{
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (done[i]) continue;
        if (!any) {
            x0 = x1 = pts[i].x;
            y0 = y1 = pts[i].y;
            any = true;
        }
        x0 = std::min(x0, pts[i].x);
        x1 = std::max(x1, pts[i].x);
        y0 = std::min(y0, pts[i].y);
        y1 = std::max(y1, pts[i].y);
    }
    const double span = std::max(x1 - x0, y1 - y0);
    const double scale = span > 0 ? 65535.0 / span : 0.0;
    std::vector<uint64_t> keyed;
    keyed.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        if (done[i]) continue;
        const Xy& p = pts[i];
        const auto qx = static_cast<uint32_t>(std::min(65535.0, std::max(0.0, (p.x - x0) * scale)));
        const auto qy = static_cast<uint32_t>(std::min(65535.0, std::max(0.0, (p.y - y0) * scale)));
        keyed.push_back((uint64_t(HilbertKey(qx, qy)) << 32) | static_cast<uint32_t>(i));
    }
    RadixSortByHighWord(keyed);
    std::vector<int32_t> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = static_cast<int32_t>(keyed[i] & 0xFFFFFFFFu);
    return order;
}

class Builder {
public:
    Builder(const std::vector<Xy>& pts, Mesh* mesh) : p_(pts), m_(*mesh) {}

    void Init(const int32_t* c)
    {
        m_.v.clear();
        m_.nb.clear();
        m_.v.reserve(3 * (2 * p_.size() + 4));
        m_.nb.reserve(3 * (2 * p_.size() + 4));
        // Corners c[0] lower-left, c[1] upper-left, c[2] upper-right, c[3] lower-right.
        const int32_t t0 = NewTri(c[0], c[3], c[2], -1, -1, -1);
        const int32_t t1 = NewTri(c[0], c[2], c[1], -1, -1, -1);
        nb(t0, 1) = t1;  // edge (2, 0) opposite 3
        nb(t1, 2) = t0;  // edge (0, 2) opposite 1
        last_ = t0;
    }

    void Insert(int32_t p)
    {
        int edge = -1;
        const int32_t t = Locate(p, &edge);
        if (t < 0) return;  // coincides with a vertex
        if (edge < 0)
            SplitTriangle(t, p);
        else
            SplitEdge(t, edge, p);
        Legalize();
    }

private:
    int32_t& v(int32_t t, int i) { return m_.v[3 * static_cast<size_t>(t) + i]; }
    int32_t& nb(int32_t t, int i) { return m_.nb[3 * static_cast<size_t>(t) + i]; }

    int32_t NewTri(int32_t a, int32_t b, int32_t c, int32_t na, int32_t nb_, int32_t nc)
    {
        const auto t = static_cast<int32_t>(m_.v.size() / 3);
        m_.v.insert(m_.v.end(), {a, b, c});
        m_.nb.insert(m_.nb.end(), {na, nb_, nc});
        return t;
    }
    void SetTri(int32_t t, int32_t a, int32_t b, int32_t c, int32_t na, int32_t nb_, int32_t nc)
    {
        int32_t* tv = &m_.v[3 * static_cast<size_t>(t)];
        int32_t* tn = &m_.nb[3 * static_cast<size_t>(t)];
        tv[0] = a, tv[1] = b, tv[2] = c;
        tn[0] = na, tn[1] = nb_, tn[2] = nc;
    }
    // In triangle u, replace the neighbour link to old by nw.
    void Relink(int32_t u, int32_t old, int32_t nw)
    {
        if (u < 0) return;
        int32_t* tn = &m_.nb[3 * static_cast<size_t>(u)];
        if (tn[0] == old)
            tn[0] = nw;
        else if (tn[1] == old)
            tn[1] = nw;
        else
            tn[2] = nw;
    }

    double Orient(int32_t a, int32_t b, int32_t c) const
    {
        return zel_exact::orient2d(p_[a].x, p_[a].y, p_[b].x, p_[b].y, p_[c].x, p_[c].y);
    }

    // Visibility walk; returns the triangle holding p and, in *edge, the local index of
    // the edge p lies on (-1 when strictly inside); -1 when p is already a vertex.
    int32_t Locate(int32_t p, int* edge)
    {
        int32_t t = last_;
        int32_t from = -1;
        for (;;) {
            double o[3];
            int start = static_cast<int>(rng_ % 3);
            rng_ = rng_ * 1103515245u + 12345u;
            rng_ ^= rng_ >> 16;
            int32_t next = -1;
            for (int k = 0; k < 3; ++k) {
                const int i = (start + k) % 3;
                const int32_t u = nb(t, i);
                if (u == from && u >= 0) {
                    o[i] = 1.0;  // we came through this edge: p is on its inner side
                    continue;
                }
                o[i] = Orient(v(t, (i + 1) % 3), v(t, (i + 2) % 3), p);
                if (o[i] < 0 && u >= 0) {
                    next = u;
                    break;
                }
            }
            if (next >= 0) {
                from = t;
                t = next;
                continue;
            }
            int zeros = 0, zero_edge = -1;
            for (int i = 0; i < 3; ++i)
                if (o[i] == 0) {
                    ++zeros;
                    zero_edge = i;
                }
            last_ = t;
            if (zeros >= 2) return -1;
            *edge = zeros == 1 ? zero_edge : -1;
            return t;
        }
    }

    // p strictly inside t = (a, b, c): three triangles with p first.
    void SplitTriangle(int32_t t, int32_t p)
    {
        const int32_t a = v(t, 0), b = v(t, 1), c = v(t, 2);
        const int32_t na = nb(t, 0), nb_ = nb(t, 1), nc = nb(t, 2);
        const auto t1 = static_cast<int32_t>(m_.v.size() / 3);
        const int32_t t2 = t1 + 1;
        SetTri(t, p, a, b, nc, t1, t2);
        NewTri(p, b, c, na, t2, t);
        NewTri(p, c, a, nb_, t, t1);
        Relink(na, t, t1);
        Relink(nb_, t, t2);
        stack_.push_back(t);
        stack_.push_back(t1);
        stack_.push_back(t2);
        last_ = t;
    }

    // p on the edge opposite local vertex i of t.
    void SplitEdge(int32_t t, int i, int32_t p)
    {
        const int32_t a = v(t, i), b = v(t, (i + 1) % 3), c = v(t, (i + 2) % 3);
        const int32_t nt_b = nb(t, (i + 1) % 3), nt_c = nb(t, (i + 2) % 3);
        const int32_t u = nb(t, i);
        const auto tB = static_cast<int32_t>(m_.v.size() / 3);
        if (u < 0) {
            SetTri(t, p, a, b, nt_c, -1, tB);
            NewTri(p, c, a, nt_b, t, -1);
            Relink(nt_b, t, tB);
            stack_.push_back(t);
            stack_.push_back(tB);
            last_ = t;
            return;
        }
        const int j = Opposite(u, t);
        const int32_t d = v(u, j);
        const int32_t nu_b = nb(u, (j + 2) % 3), nu_c = nb(u, (j + 1) % 3);
        const int32_t uB = tB + 1;
        SetTri(t, p, a, b, nt_c, uB, tB);
        NewTri(p, c, a, nt_b, t, u);
        SetTri(u, p, d, c, nu_b, tB, uB);
        NewTri(p, b, d, nu_c, u, t);
        Relink(nt_b, t, tB);
        Relink(nu_c, u, uB);
        stack_.push_back(t);
        stack_.push_back(tB);
        stack_.push_back(u);
        stack_.push_back(uB);
        last_ = t;
    }

    int Opposite(int32_t u, int32_t t)
    {
        const int32_t* tn = &m_.nb[3 * static_cast<size_t>(u)];
        return tn[0] == t ? 0 : tn[1] == t ? 1 : 2;
    }

    // Each stacked triangle has the new point first; its edge 0 may need a flip.
    void Legalize()
    {
        while (!stack_.empty()) {
            const int32_t t = stack_.back();
            stack_.pop_back();
            const int32_t u = nb(t, 0);
            if (u < 0) continue;
            const int j = Opposite(u, t);
            const int32_t p = v(t, 0), q = v(t, 1), r = v(t, 2), d = v(u, j);
            const double ic = zel_exact::incircle(p_[p].x, p_[p].y, p_[q].x, p_[q].y, p_[r].x, p_[r].y,
                                                  p_[d].x, p_[d].y);
            if (ic <= 0) continue;
            // Flip q-r to p-d: t = (p, q, d), u = (p, d, r).
            const int32_t nt_q = nb(t, 1), nt_r = nb(t, 2);
            const int32_t nu_r = nb(u, (j + 1) % 3), nu_q = nb(u, (j + 2) % 3);
            SetTri(t, p, q, d, nu_r, u, nt_r);
            SetTri(u, p, d, r, nu_q, nt_q, t);
            Relink(nu_r, u, t);
            Relink(nt_q, t, u);
            stack_.push_back(t);
            stack_.push_back(u);
        }
    }

    const std::vector<Xy>& p_;
    Mesh& m_;
    int32_t last_ = 0;
    uint32_t rng_ = 12345u;
    std::vector<int32_t> stack_;
};

}  // namespace

void BuildDelaunay(const std::vector<Xy>& pts, const int32_t corners[4],
                   const std::vector<int32_t>& first_points, Mesh* mesh)
{
    Builder b(pts, mesh);
    b.Init(corners);
    std::vector<bool> done(pts.size(), false);
    for (int k = 0; k < 4; ++k) done[corners[k]] = true;
    for (int32_t p : first_points) {
        b.Insert(p);
        done[p] = true;
    }
    const std::vector<int32_t> order = SpatialOrder(pts, done);
    done = std::vector<bool>();
    for (int32_t p : order) b.Insert(p);
}

std::vector<int32_t> VertexTriangles(const Mesh& m, size_t point_count)
{
    std::vector<int32_t> vt(point_count, -1);
    const size_t nt = m.triangle_count();
    for (size_t t = 0; t < nt; ++t)
        for (int i = 0; i < 3; ++i) vt[m.v[3 * t + i]] = static_cast<int32_t>(t);
    return vt;
}

}  // namespace zel_scalable
