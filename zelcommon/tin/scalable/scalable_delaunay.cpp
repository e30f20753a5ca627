// Incremental Delaunay insertion: locate by a visibility walk from the previous point's
// triangle, then replace the triangles whose circumcircle holds the point by a fan from
// it (splitting and flipping where that cannot apply). The caller numbers the points
// along a space-filling curve, so walks stay short and memory access local.
//
// Co-circular points are decided by a symbolic perturbation (each point's lift raised by an
// infinitesimal that grows with its number), so the triangulation is unique whatever the
// insertion order: several threads may insert at once, each in its own stretch of the curve,
// and the mesh is the same as one thread builds.
#include "tin/scalable/scalable_delaunay.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

#include "tin/kernel/exact_predicates.h"
#include "tin/scalable/scalable_parallel.h"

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

// The mesh seen by one builder alone: plain loads and stores, nothing to lock, triangles
// numbered in the order they are made.
class SoleAccess {
public:
    static constexpr bool kShared = false;
    static int32_t Load(const int32_t* at) { return *at; }
    static void Store(int32_t* at, int32_t v) { *at = v; }
    static bool Lock(int32_t) { return true; }
    static void ReleaseAll() {}
    int32_t NewSlot() { return count_++; }
    int32_t count() const { return count_; }
    void set_count(int32_t count) { count_ = count; }

private:
    int32_t count_ = 0;
};

// What the builders that insert at once share: a lock byte a triangle (0 or its holder's
// number) and the next free triangle slot.
struct SharedMesh {
    uint8_t* locks = nullptr;
    std::atomic<int64_t> top{0};
    int64_t capacity = 0;
};

// The mesh shared with other builders. Every triangle that an insertion reads or writes is
// locked first, and an insertion that meets a triangle locked by another builder lets go of
// all of its own and tries again (no builder waits while it holds a lock, so none deadlocks).
// The walk that finds a point's triangle reads without locks and is checked under the lock.
// Loads acquire and stores release (plain moves on x86): a triangle's record is complete
// before a link to it can be seen.
class SharedAccess {
public:
    static constexpr bool kShared = true;
    // Slots are handed out in blocks, so that the counter is seldom contended.
    static constexpr int32_t kBlock = 1024;

    SharedAccess(SharedMesh* shared, uint8_t me) : s_(shared), me_(me) { held_.reserve(64); }
    static int32_t Load(const int32_t* at) { return __atomic_load_n(at, __ATOMIC_ACQUIRE); }
    static void Store(int32_t* at, int32_t v) { __atomic_store_n(at, v, __ATOMIC_RELEASE); }
    // True when t is this builder's now (also when it already was).
    bool Lock(int32_t t)
    {
        uint8_t expected = 0;
        if (__atomic_compare_exchange_n(&s_->locks[t], &expected, me_, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
            held_.push_back(t);
            return true;
        }
        return expected == me_;
    }
    void ReleaseAll()
    {
        for (const int32_t t : held_) __atomic_store_n(&s_->locks[t], uint8_t{0}, __ATOMIC_RELEASE);
        held_.clear();
    }
    // Whether two new triangles can be had (NewSlot then gives them). Blocks hold an even
    // number of slots and each insertion takes two, so a block is used up exactly.
    bool Room()
    {
        if (next_ < end_) return true;
        const int64_t b = s_->top.fetch_add(kBlock, std::memory_order_relaxed);
        if (b + kBlock > s_->capacity) {
            for (int64_t t = b; t < s_->capacity; ++t) holes_.push_back(static_cast<int32_t>(t));
            return false;
        }
        next_ = static_cast<int32_t>(b);
        end_ = static_cast<int32_t>(b + kBlock);
        return true;
    }
    // A new triangle (after Room), locked until ReleaseAll.
    int32_t NewSlot()
    {
        const int32_t t = next_++;
        // No link to t exists yet, so no other builder can be after it.
        __atomic_store_n(&s_->locks[t], me_, __ATOMIC_RELAXED);
        held_.push_back(t);
        return t;
    }
    // The slots handed out to this builder and not used.
    std::vector<int32_t> Holes() const
    {
        std::vector<int32_t> h = holes_;
        for (int32_t t = next_; t < end_; ++t) h.push_back(t);
        return h;
    }

private:
    SharedMesh* s_;
    uint8_t me_;
    std::vector<int32_t> held_;
    std::vector<int32_t> holes_;
    int32_t next_ = 0, end_ = 0;
};

template <class Predicates, class Access>
class Builder {
public:
    template <class... AccessArgs>
    Builder(const XyList& pts, int32_t* records, uint32_t seed, AccessArgs&&... args)
        : p_(pts.data()), d_(records), rng_(seed), access_(std::forward<AccessArgs>(args)...)
    {
    }

    void Init(const int32_t* c)
    {
        // Corners c[0] lower-left, c[1] upper-left, c[2] upper-right, c[3] lower-right;
        // the diagonal c[0]-c[2] is edge 1 of t0 and edge 2 of t1.
        NewTri(c[0], c[3], c[2], -1, Link(1, 2), -1);
        NewTri(c[0], c[2], c[1], -1, -1, Link(0, 1));
        last_ = 0;
    }

    // Inserts p (a point at a vertex's place is left out). False when a builder sharing the
    // mesh could not: another one kept meeting it, or the point needs the splitting and
    // flipping that only a builder alone does.
    bool Insert(int32_t p)
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            int edge = -1;
            const int32_t t = Locate(p, &edge);
            if (t == kCoincides) return true;
            if (t == kConflict) return false;
            // On the outer boundary the cavity would have a degenerate fan triangle.
            const bool on_outer_edge = edge >= 0 && L(t, edge) < 0;
            const Fill fill = on_outer_edge ? Fill::NotACavity : FillCavity(t, p);
            if (fill == Fill::Done) return true;
            if constexpr (Access::kShared) {
                access_.ReleaseAll();
                if (fill == Fill::NotACavity) return false;
                Pause(attempt);
                continue;
            }
            if (edge < 0)
                SplitTriangle(t, p);
            else
                SplitEdge(t, edge, p);
            Legalize(p);
            return true;
        }
        return false;
    }

    Access& access() { return access_; }
    int32_t last() const { return last_; }
    void set_last(int32_t t) { last_ = t; }

private:
    static constexpr int32_t kCoincides = -1;
    static constexpr int32_t kConflict = -2;
    static constexpr int kAttempts = Access::kShared ? 64 : 1;
    enum class Fill { Done, NotACavity, Conflict };

    // Lets another builder finish what it holds: a short spin at first, then the processor.
    static void Pause(int attempt)
    {
        if (attempt < 8) {
            for (int k = 0; k < (4 << attempt); ++k) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
        } else {
            std::this_thread::yield();
        }
    }

    int32_t V(int32_t t, int i) const { return Access::Load(d_ + 6 * static_cast<size_t>(t) + i); }
    int32_t L(int32_t t, int i) const { return Access::Load(d_ + 6 * static_cast<size_t>(t) + 3 + i); }

    int32_t NewTri(int32_t a, int32_t b, int32_t c, int32_t la, int32_t lb, int32_t lc)
    {
        const int32_t t = access_.NewSlot();
        SetTri(t, a, b, c, la, lb, lc);
        return t;
    }
    void SetTri(int32_t t, int32_t a, int32_t b, int32_t c, int32_t la, int32_t lb, int32_t lc)
    {
        int32_t* r = d_ + 6 * static_cast<size_t>(t);
        Access::Store(r, a), Access::Store(r + 1, b), Access::Store(r + 2, c);
        Access::Store(r + 3, la), Access::Store(r + 4, lb), Access::Store(r + 5, lc);
    }
    // The triangle edge that link l names now faces nw.
    void Relink(int32_t l, int32_t nw)
    {
        if (l >= 0) Access::Store(d_ + 6 * static_cast<size_t>(l >> 2) + 3 + (l & 3), nw);
    }

    // Positive when d lies inside the circle through the counter-clockwise triangle a, b, c,
    // negative outside; never zero for distinct points (see Perturbed). Inlined: it is the
    // innermost test of the cavity search.
    [[gnu::always_inline]] double InCircle(int32_t a, int32_t b, int32_t c, int32_t d) const
    {
        const double ic = Predicates::InCircle(p_[a].x, p_[a].y, p_[b].x, p_[b].y, p_[c].x, p_[c].y, p_[d].x, p_[d].y);
        return ic != 0 ? ic : Perturbed(a, b, c, d);
    }

    // Four co-circular points (no three of them on a line then) are decided by a perturbation:
    // each point's lift raised by an infinitesimal that grows with its number, so the highest
    // numbered one decides. Raised, it goes outside when it is d and inside for the others, as
    // the orientation of the remaining three says.
    [[gnu::noinline]] double Perturbed(int32_t a, int32_t b, int32_t c, int32_t d) const
    {
        const int32_t top = std::max(std::max(a, b), std::max(c, d));
        if (top == d) return -Orient(a, b, c);
        if (top == c) return Orient(a, b, d);
        if (top == b) return Orient(a, d, c);
        return Orient(d, b, c);
    }

    double Orient(int32_t a, int32_t b, int32_t c) const
    {
        return Predicates::Orient(p_[a].x, p_[a].y, p_[b].x, p_[b].y, p_[c].x, p_[c].y);
    }

    // The side of p that edge i of the triangle with record r faces (negative: p beyond it).
    double Side(const int32_t* r, int i, double px, double py) const
    {
        const Xy& a = p_[Access::Load(r + kNext[i])];
        const Xy& b = p_[Access::Load(r + kPrev[i])];
        return Predicates::Orient(a.x, a.y, b.x, b.y, px, py);
    }

    // Visibility walk from t towards (px, py); returns the triangle where it stops (no edge
    // that p lies beyond leads on) with the sides in o.
    int32_t Walk(int32_t t, double px, double py, double o[3])
    {
        // The first triangle: any of its three edges may face p.
        const int32_t* r = d_ + 6 * static_cast<size_t>(t);
        o[0] = Side(r, 0, px, py), o[1] = Side(r, 1, px, py), o[2] = Side(r, 2, px, py);
        int entry = -1;
        {
            const int k = static_cast<int>((Step() >> 30) % 3u);
            for (int n = 0; n < 3; ++n) {
                const int i = (k + n) % 3;
                const int32_t l = Access::Load(r + 3 + i);
                if (o[i] < 0 && l >= 0) {
                    t = l >> 2;
                    entry = l & 3;
                    break;
                }
            }
        }
        // Then each triangle has two candidate edges besides the one the walk came
        // through, and both are tested: which of them leads on depends on the data, and
        // choosing by selects rather than by branches saves a mispredicted branch a step.
        // When both lead on, a cheap generator (seeded the same way every run) picks one,
        // which rules out cycling on co-circular configurations. A walk over records that
        // other builders are changing may go astray: it is cut short, and its end checked.
        size_t steps = 0;
        while (entry >= 0) {
            r = d_ + 6 * static_cast<size_t>(t);
            const int i1 = kNext[entry], i2 = kPrev[entry];
            const double o1 = Side(r, i1, px, py), o2 = Side(r, i2, px, py);
            const int32_t l1 = Access::Load(r + 3 + i1), l2 = Access::Load(r + 3 + i2);
            const bool go1 = (o1 < 0) & (l1 >= 0), go2 = (o2 < 0) & (l2 >= 0);
            if (!(go1 | go2) || (Access::kShared && ++steps > kWalkLimit)) {
                o[entry] = 1.0, o[i1] = o1, o[i2] = o2;
                break;
            }
            const bool take1 = go1 & (!go2 | ((Step() >> 31) != 0));
            // A mask select: compilers tend to turn the conditional form into a branch.
            const int32_t l = l2 ^ ((l1 ^ l2) & -static_cast<int32_t>(take1));
            t = l >> 2;
            entry = l & 3;
        }
        return t;
    }
    static constexpr size_t kWalkLimit = size_t{1} << 22;

    // The triangle holding p and, in *edge, the local index of the edge p lies on (-1 when
    // strictly inside); kCoincides when p is a vertex already. A builder sharing the mesh
    // holds the triangle locked, or gets kConflict when it could not.
    int32_t Locate(int32_t p, int* edge)
    {
        const double px = p_[p].x, py = p_[p].y;
        double o[3];
        int32_t t = last_;
        for (int attempt = 0;; ++attempt) {
            t = Walk(t, px, py, o);
            if constexpr (!Access::kShared) break;
            if (attempt == kAttempts) return kConflict;
            if (!access_.Lock(t)) {
                Pause(attempt);
                continue;
            }
            // Locked, the record holds still: it is where p lies unless an edge that p lies
            // beyond leads on (the walk read it while it changed).
            const int32_t* r = d_ + 6 * static_cast<size_t>(t);
            bool beyond = false;
            for (int i = 0; i < 3; ++i) {
                o[i] = Side(r, i, px, py);
                beyond |= o[i] < 0 && L(t, i) >= 0;
            }
            if (!beyond) break;
            access_.ReleaseAll();
        }
        int zeros = 0, zero_edge = -1;
        for (int i = 0; i < 3; ++i)
            if (o[i] == 0) {
                ++zeros;
                zero_edge = i;
            }
        last_ = t;
        if (zeros >= 2) {
            access_.ReleaseAll();
            return kCoincides;
        }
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
        const int32_t t1 = access_.NewSlot();
        const int32_t t2 = access_.NewSlot();
        SetTri(t, p, a, b, lc, Link(t1, 2), Link(t2, 1));
        SetTri(t1, p, b, c, la, Link(t2, 2), Link(t, 1));
        SetTri(t2, p, c, a, lb, Link(t, 2), Link(t1, 1));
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
        const int32_t tB = access_.NewSlot();
        if (lu < 0) {
            SetTri(t, p, a, b, lt_c, -1, Link(tB, 1));
            SetTri(tB, p, c, a, lt_b, Link(t, 2), -1);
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
        const int32_t uB = access_.NewSlot();
        SetTri(t, p, a, b, lt_c, Link(uB, 2), Link(tB, 1));
        SetTri(tB, p, c, a, lt_b, Link(t, 2), Link(u, 1));
        SetTri(u, p, d, c, lu_b, Link(tB, 2), Link(uB, 1));
        SetTri(uB, p, b, d, lu_c, Link(u, 2), Link(t, 1));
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
    // t holds p. NotACavity, with nothing changed, when the cavity is not what the property
    // says (the caller then splits and flips); Conflict when a triangle it needs is locked by
    // another builder.
    Fill FillCavity(int32_t t, int32_t p)
    {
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
            const int32_t a = Access::Load(rt + kNext[i]), b = Access::Load(rt + kPrev[i]);
            const int32_t lu = Access::Load(rt + 3 + i);
            if (lu >= 0) {
                const int32_t u = lu >> 2;
                const int j = lu & 3;
                if (!access_.Lock(u)) return Fill::Conflict;
                const int32_t d = V(u, j);
                // u = (d, b, a) counter-clockwise.
                if (InCircle(b, a, d, p) > 0) {
                    if (nc == kCavityLimit) return Fill::NotACavity;
                    cavity[nc++] = u;
                    dfs[nd++] = Link(u, kPrev[j]);
                    dfs[nd++] = Link(u, kNext[j]);
                    continue;
                }
            }
            if (nf == kCavityLimit + 2) return Fill::NotACavity;
            fan[nf++] = {a, b, lu};
        }
        // A triangulated polygon without inner vertices has two more edges than triangles.
        const size_t m = nf;
        if (m != nc + 2) return Fill::NotACavity;
        if constexpr (Access::kShared) {
            if (!access_.Room()) return Fill::NotACavity;
        }
        cavity[nc++] = access_.NewSlot();
        cavity[nc++] = access_.NewSlot();
        // The two new records first: until written they hold whatever the storage held, and a
        // builder walking without locks must find a record complete once a link leads to it.
        for (size_t step = 0; step < m; ++step) {
            const size_t k = (step + m - 2) % m;
            const int32_t id = cavity[k];
            const int32_t after = cavity[k + 1 == m ? 0 : k + 1];
            const int32_t before = cavity[k == 0 ? m - 1 : k - 1];
            SetTri(id, p, fan[k].a, fan[k].b, fan[k].outer, Link(after, 2), Link(before, 1));
            Relink(fan[k].outer, Link(id, 0));
        }
        last_ = cavity[0];
        access_.ReleaseAll();
        return Fill::Done;
    }

    // Each stacked triangle has the new point p first; its edge 0 may need a flip.
    void Legalize(int32_t p)
    {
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
            if (InCircle(p, q, r, d) <= 0) continue;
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
    int32_t* d_;  // the mesh's records
    int32_t last_ = 0;
    uint32_t rng_;
    Access access_;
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

// Whether point p goes in the round with the given stride: about one point in stride, picked
// by a hash of its number (the same on every run).
bool InRound(size_t p, uint32_t stride)
{
    uint32_t h = static_cast<uint32_t>(p) * 0x9E3779B1u;
    h ^= h >> 15;
    return h % stride == 0;
}

// Stretches of the insertion order dealt to the threads: each takes its own from the front, so
// that it walks on where it left off; one that has run out takes the last stretch of the thread
// with the most left (a thread of a loaded machine may fall behind).
class Deal {
public:
    Deal(size_t stretches, int threads) : left_(static_cast<size_t>(threads))
    {
        for (size_t k = 0; k < left_.size(); ++k)
            left_[k].store(Pack(stretches * k / left_.size(), stretches * (k + 1) / left_.size()));
    }
    // The next stretch for thread k; false when none is left anywhere.
    bool Next(size_t k, size_t* stretch)
    {
        if (Take(k, true, stretch)) return true;
        for (;;) {
            size_t victim = left_.size(), most = 0;
            for (size_t v = 0; v < left_.size(); ++v) {
                const uint64_t r = left_[v].load(std::memory_order_relaxed);
                if (Back(r) - Front(r) > most) most = Back(r) - Front(r), victim = v;
            }
            if (victim == left_.size()) return false;
            if (Take(victim, false, stretch)) return true;
        }
    }

private:
    static uint64_t Pack(uint64_t front, uint64_t back) { return front << 32 | back; }
    static uint64_t Front(uint64_t r) { return r >> 32; }
    static uint64_t Back(uint64_t r) { return r & 0xFFFFFFFFu; }
    bool Take(size_t k, bool front, size_t* stretch)
    {
        uint64_t r = left_[k].load(std::memory_order_relaxed);
        while (Front(r) < Back(r)) {
            const uint64_t taken = front ? Pack(Front(r) + 1, Back(r)) : Pack(Front(r), Back(r) - 1);
            if (left_[k].compare_exchange_weak(r, taken, std::memory_order_relaxed)) {
                *stretch = front ? Front(r) : Back(r) - 1;
                return true;
            }
        }
        return false;
    }
    std::vector<std::atomic<uint64_t>> left_;
};

// Moves the triangles made after the holes (unused slots below top) into them, relinking
// their neighbours; returns the number of triangles, which then fill 0 .. count-1.
int32_t CloseHoles(int32_t* d, int32_t top, std::vector<int32_t> holes)
{
    std::sort(holes.begin(), holes.end());
    const int32_t count = top - static_cast<int32_t>(holes.size());
    size_t h = 0;
    int32_t src = top - 1;
    auto is_hole = [&](int32_t t) { return std::binary_search(holes.begin(), holes.end(), t); };
    for (; h < holes.size() && holes[h] < count; ++h) {
        while (is_hole(src)) --src;
        const int32_t dst = holes[h];
        std::copy(d + 6 * static_cast<size_t>(src), d + 6 * static_cast<size_t>(src) + 6,
                  d + 6 * static_cast<size_t>(dst));
        for (int i = 0; i < 3; ++i) {
            const int32_t l = d[6 * static_cast<size_t>(dst) + 3 + i];
            if (l >= 0) d[6 * static_cast<size_t>(l >> 2) + 3 + (l & 3)] = Link(dst, i);
        }
        --src;
    }
    return count;
}

// Points from this many on are inserted by several threads at once (when there are several).
constexpr size_t kSharedFrom = 20000;

// Points inserted between two progress steps of a builder alone.
constexpr size_t kStepPoints = 4096;

template <class Predicates>
bool Build(const XyList& pts, const int32_t corners[4], const std::vector<int32_t>& first_points, Mesh* mesh,
           int threads, Steps* steps)
{
    const size_t n = pts.size();
    if (n < kSharedFrom) threads = 1;
    mesh->d.resize(MeshStorage(n, threads));
    int32_t* d = mesh->d.data();
    using Sole = Builder<Predicates, SoleAccess>;
    Sole b(pts, d, 12345u);
    b.Init(corners);
    std::vector<bool> done(n, false);
    for (int k = 0; k < 4; ++k) done[corners[k]] = true;
    for (int32_t p : first_points) {
        b.Insert(p);
        done[p] = true;
    }
    // Two rounds along the curve: first about one point in 64, then the rest. The sparse
    // first round spreads well-shaped triangles over the whole area, so the second round
    // flips less, and the threads of the second round start far apart.
    for (size_t p = 0; p < n; ++p) {
        if (p % (64 * kStepPoints) == 0 && p > 0 && !Step(steps, kStepPoints)) return false;
        if (done[p] || !InRound(p, 64)) continue;
        b.Insert(static_cast<int32_t>(p));
        done[p] = true;
    }
    if (threads <= 1) {
        for (size_t p = 0; p < n; ++p) {
            if (p % kStepPoints == 0 && p > 0 && !Step(steps, kStepPoints)) return false;
            if (!done[p]) b.Insert(static_cast<int32_t>(p));
        }
    } else {
        SharedMesh shared;
        LargeVector<uint8_t> locks(mesh->d.size() / 6, 0);
        shared.locks = locks.data();
        shared.top = b.access().count();
        shared.capacity = static_cast<int64_t>(locks.size());
        const size_t stretch = std::max<size_t>(256, n / (static_cast<size_t>(threads) * 32));
        Deal deal((n + stretch - 1) / stretch, threads);
        std::vector<std::vector<int32_t>> left_over(static_cast<size_t>(threads));
        std::vector<int32_t> holes;
        std::mutex holes_lock;
        RunParts(threads, [&](int k) {
            using Shared = Builder<Predicates, SharedAccess>;
            Shared s(pts, d, 12345u + static_cast<uint32_t>(k), &shared, static_cast<uint8_t>(k + 1));
            s.set_last(b.last());
            size_t st;
            while (!Stopped(steps) && deal.Next(static_cast<size_t>(k), &st)) {
                const size_t e = std::min(n, (st + 1) * stretch);
                for (size_t p = st * stretch; p < e; ++p)
                    if (!done[p] && !s.Insert(static_cast<int32_t>(p)))
                        left_over[static_cast<size_t>(k)].push_back(static_cast<int32_t>(p));
                Step(steps, e - st * stretch);
            }
            const std::vector<int32_t> unused = s.access().Holes();
            const std::lock_guard<std::mutex> lock(holes_lock);
            holes.insert(holes.end(), unused.begin(), unused.end());
        });
        if (Stopped(steps)) return false;
        const auto top = static_cast<int32_t>(std::min(shared.top.load(), shared.capacity));
        b.access().set_count(CloseHoles(d, top, std::move(holes)));
        b.set_last(0);
        // What the threads left (they kept meeting, or the point needs flips): alone now.
        for (const std::vector<int32_t>& list : left_over)
            for (int32_t p : list) b.Insert(p);
    }
    mesh->d.resize(6 * static_cast<size_t>(b.access().count()));
    return true;
}

}  // namespace

bool BuildDelaunay(const XyList& pts, const int32_t corners[4], const std::vector<int32_t>& first_points, Mesh* mesh,
                   int threads, Steps* steps)
{
    const bool tame = std::all_of(pts.begin(), pts.end(),
                                  [](const Xy& p) { return zel_exact::IsTame(p.x) && zel_exact::IsTame(p.y); });
    if (tame) return Build<TamePredicates>(pts, corners, first_points, mesh, threads, steps);
    return Build<AnyPredicates>(pts, corners, first_points, mesh, threads, steps);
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
