#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "staged_tables.h"
#include "tin/kernel/exact_predicates.h"
#include "zelcommon/angles.h"

namespace {

using zel_test::StagedTables;

int orient(const std::vector<Cp_dbl2>& p, int a, int b, int c)
{
    return zel_exact::orient2d_sign(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
}

double dist(const Cp_dbl2& a, const Cp_dbl2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Every row: the centre, its nearest point (no other point inside their diametral circle),
// then neighbours turning clockwise; every listed triangle clockwise.
void expect_clockwise_stars(const StagedTables& t)
{
    for (int p = 0; p < t.n; ++p) {
        const std::vector<int> row = t.Row(p);
        ASSERT_GE(row.size(), 4u) << p;
        EXPECT_EQ(row[0], p);
        for (size_t i = 1; i + 1 < row.size(); ++i) EXPECT_LT(orient(t.points, p, row[i], row[i + 1]), 0) << p;
        EXPECT_LT(orient(t.points, p, row.back(), row[1]), 0) << p;
    }
    for (const Cp_dtri& tri : t.triangles) EXPECT_LT(orient(t.points, tri.node1, tri.node2, tri.node3), 0);
}

TEST(NeighbourListing, SquareListsEachInnerTriangleOnce)
{
    StagedTables t({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_TRUE(t.ListAll());
    expect_clockwise_stars(t);
    for (int p = 0; p < t.n; ++p) {
        const int first = t.Row(p)[1];
        for (int q = 0; q < t.N; ++q) {
            if (q == p) continue;
            EXPECT_LE(dist(t.points[p], t.points[first]), dist(t.points[p], t.points[q]) + 1e-9);
        }
    }
    std::vector<std::set<int>> inner;
    for (const Cp_dtri& tri : t.triangles)
        if (tri.node1 < 4 && tri.node2 < 4 && tri.node3 < 4) inner.push_back({tri.node1, tri.node2, tri.node3});
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_NE(inner[0], inner[1]);
    // The ids are the positions in the list.
    for (size_t k = 0; k < t.triangles.size(); ++k) EXPECT_EQ(t.triangles[k].id, static_cast<int>(k));
}

TEST(NeighbourListing, CoCircularCandidatesGoToTheHigherIndex)
{
    // a = 0 and its nearest point h = 1; the rectangle's other corners see a-h under the
    // same angle, whichever index they carry. Two far points keep the frame away.
    for (bool swapped : {false, true}) {
        Cp_dbl2 low(10, 0), high(10, 6);
        std::vector<Cp_dbl2> pts{{0, 0}, {0, 6}, swapped ? high : low, swapped ? low : high, {-100, -100}, {110, 106}};
        ASSERT_EQ(get_3angle(&pts[1], &pts[2], &pts[0]), get_3angle(&pts[1], &pts[3], &pts[0]));
        StagedTables t(pts);
        ASSERT_GT(t.List(0), 3);
        const std::vector<int> row = t.Row(0);
        EXPECT_EQ(row[1], 1);
        EXPECT_EQ(row[2], 3) << "swapped " << swapped;
    }
}

TEST(NeighbourListing, NearestPointMayBeAPseudoPoint)
{
    StagedTables t({{0, 0}, {100, 100}, {0, 100}, {100, 0}, {50, 50}});
    ASSERT_TRUE(t.ListAll());
    EXPECT_GE(t.Row(0)[1], t.n);  // (-50, 16.7) or (16.7, -50), nearer than any real point
    expect_clockwise_stars(t);
}

TEST(NeighbourListing, SameInputSameTrianglesEveryTime)
{
    std::vector<Cp_dbl2> pts;
    for (int i = 0; i < 200; ++i) pts.push_back(Cp_dbl2(i, (i * 7919) % 1000 + 0.5 * (i % 3), (i * 104729) % 997));
    StagedTables a(pts), b(pts);
    ASSERT_TRUE(a.ListAll());
    ASSERT_TRUE(b.ListAll());
    ASSERT_EQ(a.triangles.size(), b.triangles.size());
    for (size_t k = 0; k < a.triangles.size(); ++k) {
        EXPECT_EQ(a.triangles[k].id, b.triangles[k].id);
        EXPECT_EQ(a.triangles[k].node1, b.triangles[k].node1);
        EXPECT_EQ(a.triangles[k].node2, b.triangles[k].node2);
        EXPECT_EQ(a.triangles[k].node3, b.triangles[k].node3);
    }
    expect_clockwise_stars(a);
}

TEST(NeighbourListing, PointsOnOneLineReturn)
{
    // The frame of a horizontal line has coinciding pseudo points in pairs; the first
    // neighbour must not swap between two of them for ever, and every call returns.
    for (bool vertical : {false, true}) {
        std::vector<Cp_dbl2> pts;
        for (int i = 0; i < 6; ++i) pts.push_back(vertical ? Cp_dbl2(i, 3.0, i * 2.0) : Cp_dbl2(i, i * 2.0, 3.0));
        StagedTables t(pts);
        for (int p = 0; p < t.n; ++p) {
            const int r = t.List(p);
            EXPECT_TRUE(r == -1 || (r >= 2 && r <= t.N)) << r;
        }
    }
}

}  // namespace
