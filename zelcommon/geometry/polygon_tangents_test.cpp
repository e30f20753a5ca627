#include <cmath>

#include <gtest/gtest.h>

#include "zelcommon/lines_planes.h"
#include "zelcommon/point_lists.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Poly : Cp_list_dbl2 {
    explicit Poly(std::initializer_list<std::pair<double, double>> xy)
    {
        for (const auto& [x, y] : xy) add(x, y);
        type = 1;
    }
    ~Poly() { release(); }
};

TEST(PolygonInsidePoint, FirstInCentreInside)
{
    Poly square({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    Cp_dbl2 q(5, -1, -1);
    ASSERT_EQ(pp_get_polygon_inside_point(&square, &q), 1);
    // The in-centre of (0, 4), (0, 0), (4, 0): 4 - 2 sqrt(2) from both legs.
    EXPECT_NEAR(q.x, 4 - 2 * std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(q.y, 4 - 2 * std::sqrt(2.0), 1e-14);
    // The extent need not be computed; a straight first vertex is passed over (its flat triangle
    // would put the point on an edge).
    Poly ell({{2, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}});
    ASSERT_EQ(pp_get_polygon_inside_point(&ell, &q), 1);
    EXPECT_EQ(ell.point_in_polygon(&q), 0);  // the list's own extent was never computed
    ell.minimax();
    EXPECT_EQ(ell.point_in_polygon(&q), 1);
    EXPECT_GT(q.y, 0.0);
    Poly flat({{0, 0}, {1, 0}, {2, 0}});
    const Cp_dbl2 before = q;
    EXPECT_EQ(pp_get_polygon_inside_point(&flat, &q), 0);
    EXPECT_EQ(q.x, before.x);
}

TEST(PolygonTangents, TheTwoLinesEncloseThePolygon)
{
    Poly square({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    _orvane_two_d_line_ l1, l2;
    // Lines at 45 degrees touch the corners (4, 0) and (0, 4).
    ASSERT_EQ(pp_get_two_polygon_sessen(&square, kPi / 4, &l1, &l2), 1);
    const Cp_dbl2 centre(2, 2);
    EXPECT_EQ(pp_which_side_of_line(&l1, &centre), 0);  // the polygon left of the first line
    EXPECT_EQ(pp_which_side_of_line(&l2, &centre), 1);
    EXPECT_EQ(l1.x0, 4.0);
    EXPECT_EQ(l1.y0, 0.0);
    EXPECT_EQ(l2.x0, 0.0);
    EXPECT_EQ(l2.y0, 4.0);
    EXPECT_NEAR(std::hypot(l1.dx, l1.dy), 1.0, 1e-15);
    // Along an edge direction no vertex has both neighbours strictly on one side.
    EXPECT_EQ(pp_get_two_polygon_sessen(&square, 0.0, &l1, &l2), 0);
}

}  // namespace
