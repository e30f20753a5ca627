// Stars of the finished triangulation in the staged construction's terms: each star
// clockwise from the centre's nearest neighbour; each triangle listed by the first of its
// real nodes in processing order, rotated to start at that centre.
#include <algorithm>
#include <climits>
#include <cmath>

#include "tin/scalable/scalable_internal.h"
#include "tin/scalable/scalable_parallel.h"

namespace zel_scalable {
namespace {

// The local index before i, cyclically: (i + 2) mod 3.
constexpr int kBefore[3] = {2, 0, 1};
// The local index after i: (i + 1) mod 3.
constexpr int kAfter[3] = {1, 2, 0};

}  // namespace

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

void RankPoints(const std::vector<int32_t>& order, const Numbering& num, LargeVector<int32_t>* scratch,
                ListingPlan* plan)
{
    const size_t n = num.size();
    const int threads = ThreadsFor(n);
    if (scratch->size() < n) scratch->resize(n);
    int32_t* by_caller = scratch->data();
    plan->rank.resize(n + kPseudoCount);
    std::fill(plan->rank.begin() + static_cast<std::ptrdiff_t>(n), plan->rank.end(), INT_MAX);
    ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) by_caller[order[k]] = static_cast<int32_t>(k);
    });
    ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
        for (size_t v = b; v < e; ++v) plan->rank[v] = by_caller[num.to_caller[v]];
    });
}

namespace {

// Marks triangle t as listed by point a (ListingPlan::listed).
inline int32_t Listed(int32_t was, int32_t t) { return was == ListingPlan::kNone ? t : was >= 0 ? -2 - was : was; }

// Each triangle's lister (the first of its real nodes in processing order) is marked, and the
// triangle counted in its lister's block: count has a pair of counters a block. With several
// threads the marks are atomic (the threads' triangles share nodes); the result is the same.
template <bool kShared>
void SweepListers(const Mesh& m, size_t begin, size_t end, int32_t nn, const int32_t* rank, int32_t* listed,
                  ListingPlan::Places* count)
{
    for (size_t t = begin; t < end; ++t) {
        const int32_t* v = m.vp(static_cast<int32_t>(t));
        const auto ti = static_cast<int32_t>(t);
        const int32_t r0 = rank[v[0]], r1 = rank[v[1]], r2 = rank[v[2]];
        // The lowest rank's node by selects: the ranks' order is unpredictable.
        const int k01 = r1 < r0;
        const int32_t r01 = std::min(r0, r1);
        const int32_t lowest = std::min(r01, r2);
        if (lowest == INT_MAX) continue;
        const int32_t lister = v[r2 < r01 ? 2 : k01];
        const bool framed = (v[0] >= nn) | (v[1] >= nn) | (v[2] >= nn);
        ListingPlan::Places& c = count[static_cast<size_t>(lowest) / ListingPlan::kBlock];
        ++(framed ? c.frame : c.real);
        if constexpr (!kShared) {
            listed[lister] = Listed(listed[lister], ti);
        } else {
            int32_t was = __atomic_load_n(&listed[lister], __ATOMIC_RELAXED);
            while (was > -2 && !__atomic_compare_exchange_n(&listed[lister], &was, Listed(was, ti), true,
                                                            __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {}
        }
    }
}

}  // namespace

void PlanListing(const Mesh& m, const Numbering& num, ListingPlan* plan)
{
    const size_t n = num.size();
    const auto nn = static_cast<int32_t>(n);
    const int threads = ThreadsFor(n);
    plan->by_rank.resize(n);
    plan->listed.resize(n);
    ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
        for (size_t v = b; v < e; ++v) plan->by_rank[plan->rank[v]] = static_cast<int32_t>(v);
        std::fill(plan->listed.begin() + static_cast<std::ptrdiff_t>(b),
                  plan->listed.begin() + static_cast<std::ptrdiff_t>(e), ListingPlan::kNone);
    });
    const size_t blocks = (n + ListingPlan::kBlock - 1) / ListingPlan::kBlock;
    const auto parts = static_cast<size_t>(threads);
    std::vector<ListingPlan::Places> count(parts * blocks, ListingPlan::Places{0u, 0u});
    ParallelRanges(m.triangle_count(), threads, [&](size_t b, size_t e, int part) {
        ListingPlan::Places* c = count.data() + static_cast<size_t>(part) * blocks;
        if (threads > 1)
            SweepListers<true>(m, b, e, nn, plan->rank.data(), plan->listed.data(), c);
        else
            SweepListers<false>(m, b, e, nn, plan->rank.data(), plan->listed.data(), c);
    });
    // A triangle's id is its place in the whole list, frame triangles included.
    plan->before.assign(blocks + 1, ListingPlan::Places{0u, 0u});
    for (size_t k = 0; k < blocks; ++k) {
        ListingPlan::Places at = plan->before[k];
        for (size_t part = 0; part < parts; ++part) {
            at.real += count[part * blocks + k].real;
            at.frame += count[part * blocks + k].frame;
        }
        plan->before[k + 1] = at;
    }
}

namespace {

// Lists the listed triangles of one star after another, each straight to its place.
class StarLister {
public:
    StarLister(const Mesh& m, const XyList& pts, const ListingPlan& plan, const Numbering& num)
        : m_(m), xy_(pts.data()), plan_(plan), num_(num), nn_(static_cast<int32_t>(num.size()))
    {
    }

    // The triangles that a lists: real ones at *to_real, those with a frame node at *to_frame
    // (both advanced), ids from *next.
    void List(int32_t a, int32_t* next, Cp_dtri** to_real, Cp_dtri** to_frame)
    {
        const int32_t listed = plan_.listed[a];
        const int32_t w = num_.to_caller[a];
        if (listed >= 0) {
            // Its one listed triangle, clockwise from a.
            const int32_t* r = m_.vp(listed);
            const int i = LocalIndex(m_, listed, a);
            const int32_t h = r[kBefore[i]], j = r[kAfter[i]];
            Cp_dtri*& to = ((h >= nn_) | (j >= nn_)) ? *to_frame : *to_real;
            *to++ = Cp_dtri((*next)++, w, num_.caller(h), num_.caller(j));
            return;
        }
        const int32_t ra = plan_.rank[a];
        // One walk clockwise round the star from a listed triangle: each neighbour, whether it
        // comes after a in processing order, and the nearest (equal distances: the lower
        // number), chosen by selects, not branches.
        const int32_t t0 = -2 - listed;
        int i = LocalIndex(m_, t0, a);
        const Xy centre = xy_[a];
        double least = INFINITY;
        int32_t lowest = INT32_MAX;
        size_t first = 0, k = 0;
        for (int32_t t = t0;;) {
            const int32_t* r = m_.vp(t);
            if (k + 1 >= ring_.size()) {
                ring_.resize(2 * ring_.size());
                later_.resize(ring_.size());
            }
            const int32_t h = r[kBefore[i]];
            ring_[k] = h;
            later_[k] = plan_.rank[h] > ra;
            const double dx = xy_[h].x - centre.x, dy = xy_[h].y - centre.y;
            const double d = dx * dx + dy * dy;
            const bool better = (d < least) | ((d == least) & (h < lowest));
            least = better ? d : least;
            lowest = better ? h : lowest;
            first = better ? k : first;
            ++k;
            const int32_t l = r[3 + kBefore[i]];
            if (l < 0 || (l >> 2) == t0) break;
            t = l >> 2;
            i = kBefore[l & 3];
        }
        int32_t* ring = ring_.data();
        int32_t* later = later_.data();
        ring[k] = ring[0];
        later[k] = later[0];
        // The listed wedges clockwise from the nearest neighbour: a wedge is listed when both
        // its neighbours come later. Every wedge is written, the unlisted ones to a sink, so no
        // branch depends on the data.
        Cp_dtri sink;
        Cp_dtri* real = *to_real;
        Cp_dtri* frame = *to_frame;
        int32_t id = *next;
        size_t x = first;
        for (size_t q = 0; q < k; ++q) {
            const int32_t h = ring[x], j = ring[x + 1];
            const bool listed_here = (later[x] & later[x + 1]) != 0;
            const bool framed = (h >= nn_) | (j >= nn_);
            Cp_dtri* to = framed ? frame : real;
            to = listed_here ? to : &sink;
            *to = Cp_dtri(id, w, num_.caller(h), num_.caller(j));
            id += listed_here;
            frame += listed_here & framed;
            real += listed_here & !framed;
            x = x + 1 == k ? 0 : x + 1;
        }
        *to_real = real;
        *to_frame = frame;
        *next = id;
    }

private:
    const Mesh& m_;
    const Xy* xy_;
    const ListingPlan& plan_;
    const Numbering& num_;
    int32_t nn_;
    std::vector<int32_t> ring_ = std::vector<int32_t>(64);
    std::vector<int32_t> later_ = std::vector<int32_t>(64);
};

}  // namespace

int32_t EmitTriangles(const Mesh& m, const XyList& pts, const ListingPlan& plan, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame)
{
    // The stars in processing order, block by block on several threads; the points of a box
    // cell lie together in the mesh, so a block's walks read memory close to each other.
    const size_t n = num.size();
    const ListingPlan::Places total = plan.total();
    // Room for the pockets that may follow without moving the list.
    real->clear();
    real->reserve(total.real + total.frame);
    // Filling tens of megabytes of fresh memory takes a page fault per 4 KiB page.
    large_pages::Advise(real->data(), real->capacity() * sizeof(Cp_dtri));
    real->resize(total.real);
    frame->assign(total.frame, Cp_dtri());
    const size_t blocks = plan.before.size() - 1;
    ParallelRanges(blocks, ThreadsFor(n), [&](size_t b, size_t e, int) {
        StarLister lister(m, pts, plan, num);
        for (size_t k = b; k < e; ++k) {
            Cp_dtri* to_real = real->data() + plan.before[k].real;
            Cp_dtri* to_frame = frame->data() + plan.before[k].frame;
            auto next = static_cast<int32_t>(plan.before[k].real + plan.before[k].frame);
            for (size_t r = k * ListingPlan::kBlock, end = std::min(n, r + ListingPlan::kBlock); r < end; ++r) {
                // A box cell's points in index order jump about the cell's memory: fetch what
                // later stars read first ahead (their points' entries, then their first triangle).
                if (r + 16 < n) {
                    const int32_t later = plan.by_rank[r + 16];
                    __builtin_prefetch(&plan.listed[later]);
                    __builtin_prefetch(&pts[later]);
                }
                if (r + 8 < n) {
                    const int32_t l = plan.listed[plan.by_rank[r + 8]];
                    if (l != ListingPlan::kNone) __builtin_prefetch(m.vp(l >= 0 ? l : -2 - l));
                }
                const int32_t a = plan.by_rank[r];
                if (plan.listed[a] != ListingPlan::kNone) lister.List(a, &next, &to_real, &to_frame);
            }
        }
    });
    return static_cast<int32_t>(total.real + total.frame);
}

int32_t EmitTriangles(const Mesh& m, const XyList& pts, const std::vector<int32_t>& order, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame)
{
    ListingPlan plan;
    LargeVector<int32_t> scratch;
    RankPoints(order, num, &scratch, &plan);
    PlanListing(m, num, &plan);
    return EmitTriangles(m, pts, plan, num, real, frame);
}

}  // namespace zel_scalable
