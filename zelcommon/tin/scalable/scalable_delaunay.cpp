// Incremental Delaunay insertion: locate by a visibility walk from the previous point's
// triangle, then replace the triangles whose circumcircle holds the point by a fan from
// it (splitting and flipping where that cannot apply). The caller numbers the points
// along a space-filling curve, so walks stay short and memory access local.
#include "tin/scalable/scalable_delaunay.h"

#include <algorithm>
#include <cmath>

#include "tin/kernel/exact_predicates.h"

namespace zel_scalable {
namespace {

inline int32_t Link(int32_t t, int edge) { return (t << 2) | edge; }

constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};

// The predicates for a point set whose coordinates are all tame (exact_predicates.h), and for
// any other; the choice is made once per triangulation.
struct TamePredicates {
    static double Orient(double ax, double ay, double bx, double by, double cx, double cy)
    {
        return zel_exact::tame::orient2d(ax, ay, bx, by, cx, cy);
    }
    static double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
    {
        return zel_exact::tame::incircle(ax, ay, bx, by, cx, cy, dx, dy);
    }
};
struct AnyPredicates {
    static double Orient(double ax, double ay, double bx, double by, double cx, double cy)
    {
        return zel_exact::orient2d(ax, ay, bx, by, cx, cy);
    }
    static double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
    {
        return zel_exact::incircle(ax, ay, bx, by, cx, cy, dx, dy);
    }
};

template <class Predicates>
class Builder {
public:
    Builder(const XyList& pts, Mesh* mesh) : p_(pts.data()), m_(*mesh) {}

    void Init(const int32_t* c, size_t point_count)
    {
        // Each insertion adds two triangles to the first two: at most 2 * points of them.
        // The records are sized once, so adding one is a plain store; each is written
        // before it is read, so they are not filled first.
        m_.d.resize(MeshStorage(point_count));
        d_ = m_.d.data();
        count_ = 0;
        // Corners c[0] lower-left, c[1] upper-left, c[2] upper-right, c[3] lower-right;
        // the diagonal c[0]-c[2] is edge 1 of t0 and edge 2 of t1.
        NewTri(c[0], c[3], c[2], -1, Link(1, 2), -1);
        NewTri(c[0], c[2], c[1], -1, -1, Link(0, 1));
        last_ = 0;
    }

    void Insert(int32_t p)
    {
        int edge = -1;
        const int32_t t = Locate(p, &edge);
        if (t < 0) return;  // coincides with a vertex
        // On the outer boundary the cavity would have a degenerate fan triangle.
        const bool on_outer_edge = edge >= 0 && L(t, edge) < 0;
        if (!on_outer_edge && FillCavity(t, p)) return;
        if (edge < 0)
            SplitTriangle(t, p);
        else
            SplitEdge(t, edge, p);
        Legalize(p);
    }

    // Trims the records to the triangles made.
    void Finish() { m_.d.resize(6 * static_cast<size_t>(count_)); }

private:
    int32_t V(int32_t t, int i) const { return d_[6 * static_cast<size_t>(t) + i]; }
    int32_t L(int32_t t, int i) const { return d_[6 * static_cast<size_t>(t) + 3 + i]; }

    int32_t NewTri(int32_t a, int32_t b, int32_t c, int32_t la, int32_t lb, int32_t lc)
    {
        const int32_t t = count_++;
        SetTri(t, a, b, c, la, lb, lc);
        return t;
    }
    void SetTri(int32_t t, int32_t a, int32_t b, int32_t c, int32_t la, int32_t lb, int32_t lc)
    {
        int32_t* r = d_ + 6 * static_cast<size_t>(t);
        r[0] = a, r[1] = b, r[2] = c, r[3] = la, r[4] = lb, r[5] = lc;
    }
    // The triangle edge that link l names now faces nw.
    void Relink(int32_t l, int32_t nw)
    {
        if (l >= 0) d_[6 * static_cast<size_t>(l >> 2) + 3 + (l & 3)] = nw;
    }

    double Orient(int32_t a, int32_t b, int32_t c) const
    {
        return Predicates::Orient(p_[a].x, p_[a].y, p_[b].x, p_[b].y, p_[c].x, p_[c].y);
    }

    // Visibility walk; returns the triangle holding p and, in *edge, the local index of
    // the edge p lies on (-1 when strictly inside); -1 when p is already a vertex.
    int32_t Locate(int32_t p, int* edge)
    {
        int32_t t = last_;
        const double px = p_[p].x, py = p_[p].y;
        auto side = [&](const int32_t* r, int i) {
            const Xy& a = p_[r[kNext[i]]];
            const Xy& b = p_[r[kPrev[i]]];
            return Predicates::Orient(a.x, a.y, b.x, b.y, px, py);
        };
        // The first triangle: any of its three edges may face p.
        double o[3];
        const int32_t* r = d_ + 6 * static_cast<size_t>(t);
        o[0] = side(r, 0), o[1] = side(r, 1), o[2] = side(r, 2);
        int entry = -1;
        {
            const int k = static_cast<int>((Step() >> 30) % 3u);
            for (int n = 0; n < 3; ++n) {
                const int i = (k + n) % 3;
                if (o[i] < 0 && r[3 + i] >= 0) {
                    t = r[3 + i] >> 2;
                    entry = r[3 + i] & 3;
                    break;
                }
            }
        }
        // Then each triangle has two candidate edges besides the one the walk came
        // through, and both are tested: which of them leads on depends on the data, and
        // choosing by selects rather than by branches saves a mispredicted branch a step.
        // When both lead on, a cheap generator (seeded the same way every run) picks one,
        // which rules out cycling on co-circular configurations.
        while (entry >= 0) {
            r = d_ + 6 * static_cast<size_t>(t);
            const int i1 = kNext[entry], i2 = kPrev[entry];
            const double o1 = side(r, i1), o2 = side(r, i2);
            const int32_t l1 = r[3 + i1], l2 = r[3 + i2];
            const bool go1 = (o1 < 0) & (l1 >= 0), go2 = (o2 < 0) & (l2 >= 0);
            if (!(go1 | go2)) {
                o[entry] = 1.0, o[i1] = o1, o[i2] = o2;
                break;
            }
            const bool take1 = go1 & (!go2 | ((Step() >> 31) != 0));
            // A mask select: compilers tend to turn the conditional form into a branch.
            const int32_t l = l2 ^ ((l1 ^ l2) & -static_cast<int32_t>(take1));
            t = l >> 2;
            entry = l & 3;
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

    uint32_t Step()
    {
        rng_ = rng_ * 1664525u + 1013904223u;
        return rng_;
    }

    // p strictly inside t = (a, b, c): three triangles with p first.
    void SplitTriangle(int32_t t, int32_t p)
    {
        const int32_t a = V(t, 0), b = V(t, 1), c = V(t, 2);
        const int32_t la = L(t, 0), lb = L(t, 1), lc = L(t, 2);
        const int32_t t1 = count_;
        const int32_t t2 = t1 + 1;
        SetTri(t, p, a, b, lc, Link(t1, 2), Link(t2, 1));
        NewTri(p, b, c, la, Link(t2, 2), Link(t, 1));
        NewTri(p, c, a, lb, Link(t, 2), Link(t1, 1));
        Relink(la, Link(t1, 0));
        Relink(lb, Link(t2, 0));
        Relink(lc, Link(t, 0));
        stack_.push_back(t);
        stack_.push_back(t1);
        stack_.push_back(t2);
        last_ = t;
    }

    // p on the edge opposite local vertex i of t.
    void SplitEdge(int32_t t, int i, int32_t p)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        const int32_t a = V(t, i), b = V(t, i1), c = V(t, i2);
        const int32_t lt_b = L(t, i1), lt_c = L(t, i2), lu = L(t, i);
        const int32_t tB = count_;
        if (lu < 0) {
            SetTri(t, p, a, b, lt_c, -1, Link(tB, 1));
            NewTri(p, c, a, lt_b, Link(t, 2), -1);
            Relink(lt_c, Link(t, 0));
            Relink(lt_b, Link(tB, 0));
            stack_.push_back(t);
            stack_.push_back(tB);
            last_ = t;
            return;
        }
        const int32_t u = lu >> 2;
        const int j = lu & 3;
        const int32_t d = V(u, j);
        const int32_t lu_b = L(u, (j + 2) % 3), lu_c = L(u, (j + 1) % 3);
        const int32_t uB = tB + 1;
        SetTri(t, p, a, b, lt_c, Link(uB, 2), Link(tB, 1));
        NewTri(p, c, a, lt_b, Link(t, 2), Link(u, 1));
        SetTri(u, p, d, c, lu_b, Link(tB, 2), Link(uB, 1));
        NewTri(p, b, d, lu_c, Link(u, 2), Link(t, 1));
        Relink(lt_c, Link(t, 0));
        Relink(lt_b, Link(tB, 0));
        Relink(lu_b, Link(u, 0));
        Relink(lu_c, Link(uB, 0));
        stack_.push_back(t);
        stack_.push_back(tB);
        stack_.push_back(u);
        stack_.push_back(uB);
        last_ = t;
    }

    // Bowyer-Watson: the triangles whose circumcircle holds p strictly form a polygon
    // round p with every vertex on its boundary; they give way to a fan from p to its
    // boundary edges. Each record is written once, where flipping rewrites a triangle for
    // each flip, and the in-circle tests of a cavity do not wait on each other's writes.
    // t holds p. False, with nothing changed, when the cavity is not what the property
    // says (the caller then splits and flips).
    bool FillCavity(int32_t t, int32_t p)
    {
        const double px = p_[p].x, py = p_[p].y;
        // Fixed buffers and counters in registers: the vectors' bookkeeping cost as much
        // as the tests. A depth-first stack holds at most two entries per cavity triangle.
        int32_t* cavity = cavity_.data();
        FanEdge* fan = fan_.data();
        int32_t* dfs = dfs_.data();
        size_t nc = 0, nf = 0, nd = 0;
        cavity[nc++] = t;
        // Depth first across the cavity's edges, counter-clockwise: the boundary edges come
        // out in order round p. An entry names an edge of a cavity triangle (Link form).
        dfs[nd++] = Link(t, 2);
        dfs[nd++] = Link(t, 1);
        dfs[nd++] = Link(t, 0);
        while (nd > 0) {
            const int32_t e = dfs[--nd];
            const int32_t* rt = d_ + 6 * static_cast<size_t>(e >> 2);
            const int i = e & 3;
            const int32_t a = rt[kNext[i]], b = rt[kPrev[i]];
            const int32_t lu = rt[3 + i];
            if (lu >= 0) {
                const int32_t u = lu >> 2;
                const int j = lu & 3;
                const int32_t d = d_[6 * static_cast<size_t>(u) + j];
                // u = (d, b, a) counter-clockwise.
                const double ic = Predicates::InCircle(p_[b].x, p_[b].y, p_[a].x, p_[a].y, p_[d].x, p_[d].y, px, py);
                if (ic > 0) {
                    if (nc == kCavityLimit) return false;
                    cavity[nc++] = u;
                    dfs[nd++] = Link(u, kPrev[j]);
                    dfs[nd++] = Link(u, kNext[j]);
                    continue;
                }
            }
            if (nf == kCavityLimit + 2) return false;
            fan[nf++] = {a, b, lu};
        }
        // A triangulated polygon without inner vertices has two more edges than triangles.
        const size_t m = nf;
        if (m != nc + 2) return false;
        cavity[nc++] = count_++;
        cavity[nc++] = count_++;
        for (size_t k = 0; k < m; ++k) {
            const int32_t id = cavity[k];
            const int32_t after = cavity[k + 1 == m ? 0 : k + 1];
            const int32_t before = cavity[k == 0 ? m - 1 : k - 1];
            SetTri(id, p, fan[k].a, fan[k].b, fan[k].outer, Link(after, 2), Link(before, 1));
            Relink(fan[k].outer, Link(id, 0));
        }
        last_ = cavity[0];
        return true;
    }

    // Each stacked triangle has the new point p first; its edge 0 may need a flip.
    void Legalize(int32_t p)
    {
        const double px = p_[p].x, py = p_[p].y;
        while (!stack_.empty()) {
            const int32_t t = stack_.back();
            stack_.pop_back();
            const int32_t* rt = d_ + 6 * static_cast<size_t>(t);
            const int32_t lu = rt[3];
            if (lu < 0) continue;
            const int32_t u = lu >> 2;
            const int j = lu & 3;
            const int32_t* ru = d_ + 6 * static_cast<size_t>(u);
            const int32_t q = rt[1], r = rt[2], d = ru[j];
            const double ic = Predicates::InCircle(px, py, p_[q].x, p_[q].y, p_[r].x, p_[r].y, p_[d].x, p_[d].y);
            if (ic <= 0) continue;
            // Flip q-r to p-d: t = (p, q, d), u = (p, d, r).
            const int32_t lt_q = rt[4], lt_r = rt[5];
            const int32_t lu_r = ru[3 + kNext[j]], lu_q = ru[3 + kPrev[j]];
            SetTri(t, p, q, d, lu_r, Link(u, 2), lt_r);
            SetTri(u, p, d, r, lu_q, lt_q, Link(t, 1));
            Relink(lu_r, Link(t, 0));
            Relink(lu_q, Link(u, 0));
            Relink(lt_q, Link(u, 1));
            stack_.push_back(t);
            stack_.push_back(u);
        }
    }

    const Xy* p_;
    Mesh& m_;
    int32_t* d_ = nullptr;  // m_.d's records
    int32_t count_ = 0;     // triangles made
    int32_t last_ = 0;
    uint32_t rng_ = 12345u;
    std::vector<int32_t> stack_;
    // A boundary edge of the cavity, a to b counter-clockwise round p, and the link of the
    // triangle outside it (-1: the outer boundary).
    struct FanEdge {
        int32_t a, b, outer;
    };
    // A cavity this large means the mesh is not what insertion assumes: flips then.
    static constexpr size_t kCavityLimit = 4096;
    std::vector<int32_t> cavity_ = std::vector<int32_t>(kCavityLimit + 2);
    std::vector<FanEdge> fan_ = std::vector<FanEdge>(kCavityLimit + 2);
    std::vector<int32_t> dfs_ = std::vector<int32_t>(2 * kCavityLimit + 3);
};

}  // namespace

template <class Predicates>
void Build(const XyList& pts, const int32_t corners[4], const std::vector<int32_t>& first_points, Mesh* mesh)
{
    Builder<Predicates> b(pts, mesh);
    b.Init(corners, pts.size());
    std::vector<bool> done(pts.size(), false);
    for (int k = 0; k < 4; ++k) done[corners[k]] = true;
    for (int32_t p : first_points) {
        b.Insert(p);
        done[p] = true;
    }
    // Two rounds along the curve: first about one point in 64 (picked by a hash of its
    // number, the same on every run), then the rest. The sparse first round spreads
    // well-shaped triangles over the whole area, so the second round flips less.
    for (const uint32_t stride : {64u, 1u})
        for (size_t p = 0; p < pts.size(); ++p) {
            if (done[p]) continue;
            uint32_t h = static_cast<uint32_t>(p) * 0x9E3779B1u;
            h ^= h >> 15;
            if (stride > 1 && h % stride != 0) continue;
            b.Insert(static_cast<int32_t>(p));
            done[p] = true;
        }
    b.Finish();
}

void BuildDelaunay(const XyList& pts, const int32_t corners[4], const std::vector<int32_t>& first_points, Mesh* mesh)
{
    const bool tame = std::all_of(pts.begin(), pts.end(),
                                  [](const Xy& p) { return zel_exact::IsTame(p.x) && zel_exact::IsTame(p.y); });
    if (tame)
        Build<TamePredicates>(pts, corners, first_points, mesh);
    else
        Build<AnyPredicates>(pts, corners, first_points, mesh);
}

LargeVector<int32_t> VertexTriangles(const Mesh& m, size_t point_count)
{
    LargeVector<int32_t> vt(point_count, -1);
    const size_t nt = m.triangle_count();
    for (size_t t = 0; t < nt; ++t)
        for (int i = 0; i < 3; ++i) vt[m.d[6 * t + i]] = static_cast<int32_t>(t);
    return vt;
}

}  // namespace zel_scalable

namespace zel_scalable {

bool FlipIfConvex(const XyList& pts, Mesh* mesh, LargeVector<int32_t>* vt, int32_t t, int i)
{
    Mesh& m = *mesh;
    const int32_t lu = m.link(t, i);
    if (lu < 0) return false;
    const int32_t u = lu >> 2;
    const int j = lu & 3;
    const int32_t p = m.v(t, i), q = m.v(t, (i + 1) % 3), r = m.v(t, (i + 2) % 3), d = m.v(u, j);
    auto orient = [&](int32_t a, int32_t b, int32_t c) {
        return zel_exact::orient2d(pts[a].x, pts[a].y, pts[b].x, pts[b].y, pts[c].x, pts[c].y);
    };
    if (!(orient(p, q, d) > 0 && orient(p, d, r) > 0)) return false;
    const int32_t lt_q = m.link(t, (i + 1) % 3), lt_r = m.link(t, (i + 2) % 3);
    const int32_t lu_r = m.link(u, (j + 1) % 3), lu_q = m.link(u, (j + 2) % 3);
    auto set = [&](int32_t x, std::initializer_list<int32_t> r6) {
        std::copy(r6.begin(), r6.end(), &m.d[6 * static_cast<size_t>(x)]);
    };
    set(t, {p, q, d, lu_r, Link(u, 2), lt_r});
    set(u, {p, d, r, lu_q, lt_q, Link(t, 1)});
    auto relink = [&](int32_t l, int32_t nw) {
        if (l >= 0) m.d[6 * static_cast<size_t>(l >> 2) + 3 + (l & 3)] = nw;
    };
    relink(lu_r, Link(t, 0));
    relink(lu_q, Link(u, 0));
    relink(lt_q, Link(u, 1));
    relink(lt_r, Link(t, 2));
    (*vt)[p] = t, (*vt)[q] = t, (*vt)[d] = t, (*vt)[r] = u;
    return true;
}

}  // namespace zel_scalable
