/*
 * Tests the planar point list through its whole life: filling, copying, cleaning, measuring,
 * moving, dividing and taking the hull. Owned is the usual fixture; it fills a list and releases
 * the array on destruction, while lists returned by divide or convex_hul are plain and have to be
 * released by hand when they hold points. Coords and Ids turn a list into vectors, so that order
 * and identity can be compared in one line. Besides hand-worked values, Compress is checked
 * against a slow reference and the hull against the properties it must have.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/point_lists.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A list that releases its points when the test is done (lists themselves never free).
struct Owned : Cp_list_dbl2 {
    Owned() = default;
    // Numbers the points from 0 and makes a closed list unless told otherwise. The extent is
    // measured last, since add leaves it alone.
    explicit Owned(std::initializer_list<std::pair<double, double>> xy, int closed = 1)
    {
        int id = 0;
        for (const auto& [x, y] : xy) add(id++, x, y);
        type = closed;
        minimax();
    }
    // Don't copy an Owned: both objects would hold the same array and each would release it.
    ~Owned() { release(); }
};

std::vector<std::pair<double, double>> Coords(const Cp_list_dbl2& l)
{
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < l.count; ++i) v.emplace_back(l.points[i].x, l.points[i].y);
    return v;
}

std::vector<int> Ids(const Cp_list_dbl2& l)
{
    std::vector<int> v;
    for (int i = 0; i < l.count; ++i) v.push_back(l.points[i].id);
    return v;
}

TEST(PointList2, NewListAndAppending)
{
    Owned l;
    EXPECT_EQ(l.type, 0);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.points, nullptr);
    EXPECT_EQ(l.min.x, ZEL_UNSET);
    EXPECT_EQ(l.max.y, ZEL_UNSET);
    EXPECT_EQ(l.add(Cp_dbl2(7, 1, 2)), 1);
    EXPECT_EQ(l.add(8, 3, 4), 1);
    EXPECT_EQ(l.add(5.0, 6.0), 1);
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(Ids(l), (std::vector<int>{7, 8, 0}));
    // Many appends keep every point, in order.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(l.add(i, i, -i), 1);
    ASSERT_EQ(l.count, 100003);
    EXPECT_EQ(l.points[100002].id, 99999);
    EXPECT_EQ(l.points[100002].y, -99999.0);
    EXPECT_GE(l.capacity, l.count);
}

TEST(PointList2, CopiesShareThePointsAndReleaseIsSafeTwice)
{
    // A plain list, not an Owned, because the test controls the releases itself.
    Cp_list_dbl2 a;
    a.add(1, 2, 3);
    {
        const Cp_list_dbl2 copy = a;  // its destruction frees nothing
        EXPECT_EQ(copy.points, a.points);
        copy.points[0].x = 9;
    }
    EXPECT_EQ(a.points[0].x, 9.0);  // still there, and shared
    a.release();
    EXPECT_EQ(a.points, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    a.release();
    EXPECT_EQ(a.add(1, 1), 1);  // usable again
    a.release();
}

TEST(PointList2, AllocSetCopyAndRemove)
{
    Owned l;
    EXPECT_EQ(l.alloc(0), 0);
    EXPECT_EQ(l.alloc(-1), 0);
    ASSERT_EQ(l.alloc(3), 1);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.points[2].id, 0);
    EXPECT_EQ(l.points[2].x, ZEL_UNSET);
    // alloc() takes its size from count, which callers may set directly; a negative size is
    // refused.
    l.count = -2;
    EXPECT_EQ(l.alloc(), 0);
    l.count = 2;
    EXPECT_EQ(l.alloc(), 1);
    EXPECT_EQ(l.count, 2);

    const Cp_dbl2 pts[] = {{4, 1, 5}, {9, -2, 7}};
    ASSERT_EQ(l.Set(2, pts, 1), 1);
    EXPECT_EQ(l.type, 1);
    EXPECT_EQ(Ids(l), (std::vector<int>{4, 9}));
    EXPECT_EQ(l.min.x, -2.0);
    EXPECT_EQ(l.max.y, 7.0);
    const double xs[] = {0, 10, 5}, ys[] = {1, 2, -3};
    ASSERT_EQ(l.Set(3, xs, ys, 0), 1);
    EXPECT_EQ(Ids(l), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(l.min.y, -3.0);
    EXPECT_EQ(l.max.x, 10.0);

    // The source lies inside the array being replaced, so its points have to be read before that
    // array goes.
    ASSERT_EQ(l.Set(2, l.points + 1, 1), 1);  // from its own points
    EXPECT_EQ(Ids(l), (std::vector<int>{1, 2}));
    ASSERT_EQ(l.Set(3, xs, ys, 0), 1);
    ASSERT_EQ(l.copy(&l), 1);  // appending a list to itself doubles it
    EXPECT_EQ(Coords(l), (std::vector<std::pair<double, double>>{{0, 1}, {10, 2}, {5, -3}, {0, 1}, {10, 2}, {5, -3}}));
    // The ids are 0 1 2 0 1 2 here. Removing index 1 leaves five points, so 6 and -1 are out of
    // range and do nothing.
    l.Remove(1);
    l.Remove(6);
    l.Remove(-1);
    EXPECT_EQ(Ids(l), (std::vector<int>{0, 2, 0, 1, 2}));
}

TEST(PointList2, CompressRemovesRepeatedPointsAroundTheRing)
{
    const struct {
        std::vector<std::pair<double, double>> in;
        int removed;
        std::vector<std::pair<double, double>> out;
    } cases[] = {
        {{{0, 0}, {0, 0}, {1, 0}, {0, 0}}, 2, {{1, 0}, {0, 0}}},
        {{{0, 0}, {1, 0}, {1, 0.00000005}, {2, 0}}, 1, {{0, 0}, {1, 0}, {2, 0}}},
        {{{3, 3}, {3, 3}}, 1, {{3, 3}}},  // the last point stays
        {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 3, {{3, 3}}},
        {{{0, 0}, {1, 1}, {2, 2}}, 0, {{0, 0}, {1, 1}, {2, 2}}},
        // The last point equals the first: after it goes, the first is compared with the new last.
        {{{5, 5}, {1, 1}, {5, 5}, {5, 5}}, 2, {{1, 1}, {5, 5}}},
    };
    for (const auto& c : cases) {
        Owned l;
        for (const auto& [x, y] : c.in) l.add(x, y);
        EXPECT_EQ(l.Compress(), c.removed);
        EXPECT_EQ(Coords(l), c.out);
    }
}

// The simple rule, one removal at a time, judges the ring version on random rings of repeats.
TEST(PointList2, CompressMatchesRemovingOneAtATime)
{
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> v(0, 2);
    for (int trial = 0; trial < 300; ++trial) {
        // Rings of 1 to 9 points, so a single point, which must be left alone, comes up too.
        std::vector<std::pair<double, double>> pts(1 + trial % 9);
        // x takes the values 0, 1 and 2, so it alone decides nearness. y stays within 2e-8, below
        // the tolerance, and only shows which of several near points was kept.
        for (auto& p : pts) p = {v(rng), v(rng) * 1e-8};
        auto expected = pts;
        int expected_removed = 0;
        // Starts over from index 0 after each removal until a full pass finds nothing or one point
        // is left.
        for (bool again = true; again && expected.size() > 1;) {
            again = false;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const auto& prev = expected[(i + expected.size() - 1) % expected.size()];
                if (std::fabs(expected[i].first - prev.first) <= 1e-7 &&
                    std::fabs(expected[i].second - prev.second) <= 1e-7) {
                    expected.erase(expected.begin() + static_cast<long>(i));
                    ++expected_removed;
                    again = true;
                    break;
                }
            }
        }
        Owned l;
        for (const auto& [x, y] : pts) l.add(x, y);
        ASSERT_EQ(l.Compress(), expected_removed);
        ASSERT_EQ(Coords(l), expected);
    }
}

TEST(PointList2, OrientationAreaAndConvexity)
{
    Owned square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(square.Direction(), 1);
    EXPECT_DOUBLE_EQ(square.Area(), 2.0);
    EXPECT_DOUBLE_EQ(square.area(), 2.0);
    EXPECT_EQ(square.IsConvex(), 1);
    // At (1, 0) the interior is a right angle; a flag other than 0 gives the rest of the full
    // turn.
    EXPECT_NEAR(square.InnerAngle(1, 0), kPi / 2, 1e-15);
    EXPECT_NEAR(square.InnerAngle(1, 1), 3 * kPi / 2, 1e-15);
    EXPECT_EQ(square.InnerAngle(4, 0), ZEL_UNSET);

    Owned reversed({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(reversed.Direction(), 0);
    EXPECT_EQ(reversed.IsConvex(), 1);  // clockwise lists are judged by their interior too
    EXPECT_EQ(reversed.CounterClockwise(), 1);
    EXPECT_EQ(reversed.Direction(), 1);
    EXPECT_EQ(Coords(reversed), (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

    // The interior angle at (1, 1) is 3pi/2, and that corner alone makes the shape not convex.
    Owned ell({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_EQ(ell.IsConvex(), 0);
    Owned line({{0, 0}, {1, 1}});
    EXPECT_EQ(line.Direction(), 2);
    EXPECT_EQ(line.CounterClockwise(), 0);
    EXPECT_EQ(line.IsConvex(), 0);

    // Sides of 3 and 4, with a closing side of 5 that counts only when asked for.
    Owned open({{0, 0}, {3, 0}, {3, 4}}, 0);
    EXPECT_DOUBLE_EQ(open.perimeter(), 7.0);
    EXPECT_DOUBLE_EQ(open.perimeter(1), 12.0);
    EXPECT_TRUE(open.bSwapRotation());  // an open list reverses whole
    EXPECT_EQ(Ids(open), (std::vector<int>{2, 1, 0}));
}

TEST(PointList2, MinDictionaryKeepsTheFirstUnlessAnExactCopyFollows)
{
    Owned a({{0, 5}, {0, 0}});
    EXPECT_EQ(a.min_dictionary(), 0);
    Owned b({{0, 5}, {0, 5}});
    EXPECT_EQ(b.min_dictionary(), 1);
    Owned c({{3, 1}, {-1, 4}, {2, -8}});
    EXPECT_EQ(c.min_dictionary(), 1);
}

TEST(PointList2, PointInPolygonNeedsTheStoredExtent)
{
    Owned square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const Cp_dbl2 p(0.5, 0.5), edge(0, 0.5), far(2, 2);
    EXPECT_EQ(square.point_in_polygon(&p), 1);
    EXPECT_EQ(square.point_in_polygon(&edge), 1);
    EXPECT_EQ(square.point_in_polygon(&far), 0);
    // Points added one by one leave the extent unset, so even the centre is reported outside until
    // minimax is run.
    Owned unmeasured;
    for (const auto& [x, y] : Coords(square)) unmeasured.add(x, y);
    EXPECT_EQ(unmeasured.point_in_polygon(&p), 0);
    EXPECT_EQ(Owned().point_in_polygon(&p), 0);
}

TEST(PointList2, PolygonsIntersectOnlyWhenEdgesCross)
{
    Owned square({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    Owned crossing({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    // The shared side x = 2 gets past the extent test, so the 0 comes from the edges: touching is
    // not crossing.
    Owned touching({{2, 0}, {4, 0}, {4, 2}, {2, 2}});
    // Lies wholly within the square, so the extents overlap but no edges meet.
    Owned inside({{0.5, 0.5}, {1, 0.5}, {1, 1}});
    Owned away({{5, 5}, {6, 5}, {6, 6}});
    EXPECT_EQ(square.sPolygonIntersect(&crossing), 1);
    EXPECT_EQ(square.sPolygonIntersect(&touching), 0);
    EXPECT_EQ(square.sPolygonIntersect(&inside), 0);
    EXPECT_EQ(square.sPolygonIntersect(&away), 0);
    // An open polyline has no closing edge: this one crosses the square only there.
    Owned hook({{1, 3}, {1, 1.5}, {3, 1.5}}, 0);
    EXPECT_EQ(square.sPolygonIntersect(&hook), 1);
    Owned open_square({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0);
    // Reaches the square only across x = 0, the side that joins (0, 2) to (0, 0) and is missing
    // from the open list.
    Owned left({{-1, 1}, {0.5, 1}, {-1, 1.5}});
    EXPECT_EQ(square.sPolygonIntersect(&left), 1);
    EXPECT_EQ(open_square.sPolygonIntersect(&left), 0);
}

TEST(PointList2, RotateAndShiftClearIdsAndLeaveTheExtent)
{
    Owned l({{1, 0}, {0, 2}});
    // A quarter turn takes (1, 0) to (0, 1) and (0, 2) to (-2, 0). The results are compared within
    // 1e-15 because the computed cosine isn't exactly 0.
    l.Rotate(kPi / 2);
    EXPECT_NEAR(l.points[0].x, 0, 1e-15);
    EXPECT_NEAR(l.points[0].y, 1, 1e-15);
    EXPECT_NEAR(l.points[1].x, -2, 1e-15);
    EXPECT_EQ(Ids(l), (std::vector<int>{0, 0}));
    EXPECT_EQ(l.max.x, 1.0);
    l.Shift(10, 20);
    EXPECT_NEAR(l.points[1].y, 20, 1e-15);
    EXPECT_EQ(l.min.y, 0.0);
}

TEST(PointList2, DivideSpacesPointsAlongTheLine)
{
    using C = std::vector<std::pair<double, double>>;
    // Step 3 around the corner: the first side of length 4 gives points at 0 and 3. The next would
    // be at 6, so the second side starts at 6 - 4 = 2, which is (4, 2). With keep, the corner and
    // the end are added too. Where a step lands exactly on an end, as 10 does with step 5, keep
    // adds no second copy.
    const struct {
        C in;
        int type;
        double step;
        int keep;
        C out;
    } cases[] = {
        {{{0, 0}, {10, 0}}, 0, 3, 1, {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}},
        {{{0, 0}, {10, 0}}, 0, 3, 0, {{0, 0}, {3, 0}, {6, 0}, {9, 0}}},
        {{{0, 0}, {10, 0}}, 0, 5, 1, {{0, 0}, {5, 0}, {10, 0}}},
        {{{0, 0}, {10, 0}}, 0, 5, 0, {{0, 0}, {5, 0}, {10, 0}}},
        // The spacing runs on around the corner.
        {{{0, 0}, {4, 0}, {4, 4}}, 0, 3, 0, {{0, 0}, {3, 0}, {4, 2}}},
        {{{0, 0}, {4, 0}, {4, 4}}, 0, 3, 1, {{0, 0}, {3, 0}, {4, 0}, {4, 2}, {4, 4}}},
        // A closed list walks its closing edge too; a repeated point is skipped.
        {{{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, 1, 2, 0, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
    };
    for (const auto& c : cases) {
        Owned l;
        for (const auto& [x, y] : c.in) l.add(x, y);
        l.type = c.type;
        Cp_list_dbl2 d = l.divide(c.step, c.keep);
        EXPECT_EQ(Coords(d), c.out);
        EXPECT_EQ(d.type, c.type);
        // divide measures its own result, so the extent can be used at once.
        EXPECT_EQ(d.min.x, 0.0);
        d.release();
    }
    // The kept vertices keep their ids; a point falling on a vertex is a new point (id 0).
    Owned l({{0, 0}, {3, 0}, {3, 4}});
    // The perimeter is 3 + 4 + 5 = 12, so step 2 gives points at distances 0, 2, 4 and so on up to
    // 12, which is back at the start. Those at 4 and 6 are (3, 1) and (3, 3).
    Cp_list_dbl2 kept = l.divide(2, 1);
    const C expected{{0, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 3}, {3, 4}, {2.4, 3.2}, {1.2, 1.6}, {0, 0}};
    ASSERT_EQ(kept.count, static_cast<int>(expected.size()));
    for (int i = 0; i < kept.count; ++i) {
        EXPECT_NEAR(kept.points[i].x, expected[i].first, 1e-12);
        EXPECT_NEAR(kept.points[i].y, expected[i].second, 1e-12);
    }
    EXPECT_EQ(Ids(kept), (std::vector<int>{0, 0, 1, 0, 0, 2, 0, 0, 0}));
    kept.release();
    // Each of these fails the test for a step above 0, NaN included since it compares false. A
    // failed list holds no points, so nothing has to be released.
    for (const double bad : {0.0, -1.0, std::nan("")}) EXPECT_EQ(l.divide(bad, 1).count, -1);
    EXPECT_EQ(l.divide(1e-300, 1).count, -1);  // more points than a list holds
    Owned one({{1, 1}});
    const Cp_list_dbl2 none = one.divide(1, 1);
    EXPECT_EQ(none.count, -1);
    EXPECT_EQ(none.points, nullptr);
}

TEST(PointList2, ConvexHullFromTheLowestLeftmostPoint)
{
    using C = std::vector<std::pair<double, double>>;
    // In the second case (2, 2) lies on the ray from (0, 0) to (4, 4) and is dropped, while (4, 2)
    // stays because the angle there is exactly pi. In the last case (2, 1) is taken off again when
    // (2, 2) shows a right turn at it.
    const struct {
        C in;
        C hull;
    } cases[] = {
        // The lowest of the leftmost points is the pivot, not the first.
        {{{0, 0}, {0, -10}, {5, -3}, {5, 5}, {0, 4}}, {{0, -10}, {5, -3}, {5, 5}, {0, 4}}},
        // Collinear points off the pivot's rays stay; on a ray only the farthest does.
        {{{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 2}, {0, 4}, {0, 2}}, {{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}},
        {{{1, 1}, {3, 1}, {2, 1}}, {{1, 1}, {3, 1}}},
        {{{2, 2}, {0, 0}, {2, 2}, {0, 0}, {4, 0}, {2, 1}}, {{0, 0}, {4, 0}, {2, 2}}},
    };
    for (const auto& c : cases) {
        Owned l;
        for (const auto& [x, y] : c.in) l.add(x, y);
        Cp_list_dbl2 h = l.convex_hul();
        EXPECT_EQ(Coords(h), c.hull);
        EXPECT_EQ(Coords(l), c.in);  // the list itself is unchanged
        h.release();
    }
    EXPECT_EQ(Owned({{0, 0}, {1, 1}}).convex_hul().count, -1);
}

// Every point lies inside or on the hull, the hull turns left (or runs straight) at every
// vertex, and its vertices are input points with their ids.
TEST(PointList2, ConvexHullOfRandomPointsEnclosesThemAll)
{
    std::mt19937_64 rng(8);
    // Drawing 200 points from a grid of 31 by 31 makes repeats and points on one line common.
    // Whole coordinates also keep the cross product below exact.
    std::uniform_int_distribution<int> g(0, 30);
    for (int trial = 0; trial < 50; ++trial) {
        Owned l;
        for (int i = 0; i < 200; ++i) l.add(i, 1000 + g(rng), 2000 + g(rng));
        Cp_list_dbl2 h = l.convex_hul();
        ASSERT_GE(h.count, 3);
        for (int k = 0; k < h.count; ++k) {
            const Cp_dbl2 &a = h.points[k], &b = h.points[(k + 1) % h.count], &c = h.points[(k + 2) % h.count];
            ASSERT_GE((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), 0.0);
            // Each point's id was its index when it was added, so it leads back to the input
            // point.
            ASSERT_EQ(l.points[a.id].x, a.x);
            ASSERT_EQ(l.points[a.id].y, a.y);
        }
        // This relies on the extent that convex_hul has measured for its result.
        for (int i = 0; i < l.count; ++i) ASSERT_EQ(h.point_in_polygon(&l.points[i]), 1);
        h.release();
    }
}

}  // namespace
