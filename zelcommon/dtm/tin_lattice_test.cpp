// The lattice of a TIN is, node by node, what dtm_find_including_tri answers there; triangle
// orientations are the polygon rule's.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/tin_arrays.h"
#include "dtm/tin_testing.h"
#include "zelcommon/dtm.h"
#include "zelcommon/point_set.h"

namespace {

// The reference asks the triangle grid (itself the scan's answer, see tin_queries_test).
void expect_node_by_node(Cp_tri_list& tin, Cp_lattice_head h)
{
    ASSERT_EQ(dtm_lattice_from_tin(&tin, &h), 1);
    ASSERT_EQ(dtm_create_triangle_grid(&tin), 1);
    std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(tin.triangle_count));
    dtm_get_tri_properties(&tin, props.data());
    std::vector<Cp_dbl2> row(static_cast<size_t>(h.columns));
    int inside = 0;
    for (int r = 0; r < h.rows; ++r) {
        h.row_coo(r, row.data());
        for (int c = 0; c < h.columns; ++c) {
            Cp_dbl3 p(row[static_cast<size_t>(c)].x, row[static_cast<size_t>(c)].y, ZEL_UNSET);
            const int t = dtm_find_including_tri(&tin, props.data(), &p);
            inside += t >= 0;
            ASSERT_EQ(h.values[r][c], t >= 0 ? p.z : ZEL_UNSET) << r << " " << c;
        }
    }
    EXPECT_GT(inside, 0);
    h.release();
}

Cp_lattice_head turned(double x0, double y0, double degrees, double side, double dx, double dy, int c, int r)
{
    const double t = degrees * 3.14159265358979323846 / 180;
    return Cp_lattice_head(x0, y0, x0 + std::cos(t), y0 + std::sin(t), x0 - side * std::sin(t), y0 + side * std::cos(t),
                           dx, dy, c, r);
}

TEST(TinLattice, NodeByNodeAsTheQueryAnswers)
{
    for (const bool clustered : {false, true}) {
        Cp_tri_list tin;
        dtm_test::fill_list(dtm_test::random_points(3000, 31, clustered), &tin);
        expect_node_by_node(tin, turned(-30, 1030, 0, -1, 7, 5, 160, 220));     // rows south, beyond the data
        expect_node_by_node(tin, turned(200, 100, 30, 1, 3.3, 4.1, 150, 170));  // turned, rows left
        expect_node_by_node(tin, turned(900, 100, 120, -1, 2.9, 6, 120, 200));  // turned, rows right
    }
    // Overlapping triangles, one of equal nodes, nodes out of range and one of a vertex not a number.
    Cp_tri_list tin;
    dtm_test::fill_list(dtm_test::random_points(500, 32), &tin);
    const int n = tin.triangle_count;
    tin.triangles = static_cast<Cp_dtri*>(std::realloc(tin.triangles, (n + 4) * sizeof(Cp_dtri)));
    tin.triangles[n] = Cp_dtri(n, 0, 1, 2);
    tin.triangles[n + 1] = Cp_dtri(n + 1, 3, 3, 4);
    tin.triangles[n + 2] = Cp_dtri(n + 2, 5, 6, 900);
    tin.triangle_count = n + 3;
    expect_node_by_node(tin, turned(0, 1000, 0, -1, 10, 10, 100, 100));
    tin.points[7].x = std::nan("");
    tin.triangles[n + 2] = Cp_dtri(n + 2, 7, 8, 9);
    expect_node_by_node(tin, turned(0, 1000, 0, -1, 10, 10, 100, 100));
}

// Spacings too fine for the frame's rounding at these coordinates: each node is searched for.
TEST(TinLattice, FineSpacingFarFromTheOrigin)
{
    std::vector<Cp_dbl3> p = dtm_test::random_points(300, 33);
    for (Cp_dbl3& v : p) v.x = 4e9 + v.x * 1e-3, v.y = 3e9 + v.y * 1e-3;
    Cp_tri_list tin;
    dtm_test::fill_list(p, &tin);
    expect_node_by_node(tin, turned(4e9, 3e9 + 1, 0, -1, 1e-3, 1e-3, 60, 60));
}

TEST(TinLattice, Refusals)
{
    Cp_tri_list tin;
    Cp_lattice_head none;
    EXPECT_EQ(dtm_lattice_from_tin(&tin, &none), 48);
    Cp_lattice_head empty = turned(0, 0, 0, -1, 1, 1, 3, 3);
    ASSERT_EQ(dtm_lattice_from_tin(&tin, &empty), 1);  // no triangles: every node undefined
    EXPECT_EQ(empty.values[2][2], ZEL_UNSET);
    empty.release();
}

// The cross product's sign stands for the angle rule wherever it is taken, thin triangles included.
TEST(TinLattice, OrientationCodesAreThePolygonRules)
{
    std::mt19937_64 rng(8);
    std::uniform_real_distribution<double> u(-1000, 1000), e(-30, 0);
    int fast = 0;
    for (int i = 0; i < 200000; ++i) {
        const Cp_dbl3 a(u(rng), u(rng), 0), b(u(rng), u(rng), 0);
        // Third vertices from far off the line through a and b to a hair's breadth from it.
        const double t = u(rng) / 1000, off = std::pow(10.0, e(rng)) * (i % 2 ? 1 : -1);
        const Cp_dbl3 c(a.x + t * (b.x - a.x) - off * (b.y - a.y), a.y + t * (b.y - a.y) + off * (b.x - a.x), 0);
        const Cp_dbl3 v[3] = {a, b, c};
        const int want = iPolygonRotDirection(3, v);
        ASSERT_EQ(internal::orientation_code(a, b, c), want) << i;
        fast += off > 1e-5;
    }
    EXPECT_GT(fast, 10000);
}

}  // namespace
