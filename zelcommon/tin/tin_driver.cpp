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

#include "tin/duplicate_removal.h"
#include "tin/tin_validity.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"
#include "zelcommon/tin_scalable.h"

namespace {

using zel_tin_internal::TinBoundary;
using zel_tin_internal::TinVerdict;

const char* const kMemoryFailed = "Memory allocation Failed!";
const char* const kCountsFailed = "\n\aFailed in Memory Allocation.\n";
const char* const kInvalidTin = "the staged construction produced an invalid TIN";

// The working set of one staged run (released in post-processing, in the order shown there).
struct Working {
    int* neighbour_counts = nullptr;
    int* belong_counts = nullptr;
    int* order = nullptr;
    CDT_Matrix<int> neighbours;
    CDT_Matrix<int> belongs;
    std::vector<int> hull;
    std::vector<Cp_dtri> triangles;

    // The pointers are set to null after freeing, so a second call does nothing. That happens when
    // a refused staged run has released them and post_processing comes round again.
    void ReleaseArrays()
    {
        std::free(neighbour_counts);
        std::free(belong_counts);
        std::free(order);
        neighbour_counts = belong_counts = order = nullptr;
    }
    // Used when the staged result is refused, so that its tables are given back before the
    // scalable engine needs memory.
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

// Messages the user must see go to the observer, which shows them (the workbench prints
// them and puts up a box); without one they go to standard output.
void tell(ZelTinObserver* observer, const char* text)
{
    if (observer) {
        observer->Message(text);
        return;
    }
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Notes about the engine go to standard error.
void note(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// Two tables of N by N four-byte ints, where N counts the twelve pseudo points too. For 1000
// points that is 8 * 1012 * 1012 = 8193152 bytes, or 7.8 MiB. The count is widened first, as the
// product soon outgrows 32 bits.
uint64_t staged_table_bytes(int count)
{
    const uint64_t N = static_cast<uint64_t>(count) + 12;
    return 2ull * 4ull * N * N;
}

std::string mib(uint64_t bytes)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

// The caller treats the two failures differently: after NoMemory the construction ends, after
// Failed the scalable engine takes over.
enum class Outcome { Built, NoMemory, Failed };

// One staged attempt: allocate the tables, append the frame, list the stars, check, close the
// pockets, check again and only then write the caller's list. It owns nothing; the arrays live in
// w, so every early return can leave them to post_processing.
struct StagedRun {
    std::vector<Cp_dbl2>* points;
    int count;  // real points after duplicate removal
    int m;      // points read
    const std::vector<int>* index_map;
    bool convex;
    ZelTinObserver& ob;
    ZelTinObserver* user;  // the caller's observer, null when none
    Working& w;
    std::string reason;  // why the result was refused

    // The size is compared with the budget before anything is allocated. When a later step fails,
    // whatever was already obtained stays in w for the caller to release.
    Outcome Allocate(uint64_t budget)
    {
        const int N = count + 12;
        const uint64_t bytes = staged_table_bytes(count);
        if (bytes > budget) {
            reason = "its tables would take " + mib(bytes) + ", more than the memory budget of " + mib(budget);
            tell(user, kMemoryFailed);
            return Outcome::NoMemory;
        }
        // calloc gives zero counts, and the arrays have to come from the C allocator because
        // ReleaseArrays hands them to free.
        w.neighbour_counts = static_cast<int*>(std::calloc(static_cast<size_t>(N), sizeof(int)));
        if (!w.neighbour_counts) return Outcome::NoMemory;
        if (!w.neighbours.Alloc(N, N)) {
            tell(user, kMemoryFailed);
            return Outcome::NoMemory;
        }
        bInitNeighbourList(N, &w.neighbours);
        if (!w.belongs.Alloc(N, N)) {
            tell(user, kMemoryFailed);
            return Outcome::NoMemory;
        }
        w.belong_counts = static_cast<int*>(std::calloc(static_cast<size_t>(N), sizeof(int)));
        if (!w.belong_counts) {
            tell(user, kCountsFailed);
            return Outcome::NoMemory;
        }
        bInitBelongList_TRI(N, &w.belongs);
        return Outcome::Built;
    }

    Outcome Run(uint64_t budget, std::vector<Cp_dtri>* out)
    {
        Outcome got = Allocate(budget);
        if (got != Outcome::Built) return got;
        const int N = count + 12;
        // Appends the frame at indices count to count + 11. From here on points has N entries,
        // until the caller cuts it back to count.
        bSetPseudoPoints_TRI(count, points);
        ob.PrepareMonitor(*points, count);
        w.order = static_cast<int*>(std::calloc(static_cast<size_t>(N), sizeof(int)));
        if (!w.order || !bBoxSortPoint_TRI(count, points, w.order)) return Outcome::NoMemory;

        ob.Status("Construction....", "");
        ob.ProgressRange(0, count);
        ob.ProgressPos(0);
        w.triangles.clear();
        // The stars are listed in the order of the box sort, not of the input. All calls share the
        // tables and the triangle list, so they cannot be reordered or run side by side without
        // changing what later calls find.
        for (int i = 0; i < count; ++i) {
            const int p = w.order[i];
            const int r =
                iListNeighbour_TRI(p, count, points, w.belong_counts, &w.neighbours, &w.belongs, &w.triangles);
            // r counts the entries of row p including the centre in front, hence r - 1 neighbours
            // when the star is drawn.
            w.neighbour_counts[p] = r;
            if (r < 0) {
                // p is a working number; index_map turns it into the number the point had in the
                // input, which is the one the user knows.
                reason = "the star of point " + std::to_string((*index_map)[static_cast<size_t>(p)]) + " did not close";
                return Outcome::Failed;
            }
            if (ob.MonitorOn() && ob.WantsStars()) ob.Star(*points, count, w.neighbours.data[p], r - 1);
            ob.ProgressPos(i);
        }
        // This first check runs while the list holds stars only, legs into the frame included, so
        // a broken star is refused before the closure builds on it.
        TinVerdict v = zel_tin_internal::CheckTin(*points, count, w.triangles, w.triangles.size(),
                                                  TinBoundary::PseudoFrame, nullptr, index_map);
        if (!v.ok) {
            reason = v.reason;
            return Outcome::Failed;
        }

        // Triangles from this position on come from the convex closure. Drawing and the split of
        // the final list below both rely on this mark.
        const size_t k0 = w.triangles.size();
        if (convex) {
            CreateConvexHull(count, points, &w.hull);
            const int h = static_cast<int>(w.hull.size());
            for (int e = 0; e < h; ++e) {
                // Each hull edge may append some triangles or none; the old size marks where its
                // own begin.
                const size_t before = w.triangles.size();
                iListConvex_TRI(e, count, points, &w.hull, w.neighbour_counts, &w.neighbours, w.belong_counts,
                                &w.belongs, &w.triangles);
                if (ob.MonitorOn() && ob.WantsStars())
                    ob.PocketTriangles(*points, w.triangles.data() + before, w.triangles.size() - before);
            }
        }

        // The final list in the working numbering, checked before anything leaves here.
        std::vector<int> identity(static_cast<size_t>(N));
        // With an identity map the reset filters the list but keeps the working numbers, so
        // CheckTin can still look up the nodes in points.
        std::iota(identity.begin(), identity.end(), 0);
        std::vector<Cp_dtri> final_working;
        bResetTriangleList_TRI(count, &identity, &w.triangles, &final_working);
        // Filtering shifts positions but the ids still tell where a triangle came from. With k0 =
        // 10 and kept ids 0, 3, 7, 10, 11 the loop stops at 3, the first closure triangle. This
        // needs the ids in rising order.
        size_t clockwise = 0;
        while (clockwise < final_working.size() && static_cast<size_t>(final_working[clockwise].id) < k0) ++clockwise;
        // The outer edge is held against the hull only when the pockets were filled; without the
        // closure any boundary is accepted.
        v = zel_tin_internal::CheckTin(*points, count, final_working, clockwise,
                                       convex ? TinBoundary::ConvexHull : TinBoundary::Any, &w.hull, index_map);
        if (!v.ok) {
            reason = v.reason;
            return Outcome::Failed;
        }

        ob.ProgressPos(0);
        // Without the live monitor nothing was drawn during the run, so all stars are shown now in
        // index order, followed by the pockets in one batch.
        if (ob.WantsStars() && !ob.MonitorOn()) {
            for (int p = 0; p < count; ++p)
                if (w.neighbour_counts[p] > 0) ob.Star(*points, count, w.neighbours.data[p], w.neighbour_counts[p] - 1);
            if (convex) ob.PocketTriangles(*points, w.triangles.data() + k0, w.triangles.size() - k0);
        }
        // The same reduction with the real map writes the caller's list in input numbers. The
        // bound is m, not count, because input numbers run up to the points read.
        bResetTriangleList_TRI(m, const_cast<std::vector<int>*>(index_map), &w.triangles, out);
        pocket_start = static_cast<int>(clockwise);
        return Outcome::Built;
    }

    // Position in the output list at which the triangles of the convex closure begin.
    int pocket_start = 0;
};

// The counterpart of StagedRun without quadratic tables. It has no NoMemory result of its own:
// exhausted memory leaves Run as std::bad_alloc and is caught in bConstructTin_TRI.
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
        points->resize(static_cast<size_t>(count));  // no pseudo frame here
        const std::vector<Cp_dbl2>& real = *points;
        CDT_ScalableTin tin;
        // The callback scales the engine's own steps to the range 0 to count: 50 of 200 steps with
        // 1000 points shows 250. A total of 0 is skipped to avoid the division.
        const int r = iScalableTriangulate_TRI(real, convex, &tin, [&](size_t done, size_t total) {
            if (total > 0) ob.ProgressPos(static_cast<int>(static_cast<double>(done) / total * count));
        });
        if (r < 0) {
            reason = "the scalable engine could not run (code " + std::to_string(r) + ")";
            return Outcome::Failed;
        }
        // Clamped to the list length, because size() - pocket below is unsigned and would wrap
        // round if the mark lay past the end.
        const size_t pocket = std::min(tin.pocket_start, tin.triangles.size());
        // The scalable engine closes to the exact hull: its boundary must be exactly convex.
        const size_t clockwise = convex ? pocket : tin.triangles.size();
        const TinVerdict v = zel_tin_internal::CheckTin(
            real, count, tin.triangles, clockwise, convex ? TinBoundary::Convex : TinBoundary::Any, nullptr, index_map);
        if (!v.ok) {
            reason = "the scalable engine produced an invalid TIN: " + v.reason;
            return Outcome::Failed;
        }
        const bool draw = ob.WantsStars();
        // Stars reach into the frame: the monitor draws those legs as it does for the staged engine.
        std::vector<Cp_dbl2> framed;
        // Rings name pseudo points by indices behind the real ones, so the drawing list is the
        // real points followed by the frame. The copy is made only when something will be drawn.
        if (draw) {
            framed = real;
            framed.insert(framed.end(), tin.pseudo_points.begin(), tin.pseudo_points.end());
        }
        if (draw && ob.MonitorOn()) {
            int i = 0;
            // Each ring is drawn as soon as it is delivered, and the bar moves by one star at a
            // time.
            ScalableStars_TRI(real, tin, [&](const int* ring, int k) {
                ob.Star(framed, count, ring, k);
                ob.ProgressPos(i++);
            });
            if (convex) ob.PocketTriangles(framed, tin.triangles.data() + pocket, tin.triangles.size() - pocket);
        }
        ob.ProgressPos(0);
        if (draw && !ob.MonitorOn()) {
            // All at once at the end, in index order, as the staged construction shows them.
            std::vector<std::vector<int>> rings(static_cast<size_t>(count));
            ScalableStars_TRI(real, tin, [&](const int* ring, int k) {
                // A ring holds its centre and k neighbours, thus k + 1 entries. It is copied into
                // the slot of its centre so that the drawing order no longer depends on the order
                // of delivery.
                if (ring[0] >= 0 && ring[0] < count) rings[static_cast<size_t>(ring[0])].assign(ring, ring + k + 1);
            });
            for (const std::vector<int>& ring : rings)
                if (!ring.empty()) ob.Star(framed, count, ring.data(), static_cast<int>(ring.size()) - 1);
            if (convex) ob.PocketTriangles(framed, tin.triangles.data() + pocket, tin.triangles.size() - pocket);
        }
        bResetTriangleList_TRI(m, const_cast<std::vector<int>*>(index_map), &tin.triangles, out);
        // Without the closure the mark is the end of the list, which means that there are no
        // pocket triangles.
        pocket_start = static_cast<int>(convex ? pocket : out->size());
        return Outcome::Built;
    }

    int pocket_start = 0;
};

// Runs before the collinearity test and both engines, since comparisons with a NaN are false
// whichever way they are asked.
bool all_finite(const std::vector<Cp_dbl2>& points)
{
    for (const Cp_dbl2& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Frees the working set in three visible steps. It runs on each way out, even after ReleaseAll, so
// releasing something already empty has to be harmless.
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

// Replaces points by its distinct points and fills triangles with input numbers. On false the list
// is empty and the report's note gives the reason; report and observer may both be null.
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
    // Twelve extra entries give the pseudo points a place in the map, so any working number can be
    // looked up.
    std::vector<int> index_map(static_cast<size_t>(m) + 12);
    std::iota(index_map.begin(), index_map.end(), 0);

    ob.Status("Sorting", "");
    ob.ProgressRange(0, m);
    ob.ProgressPos(0);
    rep.duplicates_removed =
        zel_tin_internal::RemoveDuplicatePoints(points, &index_map, [&](int done) { ob.ProgressPos(done); });
    // m stays the number read and count is what remains: 100 points with 10 duplicates give m =
    // 100 and count = 90. Tables use count, input numbers are bounded by m.
    const int count = static_cast<int>(points->size());

    Working w;
    bool result = false;
    if (count <= 2) {
        rep.note = "fewer than three distinct points: no triangulation";
    } else if (!all_finite(*points)) {
        rep.note = "points with coordinates that are not finite numbers: no triangulation";
        tell(observer, rep.note.c_str());
    } else if (zel_tin_internal::AllCollinear(*points, count)) {
        rep.note = "all points lie on one line: no triangulation";
    } else {
        // Growth of the lists can still exhaust memory: the same path as a failed table.
        try {
            // Naming the staged engine skips the table limit but not the memory budget, which
            // Allocate still enforces.
            const uint64_t bytes = staged_table_bytes(count);
            // Auto: the staged engine only while its tables fit both the limit and the budget.
            bool staged = options.engine == ZelTinEngine::Staged ||
                          (options.engine == ZelTinEngine::Auto && bytes <= options.staged_table_limit &&
                           bytes <= options.memory_budget);
            bool run_scalable = !staged;
            if (staged) {
                StagedRun run{points, count, m, &index_map, options.convex_hull, ob, observer, w, {}};
                const Outcome got = run.Run(options.memory_budget, triangles);
                if (got == Outcome::Built) {
                    rep.engine = "staged";
                    rep.pocket_start = run.pocket_start;
                    rep.note = "staged construction (tables " + mib(bytes) + ")";
                    result = true;
                } else if (got == Outcome::NoMemory) {
                    // run_scalable stays false here, so a lack of memory does not lead to a second
                    // attempt.
                    rep.note = kMemoryFailed;
                    if (!run.reason.empty()) rep.note += " " + run.reason;
                } else {
                    const std::string text = std::string(kInvalidTin) + ": " + run.reason;
                    ob.Status(kInvalidTin, run.reason.c_str());
                    note(text);
                    tell(observer, text.c_str());
                    rep.note = text;
                    triangles->clear();
                    w.ReleaseAll();
                    // Drops the frame that the staged run appended; the monitor and the scalable
                    // engine must see real points only.
                    points->resize(static_cast<size_t>(count));
                    ob.PrepareMonitor(*points, count);  // the monitor starts again with the other engine
                    run_scalable = true;
                }
            } else {
                rep.note = "scalable engine: " + std::to_string(count) + " points";
                if (options.engine == ZelTinEngine::Auto)
                    rep.note += " (the staged tables would take " + mib(bytes) + ", more than " +
                                mib(std::min(options.staged_table_limit, options.memory_budget)) + ")";
                ob.PrepareMonitor(*points, count);
            }
            if (run_scalable) {
                // Saved because rep.note is rewritten below. It holds either the reason for
                // choosing this engine or the reason why the staged result was refused.
                const std::string why = rep.note;
                ScalableRun run{points, count, m, &index_map, options.convex_hull, ob, {}};
                if (run.Run(triangles) == Outcome::Built) {
                    rep.engine = "scalable";
                    rep.pocket_start = run.pocket_start;
                    result = true;
                    // staged is still true only when the scalable engine stepped in after a
                    // refusal; a direct choice needs no announcement.
                    if (staged) {
                        rep.note = "built by the scalable engine: " + why;
                        note(rep.note);
                        ob.Status("TIN built by the scalable engine", why.c_str());
                        tell(observer, rep.note.c_str());
                    }
                } else {
                    triangles->clear();
                    rep.note = why.empty() ? run.reason : why + "; " + run.reason;
                    note(rep.note);
                    tell(observer, rep.note.c_str());
                }
            }
        } catch (const std::bad_alloc&) {
            // An exception can come from either engine or from building the texts after a success,
            // so the list, the flag and the engine name are all reset.
            triangles->clear();
            result = false;
            rep.engine.clear();
            rep.note = kMemoryFailed;
            tell(observer, kMemoryFailed);
        }
    }

    if (result) ob.Status("", "");
    // Placed after the catch so that the calloc arrays are freed on that path too; Working has no
    // destructor to do it.
    post_processing(ob, w);
    points->resize(static_cast<size_t>(count));  // the pseudo frame was ours
    rep.triangles = static_cast<int>(triangles->size());
    if (report) *report = rep;
    return result;
}
