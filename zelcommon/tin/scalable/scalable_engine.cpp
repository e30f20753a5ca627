// The scalable construction engine: the Delaunay triangulation of the points and the
// staged construction's frame, listed the way the staged construction lists it.
#include "tin/scalable/scalable_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "tin/kernel/box_order.h"
#include "tin/kernel/collinear.h"
#include "tin/kernel/frame.h"
#include "tin/scalable/scalable_internal.h"
#include "tin/scalable/scalable_parallel.h"

namespace zel_scalable {

const char* OutcomeText(Outcome outcome)
{
    switch (outcome) {
        case Outcome::Built:
            return "built";
        case Outcome::TooManyPoints:
            return "too many points for the scalable engine";
        case Outcome::FrameTooSmall:
            return "the data's extent vanishes against its coordinates";
        case Outcome::RepeatedPoints:
            return "two points at one location";
        case Outcome::Cancelled:
            return "cancelled";
    }
    return "";
}

namespace {

// The share of each pass in the progress, in eighths of a unit a point (the insertion counts
// one unit a point and takes about half of the time).
struct PassWeights {
    static constexpr size_t kOrders = 3, kNumbering = 2, kListing = 3, kHull = 2;
};

// The progress units of a construction of n points.
size_t TotalSteps(size_t n, bool convex_hull)
{
    const size_t eighths =
        PassWeights::kOrders + PassWeights::kNumbering + PassWeights::kListing + (convex_hull ? PassWeights::kHull : 0);
    return n + n / 64 + n * eighths / 8;
}

}  // namespace

Outcome Triangulate(const std::vector<Cp_dbl2>& points, bool convex_hull, Tin* out, const StepReport& progress,
                    PocketFill fill)
{
    *out = Tin();
    const size_t n = points.size();
    if (n > static_cast<size_t>(INT32_MAX - 2 * kPseudoCount) / 3) return Outcome::TooManyPoints;
    Steps steps(progress, TotalSteps(n, convex_hull));
    // A pass's end: its share of the progress, and whether to go on.
    auto passed = [&](size_t eighths) {
        steps.Add(n * eighths / 8);
        return steps.Flush();
    };
    if (!steps.Flush()) return Outcome::Cancelled;
    if (n < 3) return Outcome::Built;
    const Extent box = zel_tin_kernel::BoundingBox(points, n);
    // The mesh's storage, reserved at its full size now, serves the sorts before it as
    // scratch: fresh memory costs a page fault a page, and this way those pages are
    // touched once.
    const int threads = ThreadsFor(n);
    Mesh mesh;
    mesh.d.reserve(MeshStorage(n + kPseudoCount, threads));
    out->order.resize(n);
    ProcessingOrder(points, box, &mesh.d, out->order.data());
    if (!passed(PassWeights::kOrders)) return Outcome::Cancelled;
    if (zel_tin_kernel::AllCollinear(points, n)) return Outcome::Built;

    const auto frame = zel_tin_kernel::FramePoints(box);
    if (!zel_tin_kernel::FrameEncloses(box, frame)) return Outcome::FrameTooSmall;
    const auto N = static_cast<int32_t>(n);
    for (int k = 0; k < kPseudoCount; ++k) out->pseudo_points.emplace_back(N + k, frame[k].x, frame[k].y);

    // Mesh numbering: real points box cell by box cell, then the frame.
    Numbering num;
    num.to_caller = MeshOrder(points, box, &mesh.d);
    XyList pts(n + kPseudoCount);
    ParallelRanges(n, threads, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) {
            const Cp_dbl2& p = points[num.to_caller[k]];
            pts[k] = {p.x, p.y};
        }
    });
    for (int k = 0; k < kPseudoCount; ++k) pts[n + static_cast<size_t>(k)] = {frame[k].x, frame[k].y};
    ListingPlan plan;
    RankPoints(out->order, num, &mesh.d, &plan);
    if (!passed(PassWeights::kNumbering)) return Outcome::Cancelled;

    const int32_t corners[4] = {N, N + 3, N + 6, N + 9};
    if (!BuildDelaunay(pts, corners, {N + 1, N + 2, N + 4, N + 5, N + 7, N + 8, N + 10, N + 11}, &mesh, threads,
                       &steps))
        return Outcome::Cancelled;
    // Every point a node: a triangulation of n + 12 points with the 12 frame points on its
    // boundary has 2 (n + 12) - 2 - 12 triangles. A point that coincides with another is not.
    if (mesh.triangle_count() != 2 * n + 10) return Outcome::RepeatedPoints;
    PlanListing(mesh, num, &plan);
    const int32_t next_id = EmitTriangles(mesh, pts, plan, num, &out->triangles, &out->frame_triangles);
    if (!passed(PassWeights::kListing)) return Outcome::Cancelled;
    std::vector<Cp_dtri> pockets;
    if (convex_hull) {
        LargeVector<int32_t> vt = VertexTriangles(mesh, n + kPseudoCount);
        const Stars stars(pts, mesh, vt);
        const std::vector<int32_t> hull = HullNextToFrame(stars, n);
        int32_t id = next_id;
        bool ok = fill == PocketFill::AsStaged && FillPocketsStaged(stars, hull, n, &id, &pockets);
        // A triangulation of the hull with every point as a node has 2n - h - 2 triangles:
        // the real ones of the listing plus the pockets.
        ok = ok && out->triangles.size() + pockets.size() == 2 * n - hull.size() - 2;
        if (!ok) {
            pockets.clear();
            id = next_id;
            FillPocketsByFlips(pts, &mesh, &vt, hull, n, plan.rank.data(), &id, &pockets);
        }
        for (Cp_dtri& t : pockets) t.Set(num.caller(t.node1), num.caller(t.node2), num.caller(t.node3));
    }
    out->pocket_start = out->triangles.size();
    out->triangles.insert(out->triangles.end(), pockets.begin(), pockets.end());
    if (convex_hull && !passed(PassWeights::kHull)) return Outcome::Cancelled;
    return steps.Finish() ? Outcome::Built : Outcome::Cancelled;
}

void ListStars(const std::vector<Cp_dbl2>& points, const Tin& tin,
               const std::function<void(const int* ring, int k)>& star)
{
    const size_t n = points.size();
    if (tin.order.size() != n || tin.pseudo_points.size() != static_cast<size_t>(kPseudoCount)) return;
    auto coord = [&](int32_t v) -> const Cp_dbl2& {
        return static_cast<size_t>(v) < n ? points[v] : tin.pseudo_points[v - n];
    };
    // Rows by processing rank: the triangle list runs in that order, so the rows filled
    // together lie together.
    std::vector<int32_t> rank(n);
    for (size_t r = 0; r < n; ++r) rank[tin.order[r]] = static_cast<int32_t>(r);
    std::vector<uint32_t> start(n + 1, 0u);
    auto each = [&](auto&& f) {
        const size_t tin_end = std::min(tin.pocket_start, tin.triangles.size());
        for (size_t t = 0; t < tin_end; ++t) f(tin.triangles[t]);
        for (const Cp_dtri& t : tin.frame_triangles) f(t);
    };
    each([&](const Cp_dtri& t) {
        for (int32_t v : {t.node1, t.node2, t.node3})
            if (static_cast<size_t>(v) < n) ++start[static_cast<size_t>(rank[v]) + 1];
    });
    for (size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
    // Wedge (h, j): j follows h clockwise about the row's point.
    std::vector<std::pair<int32_t, int32_t>> wedge(start[n]);
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        each([&](const Cp_dtri& t) {
            const int32_t v[3] = {t.node1, t.node2, t.node3};
            for (int k = 0; k < 3; ++k)
                if (static_cast<size_t>(v[k]) < n) wedge[fill[rank[v[k]]]++] = {v[(k + 1) % 3], v[(k + 2) % 3]};
        });
    }
    rank = std::vector<int32_t>();
    // The ring of rank r into out (at most its wedge count + 1 entries); returns its length.
    auto make_ring = [&](size_t r, int* out, std::vector<std::pair<int32_t, int32_t>>& sorted) -> int {
        const int a = tin.order[r];
        const auto* begin = wedge.data() + start[r];
        const auto* end = wedge.data() + start[r + 1];
        if (begin == end) return 0;
        int32_t g = -1;
        double best = 0;
        for (auto* w = begin; w != end; ++w) {
            const Cp_dbl2& q = coord(w->first);
            const double dx = q.x - points[a].x, dy = q.y - points[a].y;
            const double d = dx * dx + dy * dy;
            if (g < 0 || d < best || (d == best && w->first < g)) {
                g = w->first;
                best = d;
            }
        }
        const auto k = static_cast<size_t>(end - begin);
        // Few wedges: look the next one up directly; many (a fan): sort them first.
        if (k > 32) {
            sorted.assign(begin, end);
            std::sort(sorted.begin(), sorted.end());
            begin = sorted.data();
            end = begin + k;
        }
        auto find = [&](int32_t h) {
            if (k <= 32) {
                const auto* w = begin;
                while (w != end && w->first != h) ++w;
                return w;
            }
            const auto* w = std::lower_bound(begin, end, std::make_pair(h, INT32_MIN));
            return (w != end && w->first == h) ? w : end;
        };
        size_t len = 0;
        out[len++] = a;
        for (int32_t h = g; len <= k;) {
            out[len++] = h;
            const auto* w = find(h);
            if (w == end) break;  // an open star (cannot happen inside the frame)
            h = w->second;
            if (h == g) break;
        }
        return static_cast<int>(len);
    };
    // Blocks of rings built on several threads, handed over in processing order.
    const int threads = ThreadsFor(n);
    constexpr size_t kBlock = 1 << 16;
    std::vector<int> rings;
    std::vector<int> length;
    for (size_t b0 = 0; b0 < n; b0 += kBlock) {
        const size_t b1 = std::min(n, b0 + kBlock);
        rings.resize(start[b1] - start[b0] + (b1 - b0));
        length.assign(b1 - b0, 0);
        ParallelRanges(b1 - b0, threads, [&](size_t lo, size_t hi, int) {
            std::vector<std::pair<int32_t, int32_t>> sorted;
            for (size_t i = lo; i < hi; ++i) {
                const size_t r = b0 + i;
                length[i] = make_ring(r, rings.data() + (start[r] - start[b0]) + i, sorted);
            }
        });
        for (size_t i = 0; i < b1 - b0; ++i)
            if (length[i] > 0) star(rings.data() + (start[b0 + i] - start[b0]) + i, length[i] - 1);
    }
}

}  // namespace zel_scalable
