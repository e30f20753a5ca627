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

namespace {

// A triangle at each point, and how many real and frame triangles each point lists, and which
// when it is one: a triangle is listed by the first of its real nodes in processing order.
// With several threads the counts are atomic additions (the threads' triangles share nodes),
// and the triangle kept at a point may be another one; the counts are the same.
template <bool kShared>
void SweepListers(const Mesh& m, size_t begin, size_t end, int32_t nn, const int32_t* rank, int32_t* at,
                  int32_t* listed, ListingPlan::Places* count)
{
    for (size_t t = begin; t < end; ++t) {
        const int32_t* v = m.vp(static_cast<int32_t>(t));
        const auto ti = static_cast<int32_t>(t);
        const int32_t r0 = rank[v[0]], r1 = rank[v[1]], r2 = rank[v[2]];
        // The lowest rank's node by selects: the ranks' order is unpredictable.
        const int k01 = r1 < r0;
        const int32_t r01 = std::min(r0, r1);
        const int32_t lister = v[r2 < r01 ? 2 : k01];
        const bool lists = std::min(r01, r2) != INT_MAX;
        const bool framed = (v[0] >= nn) | (v[1] >= nn) | (v[2] >= nn);
        if constexpr (!kShared) {
            at[v[0]] = at[v[1]] = at[v[2]] = ti;
            if (!lists) continue;
            int32_t& one = listed[lister];
            one = one == ListingPlan::kNone ? ti : ListingPlan::kSeveral;
            ++(framed ? count[lister].frame : count[lister].real);
        } else {
            for (int i = 0; i < 3; ++i) __atomic_store_n(&at[v[i]], ti, __ATOMIC_RELAXED);
            if (!lists) continue;
            int32_t none = ListingPlan::kNone;
            if (!__atomic_compare_exchange_n(&listed[lister], &none, ti, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED) &&
                none != ListingPlan::kSeveral)
                __atomic_store_n(&listed[lister], ListingPlan::kSeveral, __ATOMIC_RELAXED);
            __atomic_fetch_add(framed ? &count[lister].frame : &count[lister].real, 1u, __ATOMIC_RELAXED);
        }
    }
}

}  // namespace

ListingPlan PlanListing(const Mesh& m, const std::vector<int32_t>& order, const Numbering& num,
                        LargeVector<int32_t>* vt)
{
    const size_t n = num.to_mesh.size();
    const auto nn = static_cast<int32_t>(n);
    const int threads = ThreadsFor(n);
    ListingPlan plan;
    plan.rank.resize(n + kPseudoCount);
    std::fill(plan.rank.begin() + static_cast<std::ptrdiff_t>(n), plan.rank.end(), INT_MAX);
    plan.first.resize(n);
    plan.listed.resize(n);
    vt->resize(n + kPseudoCount);
    // A point in no triangle keeps -1 (a repeated location left out of the mesh).
    std::fill(vt->begin() + static_cast<std::ptrdiff_t>(n), vt->end(), -1);
    ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) plan.rank[num.to_mesh[order[k]]] = static_cast<int32_t>(k);
        const auto from = static_cast<std::ptrdiff_t>(b), to = static_cast<std::ptrdiff_t>(e);
        std::fill(plan.first.begin() + from, plan.first.begin() + to, ListingPlan::Places{0u, 0u});
        std::fill(plan.listed.begin() + from, plan.listed.begin() + to, ListingPlan::kNone);
        std::fill(vt->begin() + from, vt->begin() + to, -1);
    });
    const size_t nt = m.triangle_count();
    ParallelRanges(nt, threads, [&](size_t b, size_t e, int) {
        if (threads > 1)
            SweepListers<true>(m, b, e, nn, plan.rank.data(), vt->data(), plan.listed.data(), plan.first.data());
        else
            SweepListers<false>(m, b, e, nn, plan.rank.data(), vt->data(), plan.listed.data(), plan.first.data());
    });
    // Each point's first places: the counts summed in processing order, by blocks of ranks
    // (each block's sum first, then the places within it). A triangle's id is its place in
    // the whole list, frame triangles included.
    constexpr size_t kBlock = 8192;
    const size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<ListingPlan::Places> sum(blocks + 1, ListingPlan::Places{0u, 0u});
    ListingPlan::Places* place = plan.first.data();
    ParallelRanges(blocks, threads, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k)
            for (size_t r = k * kBlock, end = std::min(n, r + kBlock); r < end; ++r) {
                const ListingPlan::Places c = place[num.to_mesh[order[r]]];
                sum[k + 1].real += c.real;
                sum[k + 1].frame += c.frame;
            }
    });
    for (size_t k = 0; k < blocks; ++k) {
        sum[k + 1].real += sum[k].real;
        sum[k + 1].frame += sum[k].frame;
    }
    ParallelRanges(blocks, threads, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) {
            ListingPlan::Places at = sum[k];
            for (size_t r = k * kBlock, end = std::min(n, r + kBlock); r < end; ++r) {
                ListingPlan::Places& p = place[num.to_mesh[order[r]]];
                const ListingPlan::Places c = p;
                p = at;
                at.real += c.real;
                at.frame += c.frame;
            }
        }
    });
    plan.real_total = sum[blocks].real;
    plan.frame_total = sum[blocks].frame;
    return plan;
}

int32_t EmitTriangles(const Stars& stars, const ListingPlan& plan, const Numbering& num, std::vector<Cp_dtri>* real,
                      std::vector<Cp_dtri>* frame)
{
    // Each triangle in its lister's star order. The stars are walked in mesh order (memory
    // order); each star's triangles are written straight to their places in processing
    // order (scattered writes cost less than a second pass of scattered reads).
    const size_t n = num.to_mesh.size();
    const auto nn = static_cast<int32_t>(n);
    const Mesh& m = stars.mesh();
    const XyList& p = *stars.points();
    // Room for the pockets that may follow without moving the list.
    real->clear();
    real->reserve(plan.real_total + plan.frame_total);
    // Filling tens of megabytes of fresh memory takes a page fault per 4 KiB page.
    large_pages::Advise(real->data(), real->capacity() * sizeof(Cp_dtri));
    real->resize(plan.real_total);
    frame->assign(plan.frame_total, Cp_dtri());
    const LargeVector<int32_t>& vt = stars.vertex_triangles();
    // Each star once. Its neighbours clockwise go to a small ring (the wedge after
    // (a, h, j) starts at j, so the ring holds every wedge), each with whether it comes
    // after a in processing order; a wedge is listed when both its neighbours do.
    ParallelRanges(n, ThreadsFor(n), [&](size_t b, size_t e, int) {
        std::vector<int32_t> ring_buffer(64);
        std::vector<int32_t> later_buffer(64);
        const int32_t* rank_of = plan.rank.data();
        const Xy* xy = p.data();
        for (size_t a = b; a < e; ++a) {
            // The walk chases links from triangle to triangle; fetch a later star's first
            // triangle ahead so its record is in cache when the walk gets there.
            if (a + 16 < e && vt[a + 16] >= 0) __builtin_prefetch(m.vp(vt[a + 16]));
            const auto ai = static_cast<int32_t>(a);
            const int32_t one = plan.listed[a];
            if (one == ListingPlan::kNone) continue;
            const int32_t w = num.to_caller[a];
            const uint32_t real_first = plan.first[a].real, frame_first = plan.first[a].frame;
            const auto id = static_cast<int32_t>(real_first + frame_first);
            if (one != ListingPlan::kSeveral) {
                // Its one listed triangle, clockwise from a.
                const int32_t t = one;
                const int32_t* r = m.vp(t);
                const int i = LocalIndex(m, t, ai);
                const int32_t h = r[kBefore[i]], j = r[kAfter[i]];
                const Cp_dtri tri(id, w, num.caller(h), num.caller(j));
                if ((h >= nn) | (j >= nn))
                    (*frame)[frame_first] = tri;
                else
                    (*real)[real_first] = tri;
                continue;
            }
            const int32_t ra = rank_of[a];
            // One walk clockwise round the star: each neighbour, whether it comes after a
            // in processing order, and the nearest (equal distances: the lower number),
            // chosen by selects, not branches.
            const int32_t t0 = vt[a];
            int i = LocalIndex(m, t0, ai);
            const Xy centre = xy[a];
            double least = INFINITY;
            int32_t lowest = INT32_MAX;
            size_t first = 0, k = 0;
            for (int32_t t = t0;;) {
                const int32_t* r = m.vp(t);
                if (k + 1 >= ring_buffer.size()) {
                    ring_buffer.resize(2 * ring_buffer.size());
                    later_buffer.resize(ring_buffer.size());
                }
                const int32_t h = r[kBefore[i]];
                ring_buffer[k] = h;
                later_buffer[k] = rank_of[h] > ra;
                const double dx = xy[h].x - centre.x, dy = xy[h].y - centre.y;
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
            int32_t* ring = ring_buffer.data();
            int32_t* later = later_buffer.data();
            ring[k] = ring[0];
            later[k] = later[0];
            // The listed wedges clockwise from the nearest neighbour, each straight to its
            // place: a wedge is listed when both its neighbours come later. Every wedge is
            // written, the unlisted ones to a sink, so no branch depends on the data.
            Cp_dtri* to_real = real->data() + real_first;
            Cp_dtri* to_frame = frame->data() + frame_first;
            Cp_dtri sink;
            int32_t next = id;
            size_t x = first;
            for (size_t q = 0; q < k; ++q) {
                const int32_t h = ring[x], j = ring[x + 1];
                const bool listed = (later[x] & later[x + 1]) != 0;
                const bool framed = (h >= nn) | (j >= nn);
                Cp_dtri* to = framed ? to_frame : to_real;
                to = listed ? to : &sink;
                *to = Cp_dtri(next, w, num.caller(h), num.caller(j));
                next += listed;
                to_frame += listed & framed;
                to_real += listed & !framed;
                x = x + 1 == k ? 0 : x + 1;
            }
        }
    });
    return static_cast<int32_t>(plan.real_total + plan.frame_total);
}

int32_t EmitTriangles(const Stars& stars, const std::vector<int32_t>& order, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame)
{
    LargeVector<int32_t> vt;
    const ListingPlan plan = PlanListing(stars.mesh(), order, num, &vt);
    return EmitTriangles(Stars(*stars.points(), stars.mesh(), vt), plan, num, real, frame);
}

}  // namespace zel_scalable
