// The whole TIN construction: duplicate removal, the engine choice, the staged
// construction with its tables, pseudo frame and star listing, the convex closure, the
// validity check and the final renumbering, with the status texts and progress of the
// workbench. The workbench, its batch mode and the tests all run this one function.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <string>

#include "tin/driver/duplicate_removal.h"
#include "tin/driver/tin_validity.h"
#include "tin/kernel/collinear.h"
#include "tin/scalable/scalable_engine.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"

namespace {

using zel_tin_internal::TinBoundary;
using zel_tin_internal::TinVerdict;

const char* const kMemoryFailed = "Memory allocation Failed!";
const char* const kCountsFailed = "\n\aFailed in Memory Allocation.\n";
const char* const kInvalidTin = "the staged construction produced an invalid TIN";

// The working set of one staged run (released in post-processing, in the order shown there).
struct Working {
    // Entry p keeps what iListNeighbour_TRI returned for point p. The hull closure reads it, and
    // so does the drawing at the end of Run.
    int* neighbour_counts = nullptr;
    int* belong_counts = nullptr;
    // The sequence in which the stars are built: order[i] is the index of the i-th point to
    // process.
    int* order = nullptr;
    CDT_Matrix<int> neighbours;
    CDT_Matrix<int> belongs;
    std::vector<int> hull;
    std::vector<Cp_dtri> triangles;

    // The pointers are set to null after freeing, so a second call does nothing. That happens when
    // a refused staged run has called ReleaseAll and post_processing comes by later.
    void ReleaseArrays()
    {
        std::free(neighbour_counts);
        std::free(belong_counts);
        std::free(order);
        neighbour_counts = belong_counts = order = nullptr;
    }
    // Called between the two engines, so that the staged tables are given back before the scalable
    // engine starts to allocate.
    void ReleaseAll()
    {
        ReleaseArrays();
        neighbours.Release();
        belongs.Release();
        hull.clear();
        hull.shrink_to_fit();
        triangles.clear();
        triangles.shrink_to_fit();
    }
};

// Size of the two N x N tables of 4-byte ints, with N = count + 12; the one-dimensional arrays are
// not counted. For 988 points N is 1000 and the result 8,000,000 bytes. The widening comes before
// the product, which would overflow an int from N = 46,341 on.
uint64_t staged_table_bytes(int count)
{
    const uint64_t N = static_cast<uint64_t>(count) + 12;
    return 2ull * 4ull * N * N;
}

// A size for the user: decimal units with one decimal ("7.6 GB").
std::string bytes_text(uint64_t bytes)
{
    const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    double v = static_cast<double>(bytes);
    int u = 0;
    // 7,600,000,000 is divided three times and prints as "7.6 GB". The bound on u keeps the index
    // inside units: its last entry is number 6.
    while (v >= 1000.0 && u < 6) {
        v /= 1000.0;
        ++u;
    }
    char buf[32];
    if (u == 0)
        std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
    return buf;
}

// A limit as it was set: whole binary units where it is one ("64 MiB", "1 GiB").
std::string limit_text(uint64_t bytes)
{
    const struct {
        uint64_t size;
        const char* unit;
    } binary[] = {{1ull << 40, "TiB"}, {1ull << 30, "GiB"}, {1ull << 20, "MiB"}};
    // Largest unit first, and only an exact multiple counts: 1 GiB gives "1 GiB", 1.5 GiB gives
    // "1536 MiB", and 100,000,000 fits none and falls through to "100.0 MB".
    for (const auto& b : binary)
        if (bytes >= b.size && bytes % b.size == 0) return std::to_string(bytes / b.size) + " " + b.unit;
    return bytes_text(bytes);
}

// Thrown at a star or a progress step when the observer asks to stop; caught below, where
// the working set is released as after any other end.
struct RunCancelled {};

// Leaves by exception so that it can also end the run from inside a callback, such as those given
// to CheckTin and ListStars, which have no result to return.
void StopIfCancelled(ZelTinObserver& ob)
{
    if (ob.Cancelled()) throw RunCancelled{};
}

// How one engine's run ended: Failed means its result failed the validity check.
enum class Outcome { Built, NoMemory, OverBudget, NotRun, Failed };

// One run of the staged engine. The working set belongs to the caller, so whatever was allocated
// before an early return or an exception is still released there. A run may leave pseudo points
// behind the real ones in points; the caller cuts them off.
struct StagedRun {
    std::vector<Cp_dbl2>* points;
    int count;  // real points after duplicate removal
    int m;      // points read
    const std::vector<int>* index_map;
    bool convex;
    ZelTinObserver& ob;
    Working& w;
    std::string reason;  // why the result was refused

    // Here Built only means that the tables are ready. The budget is compared before anything is
    // allocated. On NoMemory the parts already obtained stay in w for the caller to release.
    Outcome Allocate(uint64_t budget)
    {
        const int N = count + 12;
        const uint64_t bytes = staged_table_bytes(count);
        // Reached with too many bytes only when the staged engine was asked for by name: the
        // automatic choice has already compared the same size with the smaller of limit and
        // budget.
        if (bytes > budget) {
            reason = "the staged tables need " + bytes_text(bytes) + ", over the " + limit_text(budget) + " budget";
            ob.Message(kMemoryFailed);
            return Outcome::OverBudget;
        }
        w.neighbour_counts = static_cast<int*>(std::calloc(static_cast<size_t>(N), sizeof(int)));
        if (!w.neighbour_counts) return Outcome::NoMemory;
        if (!w.neighbours.Alloc(N, N)) {
            ob.Message(kMemoryFailed);
            return Outcome::NoMemory;
        }
        bInitNeighbourList(N, &w.neighbours);
        if (!w.belongs.Alloc(N, N)) {
            ob.Message(kMemoryFailed);
            return Outcome::NoMemory;
        }
        w.belong_counts = static_cast<int*>(std::calloc(static_cast<size_t>(N), sizeof(int)));
        if (!w.belong_counts) {
            ob.Message(kCountsFailed);
            return Outcome::NoMemory;
        }
        bInitBelongList_TRI(N, &w.belongs);
        return Outcome::Built;
    }

    // Builds the star of each point, checks the triangles, closes the hull if asked, checks again
    // and only then fills out. A refused run therefore leaves out untouched and its cause in
    // reason.
    Outcome Run(uint64_t budget, std::vector<Cp_dtri>* out)
    {
        Outcome got = Allocate(budget);
        if (got != Outcome::Built) return got;
        const int N = count + 12;
        bSetPseudoPoints_TRI(count, points);
        ob.PrepareMonitor(*points, count);
        w.order = static_cast<int*>(std::calloc(static_cast<size_t>(N), sizeof(int)));
        if (!w.order || !bBoxSortPoint_TRI(count, points, w.order)) return Outcome::NoMemory;

        ob.Status("Construction....", "");
        ob.ProgressRange(0, count);
        ob.ProgressPos(0);
        w.triangles.clear();
        for (int i = 0; i < count; ++i) {
            const int p = w.order[i];
            // Lists the star of p and adds to the shared tables and triangle list, so each star
            // builds on those before it. A negative result means that the star did not close, and
            // the whole run is given up.
            const int r =
                iListNeighbour_TRI(p, count, points, w.belong_counts, &w.neighbours, &w.belongs, &w.triangles);
            w.neighbour_counts[p] = r;
            if (r < 0) {
                reason = "the star of point " + std::to_string((*index_map)[static_cast<size_t>(p)]) + " did not close";
                return Outcome::Failed;
            }
            // Entry 0 of the list is the point itself, so the number of legs is one less than the
            // number of entries.
            if (ob.MonitorOn() && ob.WantsStars()) ob.Star(*points, count, w.neighbours.data[p], r - 1);
            ob.ProgressPos(i);
            StopIfCancelled(ob);
        }
        // First check, while the list still reaches out to the pseudo frame. A faulty set of stars
        // is refused here, before the hull closure works from the same tables.
        TinVerdict v = zel_tin_internal::CheckTin(*points, count, w.triangles, w.triangles.size(),
                                                  TinBoundary::PseudoFrame, nullptr, index_map, w.triangles.size());
        if (!v.ok) {
            reason = v.reason;
            return Outcome::Failed;
        }

        // Boundary in the working list: triangles before k0 come from the stars, those from k0 on
        // fill the pockets along the hull.
        const size_t k0 = w.triangles.size();
        if (convex) {
            CreateConvexHull(count, points, &w.hull);
            const int h = static_cast<int>(w.hull.size());
            for (int e = 0; e < h; ++e) {
                // Kept as an index, not a pointer, because the call below can grow the vector and
                // move its storage.
                const size_t before = w.triangles.size();
                iListConvex_TRI(e, count, points, &w.hull, w.neighbour_counts, &w.neighbours, w.belong_counts,
                                &w.belongs, &w.triangles);
                if (ob.MonitorOn() && ob.WantsStars())
                    ob.PocketTriangles(*points, w.triangles.data() + before, w.triangles.size() - before);
                StopIfCancelled(ob);
            }
        }

        // The final list in the working numbering, checked before anything leaves here.
        std::vector<int> identity(static_cast<size_t>(N));
        // With an identity map the renumbering leaves node numbers as positions in points, which
        // is what CheckTin needs to look the coordinates up.
        std::iota(identity.begin(), identity.end(), 0);
        std::vector<Cp_dtri> final_working;
        bResetTriangleList_TRI(count, &identity, &w.triangles, &final_working);
        // Counts the leading triangles that came from the stars, taking each id as a position in
        // the working list. With k0 = 10 and ids 0, 2, 5, 10, 11 the result is 3, and the pockets
        // start at index 3.
        size_t clockwise = 0;
        while (clockwise < final_working.size() && static_cast<size_t>(final_working[clockwise].id) < k0) ++clockwise;
        // In convex-hull mode the boundary is held against the hull list that the closure used; in
        // plain mode any boundary passes, as w.hull is empty then.
        v = zel_tin_internal::CheckTin(*points, count, final_working, clockwise,
                                       convex ? TinBoundary::ConvexHull : TinBoundary::Any, &w.hull, index_map);
        if (!v.ok) {
            reason = v.reason;
            return Outcome::Failed;
        }

        ob.ProgressPos(0);
        // With the monitor on, the stars were drawn as they were built. Otherwise they are shown
        // here in index order, after both checks, so a refused result is not drawn in this mode.
        if (ob.WantsStars() && !ob.MonitorOn()) {
            for (int p = 0; p < count; ++p)
                if (w.neighbour_counts[p] > 0) ob.Star(*points, count, w.neighbours.data[p], w.neighbour_counts[p] - 1);
            if (convex) ob.PocketTriangles(*points, w.triangles.data() + k0, w.triangles.size() - k0);
        }
        // Second renumbering, now to the numbering of the list as read. If points 1 and 4 of five
        // were duplicates, the map starts 0, 2, 3, and working node 1 is written as 2. The start
        // of the pockets carries over from the checked list, so both renumberings must keep the
        // same triangles in the same order.
        bResetTriangleList_TRI(m, const_cast<std::vector<int>*>(index_map), &w.triangles, out);
        pocket_start = static_cast<int>(clockwise);
        return Outcome::Built;
    }

    int pocket_start = 0;
};

// One run of the scalable engine. It needs no Working: its result is a local of Run and goes away
// on each way out, a cancelling exception included.
struct ScalableRun {
    std::vector<Cp_dbl2>* points;
    int count;
    int m;
    const std::vector<int>* index_map;
    bool convex;
    ZelTinObserver& ob;
    std::string reason;

    Outcome Run(std::vector<Cp_dtri>* out)
    {
        ob.Status("Construction....", "");
        ob.ProgressRange(0, count);
        ob.ProgressPos(0);
        // The real points must be the whole list, since the engine is given the vector without a
        // count.
        points->resize(static_cast<size_t>(count));  // no pseudo frame here
        const std::vector<Cp_dbl2>& real = *points;
        // The bar runs to 85% with the engine and on with the validity check.
        constexpr double kEngineShare = 0.85;
        // With 1000 points, half of the engine's work puts the bar at 425; the check then moves it
        // from 850 to 1000. Returning false asks the engine to stop, and it answers with
        // Cancelled, which becomes RunCancelled below. The check's own callback throws directly.
        auto progress = [&](size_t done, size_t total) {
            if (total > 0) ob.ProgressPos(static_cast<int>(static_cast<double>(done) / total * kEngineShare * count));
            return !ob.Cancelled();
        };
        auto check_step = [&](double done) {
            ob.ProgressPos(static_cast<int>((kEngineShare + (1 - kEngineShare) * done) * count));
            StopIfCancelled(ob);
        };
        zel_scalable::Tin tin;
        TinVerdict v;
        // In convex-hull mode the staged way of filling the pockets can fail on nearly
        // collinear data in ways the engine does not see; the check does, and flips then
        // fill them.
        for (zel_scalable::PocketFill fill : {zel_scalable::PocketFill::AsStaged, zel_scalable::PocketFill::ByFlips}) {
            const zel_scalable::Outcome r = zel_scalable::Triangulate(real, convex, &tin, progress, fill);
            if (r == zel_scalable::Outcome::Cancelled) throw RunCancelled{};
            if (r != zel_scalable::Outcome::Built) {
                reason = std::string("the scalable engine could not run: ") + zel_scalable::OutcomeText(r);
                return Outcome::NotRun;
            }
            // The scalable engine closes to the exact hull: its boundary must be exactly convex.
            const size_t clockwise = convex ? std::min(tin.pocket_start, tin.triangles.size()) : tin.triangles.size();
            // Only the triangles before the pockets are passed as clockwise. The check maps nodes
            // through index_map for its texts, so a reason names points as the user numbered them.
            v = zel_tin_internal::CheckTin(real, count, tin.triangles, clockwise,
                                           convex ? TinBoundary::Convex : TinBoundary::Any, nullptr, index_map,
                                           clockwise, check_step);
            if (v.ok || !convex) break;
        }
        if (!v.ok) {
            reason = "the scalable engine produced an invalid TIN: " + v.reason;
            return Outcome::Failed;
        }
        const size_t pocket = std::min(tin.pocket_start, tin.triangles.size());
        const bool draw = ob.WantsStars();
        // Stars reach into the frame: the monitor draws those legs as it does for the staged engine.
        std::vector<Cp_dbl2> framed;
        // The pseudo points go behind the real ones, so a ring entry of count + j finds pseudo
        // point j. The copy is made only if something will be drawn.
        if (draw) {
            framed = real;
            framed.insert(framed.end(), tin.pseudo_points.begin(), tin.pseudo_points.end());
        }
        if (draw && ob.MonitorOn()) {
            int i = 0;
            // Stars are drawn in the order in which ListStars delivers them; i only counts them
            // for the bar.
            zel_scalable::ListStars(real, tin, [&](const int* ring, int k) {
                ob.Star(framed, count, ring, k);
                ob.ProgressPos(i++);
                StopIfCancelled(ob);
            });
            if (convex) ob.PocketTriangles(framed, tin.triangles.data() + pocket, tin.triangles.size() - pocket);
        }
        ob.ProgressPos(0);
        if (draw && !ob.MonitorOn()) {
            // All at once at the end, in index order, as the staged construction shows them.
            std::vector<std::vector<int>> rings(static_cast<size_t>(count));
            zel_scalable::ListStars(real, tin, [&](const int* ring, int k) {
                // Files each ring under its centre, ring[0], copying the centre and its k legs.
                // Points that get no ring keep an empty one and are skipped when drawing.
                if (ring[0] >= 0 && ring[0] < count) rings[static_cast<size_t>(ring[0])].assign(ring, ring + k + 1);
            });
            for (const std::vector<int>& ring : rings) {
                if (!ring.empty()) ob.Star(framed, count, ring.data(), static_cast<int>(ring.size()) - 1);
                StopIfCancelled(ob);
            }
            if (convex) ob.PocketTriangles(framed, tin.triangles.data() + pocket, tin.triangles.size() - pocket);
        }
        // Node numbers change from working positions to the list as read. Without convex-hull mode
        // there are no pockets, so their start is the end of the list.
        bResetTriangleList_TRI(m, const_cast<std::vector<int>*>(index_map), &tin.triangles, out);
        pocket_start = static_cast<int>(convex ? pocket : out->size());
        return Outcome::Built;
    }

    int pocket_start = 0;
};

// How many points have a coordinate that is not a finite number.
int count_not_finite(const std::vector<Cp_dbl2>& points)
{
    int bad = 0;
    // A point counts once even if both coordinates are bad: (NaN, infinity) adds 1, not 2.
    for (const Cp_dbl2& p : points) bad += !std::isfinite(p.x) || !std::isfinite(p.y);
    return bad;
}

// Runs after every ordinary end, refusals and cancellation included, and also when nothing was
// allocated or ReleaseAll came first. It leaves the bar at 0 and the status empty.
void post_processing(ZelTinObserver& ob, Working& w)
{
    ob.Status("Post Processing", "");
    ob.ProgressRange(0, 3);
    ob.ProgressPos(0);
    w.ReleaseArrays();
    w.neighbours.Release();
    ob.ProgressPos(1);
    w.belongs.Release();
    ob.ProgressPos(2);
    w.hull.clear();
    w.hull.shrink_to_fit();
    w.triangles.clear();
    w.triangles.shrink_to_fit();
    ob.ProgressPos(3);
    ob.ProgressPos(0);
    ob.Status("", "");
}

}  // namespace

// The texts are literals, so the caller neither frees nor copies them. The switch has no default;
// the empty text after it serves values outside the enumeration.
const char* ZelTinStatusText(ZelTinStatus status)
{
    switch (status) {
        case ZelTinStatus::Built:
            return "TIN built";
        case ZelTinStatus::TooFewPoints:
            return "fewer than three distinct points";
        case ZelTinStatus::NotFinite:
            return "coordinates that are not finite numbers";
        case ZelTinStatus::OnOneLine:
            return "all points on one line";
        case ZelTinStatus::OverBudget:
            return "the staged tables are over the memory budget";
        case ZelTinStatus::NoMemory:
            return "out of memory";
        case ZelTinStatus::EngineFailed:
            return "the scalable engine could not run";
        case ZelTinStatus::Invalid:
            return "the construction produced an invalid TIN";
        case ZelTinStatus::AllTouchFrame:
            return "every triangle reaches the pseudo frame (the points lie nearly on one line); convex-hull mode "
                   "covers "
                   "them";
        case ZelTinStatus::Cancelled:
            return "cancelled";
    }
    return "";
}

// Returns true when an engine built a TIN that passed its checks, even if the list came out empty.
// On return points holds the points left after duplicate removal, while the triangles refer to
// positions in the list as it was passed in. On false, triangles is empty and the report holds the
// cause.
bool bConstructTin_TRI(std::vector<Cp_dbl2>* points, std::vector<Cp_dtri>* triangles, const ZelTinOptions& options,
                       ZelTinObserver* observer, ZelTinReport* report)
{
    // Without an observer nothing is shown, so nothing is drawn either.
    class Quiet : public ZelTinObserver {
        bool WantsStars() override { return false; }
    } quiet;
    ZelTinObserver& ob = observer ? *observer : quiet;
    ZelTinReport rep;
    triangles->clear();
    const int m = static_cast<int>(points->size());
    rep.points_read = m;
    // Entry i gives the position, in the list as read, of the point now at i. Duplicate removal
    // erases entries along with points, which keeps the two in step.
    std::vector<int> index_map(static_cast<size_t>(m) + 12);
    std::iota(index_map.begin(), index_map.end(), 0);

    ob.Status("Sorting", "");
    ob.ProgressRange(0, m);
    ob.ProgressPos(0);
    // The removal returns only a number, so the callback records here whether it was stopped. A
    // stopped search may leave duplicates, and no engine may see such a list.
    bool stopped = false;
    rep.duplicates_removed = zel_tin_internal::RemoveDuplicatePoints(points, &index_map, [&](int done) {
        ob.ProgressPos(done);
        stopped = ob.Cancelled();
        return !stopped;
    });
    // Fixed before any engine runs: the staged one adds its frame behind these points, and every
    // later resize goes back to this count.
    const int count = static_cast<int>(points->size());

    Working w;
    bool result = false;
    auto refuse = [&](ZelTinStatus status, std::string why) {
        rep.status = status;
        rep.note = std::move(why);
    };
    // The order matters: a stopped search is refused before its points are judged, and coordinates
    // are known to be finite before the test for a common line uses them.
    if (stopped) {
        refuse(ZelTinStatus::Cancelled, ZelTinStatusText(ZelTinStatus::Cancelled));
    } else if (count <= 2) {
        refuse(ZelTinStatus::TooFewPoints, ZelTinStatusText(ZelTinStatus::TooFewPoints));
    } else if (const int bad = count_not_finite(*points); bad > 0) {
        refuse(ZelTinStatus::NotFinite,
               std::to_string(count) + " points, " + std::to_string(bad) + " not a finite number");
        ob.Message(rep.note.c_str());
    } else if (zel_tin_kernel::AllCollinear(*points, static_cast<size_t>(count))) {
        refuse(ZelTinStatus::OnOneLine, ZelTinStatusText(ZelTinStatus::OnOneLine));
    } else {
        // Growth of the lists can still exhaust memory: the same path as a failed table.
        try {
            // Catches a request to stop that came after the last progress call, or when removal
            // made none that saw it.
            StopIfCancelled(ob);
            const uint64_t bytes = staged_table_bytes(count);
            const uint64_t limit = std::min(options.staged_table_limit, options.memory_budget);
            // Auto: the staged engine only while its tables fit both the limit and the budget.
            const bool automatic = options.engine == ZelTinEngine::Auto;
            // With a limit of 64 MiB the automatic choice is staged up to 2884 points: N = 2896
            // needs 67,094,528 of 67,108,864 bytes, and one point more goes over.
            const bool staged = options.engine == ZelTinEngine::Staged || (automatic && bytes <= limit);
            // Separate from staged, because a refused staged result switches the scalable engine
            // on later.
            bool run_scalable = !staged;
            std::string why;  // why the scalable engine runs
            if (staged) {
                StagedRun run{points, count, m, &index_map, options.convex_hull, ob, w, {}};
                const Outcome got = run.Run(options.memory_budget, triangles);
                if (got == Outcome::Built) {
                    rep.engine = "staged";
                    rep.status = ZelTinStatus::Built;
                    rep.pocket_start = run.pocket_start;
                    if (automatic)
                        rep.note =
                            "staged tables " + bytes_text(bytes) + ", within the " + limit_text(limit) + " limit";
                    result = true;
                } else if (got == Outcome::NoMemory || got == Outcome::OverBudget) {
                    // Lack of memory or budget ends the construction without trying the other
                    // engine. Some allocation failures leave no reason, so the general text stands
                    // in.
                    refuse(got == Outcome::OverBudget ? ZelTinStatus::OverBudget : ZelTinStatus::NoMemory,
                           run.reason.empty() ? kMemoryFailed : run.reason);
                } else {
                    // The result was refused, not the memory: the scalable engine takes over, even
                    // if the staged one was asked for by name.
                    why = std::string(kInvalidTin) + " (" + run.reason + ")";
                    ob.Status(kInvalidTin, run.reason.c_str());
                    triangles->clear();
                    w.ReleaseAll();
                    // Cuts off the pseudo frame that the staged run added, so the monitor and the
                    // next engine start from the real points alone.
                    points->resize(static_cast<size_t>(count));
                    ob.PrepareMonitor(*points, count);  // the monitor starts again with the other engine
                    run_scalable = true;
                }
            } else {
                if (automatic)
                    why = "the staged tables would need " + bytes_text(bytes) + ", over the " + limit_text(limit) +
                          " limit: scalable engine";
                ob.PrepareMonitor(*points, count);
            }
            if (run_scalable) {
                ScalableRun run{points, count, m, &index_map, options.convex_hull, ob, {}};
                const Outcome got = run.Run(triangles);
                if (got == Outcome::Built) {
                    rep.engine = "scalable";
                    rep.status = ZelTinStatus::Built;
                    rep.pocket_start = run.pocket_start;
                    result = true;
                    // After a fallback the note carries both the staged engine's failure and the
                    // engine that built the TIN. Otherwise it gives the reason for the automatic
                    // choice, or stays empty if the scalable engine was requested.
                    rep.note = staged ? why + "; built by the scalable engine" : why;
                    if (staged) ob.Status("TIN built by the scalable engine", why.c_str());
                } else {
                    triangles->clear();
                    refuse(got == Outcome::Failed ? ZelTinStatus::Invalid : ZelTinStatus::EngineFailed,
                           staged ? why + "; " + run.reason : run.reason);
                }
            }
        } catch (const RunCancelled&) {
            // The exception can come at any step, so the list, the result flag and the engine name
            // are all reset before the refusal is recorded.
            triangles->clear();
            result = false;
            rep.engine.clear();
            refuse(ZelTinStatus::Cancelled, ZelTinStatusText(ZelTinStatus::Cancelled));
        } catch (const std::bad_alloc&) {
            triangles->clear();
            result = false;
            rep.engine.clear();
            refuse(ZelTinStatus::NoMemory, kMemoryFailed);
            ob.Message(kMemoryFailed);
        }
    }

    // Only status and note change here; result stays true, so a caller that needs triangles must
    // look at the list or the status as well.
    if (result && triangles->empty()) {
        // Every triangle has a circle that holds a frame point: a valid result of the plain
        // mode, with no triangles in it; the report says why.
        refuse(ZelTinStatus::AllTouchFrame, ZelTinStatusText(ZelTinStatus::AllTouchFrame));
    }
    if (result) ob.Status("", "");
    post_processing(ob, w);
    // Needed on each path: a staged run that succeeded, was cancelled or ran out of memory may
    // still have its frame in the list.
    points->resize(static_cast<size_t>(count));  // the pseudo frame was ours
    rep.triangles = static_cast<int>(triangles->size());
    if (report) *report = rep;
    return result;
}
