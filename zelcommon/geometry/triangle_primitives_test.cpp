/*
 * Tests the triangle primitives on small figures, with weight on the borderline cases: points on
 * edges and corners, edge lines beyond the triangle, vertical facets and corners that coincide.
 * Several calls start from stale outputs to show what is overwritten and what is kept.
 */
#include <gtest/gtest.h>

#include "zelcommon/triangle_primitives.h"

namespace {

TEST(PointInTriangle, BoundaryCountsAndTheEdgeLinesDoNot)
{
    // Heights play no part in this test: the point (10, 5, 9) still counts as corner c.
    const Cp_dbl3 a(0, 0, 0), b(20, 20, 0), c(10, 5, 0);
    const struct {
        Cp_dbl3 p;
        int inside;
    } cases[] = {
        {{12, 8, 0}, 1},     // inside
        {{12, 6, 0}, 0},     // on the line a-c beyond c, inside the box
        {{10, 5, 9}, 1},     // a vertex
        {{5, 2.5, 0}, 1},    // on the edge a-c
        {{10, 10, 0}, 1},    // on the edge a-b
        {{15, 12.5, 0}, 1},  // on the edge c-b
        {{5, 10, 0}, 0},     // in the box, outside
        {{21, 5, 0}, 0},     // outside the box
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << ", " << k.p.y);
        EXPECT_EQ(point_in_tri3(&a, &b, &c, &k.p), k.inside);
        EXPECT_EQ(point_in_tri3(&a, &c, &b, &k.p), k.inside);  // either orientation
        EXPECT_EQ(point_in_tri3(&c, &a, &b, &k.p), k.inside);
    }
}

TEST(TrianglePrimitives, HeightOnTheFacet)
{
    const Cp_dbl3 a(0, 0, 1), b(1, 0, 2), c(0, 1, 3);
    // The facet is z = x + 2 y + 1, so the stale 99 must become 2 + 6 + 1 = 9.
    Cp_dbl3 p(0, 2, 3, 99);
    ASSERT_EQ(value_in_triangle(&a, &b, &c, &p), 1);
    EXPECT_DOUBLE_EQ(p.z, 9.0);
    // A wall in the plane y = 0: the call must refuse and keep the 42.
    const Cp_dbl3 w1(0, 0, 0), w2(1, 0, 0), w3(0, 0, 1);
    Cp_dbl3 q(0, 0.5, 0, 42);
    EXPECT_EQ(value_in_triangle(&w1, &w2, &w3, &q), 0);
    EXPECT_EQ(q.z, 42.0);
}

TEST(TrianglePrimitives, FacingTowardsAViewpoint)
{
    const Cp_dbl3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);  // counter-clockwise: normal up
    // level lies in the facet's plane but outside the triangle; the side is judged against the
    // whole plane, so it gives 0.
    const Cp_dbl3 above(0, 0, 10), below(3, 3, -1), level(5, 5, 0);
    Cp_dbl3 n;
    EXPECT_EQ(ZelFacetDirection(&above, &a, &b, &c, &n), 1);
    EXPECT_DOUBLE_EQ(n.z, 1.0);
    EXPECT_EQ(ZelFacetDirection(&below, &a, &b, &c), -1);
    EXPECT_EQ(ZelFacetDirection(&level, &a, &b, &c), 0);
    EXPECT_EQ(ZelFacetDirection(&above, &a, &a, &c), -1);  // the same object twice
    const Cp_dbl3 copy_of_a(0, 0, 0);
    EXPECT_EQ(ZelFacetDirection(&above, &a, &copy_of_a, &c, &n), 0);  // degenerate: no side
    EXPECT_EQ(n.x, ZEL_UNSET);
}

TEST(TrianglePrimitives, VertexIndicesAndBox)
{
    // The corners are 2, 0 and 4, so 5 nodes are just enough and 4 are too few.
    const Cp_dtri t(0, 2, 0, 4);
    int i = -9, j = -9, k = -9;
    EXPECT_EQ(tri_vertices(&t, 5, &i, &j, &k), 1);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(k, 4);
    EXPECT_EQ(tri_vertices(&t, 4), 0);
    const Cp_dtri negative(0, 1, -1, 2);
    EXPECT_EQ(tri_vertices(&negative, 10), 0);
    // The extremes are spread over the corners, so a box taken from one or two of them would fail.
    const Cp_dbl3 a(1, 5, 9), b(-1, 7, 2), c(4, 6, 3);
    double x0, y0, z0, x1, y1, z1;
    pp_tri_minimax3(&a, &b, &c, &x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_EQ(x0, -1.0);
    EXPECT_EQ(y0, 5.0);
    EXPECT_EQ(z0, 2.0);
    EXPECT_EQ(x1, 4.0);
    EXPECT_EQ(y1, 7.0);
    EXPECT_EQ(z1, 9.0);
}

}  // namespace
