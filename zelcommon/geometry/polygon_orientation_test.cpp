/*
 * Checks the winding code of polygons and the reversal of their vertex order. A table of outlines
 * goes through the vector, the count-and-pointer and the three-dimensional overloads, which must
 * agree on one code: 1 for counter-clockwise, 0 for clockwise and for the lists of two or no
 * vertices, 2 for undetermined. The swap tests follow vertex ids, so they show where each vertex
 * went and not merely that the winding flipped.
 */
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/point_set.h"

namespace {

struct OrientationCase {
    const char* name;
    std::vector<Cp_dbl2> poly;
    int expected;
};

TEST(PolygonOrientation, ClockwiseCounterClockwiseUndetermined)
{
    // The spike has a signed area of 0.5 and still expects 2, so the sign of the area alone cannot
    // give these codes. In the bow tie two right turns cancel two left ones.
    const OrientationCase cases[] = {
        {"square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        {"square cw", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 0},
        {"triangle ccw", {{0, 0}, {4, 1}, {1, 3}}, 1},
        {"triangle cw", {{0, 0}, {1, 3}, {4, 1}}, 0},
        {"concave L ccw", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 1},
        {"concave L cw", {{0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}, {0, 0}}, 0},
        {"collinear vertex ccw", {{0, 0}, {1, 0}, {2, 0}, {2, 2}}, 1},
        {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 2},
        {"spike back on itself", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, 2},
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1},  // the zero edge counts as straight on
        {"two vertices", {{0, 0}, {1, 0}}, 0},
        {"empty", {}, 0},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(iPolygonRotDirection(&c.poly), c.expected);
        // In the empty case data() may be null, so this overload must cope with a count of 0 and
        // no array.
        EXPECT_EQ(iPolygonRotDirection(static_cast<int>(c.poly.size()), c.poly.data()), c.expected);
        std::vector<Cp_dbl3> p3;
        // The height differs between vertices, so a result that depended on z would miss the
        // expected code.
        for (const Cp_dbl2& p : c.poly) p3.emplace_back(p.x, p.y, p.x * 7.0 - p.y);
        EXPECT_EQ(iPolygonRotDirection(static_cast<int>(p3.size()), p3.data()), c.expected);
    }
}

std::vector<int> Ids(const std::vector<Cp_dbl2>& v)
{
    std::vector<int> ids;
    for (const Cp_dbl2& p : v) ids.push_back(p.id);
    return ids;
}

TEST(PolygonOrientation, SwapRotationKeepsFirstOrReversesAll)
{
    const std::vector<Cp_dbl2> square = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}};
    std::vector<Cp_dbl2> p = square;
    ASSERT_TRUE(bPolygonSwapRotation(&p, true));
    EXPECT_EQ(Ids(p), (std::vector<int>{1, 4, 3, 2}));
    EXPECT_EQ(iPolygonRotDirection(&p), 0);
    p = square;
    ASSERT_TRUE(bPolygonSwapRotation(&p, false));
    EXPECT_EQ(Ids(p), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(iPolygonRotDirection(&p), 0);

    p = square;
    // Id 4 lies past the count and must stay where it is.
    ASSERT_TRUE(bPolygonSwapRotation(3, p.data(), true));  // only the first three
    EXPECT_EQ(Ids(p), (std::vector<int>{1, 3, 2, 4}));

    std::vector<Cp_dbl3> q = {{1, 0, 0, 5}, {2, 1, 0, 6}, {3, 1, 1, 7}};
    ASSERT_TRUE(bPolygonSwapRotation3(&q, false));
    EXPECT_EQ(q[0].id, 3);
    EXPECT_EQ(q[0].z, 7);
    EXPECT_EQ(q[2].id, 1);
    // Starts from the order 3, 2, 1 left by the call above; keeping the first gives 3, 1, 2.
    ASSERT_TRUE(bPolygonSwapRotation3(3, q.data(), true));
    EXPECT_EQ(q[0].id, 3);
    EXPECT_EQ(q[1].id, 1);
    EXPECT_EQ(q[2].id, 2);

    std::vector<Cp_dbl2> one = {{9, 1, 1}};
    EXPECT_TRUE(bPolygonSwapRotation(&one, true));
    EXPECT_EQ(one[0].id, 9);
}

// An empty list is swapped: there is nothing to do, whether the vector is fresh (no data pointer)
// or cleared. Only a missing array that should hold points fails.
TEST(PolygonOrientation, EmptyListsSwapAsNothingToDo)
{
    std::vector<Cp_dbl2> fresh;
    EXPECT_TRUE(bPolygonSwapRotation(&fresh, true));
    EXPECT_TRUE(bPolygonSwapRotation(&fresh, false));
    std::vector<Cp_dbl2> cleared = {{1, 0, 0}, {2, 1, 0}};
    cleared.clear();
    EXPECT_TRUE(bPolygonSwapRotation(&cleared, false));
    std::vector<Cp_dbl3> fresh3;
    EXPECT_TRUE(bPolygonSwapRotation3(&fresh3, true));
    EXPECT_TRUE(bPolygonSwapRotation(0, static_cast<Cp_dbl2*>(nullptr), true));
    // One vertex has nothing to trade places with, so even a null array succeeds; the count of 3
    // below fails.
    EXPECT_TRUE(bPolygonSwapRotation3(1, static_cast<Cp_dbl3*>(nullptr), false));
    EXPECT_FALSE(bPolygonSwapRotation(3, static_cast<Cp_dbl2*>(nullptr), true));
    EXPECT_TRUE(fresh.empty());
}

}  // namespace
