/*
 * Checks the planar and spatial point-in-polygon functions with hand-worked points, then against
 * the answers of GEOS. Polygons are plain vertex vectors that don't repeat the first vertex, and
 * Inside passes them without an extent, so the function under test measures them itself. The GEOS
 * tests put the same point to both sides, first on a half-unit grid where hits on vertices and
 * edges are common, then at random on large coordinates. A point on the boundary counts as inside
 * throughout.
 */
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geos_peer_testing.h"
#include "zelcommon/segments_polygons.h"

namespace {

// Each vertex gets id 0. The first vertex is not repeated at the end, since the tested functions
// join the last one to it.
std::vector<Cp_dbl2> Polygon(std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<Cp_dbl2> v;
    for (const auto& [x, y] : xy) v.emplace_back(0, x, y);
    return v;
}

const std::vector<Cp_dbl2> kSquare = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
// The notch lies at x below 2 and y above 2, so (1, 3) is within the extent but outside the
// polygon.
const std::vector<Cp_dbl2> kStaircase = Polygon({{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {0, 2}});

int Inside(const std::vector<Cp_dbl2>& poly, double x, double y)
{
    const Cp_dbl2 p(0, x, y);
    return ZelPointInPolygon2(static_cast<int>(poly.size()), poly.data(), &p, nullptr, nullptr);
}

TEST(PointInPolygon, InsideOrOnTheBoundaryIsOne)
{
    const struct {
        const std::vector<Cp_dbl2>* poly;
        double x, y;
        int inside;
    } cases[] = {
        {&kSquare, 0.5, 0.5, 1},  {&kSquare, 0, 0, 1},    {&kSquare, 0.5, 0, 1},    {&kSquare, 1.5, 0.5, 0},
        {&kSquare, 0, 0.5, 1},    {&kSquare, 1, 0.5, 1},  {&kSquare, 0.5, 1, 1},    {&kSquare, -0.1, 0.5, 0},
        {&kStaircase, 3, 2, 1},   {&kStaircase, 1, 3, 0}, {&kStaircase, 1, 1, 1},   {&kStaircase, 1, 2, 1},
        {&kStaircase, 3, 3, 1},   {&kStaircase, 2, 3, 1}, {&kStaircase, 0, 2, 1},   {&kStaircase, 2.5, 4, 1},
        {&kStaircase, 1.5, 4, 0}, {&kStaircase, 5, 2, 0}, {&kStaircase, 3, 4.5, 0}, {&kStaircase, 3.9, 0.1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(Inside(*c.poly, c.x, c.y), c.inside);
        // Spatial points: x and y only, whatever the heights.
        std::vector<Cp_dbl3> poly3;
        for (const Cp_dbl2& v : *c.poly) poly3.emplace_back(0, v.x, v.y, ZEL_UNSET);
        const Cp_dbl3 p3(0, c.x, c.y, 1e6);
        EXPECT_EQ(ZelPlanePointInPolygon3(static_cast<int>(poly3.size()), poly3.data(), &p3, nullptr, nullptr),
                  c.inside);
        // Reversed vertex order gives the same answers.
        const std::vector<Cp_dbl2> reversed(c.poly->rbegin(), c.poly->rend());
        EXPECT_EQ(Inside(reversed, c.x, c.y), c.inside);
    }
}

TEST(PointInPolygon, TheGivenExtentIsTestedFirst)
{
    // The point is inside the square, but the given extent starts at x = 0.6, so 0.5 is turned
    // away before an edge is looked at.
    const Cp_dbl2 p(0, 0.5, 0.5), lo(0, 0.6, 0), hi(0, 1, 1);
    EXPECT_EQ(ZelPointInPolygon2(4, kSquare.data(), &p, &lo, &hi), 0);
    EXPECT_EQ(ZelPointInPolygon2(0, kSquare.data(), &p, nullptr, nullptr), 0);
}

// Shapes with many vertices on the grid lines the points lie on, so that points on vertices, on
// edges and on the rays through vertices are common.
std::vector<std::vector<Cp_dbl2>> GridPolygons()
{
    std::vector<std::vector<Cp_dbl2>> shapes;
    shapes.push_back(Polygon({{0, 0}, {8, 0}, {8, 8}, {4, 8}, {4, 4}, {0, 4}}));
    // A comb: rectilinear, with horizontal edges left and right of every row of teeth.
    shapes.push_back(
        Polygon({{0, 0}, {10, 0}, {10, 6}, {8, 6}, {8, 2}, {6, 2}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}));
    std::mt19937 rng(3);
    for (int s = 0; s < 4; ++s) {  // stars with integer vertices
        std::uniform_real_distribution<double> r(2.0, 10.0);
        std::vector<Cp_dbl2> star;
        const int n = 7 + 5 * s;
        for (int k = 0; k < n; ++k) {
            // Odd spokes have length 3 and even ones a random length up to 10, so the coordinates
            // round to whole numbers from 0 to 20.
            const double a = 2 * 3.14159265358979 * k / n, rad = k % 2 ? 3.0 : r(rng);
            star.emplace_back(0, std::round(10 + rad * std::cos(a)), std::round(10 + rad * std::sin(a)));
        }
        shapes.push_back(star);
    }
    return shapes;
}

TEST(PointInPolygonAgainstGeos, GridPointsOnVerticesEdgesAndRays)
{
    geos_peer::Context geos;
    for (const std::vector<Cp_dbl2>& poly : GridPolygons()) {
        GEOSGeometry* g = geos.Polygon(poly);
        ASSERT_NE(g, nullptr);
        // GEOS predicates expect a valid polygon, and rounding could make a star touch or cross
        // itself.
        ASSERT_EQ(GEOSisValid_r(geos.get(), g), 1);
        // Half-unit steps from -1 to 21 go one unit beyond the widest range of the shapes, 0 to
        // 20.
        for (int iy = -2; iy <= 42; ++iy)
            for (int ix = -2; ix <= 42; ++ix) {
                const double x = ix * 0.5, y = iy * 0.5;
                GEOSGeometry* pt = geos.Point(x, y);
                // Covers, unlike contains, is true for points on the boundary as well; a result of
                // 2 reports an exception in GEOS.
                const char covers = GEOSCovers_r(geos.get(), g, pt);
                GEOSGeom_destroy_r(geos.get(), pt);
                ASSERT_NE(covers, 2);
                ASSERT_EQ(Inside(poly, x, y), covers)
                    << "(" << x << ", " << y << ") vertex 0 at (" << poly[0].x << ", " << poly[0].y << ")";
            }
        GEOSGeom_destroy_r(geos.get(), g);
    }
}

TEST(PointInPolygonAgainstGeos, RandomPointsInAStarOnMapCoordinates)
{
    geos_peer::Context geos;
    std::mt19937_64 rng(9);
    // Offsets reach 1100 while spokes stay within 1000, so some points can miss the extent
    // altogether.
    std::uniform_real_distribution<double> r(100.0, 1000.0), u(-1100.0, 1100.0);
    std::vector<Cp_dbl2> star;
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * 3.14159265358979 * k / 200, rad = r(rng);
        star.emplace_back(0, 530000 + rad * std::cos(a), 4100000 + rad * std::sin(a));
    }
    GEOSGeometry* g = geos.Polygon(star);
    // Preparing the polygon once speeds up the 20000 queries. The prepared form refers to g, so it
    // has to be destroyed before g.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos.get(), g);
    for (int i = 0; i < 20000; ++i) {
        const double x = 530000 + u(rng), y = 4100000 + u(rng);
        GEOSGeometry* pt = geos.Point(x, y);
        const char covers = GEOSPreparedCovers_r(geos.get(), prepared, pt);
        GEOSGeom_destroy_r(geos.get(), pt);
        // Seventeen digits are enough to restore the exact double from a failure message.
        ASSERT_EQ(Inside(star, x, y), covers) << std::setprecision(17) << x << " " << y;
    }
    GEOSPreparedGeom_destroy_r(geos.get(), prepared);
    GEOSGeom_destroy_r(geos.get(), g);
}

}  // namespace
