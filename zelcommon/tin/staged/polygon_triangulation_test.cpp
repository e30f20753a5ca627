/*
 * Checks the ear clipping and its geometric predicates on small polygons whose results can be
 * worked out by hand. The helpers build polygons whose vertex ids equal their positions, so a
 * triangle's nodes can index the polygon again when areas are compared. Other cases pin what
 * happens with too few vertices, clockwise input, shifted ids and positions out of range. The last
 * test changes the process environment and puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zelcommon/tin_construction.h"

namespace {

std::vector<Cp_dbl2> polygon(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<Cp_dbl2> p;
    for (const auto& v : xy) p.push_back(Cp_dbl2(static_cast<int>(p.size()), v.first, v.second));
    return p;
}

std::vector<std::vector<int>> nodes(const std::vector<Cp_dtri>& tris)
{
    std::vector<std::vector<int>> out;
    for (const Cp_dtri& t : tris) out.push_back({t.node1, t.node2, t.node3});
    return out;
}

// Half the cross product of the edges from a, positive when a, b, c turn counter-clockwise. The
// nodes are used as positions, so this holds only while ids and positions agree.
double signed_area(const std::vector<Cp_dbl2>& p, const Cp_dtri& t)
{
    const Cp_dbl2 &a = p[t.node1], &b = p[t.node2], &c = p[t.node3];
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

}  // namespace

// A simple polygon with n vertices splits into n - 2 triangles, here 18 - 2 = 16.
TEST(PolygonTriangulation, BuiltInPolygonGivesSixteenEars)
{
    const std::vector<Cp_dbl2> poly = polygon({{0, 0},
                                               {10, 7},
                                               {12, 3},
                                               {20, 8},
                                               {13, 17},
                                               {10, 12},
                                               {12, 14},
                                               {13, 11},
                                               {7, 11},
                                               {6, 14},
                                               {10, 15},
                                               {6, 18},
                                               {-1, 15},
                                               {1, 13},
                                               {4, 14},
                                               {5, 10},
                                               {-2, 9},
                                               {5, 5}});
    std::vector<Cp_dtri> tris;
    EXPECT_EQ(StartPolygonTri_TRI(&poly, &tris), 18);
    ASSERT_EQ(tris.size(), 16u);
    // The first ear cuts off vertex 2: (10,7), (12,3), (20,8) has the signed area 0.5 * (2 * 1 -
    // 10 * -4) = 21, so it is convex.
    EXPECT_EQ(nodes(tris)[0], (std::vector<int>{1, 2, 3}));
    // Counter-clockwise ears that together make up the polygon's area, ids in cutting order.
    double area = 0.0, poly_area = 0.0;
    for (size_t k = 0; k < tris.size(); ++k) {
        EXPECT_EQ(tris[k].id, static_cast<int>(k));
        EXPECT_GT(signed_area(poly, tris[k]), 0.0);
        area += signed_area(poly, tris[k]);
    }
    // The shoelace sum; the modulo joins the last vertex to vertex 0. With every ear positive,
    // equal totals rule out both gaps and overlaps.
    for (size_t i = 0; i < poly.size(); ++i) {
        const Cp_dbl2 &a = poly[i], &b = poly[(i + 1) % poly.size()];
        poly_area += 0.5 * (a.x * b.y - b.x * a.y);
    }
    EXPECT_DOUBLE_EQ(area, poly_area);
    EXPECT_EQ(poly.size(), 18u);  // the caller's polygon is untouched
}

TEST(PolygonTriangulation, SmallPolygons)
{
    std::vector<Cp_dtri> tris;
    std::vector<Cp_dbl2> quad = polygon({{0, 0}, {4, 0}, {5, 3}, {0, 2}});
    EXPECT_EQ(iTriangulatePolygon_TRI(&quad, &tris), 4);
    EXPECT_EQ(nodes(tris), (std::vector<std::vector<int>>{{0, 1, 2}, {0, 2, 3}}));

    // iTriangulatePolygon_TRI appends, so without this the single triangle below would get id 2.
    tris.clear();
    std::vector<Cp_dbl2> tri = polygon({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(iTriangulatePolygon_TRI(&tri, &tris), 3);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].id, 0);

    std::vector<Cp_dbl2> two = polygon({{0, 0}, {1, 0}});
    // The list still holds the triangle from the case above; StartPolygonTri_TRI has to empty it
    // even when nothing can be cut.
    EXPECT_EQ(StartPolygonTri_TRI(&two, &tris), 2);
    EXPECT_TRUE(tris.empty());

    // Clockwise: every vertex looks reflex and no diagonal passes the cone test.
    std::vector<Cp_dbl2> cw = polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The vertex count comes back although no triangle was made, so only the list tells whether
    // the clipping succeeded.
    EXPECT_EQ(StartPolygonTri_TRI(&cw, &tris), 4);
    EXPECT_TRUE(tris.empty());

    // Vertex ids, not positions, name the nodes.
    std::vector<Cp_dbl2> ids = polygon({{0, 0}, {4, 0}, {5, 3}, {0, 2}});
    for (Cp_dbl2& v : ids) v.id += 40;
    StartPolygonTri_TRI(&ids, &tris);
    EXPECT_EQ(nodes(tris), (std::vector<std::vector<int>>{{40, 41, 42}, {40, 42, 43}}));
}

TEST(PolygonPredicates, PointForms)
{
    const Cp_dbl2 o(0, 0), x(2, 0), up(1, 1), down(1, -1), mid(1, 0), far(3, 0);
    // The base runs from (0,0) to (2,0): 1 stands for a point on its left, 2 for one on its right
    // and 0 for a collinear one, even beyond the end.
    EXPECT_EQ(iPointsRelation_TRI(&o, &x, &up), 1);
    EXPECT_EQ(iPointsRelation_TRI(&o, &x, &down), 2);
    EXPECT_EQ(iPointsRelation_TRI(&o, &x, &far), 0);

    EXPECT_TRUE(bBetweenSegments_TRI(&o, &x, &mid));
    EXPECT_TRUE(bBetweenSegments_TRI(&o, &x, &x));  // ends included
    EXPECT_FALSE(bBetweenSegments_TRI(&o, &x, &far));
    const Cp_dbl2 v0(0, 0), v1(0, 2), v2(0, 1), v3(0, 3);
    EXPECT_TRUE(bBetweenSegments_TRI(&v0, &v1, &v2));  // vertical: compared on y
    EXPECT_FALSE(bBetweenSegments_TRI(&v0, &v1, &v3));

    EXPECT_TRUE(bCheckPropIntersection_TRI(&o, &x, &up, &down));
    EXPECT_FALSE(bCheckPropIntersection_TRI(&o, &x, &mid, &up));  // touching is not proper
    EXPECT_TRUE(bCheckIntersection_TRI(&o, &x, &mid, &up));       // but counts here
    const Cp_dbl2 a(5, 5), b(6, 7);
    EXPECT_FALSE(bCheckIntersection_TRI(&o, &x, &a, &b));
}

TEST(PolygonPredicates, PolygonFormsByPosition)
{
    // A square with the vertex 4 exactly on the diagonal 0-2: the polygon form does not count
    // the contact, so 0-2 passes as a diagonal.
    const std::vector<Cp_dbl2> sq = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(iPointsRelation_TRI(&sq, 0, 1, 2), 1);
    // The square has positions 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(iPointsRelation_TRI(&sq, 0, 1, 4), -1);
    EXPECT_EQ(iPointsRelation_TRI(&sq, -1, 1, 2), -1);
    // The two diagonals cross at (1,1), inside both.
    EXPECT_TRUE(bCheckIntersection_TRI(&sq, 0, 2, 1, 3));
    EXPECT_FALSE(bCheckIntersection_TRI(&sq, 0, 1, 1, 2));  // shared end only
    EXPECT_FALSE(bCheckIntersection_TRI(&sq, 0, 2, 1, 9));
    EXPECT_TRUE(bCheckDiagonal_TRI(&sq, 0, 2));
    EXPECT_TRUE(bCheckCone_TRI(&sq, 1, 3));
    EXPECT_FALSE(bCheckCone_TRI(&sq, 5, 3));

    const std::vector<Cp_dbl2> touch = polygon({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}});
    EXPECT_TRUE(bCheckDiagonalie_TRI(&touch, 0, 2));  // vertex 3 lies on 0-2: contact only
    EXPECT_TRUE(bCheckCone_TRI(&touch, 3, 1));        // reflex vertex: only the outer wedge is refused
    // The dent: 2-4 leaves the polygon (cone), 1-4 crosses the edge 2-3 (diagonal).
    const std::vector<Cp_dbl2> dent = polygon({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    EXPECT_FALSE(bCheckCone_TRI(&dent, 2, 4));
    EXPECT_FALSE(bCheckDiagonalie_TRI(&dent, 1, 4));
    EXPECT_TRUE(bCheckDiagonalie_TRI(&dent, 1, 3));
}

TEST(PolygonTriangulation, EarProgressLineOnlyInDebugMode)
{
    const std::vector<Cp_dbl2> quad = polygon({{0, 0}, {4, 0}, {5, 3}, {0, 2}});
    std::vector<Cp_dtri> tris;
    const char* old = std::getenv("PLOTDEBUG");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    for (const char* mode : {"on", "off"}) {
        // The same process switches the mode on and then off, so the test fails if the setting is
        // read once and kept.
        setenv("PLOTDEBUG", mode, 1);
        testing::internal::CaptureStdout();
        StartPolygonTri_TRI(&quad, &tris);
        const std::string out = testing::internal::GetCapturedStdout();
        // Two triangles but one line: the ear 0, 1, 2 is cut, while the triangle that remains is
        // reported with cut false.
        EXPECT_EQ(out, std::string(mode) == "on" ? "===>   0   2\r" : "") << mode;
        EXPECT_EQ(tris.size(), 2u);
    }
    // A variable that was unset before must be removed again, not left empty, so that other tests
    // see the environment they started with.
    if (old)
        setenv("PLOTDEBUG", saved.c_str(), 1);
    else
        unsetenv("PLOTDEBUG");
}
