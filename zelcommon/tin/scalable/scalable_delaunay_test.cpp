/*
 * Checks the incremental Delaunay builder on random, degenerate and repeated input. The first test
 * sends a table of small point sets through one helper, which frames them in a fixed rectangle,
 * builds the mesh, tests its links and hands the triangles to the shared checker. The others look
 * at repeated locations and at whether insertion order and thread count leave the triangles
 * unchanged. In each point list the four rectangle corners come first, so inner points are
 * numbered from 4.
 */
#include "tin/scalable/scalable_delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

#include "tin_check.h"

namespace {

using zel_scalable::Xy;
using zel_scalable::XyList;

struct MeshCase {
    const char* name;
    XyList inner;     // points inside (or on) the rectangle [0,100] x [0,100]
    size_t on_sides;  // how many of them lie on the rectangle's sides
};

std::vector<Cp_dtri> AllTriangles(const zel_scalable::Mesh& m)
{
    std::vector<Cp_dtri> t;
    for (size_t i = 0; i < m.triangle_count(); ++i)
        t.emplace_back(static_cast<int32_t>(i), m.v(static_cast<int32_t>(i), 0), m.v(static_cast<int32_t>(i), 1),
                       m.v(static_cast<int32_t>(i), 2));
    return t;
}

// Returns an empty string when the mesh passes, otherwise a description of the first failure.
// Links are tested before geometry, so a broken link is reported without running the triangulation
// checker.
std::string Check(const MeshCase& c)
{
    // The order lower-left, upper-left, upper-right, lower-right is what BuildDelaunay requires of
    // its corners argument.
    XyList pts = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    pts.insert(pts.end(), c.inner.begin(), c.inner.end());
    const int32_t corners[4] = {0, 1, 2, 3};
    zel_scalable::Mesh m;
    zel_scalable::BuildDelaunay(pts, corners, {}, &m);
    // Adjacency must be symmetric.
    for (size_t t = 0; t < m.triangle_count(); ++t)
        for (int i = 0; i < 3; ++i) {
            const int32_t l = m.link(static_cast<int32_t>(t), i);
            if (l < 0) continue;
            // Following a link and reading the link found there must lead back to the start. For t
            // = 5, i = 2 the neighbour has to store 4 * 5 + 2 = 22, which unpacks as 22 >> 2 = 5
            // and 22 & 3 = 2.
            if (m.link(l >> 2, l & 3) != static_cast<int32_t>(4 * t + i)) return "asymmetric adjacency";
        }
    std::vector<Cp_dbl2> p;
    for (const Xy& q : pts) p.emplace_back(0, q.x, q.y);
    zel_test::TinCheckOptions o;
    o.counter_clockwise = true;
    o.cover_hull = true;
    // Each point on a side splits one boundary edge in two, so the count grows by one per point.
    // The grid touching the sides has 4 * 19 = 76 such points, giving 80 edges, 20 a side.
    o.boundary_edges = 4 + c.on_sides;
    return zel_test::CheckTriangulation(p, AllTriangles(m), o);
}

TEST(ScalableDelaunay, GeneralAndDegenerateSetsGiveDelaunayTriangulations)
{
    std::mt19937_64 rng(1);
    // The range stops short of 0 and 100, so no random point lands on a side and on_sides stays 0.
    std::uniform_real_distribution<double> u(0.001, 99.999);
    std::vector<MeshCase> cases;
    {
        MeshCase c{"random", {}, 0};
        for (int i = 0; i < 600; ++i) c.inner.push_back({u(rng), u(rng)});
        cases.push_back(c);
    }
    {
        MeshCase c{"grid (all squares co-circular)", {}, 0};
        for (int i = 1; i < 25; ++i)
            for (int j = 1; j < 25; ++j) c.inner.push_back({i * 4.0, j * 4.0});
        cases.push_back(c);
    }
    {
        MeshCase c{"grid touching the sides", {}, 0};
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                if ((i == 0 || i == 20) && (j == 0 || j == 20)) continue;  // the corners
                c.inner.push_back({i * 5.0, j * 5.0});
                c.on_sides += (i == 0 || i == 20 || j == 0 || j == 20);
            }
        cases.push_back(c);
    }
    {
        // 16 lattice points on one circle (65^2 = 16^2 + 63^2 = ...), plus its centre.
        MeshCase c{"co-circular", {{50, 50}}, 0};
        const int reps[4][2] = {{16, 63}, {25, 60}, {33, 56}, {39, 52}};
        for (auto& r : reps)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    // The factor 0.7 shrinks the radius from 65 to 45.5, which keeps the circle
                    // inside the rectangle. Four pairs, four sign choices and the swapped
                    // coordinates make 32 points.
                    c.inner.push_back({50 + sx * r[0] * 0.7, 50 + sy * r[1] * 0.7});
                    c.inner.push_back({50 + sx * r[1] * 0.7, 50 + sy * r[0] * 0.7});
                }
        cases.push_back(c);
    }
    {
        MeshCase c{"collinear rows and a fan", {}, 0};
        for (int i = 1; i < 100; ++i) c.inner.push_back({i * 1.0, 50.0});
        // This line has slope 2.5 and, extended backwards, meets the row above at its point (50,
        // 50). It ends at (69.5, 98.75), still inside the rectangle.
        for (int i = 1; i < 40; ++i) c.inner.push_back({50.0 + i * 0.5, 50.0 + i * 1.25});
        c.inner.push_back({50.0, 99.0});
        cases.push_back(c);
    }
    {
        MeshCase c{"clustered with tiny separations", {}, 0};
        for (int i = 0; i < 300; ++i) {
            // The radius grows from 1e-9 to 3e-7 around (50, 50), where neighbouring doubles are
            // about 7e-15 apart, so the offsets survive the addition.
            const double a = u(rng) * 0.0628, r = 1e-9 * (1 + i);
            c.inner.push_back({50 + r * std::cos(a * 100), 50 + r * std::sin(a * 100)});
        }
        cases.push_back(c);
    }
    for (const MeshCase& c : cases) EXPECT_EQ(Check(c), "") << c.name;
}

TEST(ScalableDelaunay, RepeatedLocationsAreLeftOutAndRunsRepeat)
{
    XyList pts = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {3, 3}, {7, 2}, {3, 3}, {5, 8}, {7, 2}};
    const int32_t corners[4] = {0, 1, 2, 3};
    zel_scalable::Mesh a, b;
    zel_scalable::BuildDelaunay(pts, corners, {}, &a);
    zel_scalable::BuildDelaunay(pts, corners, {}, &b);
    // Compares the raw storage, so triangle numbering and links must repeat too, not just the set
    // of triangles.
    EXPECT_EQ(a.d, b.d);
    const auto vt = zel_scalable::VertexTriangles(a, pts.size());
    // Seven distinct locations with four on the boundary give 2 * 7 - 4 - 2 = 8 triangles.
    EXPECT_EQ(a.triangle_count(), 2u * 7 - 4 - 2);
    EXPECT_GE(vt[4], 0);
    // One of each repeated pair is a node, the other is not.
    EXPECT_NE(vt[4] >= 0, vt[6] >= 0);
    // Comparing two booleans for inequality is an exclusive or: exactly one index of the pair may
    // own a triangle.
    EXPECT_NE(vt[5] >= 0, vt[8] >= 0);
}

// The mesh's triangles as a set: each rotated to start at its lowest vertex, sorted.
std::vector<std::array<int32_t, 3>> TriangleSet(const zel_scalable::Mesh& m)
{
    std::vector<std::array<int32_t, 3>> set;
    for (size_t t = 0; t < m.triangle_count(); ++t) {
        std::array<int32_t, 3> v = {m.v(static_cast<int32_t>(t), 0), m.v(static_cast<int32_t>(t), 1),
                                    m.v(static_cast<int32_t>(t), 2)};
        // Rotating, unlike sorting the three vertices, keeps the orientation: (7, 2, 5) becomes
        // (2, 5, 7), while the reversed (7, 5, 2) becomes (2, 7, 5) and would not match.
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        set.push_back(v);
    }
    std::sort(set.begin(), set.end());
    return set;
}

TEST(ScalableDelaunay, OneTriangulationWhateverTheInsertionOrderAndThreads)
{
    // Co-circular points everywhere (a grid, a lattice subset, lattice circles) and a random
    // set, each large enough for several threads: inserted in index order by one thread, in
    // a shuffled order, and by 3 and by 16 threads at once (conflicts at the seams), the
    // triangles are the same, and Delaunay.
    std::mt19937_64 rng(7);
    std::vector<std::pair<const char*, XyList>> sets;
    {
        XyList g;
        for (int j = 0; j < 160; ++j)
            for (int i = 0; i < 150; ++i) g.push_back({i * 0.5, j * 0.5});
        sets.push_back({"grid", g});
    }
    {
        XyList l;
        std::uniform_int_distribution<int> c(0, 199);
        // Marks taken lattice cells so that all 24000 points are distinct; a repeat would be left
        // out of the mesh and upset the triangle count expected below.
        std::vector<bool> used(200 * 200);
        while (l.size() < 24000) {
            const int x = c(rng), y = c(rng);
            if (used[static_cast<size_t>(y) * 200 + x]) continue;
            used[static_cast<size_t>(y) * 200 + x] = true;
            l.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
        sets.push_back({"lattice subset", l});
    }
    {
        // Circles of radius 65 through 16 lattice points each, with their centres, on a grid.
        XyList c;
        const int reps[4][2] = {{16, 63}, {25, 60}, {33, 56}, {39, 52}};
        for (int cy = 0; cy < 40; ++cy)
            for (int cx = 0; cx < 40; ++cx) {
                // A spacing of 140 exceeds the diameter of 130, so neighbouring circles stay 10
                // apart. The coordinates are whole numbers, which doubles hold exactly, so the
                // points are truly co-circular.
                const double ox = cx * 140.0, oy = cy * 140.0;
                c.push_back({ox, oy});
                for (auto& r : reps)
                    for (int sx : {-1, 1})
                        for (int sy : {-1, 1}) {
                            c.push_back({ox + sx * r[0], oy + sy * r[1]});
                            c.push_back({ox + sx * r[1], oy + sy * r[0]});
                        }
            }
        sets.push_back({"lattice circles", c});
    }
    {
        XyList r;
        std::uniform_real_distribution<double> u(0, 1000);
        for (int i = 0; i < 25000; ++i) r.push_back({u(rng), u(rng)});
        sets.push_back({"random", r});
    }
    for (auto& [name, inner] : sets) {
        double lo = 0, hi = 0;
        for (const Xy& q : inner) lo = std::min({lo, q.x, q.y}), hi = std::max({hi, q.x, q.y});
        // The margin of 1 puts every inner point strictly inside, leaving the four corners as the
        // only boundary vertices.
        XyList pts = {{lo - 1, lo - 1}, {lo - 1, hi + 1}, {hi + 1, hi + 1}, {hi + 1, lo - 1}};
        pts.insert(pts.end(), inner.begin(), inner.end());
        const int32_t corners[4] = {0, 1, 2, 3};
        zel_scalable::Mesh alone, shuffled, three, sixteen;
        zel_scalable::BuildDelaunay(pts, corners, {}, &alone, 1);
        std::vector<int32_t> order(pts.size() - 4);
        // Starts at 4 to skip the corners. The list names every inner point, so the whole
        // insertion follows the shuffled order.
        std::iota(order.begin(), order.end(), 4);
        std::shuffle(order.begin(), order.end(), rng);
        zel_scalable::BuildDelaunay(pts, corners, order, &shuffled, 1);
        zel_scalable::BuildDelaunay(pts, corners, {}, &three, 3);
        zel_scalable::BuildDelaunay(pts, corners, {}, &sixteen, 16);
        const auto set = TriangleSet(alone);
        // The count for four boundary vertices: the grid has 24000 + 4 points, hence 2 * 24004 - 4
        // - 2 = 48002 triangles.
        EXPECT_EQ(set.size(), 2 * pts.size() - 4 - 2) << name;
        EXPECT_TRUE(set == TriangleSet(shuffled)) << name;
        EXPECT_TRUE(set == TriangleSet(three)) << name;
        EXPECT_TRUE(set == TriangleSet(sixteen)) << name;
        std::vector<Cp_dbl2> p;
        for (const Xy& q : pts) p.emplace_back(0, q.x, q.y);
        zel_test::TinCheckOptions o;
        o.counter_clockwise = true;
        o.cover_hull = true;
        // One full check is enough, since the comparisons above require the other three meshes to
        // have the same triangles.
        EXPECT_EQ(zel_test::CheckTriangulation(p, AllTriangles(sixteen), o), "") << name;
    }
}

}  // namespace
