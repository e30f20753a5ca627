#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "tin/kernel/box_order.h"
#include "tin/kernel/ear_clipping.h"
#include "tin/kernel/exact_predicates.h"
#include "tin/kernel/frame.h"
#include "tin/kernel/geometry.h"
#include "tin/kernel/hull.h"
#include "tin/scalable/scalable_engine.h"
#include "tin/scalable/scalable_internal.h"
#include "tin_check.h"

namespace {

using P = Cp_dbl2;
using zel_scalable::Outcome;
using zel_test::CheckTriangulation;
using zel_test::GridPoints;
using zel_test::HullBoundaryCount;
using zel_test::RandomPoints;
using zel_test::TinCheckOptions;

int Orient(const std::vector<P>& p, int a, int b, int c) { return zel_test::Orientation(p, a, b, c); }
const std::vector<P>& Plain(const std::vector<Cp_dbl2>& pts) { return pts; }
zel_scalable::XyList Xy(const std::vector<Cp_dbl2>& pts)
{
    zel_scalable::XyList xy;
    for (const Cp_dbl2& q : pts) xy.push_back({q.x, q.y});
    return xy;
}
std::vector<P> Points(const zel_scalable::XyList& xy)
{
    std::vector<P> p;
    for (const auto& q : xy) p.emplace_back(0, q.x, q.y);
    return p;
}
// Check options: a cover of the hull with this many boundary edges, Delaunay or not.
TinCheckOptions Cover(size_t boundary_edges, bool delaunay)
{
    TinCheckOptions o;
    o.cover_hull = true;
    o.boundary_edges = boundary_edges;
    o.delaunay = delaunay;
    return o;
}
std::vector<int32_t> BoxOrder(const zel_scalable::XyList& xy, size_t n)
{
    std::vector<int32_t> order(n), scratch;
    zel_tin_kernel::BoxOrder(xy, n, zel_tin_kernel::BoundingBox(xy, n), &scratch, order.data());
    return order;
}
std::vector<int32_t> Hull(const zel_scalable::XyList& xy, size_t n)
{
    return zel_tin_kernel::HullWithCollinear(zel_tin_kernel::Exact(xy), n);
}

// A literal, quadratic rendering of the staged neighbour listing (each centre in box
// order: nearest neighbour first, then clockwise, reusing triangles of earlier centres
// through the membership lists, otherwise the empty-circle search), with exact
// predicates. For points in general position its triangle list is the staged one.
std::vector<Cp_dtri> ReferenceListing(const std::vector<P>& p, const std::vector<int32_t>& order)
{
    const int N = static_cast<int>(p.size());
    std::vector<std::vector<int>> member(N);
    std::vector<Cp_dtri> tris;
    auto add = [&](int a, int h, int j) {
        const int id = static_cast<int>(tris.size());
        tris.emplace_back(id, a, h, j);
        member[a].push_back(id);
        member[h].push_back(id);
        member[j].push_back(id);
    };
    for (int a : order) {
        std::vector<int> by_dist(N);
        std::iota(by_dist.begin(), by_dist.end(), 0);
        auto d2 = [&](int i) { return (p[i].x - p[a].x) * (p[i].x - p[a].x) + (p[i].y - p[a].y) * (p[i].y - p[a].y); };
        std::stable_sort(by_dist.begin(), by_dist.end(), [&](int i, int j) { return d2(i) < d2(j); });
        const int g = by_dist[1];
        std::vector<int> row = {a, g};
        std::vector<bool> visited(N, false);
        visited[a] = visited[g] = true;
        int h = g;
        for (;;) {
            int j = -1;
            bool reused = false;
            for (int t : member[h]) {
                const Cp_dtri& tr = tris[t];
                const int v[3] = {tr.node1, tr.node2, tr.node3};
                if (std::count(v, v + 3, a) == 0) continue;
                const int third = v[0] != a && v[0] != h ? v[0] : v[1] != a && v[1] != h ? v[1] : v[2];
                if ((third == g && row.size() > 2 && h != row[2]) || (!visited[third] && Orient(p, a, h, third) < 0)) {
                    j = third;
                    reused = true;
                    break;
                }
            }
            if (!reused) {
                for (int c = 0; c < N; ++c) {
                    if (c == a || c == h || Orient(p, a, h, c) >= 0) continue;
                    // c beats j when it lies inside the circle through h, a, j.
                    if (j < 0 ||
                        zel_exact::incircle(p[h].x, p[h].y, p[a].x, p[a].y, p[j].x, p[j].y, p[c].x, p[c].y) >= 0)
                        j = c;
                }
                if (j < 0) break;
            }
            if (j == g) {
                if (!reused) add(a, h, g);
                break;
            }
            if (!reused) add(a, h, j);
            row.push_back(j);
            visited[j] = true;
            h = j;
        }
    }
    return tris;
}

std::vector<P> WithFrame(const std::vector<Cp_dbl2>& pts, const zel_scalable::Tin& tin)
{
    std::vector<P> p = Plain(pts);
    for (const Cp_dbl2& q : tin.pseudo_points) p.push_back({q.x, q.y});
    return p;
}

// The engine's working list: real and frame triangles merged back by id.
std::vector<Cp_dtri> WorkingList(const zel_scalable::Tin& tin)
{
    std::vector<Cp_dtri> all(tin.triangles.begin(), tin.triangles.begin() + static_cast<long>(tin.pocket_start));
    all.insert(all.end(), tin.frame_triangles.begin(), tin.frame_triangles.end());
    std::sort(all.begin(), all.end(), [](const Cp_dtri& a, const Cp_dtri& b) { return a.id < b.id; });
    return all;
}

bool SameTriangles(const std::vector<Cp_dtri>& a, const std::vector<Cp_dtri>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].node1 != b[i].node1 || a[i].node2 != b[i].node2 || a[i].node3 != b[i].node3)
            return false;
    return true;
}

zel_scalable::Tin Triangulate(const std::vector<Cp_dbl2>& pts, bool hull)
{
    zel_scalable::Tin tin;
    EXPECT_EQ(zel_scalable::Triangulate(pts, hull, &tin, nullptr), Outcome::Built);
    return tin;
}

TEST(ScalableEngine, ListsTrianglesAsTheStagedListingDoes)
{
    struct Case {
        size_t n;
        unsigned seed;
        double w, h, x0;
    } cases[] = {
        {3, 1, 10, 10, 0}, {4, 2, 10, 10, 0}, {40, 3, 1000, 1000, 0}, {150, 4, 1000, 30, 5e5}, {300, 5, 20, 900, -3e6}};
    for (const Case& c : cases) {
        const std::vector<Cp_dbl2> pts = RandomPoints(c.n, c.seed, c.x0, 0, c.w, c.h);
        const zel_scalable::Tin tin = Triangulate(pts, false);
        const std::vector<P> p = WithFrame(pts, tin);
        const std::vector<Cp_dtri> ref = ReferenceListing(p, tin.order);
        EXPECT_TRUE(SameTriangles(WorkingList(tin), ref)) << c.n << " points, seed " << c.seed;
        EXPECT_EQ(tin.pocket_start, tin.triangles.size());
        // The working list is the Delaunay triangulation of points and frame, less the
        // triangles of frame points only.
        EXPECT_EQ(CheckTriangulation(p, WorkingList(tin)), "");
    }
}

TEST(ScalableEngine, ProcessingOrderIsTheBoxSort)
{
    // Cells of a tenth of the smaller extent, rows from the bottom, index order in a cell.
    std::vector<Cp_dbl2> pts = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    EXPECT_EQ(Triangulate(pts, false).order, (std::vector<int>{0, 1, 2, 3}));
    pts = {{10, 10}, {0, 0}, {5, 0.5}, {0.2, 0.3}, {9, 0}, {0, 10}};
    EXPECT_EQ(Triangulate(pts, false).order, (std::vector<int>{1, 3, 2, 4, 5, 0}));
    // One vertical line: a single cell, index order, and no triangles.
    pts = {{3, 5}, {3, 1}, {3, 9}, {3, 2}};
    const zel_scalable::Tin line = Triangulate(pts, false);
    EXPECT_EQ(line.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(line.triangles.empty());
    // A very elongated box takes the sorting path; same rule.
    zel_scalable::XyList xy;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> ux(0, 1e9), uy(0, 1);
    for (int i = 0; i < 500; ++i) xy.push_back({std::floor(ux(rng)), uy(rng)});
    xy.push_back({0, 0});
    xy.push_back({1e9, 1});
    const std::vector<int32_t> got = BoxOrder(xy, xy.size());
    std::vector<int32_t> want(xy.size());
    std::iota(want.begin(), want.end(), 0);
    const double s = 0.1 * 1.0;
    auto key = [&](int i) { return std::make_tuple(std::floor(xy[i].y / s), std::floor(xy[i].x / s), i); };
    std::sort(want.begin(), want.end(), [&](int a, int b) { return key(a) < key(b); });
    EXPECT_EQ(got, want);
}

TEST(ScalableEngine, FramePointsSurroundTheData)
{
    const zel_scalable::XyList xy = {{0, 0}, {10, 20}, {3, 7}};
    const auto f = zel_tin_kernel::FramePoints(zel_tin_kernel::BoundingBox(xy, 3));
    ASSERT_EQ(f.size(), 12u);
    EXPECT_DOUBLE_EQ(f[0].x, -5);
    EXPECT_DOUBLE_EQ(f[0].y, -10);
    EXPECT_DOUBLE_EQ(f[1].x, -5);
    EXPECT_NEAR(f[1].y, 3.3333333333, 1e-9);
    EXPECT_NEAR(f[4].x, 1.6666666667, 1e-9);
    EXPECT_DOUBLE_EQ(f[4].y, 30);
    EXPECT_DOUBLE_EQ(f[6].x, 15);
    EXPECT_DOUBLE_EQ(f[6].y, 30);
    EXPECT_DOUBLE_EQ(f[9].x, 15);
    EXPECT_DOUBLE_EQ(f[9].y, -10);
    EXPECT_NEAR(f[11].x, 1.6666666667, 1e-9);
}

TEST(ScalableEngine, ConvexHullModeCoversTheHull)
{
    // Random sets (pockets appear along the edges), a slightly bent row of points along
    // one side (a long pocket), grids and co-circular sets (degenerate).
    std::vector<std::pair<const char*, std::vector<Cp_dbl2>>> sets;
    sets.push_back({"random", RandomPoints(400, 9)});
    sets.push_back({"random wide", RandomPoints(300, 10, 0, 0, 1000, 20)});
    {
        std::vector<Cp_dbl2> bent = RandomPoints(120, 11, 0, 10, 1000, 500);
        for (int i = 0; i <= 60; ++i) {
            const double x = i * 1000.0 / 60;
            bent.emplace_back(0, x, 5.0 - 1e-5 * (x - 500) * (x - 500) / 250);
        }
        sets.push_back({"bent edge", bent});
    }
    sets.push_back({"grid", GridPoints(17, 13, 2.5, 100, 200)});
    {
        std::vector<Cp_dbl2> circle;
        const int reps[4][2] = {{16, 63}, {25, 60}, {33, 56}, {39, 52}};
        for (auto& r : reps)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    circle.emplace_back(0, sx * r[0], sy * r[1]);
                    circle.emplace_back(0, sx * r[1], sy * r[0]);
                }
        circle.emplace_back(0, 3, 4);
        sets.push_back({"co-circular", circle});
    }
    for (auto& [name, pts] : sets) {
        const zel_scalable::Tin plain = Triangulate(pts, false);
        const zel_scalable::Tin hull = Triangulate(pts, true);
        const std::vector<P> p = Plain(pts);
        // Plain mode is a prefix of hull mode; pocket triangles follow.
        ASSERT_EQ(hull.pocket_start, plain.triangles.size()) << name;
        EXPECT_TRUE(SameTriangles(
            std::vector<Cp_dtri>(hull.triangles.begin(), hull.triangles.begin() + static_cast<long>(hull.pocket_start)),
            plain.triangles))
            << name;
        // Clockwise TIN plus pockets (either orientation) tile the hull with every point used.
        std::vector<Cp_dtri> ccw;
        for (Cp_dtri t : hull.triangles) {
            if (Orient(p, t.node1, t.node2, t.node3) < 0) std::swap(t.node2, t.node3);
            ccw.push_back(t);
        }
        TinCheckOptions cover = Cover(HullBoundaryCount(p), false);
        cover.counter_clockwise = true;
        EXPECT_EQ(CheckTriangulation(p, ccw, cover), "") << name;
        // Ids grow and follow those of the working list.
        for (size_t i = 1; i < hull.triangles.size(); ++i) EXPECT_LT(hull.triangles[i - 1].id, hull.triangles[i].id);
    }
}

TEST(ScalableEngine, DegenerateInputGivesValidRepeatableTins)
{
    // Exact grids are co-circular everywhere: any diagonal per square is Delaunay.
    const std::vector<Cp_dbl2> grid = GridPoints(30, 20, 0.5, 1000, -50);
    const zel_scalable::Tin a = Triangulate(grid, false), b = Triangulate(grid, false);
    EXPECT_TRUE(SameTriangles(a.triangles, b.triangles));
    EXPECT_EQ(a.triangles.size(), 2u * 29 * 19);
    EXPECT_EQ(CheckTriangulation(WithFrame(grid, a), WorkingList(a)), "");
    EXPECT_EQ(CheckTriangulation(grid, a.triangles, Cover(2 * 29 + 2 * 19, true)), "");

    // All on one sloping line: no triangles in either mode.
    std::vector<Cp_dbl2> line;
    for (int i = 0; i < 50; ++i) line.emplace_back(i, 3.0 * i, 2.0 * i - 7);
    EXPECT_TRUE(Triangulate(line, false).triangles.empty());
    EXPECT_TRUE(Triangulate(line, true).triangles.empty());
    // Fewer than three points.
    EXPECT_TRUE(Triangulate({{0, 0}, {1, 1}}, true).triangles.empty());
    // A repeated location is refused (the driver removes duplicates first).
    zel_scalable::Tin tin;
    EXPECT_EQ(zel_scalable::Triangulate({{0, 0}, {5, 1}, {2, 4}, {5, 1}}, false, &tin, nullptr),
              Outcome::RepeatedPoints);
    // A frame cannot enclose a coordinate that is not a finite number, wherever it sits.
    for (size_t at : {0u, 2u, 4u})
        for (double bad : {std::nan(""), HUGE_VAL}) {
            std::vector<Cp_dbl2> pts = {{0, 0, 0}, {1, 5, 1}, {2, 2, 4}, {3, 7, 3}, {4, 1, 6}};
            pts[at].y = bad;
            EXPECT_EQ(zel_scalable::Triangulate(pts, false, &tin, nullptr), Outcome::FrameTooSmall) << at;
            EXPECT_TRUE(tin.triangles.empty());
        }
}

TEST(ScalableEngine, StarsRunClockwiseFromTheNearestNeighbour)
{
    const std::vector<Cp_dbl2> pts = RandomPoints(200, 21);
    const zel_scalable::Tin tin = Triangulate(pts, true);
    const std::vector<P> p = WithFrame(pts, tin);
    std::vector<int> centres;
    size_t pseudo_seen = 0;
    zel_scalable::ListStars(pts, tin, [&](const int* ring, int k) {
        const int a = ring[0];
        centres.push_back(a);
        ASSERT_GE(k, 3);
        auto d2 = [&](int i) { return (p[i].x - p[a].x) * (p[i].x - p[a].x) + (p[i].y - p[a].y) * (p[i].y - p[a].y); };
        for (int i = 2; i <= k; ++i) EXPECT_LT(d2(ring[1]), d2(ring[i]));
        for (int i = 1; i <= k; ++i) {
            const int h = ring[i], j = ring[i % k + 1];
            EXPECT_LT(Orient(p, a, h, j), 0);  // each wedge (a, h, j) clockwise
            pseudo_seen += h >= static_cast<int>(pts.size());
        }
    });
    EXPECT_EQ(centres, tin.order);
    EXPECT_GT(pseudo_seen, 0u);
    // Sum of star sizes: each triangle of the working list counted at its real nodes.
    size_t corners = 0;
    for (const Cp_dtri& t : WorkingList(tin))
        for (int v : {t.node1, t.node2, t.node3}) corners += v < static_cast<int>(pts.size());
    size_t ring_total = 0;
    zel_scalable::ListStars(pts, tin, [&](const int*, int k) { ring_total += static_cast<size_t>(k); });
    EXPECT_EQ(ring_total, corners);
}

TEST(ScalableEngine, StarOfAWideFanIsComplete)
{
    // The centre of 90 points on a circle has all of them as neighbours.
    std::vector<Cp_dbl2> pts = {{0, 0.01, 0.02}};
    for (int i = 0; i < 90; ++i)
        pts.emplace_back(i + 1, 100 * std::cos(i * 0.0698131700797732), 100 * std::sin(i * 0.0698131700797732));
    const zel_scalable::Tin tin = Triangulate(pts, false);
    const std::vector<P> p = WithFrame(pts, tin);
    // The centre lists the wedges towards the upper half of the circle, clockwise from its
    // nearest neighbour, which lies among them.
    EXPECT_TRUE(SameTriangles(WorkingList(tin), ReferenceListing(p, tin.order)));
    bool seen = false;
    zel_scalable::ListStars(pts, tin, [&](const int* ring, int k) {
        if (ring[0] != 0) return;
        seen = true;
        ASSERT_EQ(k, 90);
        for (int i = 1; i <= k; ++i) EXPECT_LT(Orient(p, 0, ring[i], ring[i % k + 1]), 0);
    });
    EXPECT_TRUE(seen);
}

TEST(ScalableEngine, ThreadCountDoesNotChangeTheResult)
{
    // Large enough for the insertion and the linear passes to run on several threads; the
    // grid is co-circular everywhere, so only a rule that ignores the insertion order gives
    // every thread count the same diagonals.
    // The third set's box cells are too many to count: it is numbered along one Hilbert curve.
    const std::vector<std::vector<Cp_dbl2>> sets = {RandomPoints(60000, 41, 2.5e5, 4.0e6, 5000, 3000),
                                                    GridPoints(250, 240, 0.5, 1000, 2000),
                                                    RandomPoints(60000, 42, 0, 0, 1e6, 50)};
    for (const std::vector<Cp_dbl2>& pts : sets) {
        auto run = [&](const char* threads) {
            setenv("ZEL_TIN_THREADS", threads, 1);
            zel_scalable::Tin tin;
            EXPECT_EQ(zel_scalable::Triangulate(pts, true, &tin, nullptr), Outcome::Built);
            unsetenv("ZEL_TIN_THREADS");
            return tin;
        };
        const zel_scalable::Tin one = run("1"), many = run("5"), more = run("13");
        auto stars = [&](const char* threads) {
            setenv("ZEL_TIN_THREADS", threads, 1);
            std::vector<int> all;
            zel_scalable::ListStars(pts, one, [&](const int* ring, int k) {
                all.push_back(-1);
                all.insert(all.end(), ring, ring + k + 1);
            });
            unsetenv("ZEL_TIN_THREADS");
            return all;
        };
        const std::vector<int> stars_one = stars("1");
        EXPECT_EQ(stars_one, stars("5"));
        EXPECT_GT(stars_one.size(), 7 * pts.size());
        for (const zel_scalable::Tin* other : {&many, &more}) {
            EXPECT_TRUE(SameTriangles(one.triangles, other->triangles));
            EXPECT_TRUE(SameTriangles(one.frame_triangles, other->frame_triangles));
            EXPECT_EQ(one.pocket_start, other->pocket_start);
        }
        EXPECT_EQ(one.triangles.size(), 2 * pts.size() - 2 - Hull(Xy(pts), pts.size()).size());
    }
}

// Progress rises from 0 to its total on the calling thread alone, also while the threads
// insert; false from it stops the construction at the next block, wherever it is asked.
TEST(ScalableEngine, ProgressRisesOnTheCallingThreadAndStopsWhenAsked)
{
    const std::vector<Cp_dbl2> pts = RandomPoints(120000, 43, 0, 0, 1e4, 1e4);
    const zel_scalable::Tin plain = Triangulate(pts, true);
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        setenv("ZEL_TIN_THREADS", threads, 1);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::pair<size_t, size_t>> calls;
        bool elsewhere = false;
        zel_scalable::Tin tin;
        EXPECT_EQ(zel_scalable::Triangulate(pts, true, &tin,
                                            [&](size_t done, size_t total) {
                                                elsewhere |= std::this_thread::get_id() != caller;
                                                calls.emplace_back(done, total);
                                                return true;
                                            }),
                  Outcome::Built);
        EXPECT_FALSE(elsewhere);
        EXPECT_TRUE(SameTriangles(tin.triangles, plain.triangles));
        ASSERT_GE(calls.size(), 6u);
        const size_t total = calls.front().second;
        EXPECT_EQ(calls.front().first, 0u);
        EXPECT_EQ(calls.back(), std::make_pair(total, total));
        // Steps within the insertion, not only between the passes.
        size_t inside = 0;
        for (size_t k = 1; k < calls.size(); ++k) {
            EXPECT_GE(calls[k].first, calls[k - 1].first);
            EXPECT_EQ(calls[k].second, total);
            inside += calls[k].first > total / 4 && calls[k].first < total * 3 / 4;
        }
        EXPECT_GT(inside, 0u);

        // Stopped at the first call, at a pass's end, and in the insertion: no call after that.
        for (size_t stop_at : {size_t{1}, size_t{3}, calls.size() / 2}) {
            size_t seen = 0;
            const Outcome r =
                zel_scalable::Triangulate(pts, true, &tin, [&](size_t, size_t) { return ++seen < stop_at; });
            EXPECT_EQ(r, Outcome::Cancelled) << "stopped at call " << stop_at;
            EXPECT_EQ(seen, stop_at);
        }
        unsetenv("ZEL_TIN_THREADS");
    }
}

TEST(ScalableEngine, CheckerRejectsANonDelaunayDiagonal)
{
    // Guards the checker: a thin rhombus split along its long diagonal is not Delaunay.
    const std::vector<P> p = {{0, 0, 0}, {1, 10, 1}, {2, 20, 0}, {3, 10, -1}};
    EXPECT_NE(CheckTriangulation(p, {{0, 0, 1, 2}, {1, 0, 2, 3}}, Cover(4, true)), "");
    EXPECT_EQ(CheckTriangulation(p, {{0, 0, 1, 3}, {1, 1, 2, 3}}, Cover(4, true)), "");
}

}  // namespace

namespace {

// The engine's mesh of the points xy with its frame appended to them.
zel_scalable::Mesh FramedMesh(zel_scalable::XyList* xy)
{
    const size_t n = xy->size();
    for (const auto& f : zel_tin_kernel::FramePoints(zel_tin_kernel::BoundingBox(*xy, n))) xy->push_back({f.x, f.y});
    const auto N = static_cast<int32_t>(n);
    const int32_t corners[4] = {N, N + 3, N + 6, N + 9};
    zel_scalable::Mesh mesh;
    zel_scalable::BuildDelaunay(*xy, corners, {N + 1, N + 2, N + 4, N + 5, N + 7, N + 8, N + 10, N + 11}, &mesh);
    return mesh;
}

size_t Clip(const zel_scalable::XyList& xy, std::vector<int32_t> poly, int32_t* id, std::vector<Cp_dtri>* out)
{
    return zel_tin_kernel::ClipEars(zel_tin_kernel::Exact(xy), &poly, [&](int32_t a, int32_t b, int32_t c, bool) {
        out->emplace_back((*id)++, a, b, c);
    });
}

TEST(ScalablePockets, EarClippingCutsTheEarliestEar)
{
    const zel_scalable::XyList xy = {{0, 0}, {4, 0}, {5, 3}, {0, 4}, {2, 1}};
    std::vector<Cp_dtri> out;
    int32_t id = 7;
    // Counter-clockwise quadrilateral P, Q, R, S: (P, Q, R) then (P, R, S).
    EXPECT_EQ(Clip(xy, {0, 1, 2, 3}, &id, &out), 2u);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::vector<int>({out[0].id, out[0].node1, out[0].node2, out[0].node3}), std::vector<int>({7, 0, 1, 2}));
    EXPECT_EQ(std::vector<int>({out[1].id, out[1].node1, out[1].node2, out[1].node3}), std::vector<int>({8, 0, 2, 3}));
    // A clockwise square has no ear.
    out.clear();
    EXPECT_EQ(Clip(xy, {0, 3, 2, 1}, &id, &out), 0u);
    // A reflex vertex (4 at (2,1)) is never the apex of a cut through the outside.
    out.clear();
    EXPECT_EQ(Clip(xy, {0, 1, 2, 4, 3}, &id, &out), 3u);
    const std::vector<P> p = Points(xy);
    for (const Cp_dtri& t : out) EXPECT_GT(Orient(p, t.node1, t.node2, t.node3), 0);
}

TEST(ScalablePockets, FlipClosureCoversTheHullWhereverTheWalkWouldGo)
{
    // The fallback on its own: force every hull edge into the Delaunay mesh of points
    // and frame; real triangles then tile the hull.
    for (unsigned seed : {31u, 32u, 33u}) {
        const std::vector<Cp_dbl2> pts = RandomPoints(250, seed, 0, 0, 1000, seed == 33 ? 15 : 1000);
        const size_t n = pts.size();
        zel_scalable::XyList xy = Xy(pts);
        zel_scalable::Mesh mesh = FramedMesh(&xy);
        auto vt = zel_scalable::VertexTriangles(mesh, xy.size());
        std::vector<Cp_dtri> real, framed, pockets;
        zel_scalable::Numbering num;
        for (size_t i = 0; i < n; ++i) num.to_caller.push_back(static_cast<int32_t>(i));
        const std::vector<int32_t> order = BoxOrder(xy, n);
        int32_t id = zel_scalable::EmitTriangles(mesh, xy, order, num, &real, &framed);
        std::vector<int32_t> rank(xy.size(), INT32_MAX);
        for (size_t r = 0; r < n; ++r) rank[static_cast<size_t>(order[r])] = static_cast<int32_t>(r);
        const std::vector<int32_t> hull = Hull(xy, n);
        zel_scalable::FillPocketsByFlips(xy, &mesh, &vt, hull, n, rank.data(), &id, &pockets);
        EXPECT_FALSE(pockets.empty()) << seed;
        real.insert(real.end(), pockets.begin(), pockets.end());
        EXPECT_EQ(CheckTriangulation(pts, real, Cover(hull.size(), false)), "") << seed;
    }
}

TEST(ScalablePockets, HullKeepsPointsOnItsEdgesCounterClockwise)
{
    const zel_scalable::XyList xy = {{2, 2}, {0, 0}, {2, 0}, {2, 1}, {0, 2}, {1, 1}, {0, 1}, {1, 0}};
    EXPECT_EQ(Hull(xy, xy.size()), (std::vector<int32_t>{1, 7, 2, 3, 0, 4, 6}));
    // Against the brute-force boundary count: random points, a grid, a rotated grid.
    std::vector<std::vector<Cp_dbl2>> sets = {RandomPoints(300, 51), GridPoints(9, 7, 1.5, -4, 2)};
    std::vector<Cp_dbl2> rotated;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) rotated.emplace_back(0, 3.0 * i - 4.0 * j, 4.0 * i + 3.0 * j);
    sets.push_back(rotated);
    // A grid turned by 45 degrees (whole edges extreme in the diagonal directions), and
    // points in convex position (a parabola) around random ones.
    std::vector<Cp_dbl2> diamond, parabola = RandomPoints(200, 52, -10, 50, 20, 300);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) diamond.emplace_back(0, i + j, i - j);
    for (int t = -20; t <= 20; ++t) parabola.emplace_back(0, t, t * t);
    sets.push_back(diamond);
    sets.push_back(parabola);
    for (const auto& set : sets) {
        const zel_scalable::XyList q = Xy(set);
        const std::vector<int32_t> hull = Hull(q, q.size());
        EXPECT_EQ(hull.size(), HullBoundaryCount(Plain(set)));
        // The same hull among the neighbours of the frame points in the Delaunay mesh.
        {
            const size_t n = q.size();
            zel_scalable::XyList xy = q;
            const zel_scalable::Mesh mesh = FramedMesh(&xy);
            const auto vt = zel_scalable::VertexTriangles(mesh, xy.size());
            EXPECT_EQ(zel_scalable::HullNextToFrame(zel_scalable::Stars(xy, mesh, vt), n), hull);
        }
        const std::vector<P> p = Plain(set);
        for (size_t i = 0; i < hull.size(); ++i)  // counter-clockwise, never turning right
            EXPECT_GE(Orient(p, hull[i], hull[(i + 1) % hull.size()], hull[(i + 2) % hull.size()]), 0);
    }
}

}  // namespace
