// TIN queries: the triangle of a point against CGAL's locate, triangle properties, nearest nodes,
// the hull and the value classes.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/tin_testing.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/dtm.h"
#include "zelcommon/triangle_primitives.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

// Sorting makes triangles comparable whatever their first vertex or orientation.
std::array<int, 3> sorted_nodes(const Cp_dtri& t)
{
    std::array<int, 3> n = {t.node1, t.node2, t.node3};
    std::sort(n.begin(), n.end());
    return n;
}

// On random TINs: the triangle CGAL locates, the height on its plane, -1 outside the hull; with the
// grid and by the scan alike.
TEST(TinQueries, IncludingTriangleAgreesWithCgalLocate)
{
    for (const bool clustered : {false, true}) {
        const std::vector<Cp_dbl3> nodes = dtm_test::random_points(4000, clustered ? 21 : 22, clustered);
        Cp_tri_list l;
        const int pockets = dtm_test::fill_list(nodes, &l);
        std::set<std::array<int, 3>> delaunay;  // ours, but for the pockets' fill along the hull
        for (int t = 0; t < pockets; ++t) delaunay.insert(sorted_nodes(l.triangles[t]));
        // Each CGAL vertex carries the id of its point, used further down as an index into nodes.
        std::vector<std::pair<K::Point_2, int>> input;
        for (const Cp_dbl3& p : nodes) input.emplace_back(K::Point_2(p.x, p.y), p.id);
        Delaunay dt(input.begin(), input.end());
        // Equal counts are required although the pockets along the hull may be divided
        // differently.
        ASSERT_EQ(static_cast<int>(dt.number_of_faces()), l.triangle_count);
        int compared = 0;

        std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(l.triangle_count));
        ASSERT_EQ(dtm_get_tri_properties(&l, props.data()), 1);
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> u(-20, 1020);
        // The first pass runs before this test builds a grid, the second after. The generator is
        // not reset, so the two passes ask about different points.
        for (const bool grid : {false, true}) {
            if (grid) ASSERT_TRUE(internal::build_locator(&l));
            for (int i = 0; i < 3000; ++i) {
                Cp_dbl3 p(u(rng), u(rng), 0);
                const int t = dtm_find_including_tri(&l, props.data(), &p);
                const Delaunay::Face_handle f = dt.locate(K::Point_2(p.x, p.y));
                // An infinite face means that the point is outside the hull.
                if (dt.is_infinite(f)) {
                    EXPECT_EQ(t, -1);
                    continue;
                }
                ASSERT_GE(t, 0);
                const std::array<int, 3> want = {f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
                std::array<int, 3> w = want;
                std::sort(w.begin(), w.end());
                if (!delaunay.count(w)) continue;  // a pocket along the hull, filled otherwise
                // Counted because pockets and outside points are skipped: of the 6000 queries in
                // both passes, more than 5000 must get this far, or the test would prove little.
                ++compared;
                EXPECT_EQ(sorted_nodes(l.triangles[t]), w);
                // On the plane of the three nodes.
                const Cp_dbl3 &a = nodes[static_cast<size_t>(want[0])], &b = nodes[static_cast<size_t>(want[1])],
                              &c = nodes[static_cast<size_t>(want[2])];
                // The normal is the cross product of b - a and c - a. Its product with p - a is nz
                // times the error in height, so the bound below, 1e-6 * 50 times |nz|, allows a
                // height error of 5e-5.
                const double nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
                const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
                const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                EXPECT_NEAR(nx * (p.x - a.x) + ny * (p.y - a.y) + nz * (p.z - a.z), 0, 1e-6 * std::fabs(nz) * 50);
            }
        }
        EXPECT_GT(compared, 5000);
    }
}

// The grid's answer is the scan's even where triangles overlap and properties are not valid.
TEST(TinQueries, FirstValidTriangleInListOrder)
{
    Cp_tri_list l;
    dtm_test::fill_list(dtm_test::random_points(800, 9), &l);
    const int n = l.triangle_count;
    l.triangles = static_cast<Cp_dtri*>(std::realloc(l.triangles, (n + 2) * sizeof(Cp_dtri)));
    // Nodes 0, 1 and 2 make a triangle laid over the existing ones; the next triangle repeats node
    // 3 and so has no area.
    l.triangles[n] = Cp_dtri(n, 0, 1, 2);
    l.triangles[n + 1] = Cp_dtri(n + 1, 3, 3, 4);
    l.triangle_count = n + 2;
    std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(l.triangle_count));
    dtm_get_tri_properties(&l, props.data());
    EXPECT_EQ(props[static_cast<size_t>(n + 1)].valid, 0);
    // With every fourth triangle marked, a point in one of them must go to a later valid triangle
    // that contains it, or to none.
    for (int t = 0; t < n; t += 4) props[static_cast<size_t>(t)].valid = 0;  // as a caller may mark them
    // The grid is given the list but not the properties, so the marks have to take effect in the
    // query itself.
    ASSERT_TRUE(internal::build_locator(&l));
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int i = 0; i < 4000; ++i) {
        const Cp_dbl3 q(u(rng), u(rng), 0);
        int want = -1;
        // The reference is a plain scan: the lowest-numbered valid triangle containing q.
        for (int t = 0; t < l.triangle_count && want < 0; ++t) {
            const Cp_dtri& d = l.triangles[t];
            if (props[static_cast<size_t>(t)].valid &&
                point_in_tri3p(&l.points[d.node1], &l.points[d.node2], &l.points[d.node3], &q,
                               &props[static_cast<size_t>(t)]))
                want = t;
        }
        // A copy, because the query writes the height into its point.
        Cp_dbl3 p = q;
        ASSERT_EQ(dtm_find_including_tri(&l, props.data(), &p), want);
    }
}

TEST(TinQueries, TriangleProperties)
{
    Cp_tri_list l;
    const Cp_dbl3 a(0, 0, 0), b(10, 0, 0), c(0, 10, 10), e(20, 20, 0);
    // Each add appends its own three points, so the four triangles have twelve nodes between them.
    l.add(&a, &b, &c);  // counter-clockwise
    l.add(&a, &c, &b);  // clockwise
    l.add(&a, &c, &c);  // two equal vertices: undetermined
    l.add(&a, &b, &e);
    // Beyond the twelve nodes, so this triangle must be refused without its points being read.
    l.triangles[3].node3 = 99;
    std::vector<_ortho_triangle_properties_> p(4);
    // One viewpoint above the triangles and one below, so the two facings should differ.
    const Cp_dbl3 views[2] = {Cp_dbl3(1, 1, 100), Cp_dbl3(1, 1, -100)};
    ASSERT_EQ(dtm_get_tri_properties(&l, p.data(), views), 1);
    EXPECT_EQ(p[0].valid, 1);
    EXPECT_EQ(p[0].rotation, 1);
    EXPECT_EQ(p[0].facing_first, 1);  // seen from above
    EXPECT_EQ(p[0].facing_second, -1);
    EXPECT_EQ(p[1].rotation, 0);
    EXPECT_EQ(p[1].facing_first, 1);  // the clockwise one faces up as well
    EXPECT_EQ(p[1].dx1, 0);
    // From a, the edges are (0, 10) and (10, 0): 0 * 0 - 10 * 10 = -100, negative for clockwise.
    EXPECT_EQ(p[1].determinant, -100);
    EXPECT_EQ(p[0].x_max, 10);
    EXPECT_EQ(p[2].valid, 0);
    EXPECT_EQ(p[2].rotation, 2);
    EXPECT_EQ(p[3].valid, 0);
    EXPECT_EQ(p[3].facing_first, -2);
    EXPECT_EQ(p[3].x_min, ZEL_UNSET);
    dtm_get_tri_properties(&l, p.data());
    // Without viewpoints both facings are -1, the same code as for a facet seen from behind.
    EXPECT_EQ(p[0].facing_first, -1);
    Cp_dbl3 q(2, 2, 0);
    // Triangles 0 and 1 cover the same ground; the first in the list wins. On their plane z equals
    // y, hence the height 2.
    EXPECT_EQ(dtm_find_including_tri(&l, p.data(), &q), 0);
    EXPECT_NEAR(q.z, 2, 1e-12);
}

TEST(TinQueries, NearestNodesAndHull)
{
    Cp_tri_list l;
    // m and m2 coincide, and become nodes 4 and 5 after a, b, c and d.
    const Cp_dbl3 a(0, 0, 0), b(10, 0, 0), c(0, 10, 0), d(10, 10, 0), m(5, 5, 0), m2(5, 5, 0);
    l.add(&a, &b, &c);
    l.add(&d, &m, &m2);
    double dist = -1;
    const Cp_dbl2 p(0.3, 0.4);
    EXPECT_EQ(dtm_find_closest_node2(&l, &p, 1, &dist), 0);
    EXPECT_DOUBLE_EQ(dist, 0.5);
    const Cp_dbl2 centre(5, 5.1);
    EXPECT_EQ(dtm_find_closest_node2(&l, &centre, 1, &dist), 5);  // of two equally near, the later
    const Cp_dbl3 high(0.3, 0.4, 2);
    // The node is 2 away in z, beyond a tolerance of 1 though near in plan; with 3 it is found, at
    // the root of 0.09 + 0.16 + 4.
    EXPECT_EQ(dtm_find_closest_node3(&l, &high, 1, &dist), -1);
    EXPECT_EQ(dtm_find_closest_node3(&l, &high, 3, &dist), 0);
    EXPECT_NEAR(dist, std::sqrt(4.25), 1e-12);
    ASSERT_EQ(pp_dtm_convex_hull(&l), 1);
    // The four corners; the two points at the centre are not on the hull.
    ASSERT_EQ(l.hull_count, 4);
    EXPECT_EQ(l.hull[0].x, 0);
    EXPECT_EQ(l.hull[0].y, 0);
    Cp_tri_list empty;
    // No points, no nearest node, however wide the tolerance.
    EXPECT_EQ(dtm_find_closest_node2(&empty, &p, 10, &dist), -1);
}

TEST(TinQueries, ValueTablesAndClasses)
{
    double t[4];
    // Four equal steps of 25: the table holds the upper bound of each class, so the lower limit 0
    // is not in it.
    ASSERT_EQ(dtm_index_set_value_table(0, 100, 4, t), 1);
    EXPECT_EQ(std::vector<double>(t, t + 4), (std::vector<double>{25, 50, 75, 100}));
    EXPECT_EQ(dtm_index_set_value_table(0, 100, 0, t), 0);
    const double classes[3] = {10, 20, 30};
    EXPECT_EQ(dtm_index_get_value_class(5, 3, classes), 0);
    // A value equal to a bound belongs to the class that the bound closes; a value above the last
    // bound, such as 99, stays in the last class.
    EXPECT_EQ(dtm_index_get_value_class(10, 3, classes), 0);
    EXPECT_EQ(dtm_index_get_value_class(25, 3, classes), 2);
    EXPECT_EQ(dtm_index_get_value_class(99, 3, classes), 2);
    // The undefined height is left out, and the rest in order are 1, 3, 5, 9; positions 0, 2 and 3
    // give the three values expected.
    const Cp_dbl3 pts[5] = {Cp_dbl3(0, 0, 5), Cp_dbl3(0, 0, 1), Cp_dbl3(0, 0, ZEL_UNSET), Cp_dbl3(0, 0, 3),
                            Cp_dbl3(0, 0, 9)};
    double q[3];
    ASSERT_EQ(dtm_index_set_value_table2(5, pts, 3, q), 1);
    EXPECT_EQ(std::vector<double>(q, q + 3), (std::vector<double>{1, 5, 9}));  // k = 0, 2, 4 -> clamped 3
    double one = -1;
    ASSERT_EQ(dtm_index_set_value_table2(5, pts, 1, &one), 1);
    // A single class takes the greatest height.
    EXPECT_EQ(one, 9);
    double kept = 42;
    const Cp_dbl3 none[1] = {Cp_dbl3(0, 0, ZEL_UNSET)};
    // With no defined height the call still succeeds and leaves the output as it was.
    EXPECT_EQ(dtm_index_set_value_table2(1, none, 1, &kept), 1);
    EXPECT_EQ(kept, 42);
    EXPECT_EQ(dtm_index_set_value_table2(5, pts, 0, q), 0);
}

}  // namespace
