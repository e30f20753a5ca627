/*
 * Closes hull pockets on small hand-made point sets and checks what is appended, then checks
 * renumbering and prefix copying on literal triangles. In the pocket tests ListAll fills the
 * tables first, CreateConvexHull supplies the edges, and Close then works on one edge by its
 * position in the hull. Where triangles are expected, the list size taken before Close marks where
 * the new ones begin.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "staged_tables.h"
#include "tin_check.h"
#include "zelcommon/point_set.h"

namespace {

using zel_test::StagedTables;

// Collects the distinct nodes of the triangles from index from onwards, so earlier triangles
// cannot hide a point the pocket missed.
std::set<int> nodes_of(const std::vector<Cp_dtri>& tris, size_t from)
{
    std::set<int> s;
    for (size_t k = from; k < tris.size(); ++k) s.insert({tris[k].node1, tris[k].node2, tris[k].node3});
    return s;
}

// A bay along the bottom hull edge 0 -> 1: the pseudo frame below reaches into it, so after
// the frame triangles go the TIN's boundary runs through the bay's points.
std::vector<Cp_dbl2> bay(std::vector<Cp_dbl2> inner)
{
    // The bottom edge's ends are always points 0 and 1 and the inner points follow from 2, which
    // is what the expected node numbers rely on.
    std::vector<Cp_dbl2> pts{{0, 0}, {100, 0}};
    for (const Cp_dbl2& p : inner) pts.push_back(p);
    for (const Cp_dbl2& p : std::vector<Cp_dbl2>{{0, 200}, {100, 200}, {50, 120}, {20, 60}, {80, 60}}) pts.push_back(p);
    return pts;
}

TEST(ConvexClosure, PocketOfFiveChainPointsAddsThreeTriangles)
{
    StagedTables t(bay({{25, 10}, {50, 15}, {75, 10}}));
    ASSERT_TRUE(t.ListAll());
    std::vector<int> hull;
    ASSERT_GT(CreateConvexHull(t.n, &t.points, &hull), 2);
    // Close(0, ...) means the bay only if hull edge 0 runs from point 0 to point 1, so the hull's
    // start is checked first.
    ASSERT_EQ(hull[0], 0);
    ASSERT_EQ(hull[1], 1);
    const size_t before = t.triangles.size();
    // The chain 0, 2, 3, 4, 1 has five points, and a polygon of five corners splits into 5 - 2 = 3
    // triangles.
    EXPECT_EQ(t.Close(0, &hull), 3u);
    EXPECT_EQ(nodes_of(t.triangles, before), (std::set<int>{0, 1, 2, 3, 4}));
    for (size_t k = before; k < t.triangles.size(); ++k) EXPECT_EQ(t.triangles[k].id, static_cast<int>(k));
}

TEST(ConvexClosure, PocketWithOneBoundaryPointAddsOneClockwiseTriangle)
{
    StagedTables t(bay({{50, 12}}));
    ASSERT_TRUE(t.ListAll());
    std::vector<int> hull;
    CreateConvexHull(t.n, &t.points, &hull);
    ASSERT_EQ(hull[1], 1);
    const size_t before = t.triangles.size();
    ASSERT_EQ(t.Close(0, &hull), 1u);
    const Cp_dtri& tri = t.triangles[before];
    // From (0, 0) over (50, 12) to (100, 0) the cross product is 50 * 0 - 12 * 100 = -1200,
    // negative and therefore clockwise.
    EXPECT_EQ(std::vector<int>({tri.node1, tri.node2, tri.node3}), (std::vector<int>{0, 2, 1}));  // walk order
}

TEST(ConvexClosure, HullEdgeThatIsATinEdgeAddsNothing)
{
    // A square with a centre point: every hull edge is in the TIN.
    StagedTables t({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
    ASSERT_TRUE(t.ListAll());
    std::vector<int> hull;
    CreateConvexHull(t.n, &t.points, &hull);
    // Each edge's ends are already neighbours, so the call returns before any walk; the loop
    // includes the last edge, which wraps to hull[0].
    for (int e = 0; e < static_cast<int>(hull.size()); ++e) EXPECT_EQ(t.Close(e, &hull), 0u) << e;
}

TEST(ConvexClosure, FinalListInInputNumberingWithoutPseudoPoints)
{
    // Working points 0..3 are input points 0, 2, 3, 4 (input 1 was a duplicate); the pseudo
    // points 4..15 map to 5..16, at or beyond m = 5.
    std::vector<int> map{0, 2, 3, 4};
    for (int k = 0; k < 12; ++k) map.push_back(5 + k);
    std::vector<Cp_dtri> working{{0, 0, 1, 2}, {1, 1, 2, 4}, {2, 3, 2, 1}, {3, 15, 0, 3}, {4, 0, 3, 2}};
    // The stale entry shows that the output is cleared rather than appended to.
    std::vector<Cp_dtri> out{{9, 9, 9, 9}};
    ASSERT_TRUE(bResetTriangleList_TRI(5, &map, &working, &out));
    ASSERT_EQ(out.size(), 3u);
    // Rows are id, then the three nodes. Triangle 2 maps 3, 2, 1 to 4, 3, 2; triangles 1 and 3 go
    // because pseudo points 4 and 15 map to 5 and 16.
    const int expect[3][4] = {{0, 0, 2, 3}, {2, 4, 3, 2}, {4, 0, 4, 3}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[k].id, expect[k][0]);
        EXPECT_EQ(out[k].node1, expect[k][1]);
        EXPECT_EQ(out[k].node2, expect[k][2]);
        EXPECT_EQ(out[k].node3, expect[k][3]);
    }
}

TEST(ConvexClosure, CopyOfTheFirstTriangles)
{
    std::vector<Cp_dtri> src{{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 7, 8, 9}};
    std::vector<Cp_dtri> dst{{5, 5, 5, 5}};
    ASSERT_TRUE(bCreateTriangleVector_TRI(2, &src, &dst));
    ASSERT_EQ(dst.size(), 2u);
    EXPECT_EQ(dst[1].node3, 6);
    // Asking for four of three triangles throws at index 3.
    EXPECT_THROW(bCreateTriangleVector_TRI(4, &src, &dst), std::out_of_range);
}

}  // namespace
