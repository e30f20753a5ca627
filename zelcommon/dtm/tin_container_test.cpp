// The TIN container: its derived tables against the search they stand for, their file, adding
// triangles, the box, and the triangle containing a point against a scan of the list.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/tin_testing.h"
#include "dtm/triangle_grid.h"
#include "projectfiles/tagged_test_encoder.h"
#include "test_files.h"
#include "zelcommon/dtm.h"
#include "zelcommon/triangle_primitives.h"

namespace {

// The tables as the quadratic search builds them, written from its description.
struct Tables {
    std::vector<int> e0, e1, t0, t1;  // edges
    std::vector<int> te[3], tn[3];    // triangles
};

Tables searched_tables(const Cp_tri_list& l)
{
    Tables r;
    const int n = l.triangle_count;
    for (int k = 0; k < 3; ++k) r.te[k].assign(static_cast<size_t>(n), -1), r.tn[k].assign(static_cast<size_t>(n), -1);
    for (int t = 0; t < n; ++t) {
        const int v[3] = {l.triangles[t].node1, l.triangles[t].node2, l.triangles[t].node3};
        for (int s = 0; s < 3; ++s) {
            const int a = std::min(v[s], v[(s + 1) % 3]), b = std::max(v[s], v[(s + 1) % 3]);
            size_t i = 0;
            while (i < r.e0.size() && !(r.e0[i] == a && r.e1[i] == b)) ++i;
            if (i < r.e0.size()) {
                r.t1[i] = t;
            } else {
                r.e0.push_back(a), r.e1.push_back(b), r.t0.push_back(t), r.t1.push_back(-1);
            }
        }
    }
    for (size_t i = 0; i < r.e0.size(); ++i)
        for (const int t : {r.t0[i], r.t1[i]}) {
            if (t < 0 || t >= n) continue;
            for (int k = 0; k < 3; ++k)
                if (r.te[k][static_cast<size_t>(t)] < 0) {
                    r.te[k][static_cast<size_t>(t)] = static_cast<int>(i);
                    break;
                }
        }
    for (int t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            const int e = r.te[k][static_cast<size_t>(t)];
            if (e < 0) continue;
            r.tn[k][static_cast<size_t>(t)] =
                r.t0[static_cast<size_t>(e)] == t ? r.t1[static_cast<size_t>(e)] : r.t0[static_cast<size_t>(e)];
        }
    return r;
}

void expect_tables(const Cp_tri_list& l, const Tables& want)
{
    ASSERT_EQ(l.edge_count, static_cast<int>(want.e0.size()));
    for (int i = 0; i < l.edge_count; ++i) {
        const size_t s = static_cast<size_t>(i);
        ASSERT_EQ(l.edge_nodes[0][i], want.e0[s]) << i;
        ASSERT_EQ(l.edge_nodes[1][i], want.e1[s]) << i;
        ASSERT_EQ(l.edge_triangles[0][i], want.t0[s]) << i;
        ASSERT_EQ(l.edge_triangles[1][i], want.t1[s]) << i;
    }
    for (int t = 0; t < l.triangle_count; ++t)
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(l.triangle_edges[k][t], want.te[k][static_cast<size_t>(t)]) << t;
            ASSERT_EQ(l.triangle_neighbours[k][t], want.tn[k][static_cast<size_t>(t)]) << t;
        }
}

void set_triangles(Cp_tri_list* l, int points, const std::vector<Cp_dtri>& tris)
{
    l->release();
    l->point_count = points;
    l->points = static_cast<Cp_dbl3*>(std::calloc(static_cast<size_t>(points) + 1, sizeof(Cp_dbl3)));
    for (int i = 0; i < points; ++i) l->points[i] = Cp_dbl3(i, i % 7, i / 7, 0);
    l->triangle_count = static_cast<int>(tris.size());
    l->triangles = static_cast<Cp_dtri*>(std::malloc((tris.size() + 1) * sizeof(Cp_dtri)));
    for (size_t t = 0; t < tris.size(); ++t) l->triangles[t] = tris[t];
}

TEST(TinContainer, TwoTrianglesShareOneEdge)
{
    Cp_tri_list l;
    set_triangles(&l, 4, {Cp_dtri(0, 0, 1, 2), Cp_dtri(1, 2, 1, 3)});
    ASSERT_EQ(l.set_extended(), 1);
    ASSERT_EQ(l.edge_count, 5);
    int shared = -1;
    for (int i = 0; i < 5; ++i)
        if (l.edge_triangles[1][i] >= 0) {
            EXPECT_EQ(shared, -1);
            shared = i;
        }
    ASSERT_GE(shared, 0);
    EXPECT_EQ(l.edge_nodes[0][shared], 1);
    EXPECT_EQ(l.edge_nodes[1][shared], 2);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(l.triangle_neighbours[k][t], l.triangle_edges[k][t] == shared ? 1 - t : -1);
}

// The hash gives the search's tables: on Delaunay TINs, and on lists with an edge of three triangles,
// triangles of equal nodes and node numbers out of range.
TEST(TinContainer, ExtendedTablesAreTheSearchsTables)
{
    Cp_tri_list l;
    for (const unsigned seed : {1u, 2u}) {
        dtm_test::fill_list(dtm_test::random_points(700, seed), &l);
        ASSERT_EQ(l.set_extended(), 1);
        expect_tables(l, searched_tables(l));
    }
    set_triangles(&l, 6,
                  {Cp_dtri(0, 0, 1, 2), Cp_dtri(1, 1, 0, 3), Cp_dtri(2, 0, 1, 4), Cp_dtri(3, 5, 5, 5),
                   Cp_dtri(4, 2, 2, 3), Cp_dtri(5, 9, -4, 1), Cp_dtri(6, 4, 1, 0)});
    ASSERT_EQ(l.set_extended(), 1);
    expect_tables(l, searched_tables(l));
    EXPECT_EQ(l.triangle_neighbours[2][3], -1);  // three equal nodes: a slot without an edge
    set_triangles(&l, 3, {});
    ASSERT_EQ(l.set_extended(), 1);
    EXPECT_EQ(l.edge_count, 0);
}

TEST(TinContainer, TablesFileRoundTripsAndRefusesWhatDoesNotFit)
{
    const zel_test::TempDir dir("tex");
    Cp_tri_list l;
    dtm_test::fill_list(dtm_test::random_points(200, 3), &l);
    ASSERT_EQ(l.set_extended(), 1);
    const Tables want = searched_tables(l);
    const std::string path = dir.file("a.tex");
    ASSERT_EQ(l.write(path.c_str()), 1);
    for (int32_t*& a : l.edge_nodes) std::free(a), a = nullptr;
    l.edge_count = -1;
    ASSERT_EQ(l.read(path.c_str()), 1);
    expect_tables(l, want);

    // The file's layout, from the format.
    const std::string bytes = zel_test::slurp(path);
    zeltest::TaggedEncoder e(false);
    e.header(2052).i32(25001).i32(l.triangle_count).i32(25002).i32(l.edge_count).i32(25003);
    for (int i = 0; i < l.edge_count; ++i)
        e.i32(l.edge_nodes[0][i]).i32(l.edge_nodes[1][i]).i32(l.edge_triangles[0][i]).i32(l.edge_triangles[1][i]);
    e.i32(25004);
    for (int t = 0; t < l.triangle_count; ++t) {
        for (int k = 0; k < 3; ++k) e.i32(l.triangle_edges[k][t]);
        for (int k = 0; k < 3; ++k) e.i32(l.triangle_neighbours[k][t]);
    }
    e.i32(9999);
    EXPECT_EQ(bytes, std::string(e.bytes().begin(), e.bytes().end()));

    // Another TIN's tables, or entries out of range: 48, and the list keeps its own.
    Cp_tri_list other;
    dtm_test::fill_list(dtm_test::random_points(150, 4), &other);
    ASSERT_EQ(other.set_extended(), 1);
    const Tables other_tables = searched_tables(other);
    EXPECT_EQ(other.read(path.c_str()), 48);
    expect_tables(other, other_tables);
    std::string bad = bytes;
    const size_t first_neighbour = bytes.size() - 4 - 6 * 4 * static_cast<size_t>(l.triangle_count) + 12;
    const int32_t wild = 1 << 20;
    bad.replace(first_neighbour, 4, reinterpret_cast<const char*>(&wild), 4);
    const std::string bad_path = dir.write("bad.tex", bad);
    EXPECT_EQ(l.read(bad_path.c_str()), 48);
    expect_tables(l, want);

    // Cut anywhere: a failure, never a crash.
    for (size_t n = 0; n < bytes.size(); n += 37) {
        const std::string cut = dir.write("cut.tex", bytes.substr(0, n));
        const int rc = l.read(cut.c_str());
        EXPECT_TRUE(rc == 40 || rc == 48) << n << ": " << rc;
    }
    zeltest::TaggedEncoder unknown(false);
    unknown.header(2052).i32(25099).i32(0).i32(9999);
    unknown.save(dir.file("unknown.tex"));
    EXPECT_EQ(l.read(dir.file("unknown.tex").c_str()), 47);
    zeltest::TaggedEncoder kind(false);
    kind.header(2051).i32(9999);
    kind.save(dir.file("kind.tex"));
    EXPECT_EQ(l.read(dir.file("kind.tex").c_str()), 44);
    EXPECT_EQ(l.read(dir.file("none.tex").c_str()), 42);
    EXPECT_EQ(l.write(dir.path().c_str()), 43);
    l.edge_count = -2;
    EXPECT_EQ(l.write(path.c_str()), 0);
}

TEST(TinContainer, AddGivesEachTriangleItsOwnPoints)
{
    Cp_tri_list l;
    for (int i = 0; i < 3; ++i) {
        const Cp_dbl3 a(i, 0, 1), b(i + 1, 0, 2), c(i, 1, 3);
        ASSERT_EQ(l.add(&a, &b, &c), 1);
    }
    EXPECT_EQ(l.point_count, 9);
    ASSERT_EQ(l.triangle_count, 3);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(l.triangles[t].id, t);
        EXPECT_EQ(l.triangles[t].node1, 3 * t);
        EXPECT_EQ(l.triangles[t].node3, 3 * t + 2);
        EXPECT_EQ(l.tri_orientation[t], 1);
    }
    l.extent();
    EXPECT_EQ(l.max_corner.x, 3);
    EXPECT_EQ(l.min_corner.z, 1);
    l.release();
    EXPECT_EQ(l.point_count, 0);
    l.extent();
    EXPECT_EQ(l.min_corner.x, ZEL_UNSET);
    EXPECT_EQ(l.max_corner.z, ZEL_UNSET);
}

// The first triangle in list order that takes the point, as a scan finds it.
int scan(const Cp_tri_list& l, const Cp_dbl3& p)
{
    for (int t = 0; t < l.triangle_count; ++t) {
        const Cp_dtri& d = l.triangles[t];
        const int n = l.point_count;
        if (d.node1 < 0 || d.node1 >= n || d.node2 < 0 || d.node2 >= n || d.node3 < 0 || d.node3 >= n) continue;
        if (point_in_tri3(&l.points[d.node1], &l.points[d.node2], &l.points[d.node3], &p)) return t;
    }
    return -1;
}

// Queries: random, on nodes, on edges, outside; the answer is the scan's, also on overlapping
// triangles and with nodes out of range, with and without the grid.
TEST(TinContainer, IncludingTriangleIsTheScansAnswer)
{
    // Uniform, clustered, and tangled: triangles of random nodes, overlapping everywhere (no TIN, but
    // a triangle file can hold it), which must not multiply the grid's cells.
    for (const int mode : {0, 1, 2}) {
        const bool clustered = mode == 1;
        Cp_tri_list l;
        dtm_test::fill_list(dtm_test::random_points(3000, 7, clustered), &l);
        if (mode == 2) {
            std::mt19937_64 pick(3);
            std::uniform_int_distribution<int> node(0, l.point_count - 1);
            for (int t = 0; t < l.triangle_count; ++t) l.triangles[t] = Cp_dtri(t, node(pick), node(pick), node(pick));
        }
        // Overlaps and bad nodes: a copy of an early triangle at the end, and a wild one.
        const int n = l.triangle_count;
        l.triangles = static_cast<Cp_dtri*>(std::realloc(l.triangles, (n + 3) * sizeof(Cp_dtri)));
        l.triangles[n] = l.triangles[5];
        l.triangles[n + 1] = Cp_dtri(n + 1, 0, 1, l.point_count);
        l.triangles[n + 2] = Cp_dtri(n + 2, 0, 1, 2);  // a big one over many others
        l.triangle_count = n + 3;
        ASSERT_TRUE(internal::build_locator(&l));
        ASSERT_NE(internal::locator_for(&l), nullptr);
        std::vector<Cp_dbl3> queries;
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> u(-50, 1050);
        for (int i = 0; i < 3000; ++i) queries.emplace_back(u(rng), u(rng), 0);
        for (int i = 0; i < l.point_count; i += 5) queries.push_back(l.points[i]);
        for (int t = 0; t < n; t += 3) {
            const Cp_dbl3 &a = l.points[l.triangles[t].node1], &b = l.points[l.triangles[t].node2];
            queries.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
        }
        for (const Cp_dbl3& q : queries) {
            const int want = scan(l, q);
            Cp_dbl3 p = q;
            ASSERT_EQ(l.including_tri(&p), want >= 0 ? 1 : 0);
            if (want < 0) continue;
            Cp_dbl3 z = q;
            const Cp_dtri& d = l.triangles[want];
            value_in_triangle(&l.points[d.node1], &l.points[d.node2], &l.points[d.node3], &z);
            EXPECT_EQ(p.z, z.z);
        }
        // A list changed since the grid was built is answered by the scan.
        l.triangle_count = n;
        const Cp_dbl3 q = l.points[l.triangles[n - 1].node1];
        Cp_dbl3 p = q;
        EXPECT_EQ(internal::locator_for(&l), nullptr);
        EXPECT_EQ(l.including_tri(&p), scan(l, q) >= 0 ? 1 : 0);
    }
}

TEST(TinContainer, UndefinedHeightsAndVerticalPlanes)
{
    Cp_tri_list l;
    const Cp_dbl3 a(0, 0, 10), b(10, 0, ZEL_UNSET), c(0, 10, 30);
    ASSERT_EQ(l.add(&a, &b, &c), 1);
    Cp_dbl3 p(1, 1, 5);
    EXPECT_EQ(l.including_tri(&p), 1);
    EXPECT_EQ(p.z, ZEL_UNSET);  // no interpolation of the unset marker
    Cp_dbl3 outside(20, 20, 5);
    EXPECT_EQ(l.including_tri(&outside), 0);
    EXPECT_EQ(outside.z, 5);

    CDT_Triangle3D vertical;
    const Cp_dbl3 v[3] = {Cp_dbl3(0, 0, 0), Cp_dbl3(10, 0, 0), Cp_dbl3(5, 0, 10)};
    vertical.Set(v);
    Cp_dbl3 q(5, 0, 77);
    EXPECT_EQ(vertical.ValueInTri(&q), 0);
    EXPECT_EQ(q.z, 77);
    CDT_Triangle3D t;
    const Cp_dbl3 corner(10, 10, 20);
    t.Set(&a, &c, &corner);
    const Cp_dbl3 on_edge(0, 5, 0), inside(5, 6, 0);
    Cp_dbl3 h(0, 5, 0);
    EXPECT_EQ(t.PointInTri(&on_edge), 1);
    EXPECT_EQ(t.PointInTri(&inside), 1);
    EXPECT_EQ(t.ValueInTri(&h), 1);
    EXPECT_EQ(h.z, 20);
    // On the line of the edge s1-s2 below s1, inside the box: not inside the triangle.
    CDT_Triangle3D slim;
    const Cp_dbl3 s0(0, 0, 0), s1(10, 1, 0), s2(10, 12, 0);
    slim.Set(&s0, &s1, &s2);
    const Cp_dbl3 extension(10, 0.5, 0), along(10, 6, 0);
    EXPECT_EQ(slim.PointInTri(&along), 1);
    EXPECT_EQ(slim.PointInTri(&extension), 0);
}

TEST(TinContainer, TriangleFromTheList)
{
    Cp_tri_list l;
    const Cp_dbl3 a(0, 0, 0), b(10, 0, 0), c(0, 10, 10), d(5, 5, 5);
    l.add(&a, &c, &b);  // clockwise
    l.add(&a, &b, &d);  // collinear? no: counter-clockwise
    const Cp_dbl3 e(0, 0, 0), f(1, 1, 1), g(2, 2, 2);
    l.add(&e, &f, &g);  // collinear
    CDT_Triangle3D t;
    const Cp_dbl3 refs[2] = {Cp_dbl3(1, 1, -100), Cp_dbl3(1, 1, 100)};
    ASSERT_EQ(t.get(&l, 0, refs), 1);
    EXPECT_EQ(t.valid, 1);
    EXPECT_EQ(t.orientation, 0);
    EXPECT_EQ(t.side_first, 1);  // below the facet
    EXPECT_EQ(t.side_second, -1);
    EXPECT_EQ(t.dx1, 0);  // list order: c - a
    EXPECT_EQ(t.x_max, 10);
    t.get(&l, 1, nullptr);
    EXPECT_EQ(t.side_first, -1);
    t.get(&l, 2, refs);
    EXPECT_EQ(t.valid, 0);
    EXPECT_EQ(t.orientation, 2);
    t.get(&l, 3, refs);
    EXPECT_EQ(t.valid, 0);
    EXPECT_EQ(t.side_first, -2);
    EXPECT_EQ(t.area2, ZEL_UNSET);
}

}  // namespace
