/*
 * Runs bConstructTin_TRI from end to end, with the staged and the scalable engine, and checks the
 * triangle list, the report and the calls made on an observer. The driver works in the caller's
 * point list, so tests that need the points as given keep a copy and pass that to the exact
 * checker through judge. Recorder logs the observer calls so that their order and number can be
 * compared, and Canceller extends it to ask for a stop after a set number of stars or progress
 * steps. Random points come from fixed seeds, so a failing set can be built again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tin_check.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"

namespace {

// Records what the construction shows, in order.
class Recorder : public ZelTinObserver {
public:
    bool monitor = false;
    // The answer to WantsStars. When false, the tests expect the pocket calls to stay away as well
    // as the stars.
    bool wants_stars = true;
    std::vector<std::string> status;
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> star_centres;
    std::vector<std::vector<int>> star_rings;
    size_t pocket_calls = 0, pocket_triangles = 0;
    int prepared = 0;
    bool rings_within_points = true;  // every ring index names a point the observer was given
    bool rings_reach_frame = false;   // some ring has a frame (pseudo) neighbour

    // Keeps the first text only, so the sequences compared in the tests are those of the first
    // argument.
    void Status(const char* a, const char*) override { status.emplace_back(a); }
    void ProgressRange(int lo, int hi) override { ranges.emplace_back(lo, hi); }
    bool MonitorOn() override { return monitor; }
    bool WantsStars() override { return wants_stars; }
    void PrepareMonitor(const std::vector<Cp_dbl2>&, int) override { ++prepared; }
    void Star(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k) override
    {
        // Runs to k inclusive: ring[0] is the centre and ring[1] to ring[k] are its neighbours, so
        // the array holds k + 1 indices.
        for (int i = 0; i <= k; ++i) {
            if (ring[i] < 0 || static_cast<size_t>(ring[i]) >= points.size()) rings_within_points = false;
            // An index of count or more is taken as a frame point. It must still lie below
            // points.size(), which the line above tests separately.
            if (ring[i] >= count) rings_reach_frame = true;
        }
        star_centres.push_back(ring[0]);
        // Copies the centre too, so a point with three neighbours is stored as a ring of size 4.
        star_rings.emplace_back(ring, ring + k + 1);
    }
    void PocketTriangles(const std::vector<Cp_dbl2>&, const Cp_dtri*, size_t n) override
    {
        // Calls and triangles are counted apart because the same pockets may arrive in many calls
        // or in one batch, depending on engine and monitor.
        ++pocket_calls;
        pocket_triangles += n;
    }
    void Message(const char* t) override { messages.emplace_back(t); }
};

// Each point's id is its place in the list and its coordinates lie between 0 and extent. The same
// n, seed and extent give the same points again, which lets two runs be compared.
std::vector<Cp_dbl2> random_points(int n, unsigned seed, double extent = 1000.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, extent);
    std::vector<Cp_dbl2> pts;
    for (int i = 0; i < n; ++i) pts.push_back(Cp_dbl2(i, u(rng), u(rng)));
    return pts;
}

// Names the engine outright instead of leaving the choice to the table size. A run with these
// options may still end in the scalable engine when the staged result is invalid, so tests that
// depend on the engine look at rep.engine.
ZelTinOptions staged_options(bool convex = false)
{
    ZelTinOptions o;
    o.engine = ZelTinEngine::Staged;
    o.convex_hull = convex;
    return o;
}

// Compares order, ids and the starting node as well as the triangles themselves: (1, 2, 3) and (2,
// 3, 1) are the same triangle but count as different here.
bool same(const std::vector<Cp_dtri>& a, const std::vector<Cp_dtri>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].id != b[k].id || a[k].node1 != b[k].node1 || a[k].node2 != b[k].node2 || a[k].node3 != b[k].node3)
            return false;
    return true;
}

// The triangle list judged exactly: a Delaunay triangulation in plain mode; in convex-hull
// mode Delaunay up to the pocket triangles and a cover of the hull with them.
std::string judge(const std::vector<Cp_dbl2>& input, const std::vector<Cp_dtri>& tris, const ZelTinReport& rep,
                  bool convex)
{
    zel_test::TinCheckOptions plain;
    if (!convex) return zel_test::CheckTriangulation(input, tris, plain);
    // The list holds the Delaunay triangles first and the pocket triangles from rep.pocket_start
    // on. With 12 triangles and pocket_start 10, the first 10 are checked as Delaunay, then all 12
    // as a cover of the hull.
    const std::vector<Cp_dtri> delaunay(tris.begin(), tris.begin() + rep.pocket_start);
    std::string why = zel_test::CheckTriangulation(input, delaunay, plain);
    if (!why.empty()) return "before the pockets: " + why;
    zel_test::TinCheckOptions cover;
    // Pocket triangles only fill the space out to the hull and need not have empty circumcircles,
    // so the Delaunay test has to be off for the whole list.
    cover.delaunay = false;
    cover.cover_hull = true;
    // Limits the clockwise rule to the triangles before the pockets.
    cover.clockwise_count = static_cast<size_t>(rep.pocket_start);
    return zel_test::CheckTriangulation(input, tris, cover);
}

TEST(TinDriver, RandomPointsGiveADelaunayTin)
{
    for (bool convex : {false, true}) {
        std::vector<Cp_dbl2> pts = random_points(convex ? 2000 : 3000, convex ? 11 : 7);
        // The judge needs the points as they were given, and the driver works in pts itself.
        const std::vector<Cp_dbl2> input = pts;
        std::vector<Cp_dtri> tris;
        ZelTinReport rep;
        ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, staged_options(convex), nullptr, &rep)) << rep.note;
        EXPECT_EQ(rep.engine, "staged");
        EXPECT_EQ(rep.triangles, static_cast<int>(tris.size()));
        EXPECT_EQ(pts.size(), input.size());  // the pseudo frame does not stay in the caller's list
        EXPECT_EQ(judge(input, tris, rep, convex), "");
        // A full triangulation of n points with h of them on the hull has 2n - 2 - h triangles.
        // For 2000 points that is 3998 - h, so the bound of 3900 leaves room for up to 97 hull
        // points; the plain bound also allows for pockets left open along the hull.
        EXPECT_GT(tris.size(), convex ? 3900u : 5900u);
        // Scattered points leave pockets between the plain TIN and its hull, so convex mode must
        // add triangles. In plain mode pocket_start equals the length of the list, which lets
        // judge and other users treat both modes alike.
        if (convex)
            EXPECT_LT(rep.pocket_start, rep.triangles);
        else
            EXPECT_EQ(rep.pocket_start, rep.triangles);
    }
}

TEST(TinDriver, SameInputSameListTwice)
{
    for (bool convex : {false, true}) {
        std::vector<Cp_dbl2> a = random_points(400, 5), b = a;
        std::vector<Cp_dtri> ta, tb;
        ASSERT_TRUE(bConstructTin_TRI(&a, &ta, staged_options(convex), nullptr, nullptr));
        ASSERT_TRUE(bConstructTin_TRI(&b, &tb, staged_options(convex), nullptr, nullptr));
        // Holds the build to the same order and ids, not only to the same set of triangles.
        EXPECT_TRUE(same(ta, tb));
    }
}

TEST(TinDriver, DuplicatesAreDroppedAndIndicesReferToTheInput)
{
    // Input 3 repeats input 1 and input 6 repeats input 0; the others form a TIN.
    std::vector<Cp_dbl2> pts{{0, 0, 0}, {1, 10, 0}, {2, 10, 10}, {3, 10, 0}, {4, 0, 10}, {5, 4, 6}, {6, 0, 0}};
    std::vector<Cp_dtri> tris;
    ZelTinReport rep;
    ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, staged_options(), nullptr, &rep)) << rep.note;
    EXPECT_EQ(rep.points_read, 7);
    EXPECT_EQ(rep.duplicates_removed, 2);
    // The list is compacted to inputs 0, 1, 2, 4 and 5, so from place 3 on a point's place and its
    // id differ.
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[3].id, 4);  // survivors keep their ids
    bool uses4 = false;
    for (const Cp_dtri& t : tris)
        for (int v : {t.node1, t.node2, t.node3}) {
            // Nodes are numbered by the list as it was passed in, not by the shortened one. Node 5
            // is valid here although pts now ends at place 4, so these numbers must not be used to
            // index pts after duplicates were dropped.
            EXPECT_NE(v, 3);
            EXPECT_NE(v, 6);
            EXPECT_LT(v, 7);  // no pseudo point
            uses4 = uses4 || v == 4;
        }
    EXPECT_TRUE(uses4);
    // Judged against the input list: the indices are the input's.
    const std::vector<Cp_dbl2> input{{0, 0, 0},  {1, 10, 0}, {2, 10, 10}, {3, 10, 0.5},
                                     {4, 0, 10}, {5, 4, 6},  {6, 1, 1}};
    std::vector<Cp_dbl2> kept{input[0], input[1], input[2], input[4], input[5]};
    std::vector<Cp_dtri> renumbered;
    // Turns an input index into a place in kept, with -1 for the two dropped points. A triangle
    // (0, 4, 5) becomes (0, 3, 4).
    const int back[7] = {0, 1, 2, -1, 3, 4, -1};
    for (const Cp_dtri& t : tris) renumbered.push_back(Cp_dtri(t.id, back[t.node1], back[t.node2], back[t.node3]));
    EXPECT_EQ(zel_test::CheckTriangulation(kept, renumbered), "");
}

TEST(TinDriver, StatusAndProgressSequence)
{
    std::vector<Cp_dbl2> pts = random_points(50, 2);
    std::vector<Cp_dtri> tris;
    Recorder rec;
    ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, staged_options(), &rec, nullptr));
    EXPECT_EQ(rec.status, (std::vector<std::string>{"Sorting", "Construction....", "", "Post Processing", ""}));
    // 50 is the number of points in this run, so a change of the set's size changes the first two
    // ranges with it.
    EXPECT_EQ(rec.ranges, (std::vector<std::pair<int, int>>{{0, 50}, {0, 50}, {0, 3}}));
    EXPECT_EQ(rec.prepared, 1);
    EXPECT_TRUE(rec.messages.empty());

    // Nothing to triangulate: two points, all points identical, all points on one line.
    const std::vector<std::vector<Cp_dbl2>> none{
        {{0, 0}, {1, 1}}, {{0, 2, 2}, {1, 2, 2}, {2, 2, 2}, {3, 2, 2}}, {{0, 0}, {1, 2}, {2, 4}, {-1, -2}, {4, 8}}, {}};
    // Taken by value because the driver edits the list it is given and the sets are const.
    for (std::vector<Cp_dbl2> p : none) {
        Recorder r;
        ZelTinReport rep;
        EXPECT_FALSE(bConstructTin_TRI(&p, &tris, staged_options(true), &r, &rep));
        // tris still holds the triangles of the successful build above on the first pass, so this
        // also shows that a refused run clears the caller's list.
        EXPECT_TRUE(tris.empty());
        EXPECT_EQ(r.status, (std::vector<std::string>{"Sorting", "Post Processing", ""}));
        EXPECT_EQ(r.prepared, 0);
        // No engine is named because the refusal comes before any engine starts; for the same
        // reason "Construction...." is absent from the status and PrepareMonitor is not called.
        EXPECT_TRUE(rep.engine.empty());
    }
}

TEST(TinDriver, StarsAsFoundWithTheMonitorOnAllAtTheEndWithItOff)
{
    for (bool monitor : {true, false}) {
        std::vector<Cp_dbl2> pts = random_points(60, 9);
        std::vector<Cp_dtri> tris;
        Recorder rec;
        rec.monitor = monitor;
        ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, staged_options(true), &rec, nullptr));
        ASSERT_EQ(rec.star_centres.size(), 60u);
        // Sorted centres equal to 0 to 59 mean that each point gets exactly one star, whatever the
        // order they came in.
        std::vector<int> sorted = rec.star_centres;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 60; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
        if (monitor) {
            std::vector<int> order(60);
            // The expected order is worked out by the same box sort on a separate copy, so pts is
            // left as the driver returned it. order must already have 60 entries, since the sort
            // gets only a pointer to it.
            std::vector<Cp_dbl2> copy = pts;
            bBoxSortPoint_TRI(60, &copy, order.data());
            EXPECT_EQ(rec.star_centres, order);  // processing order
            EXPECT_GT(rec.pocket_calls, 2u);     // one per hull edge
        } else {
            EXPECT_EQ(rec.star_centres, sorted);  // index order
            EXPECT_EQ(rec.pocket_calls, 1u);
        }
        // The ring includes its centre, so 4 entries stand for at least three neighbours. Hull
        // points reach that number too.
        for (const std::vector<int>& ring : rec.star_rings) EXPECT_GE(ring.size(), 4u);
    }
    // The scalable engine's stars come from its finished TIN, in the same two orders.
    for (bool monitor : {true, false}) {
        std::vector<Cp_dbl2> pts = random_points(60, 9);
        std::vector<Cp_dtri> tris;
        Recorder rec;
        rec.monitor = monitor;
        // Reuses the helper for its convex flag only; the engine it sets is replaced on the next
        // line.
        ZelTinOptions o = staged_options(true);
        o.engine = ZelTinEngine::Scalable;
        ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, o, &rec, nullptr));
        ASSERT_EQ(rec.star_centres.size(), 60u);
        std::vector<int> order(60);
        std::vector<Cp_dbl2> copy = pts;
        bBoxSortPoint_TRI(60, &copy, order.data());
        std::vector<int> index(60);
        std::iota(index.begin(), index.end(), 0);
        EXPECT_EQ(rec.star_centres, monitor ? order : index);
        // One batch with the monitor on or off, unlike the staged engine, which reports pocket by
        // pocket while the monitor is on.
        EXPECT_EQ(rec.pocket_calls, 1u);
        EXPECT_EQ(rec.prepared, 1);
    }
    // An observer that draws nothing gets no stars, from either engine.
    for (ZelTinEngine engine : {ZelTinEngine::Staged, ZelTinEngine::Scalable})
        for (bool monitor : {true, false}) {
            std::vector<Cp_dbl2> pts = random_points(60, 9);
            std::vector<Cp_dtri> tris;
            Recorder rec;
            rec.monitor = monitor;
            rec.wants_stars = false;
            ZelTinOptions o = staged_options(true);
            o.engine = engine;
            ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, o, &rec, nullptr));
            // Turning the stars off changes only what is shown: convex mode still builds its
            // triangles, as the last check confirms.
            EXPECT_TRUE(rec.star_centres.empty());
            EXPECT_EQ(rec.pocket_calls, 0u);
            EXPECT_FALSE(tris.empty());
        }
}

TEST(TinDriver, StarsOfBothEnginesReachIntoTheFrameWithTheirPoints)
{
    for (ZelTinEngine engine : {ZelTinEngine::Staged, ZelTinEngine::Scalable})
        for (bool monitor : {true, false}) {
            std::vector<Cp_dbl2> pts = random_points(80, 4);
            std::vector<Cp_dtri> tris;
            Recorder rec;
            rec.monitor = monitor;
            ZelTinOptions o = staged_options(false);
            o.engine = engine;
            ASSERT_TRUE(bConstructTin_TRI(&pts, &tris, o, &rec, nullptr));
            // Both flags are needed. Rings that stopped at the real points would pass this one,
            // and frame indices without their points in the vector would pass the next one.
            EXPECT_TRUE(rec.rings_within_points);
            EXPECT_TRUE(rec.rings_reach_frame);  // hull points have frame neighbours
            EXPECT_EQ(pts.size(), 80u);          // the frame is gone again afterwards
        }
}

TEST(TinDriver, ConvexModeChangesNothingWhenTheBoundaryIsConvex)
{
    std::vector<Cp_dbl2> grid;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) grid.push_back(Cp_dbl2(0, x * 3.0, y * 3.0));
    std::vector<Cp_dbl2> a = grid, b = grid;
    std::vector<Cp_dtri> ta, tb;
    ASSERT_TRUE(bConstructTin_TRI(&a, &ta, staged_options(false), nullptr, nullptr));
    ASSERT_TRUE(bConstructTin_TRI(&b, &tb, staged_options(true), nullptr, nullptr));
    // A 4 by 4 grid has 3 x 3 cells of two triangles each, which makes 18. Its outline is already
    // the hull, so convex mode finds no pocket to fill and the lists must match in full.
    EXPECT_EQ(ta.size(), 18u);
    EXPECT_TRUE(same(ta, tb));
}

TEST(TinDriver, MemoryBudgetRefusesBeforeAllocating)
{
    std::vector<Cp_dbl2> pts = random_points(100, 4);
    std::vector<Cp_dtri> tris;
    Recorder rec;
    ZelTinReport rep;
    ZelTinOptions o = staged_options();
    // 100 points and 12 frame points make 112 rows and columns, at 8 bytes a cell for both tables
    // together: 100352 bytes. A budget of 100351 shows that the comparison is made to the byte.
    o.memory_budget = 8 * 112 * 112 - 1;  // one byte short of the two tables
    EXPECT_FALSE(bConstructTin_TRI(&pts, &tris, o, &rec, &rep));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "Memory allocation Failed!");
    EXPECT_EQ(rec.status.back(), "");
    EXPECT_TRUE(tris.empty());
    // The refusal leaves the point list as it was, which the last build of this test relies on
    // when it uses pts again.
    EXPECT_EQ(pts.size(), 100u);

    EXPECT_EQ(rep.status, ZelTinStatus::OverBudget);
    // Need and budget differ by one byte and both round to 100.4 kB, so the equal figures are
    // expected.
    EXPECT_EQ(rep.note, "the staged tables need 100.4 kB, over the 100.4 kB budget");

    // The library prints nothing itself: without an observer the report alone says why.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    o.memory_budget = 1ull << 30;
    std::vector<Cp_dbl2> many = random_points(20000, 4);
    EXPECT_FALSE(bConstructTin_TRI(&many, &tris, o, nullptr, &rep));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // 20012 x 20012 x 8 is 3203841152 bytes, shown as 3.2 GB in decimal units, while the budget of
    // 1ull << 30 is shown as a binary unit.
    EXPECT_EQ(rep.note, "the staged tables need 3.2 GB, over the 1 GiB budget");
    o.memory_budget = 8 * 112 * 112 - 1;

    // A budget of exactly the needed size is accepted, so the limit is inclusive.
    o.memory_budget = 8 * 112 * 112;
    EXPECT_TRUE(bConstructTin_TRI(&pts, &tris, o, nullptr, nullptr));
}

TEST(TinDriver, LargeInputGoesToTheScalableEngine)
{
    std::vector<Cp_dbl2> pts = random_points(300, 6);
    const std::vector<Cp_dbl2> input = pts;
    std::vector<Cp_dtri> tris;
    ZelTinReport rep;
    // The engine stays at its default, so the table size against staged_table_limit makes the
    // choice.
    ZelTinOptions o;
    // 300 points and 12 frame points need 8 x 312 x 312 = 778752 bytes; a limit one byte lower
    // rules the staged engine out.
    o.staged_table_limit = 8ull * 312 * 312 - 1;
    Recorder rec;
    const bool ok = bConstructTin_TRI(&pts, &tris, o, &rec, &rep);
    // Either outcome is accepted: a valid TIN from the scalable engine, or a refusal that names
    // that engine, tells the observer and leaves no triangles.
    if (ok) {
        EXPECT_EQ(rep.engine, "scalable");
        EXPECT_EQ(judge(input, tris, rep, false), "");
    } else {
        EXPECT_TRUE(tris.empty());
        EXPECT_NE(rep.note.find("scalable engine could not run"), std::string::npos) << rep.note;
        EXPECT_FALSE(rec.messages.empty());
    }
    EXPECT_NE(rep.note.find("scalable"), std::string::npos);
    EXPECT_EQ(rec.status.back(), "");
}

// Asks to stop once the construction has shown a given number of stars or progress steps.
class Canceller : public Recorder {
public:
    int stop_after_stars = -1;  // -1: never by stars
    int stop_after_steps = -1;  // -1: never by progress steps
    // Counts steps only from this status on ("Construction...."); null: from the start.
    const char* steps_from = nullptr;
    int stars = 0, steps = 0, polls_after_stop = 0;
    bool asked = false;

    void Star(const std::vector<Cp_dbl2>& p, int count, const int* ring, int k) override
    {
        // The base call keeps the recording going, so the log stays complete up to the stop.
        Recorder::Star(p, count, ring, k);
        ++stars;
    }
    // Adds 1 or 0. With steps_from set, a step counts only while the latest status has that text,
    // so steps of earlier stages do not use up the limit.
    void ProgressPos(int) override { steps += !steps_from || (!status.empty() && status.back() == steps_from); }
    bool Cancelled() override
    {
        const bool stop = (stop_after_stars >= 0 && stars >= stop_after_stars) ||
                          (stop_after_steps >= 0 && steps >= stop_after_steps);
        // Adds the value of asked from before this poll, so the first poll that says stop is not
        // counted but any later one is. A final value of 0 therefore means the driver ended at
        // once.
        polls_after_stop += asked;
        asked = asked || stop;
        return stop;
    }
};

TEST(TinDriver, ACancelledRunStopsAtTheNextStarWithNoTriangles)
{
    struct Case {
        const char* what;
        ZelTinEngine engine;
        bool monitor, convex;
        // Thresholds handed to Canceller. -1 turns one off, and each case below sets just one of
        // the two, so it is clear what caused the stop.
        int stars, steps;
        const char* steps_from = nullptr;
    } cases[] = {
        {"staged, monitor on, at a star", ZelTinEngine::Staged, true, false, 40, -1},
        {"staged, monitor off, at a progress step", ZelTinEngine::Staged, false, true, -1, 25},
        {"scalable, monitor on, at a star", ZelTinEngine::Scalable, true, false, 40, -1},
        {"scalable, monitor off, drawing the stars", ZelTinEngine::Scalable, false, true, 40, -1},
        {"during duplicate removal", ZelTinEngine::Scalable, false, false, -1, 3},
        {"scalable, at its first progress step", ZelTinEngine::Scalable, false, false, -1, 2, "Construction...."},
        {"scalable, after its listing", ZelTinEngine::Scalable, false, true, -1, 5, "Construction...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Cp_dbl2> pts = random_points(400, 3);
        // Starts with a leftover triangle, so an empty list afterwards shows that the cancelled
        // run cleared it.
        std::vector<Cp_dtri> tris = {Cp_dtri(0, 1, 2, 3)};
        ZelTinOptions o;
        o.engine = c.engine;
        o.convex_hull = c.convex;
        Canceller rec;
        rec.monitor = c.monitor;
        rec.stop_after_stars = c.stars;
        rec.stop_after_steps = c.steps;
        rec.steps_from = c.steps_from;
        ZelTinReport rep;
        EXPECT_FALSE(bConstructTin_TRI(&pts, &tris, o, &rec, &rep));
        EXPECT_TRUE(tris.empty());
        EXPECT_EQ(rep.status, ZelTinStatus::Cancelled);
        EXPECT_STREQ(ZelTinStatusText(rep.status), "cancelled");
        // Must be 0 even in the case that stops after the triangles were listed.
        EXPECT_EQ(rep.triangles, 0);
        EXPECT_EQ(pts.size(), 400u) << "the frame points are gone again";
        // A request at star 40 must leave the count at 40, so the driver has to poll between one
        // star and the next.
        if (c.stars >= 0) EXPECT_EQ(rec.stars, c.stars) << "no star after the one that asked";
        EXPECT_EQ(rec.polls_after_stop, 0) << "stopped at the first poll that said so";
        // Released as after any other run: post-processing ends with empty panes.
        ASSERT_GE(rec.status.size(), 2u);
        EXPECT_EQ(rec.status[rec.status.size() - 2], "Post Processing");
        EXPECT_EQ(rec.status.back(), "");
    }
}

TEST(TinDriver, CoordinatesThatAreNoNumbersAreRefused)
{
    std::vector<Cp_dbl2> pts = random_points(20, 1);
    // One bad coordinate refuses the whole set; the point is not dropped quietly the way a
    // duplicate is.
    pts[7].y = std::nan("");
    std::vector<Cp_dtri> tris;
    Recorder rec;
    ZelTinReport rep;
    EXPECT_FALSE(bConstructTin_TRI(&pts, &tris, staged_options(), &rec, &rep));
    EXPECT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(tris.empty());
}

// Exact grids and lattice subsets are full of co-circular points: the driver either writes
// a valid TIN or refuses, and it always returns.
TEST(TinDriver, DegenerateInputGivesAValidTinOrARefusal)
{
    std::vector<std::vector<Cp_dbl2>> inputs;
    for (int g : {3, 5, 8, 13, 21})
        for (double step : {1.0, 0.1}) {
            std::vector<Cp_dbl2> grid;
            // Grid points all carry id 0. Triangles refer to places in the list, so repeated ids
            // must not matter.
            for (int y = 0; y < g; ++y)
                for (int x = 0; x < g; ++x) grid.push_back(Cp_dbl2(0, 1000.0 + x * step, 2000.0 + y * step));
            inputs.push_back(grid);
        }
    std::mt19937 rng(17);
    for (int trial = 0; trial < 40; ++trial) {
        std::uniform_int_distribution<int> cell(0, trial < 20 ? 5 : 11);
        std::vector<Cp_dbl2> subset;
        std::set<std::pair<int, int>> taken;
        // n must stay below the number of cells or the loop below would not end: at most 30 of 6 x
        // 6 = 36 in the early trials, and 6 + 39 * 2 = 84 of 12 x 12 = 144 in the later ones.
        const size_t n = std::min(6 + trial * 2, trial < 20 ? 30 : 120);
        while (taken.size() < n) {
            const std::pair<int, int> c{cell(rng), cell(rng)};
            // The set turns away repeated cells, so these inputs hold no duplicates and each id
            // equals the point's place.
            if (taken.insert(c).second) subset.push_back(Cp_dbl2(static_cast<int>(subset.size()), c.first, c.second));
        }
        inputs.push_back(subset);
    }
    int built = 0, refused = 0, fallback = 0;
    for (const std::vector<Cp_dbl2>& input : inputs)
        for (bool convex : {false, true}) {
            std::vector<Cp_dbl2> pts = input;
            std::vector<Cp_dtri> tris;
            ZelTinReport rep;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const bool ok = bConstructTin_TRI(&pts, &tris, staged_options(convex), nullptr, &rep);
            testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            if (ok) {
                ++built;
                // The staged engine was asked for, so this name means its result was found invalid
                // and the other engine took over.
                if (rep.engine == "scalable") {
                    ++fallback;
                    EXPECT_NE(rep.note.find("invalid TIN"), std::string::npos) << rep.note;  // says why
                }
                EXPECT_EQ(judge(input, tris, rep, convex), "") << rep.engine;
            } else {
                ++refused;
                EXPECT_TRUE(tris.empty());
                // Only two reasons for a refusal are accepted here: all points on one line, or a
                // result that failed the validity check.
                const bool collinear = rep.note.find("one line") != std::string::npos;
                EXPECT_TRUE(collinear || rep.note.find("invalid TIN") != std::string::npos) << rep.note;
            }
        }
    // The split between built and refused is left open; this only guards against a driver that
    // refuses everything.
    EXPECT_GT(built, 0);
    std::printf("degenerate inputs: %d built (%d by the scalable engine after a refusal), %d refused\n", built,
                fallback, refused);
}

}  // namespace
namespace {

// The engine choice must not change the triangle file for points in general position.
TEST(TinDriver, BothEnginesWriteTheSameList)
{
    for (bool convex : {false, true}) {
        std::vector<Cp_dbl2> a = random_points(800, 21), b = a;
        std::vector<Cp_dtri> ta, tb;
        ZelTinOptions scalable = staged_options(convex);
        scalable.engine = ZelTinEngine::Scalable;
        ZelTinReport ra, rb;
        ASSERT_TRUE(bConstructTin_TRI(&a, &ta, staged_options(convex), nullptr, &ra));
        ASSERT_TRUE(bConstructTin_TRI(&b, &tb, scalable, nullptr, &rb)) << rb.note;
        EXPECT_EQ(ra.engine, "staged");
        EXPECT_EQ(rb.engine, "scalable");
        EXPECT_EQ(ra.pocket_start, rb.pocket_start);
        ASSERT_EQ(ta.size(), tb.size());
        // Compares nodes in list order, including which node comes first, but not ids. ASSERT ends
        // the test at the first difference, so one shifted triangle does not flood the log.
        for (size_t k = 0; k < ta.size(); ++k) {
            ASSERT_EQ(ta[k].node1, tb[k].node1) << k;
            ASSERT_EQ(ta[k].node2, tb[k].node2) << k;
            ASSERT_EQ(ta[k].node3, tb[k].node3) << k;
        }
    }
}

}  // namespace

namespace {

// A run that builds nothing says why, in its status and one line with the figures.
TEST(TinDriver, RefusalsSayWhy)
{
    std::vector<Cp_dbl2> nan_set = random_points(201, 3);
    nan_set[17].x = std::nan("");
    struct Case {
        std::vector<Cp_dbl2> points;
        ZelTinOptions options;
        ZelTinStatus status;
        std::string note;
    };
    ZelTinOptions budget = staged_options();
    // 400 points and 12 frame points need 412 x 412 x 8 = 1357952 bytes, the 1.4 MB of the
    // expected note, against a budget of 1048576.
    budget.memory_budget = 1ull << 20;
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {0, 0}}, staged_options(), ZelTinStatus::TooFewPoints, "fewer than three distinct points"},
        {{{0, 0}, {1, 2}, {2, 4}, {3, 6}}, staged_options(), ZelTinStatus::OnOneLine, "all points on one line"},
        {nan_set, staged_options(), ZelTinStatus::NotFinite, "201 points, 1 not a finite number"},
        {random_points(400, 2), budget, ZelTinStatus::OverBudget,
         "the staged tables need 1.4 MB, over the 1 MiB budget"},
    };
    for (const Case& c : cases) {
        // The cases are const and the driver edits its list, so each run gets its own copy.
        std::vector<Cp_dbl2> pts = c.points;
        std::vector<Cp_dtri> tris;
        ZelTinReport rep;
        EXPECT_FALSE(bConstructTin_TRI(&pts, &tris, c.options, nullptr, &rep)) << c.note;
        EXPECT_EQ(rep.status, c.status) << c.note;
        // The whole text is compared, so a change in wording or rounding shows up here.
        EXPECT_EQ(rep.note, c.note);
        EXPECT_STRNE(ZelTinStatusText(rep.status), "");
    }
    std::vector<Cp_dbl2> pts = random_points(50, 8);
    std::vector<Cp_dtri> tris;
    ZelTinReport rep;
    EXPECT_TRUE(bConstructTin_TRI(&pts, &tris, ZelTinOptions(), nullptr, &rep));
    EXPECT_EQ(rep.status, ZelTinStatus::Built);
    // 50 points and 12 frame points need 62 x 62 x 8 = 30752 bytes. With default options the note
    // gives the reason for the engine choice even when the build succeeds.
    EXPECT_EQ(rep.note, "staged tables 30.8 kB, within the 64 MiB limit");
}

}  // namespace

// A large scalable run moves the bar through the engine and on through the validity check,
// never back, and stops within the check when asked.
TEST(TinDriver, ProgressRunsOnThroughTheCheckAndStopsThere)
{
    class Positions : public Recorder {
    public:
        std::vector<int> construction;  // positions while the status is "Construction...."
        int stop_beyond = -1;           // asks to stop once a position passes this
        void ProgressPos(int pos) override
        {
            if (!status.empty() && status.back() == "Construction....") construction.push_back(pos);
        }
        bool Cancelled() override
        {
            // Looks at the latest construction position only, so no stop can be asked for before
            // the construction has reported one.
            return stop_beyond >= 0 && !construction.empty() && construction.back() > stop_beyond;
        }
    };
    // Must be large: CheckTin reports once per 65536 triangles, so about 2n = 300000 triangles
    // give five steps in its first pass, where a small set would give just one.
    const int n = 150000;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped in the check" : "to the end");
        std::vector<Cp_dbl2> pts = random_points(n, 5);
        std::vector<Cp_dtri> tris;
        ZelTinOptions o;
        o.engine = ZelTinEngine::Scalable;
        Positions rec;
        // Recorder would otherwise keep a ring for each of the 150000 points.
        rec.wants_stars = false;
        // Position 129000, just past the 127501 above which the count below takes a step as part
        // of the check, so the stop falls inside the check and not in the engine.
        if (stop) rec.stop_beyond = n * 86 / 100;
        ZelTinReport rep;
        EXPECT_EQ(bConstructTin_TRI(&pts, &tris, o, &rec, &rep), !stop);
        EXPECT_EQ(rep.status, stop ? ZelTinStatus::Cancelled : ZelTinStatus::Built);
        ASSERT_FALSE(rec.construction.empty());
        // The final ProgressPos(0) of the run aside, the bar never goes back.
        std::vector<int> run(rec.construction.begin(), rec.construction.end() - (stop ? 0 : 1));
        EXPECT_TRUE(std::is_sorted(run.begin(), run.end()));
        const auto in_check = std::count_if(run.begin(), run.end(), [&](int p) { return p > n * 85 / 100 + 1; });
        // A stopped run needs only the one step that triggered the request; a full run must show
        // that the bar keeps moving during the check.
        EXPECT_GE(in_check, stop ? 1 : 3) << "steps within the check";
        EXPECT_LE(run.back(), n);
        if (stop) EXPECT_TRUE(tris.empty());
    }
}
