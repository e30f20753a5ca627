// Segment relations, crossings and circumcircles judged by CGAL's exact kernel.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include <algorithm>
#include <boost/variant/get.hpp>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "zelcommon/lines_planes.h"
#include "zelcommon/segments_polygons.h"
#include "zelcommon/triangle_primitives.h"

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;

// A double converts to the kernel's number type without rounding, so the verdict holds for the
// very coordinates our code receives.
K::Point_2 ToCgal(const Cp_dbl2& p) { return K::Point_2(p.x, p.y); }

// The verdict that Judge hands to Compare; x and y stay 0 when there is no crossing point.
struct Expected {
    int relation;
    double x = 0.0, y = 0.0;  // the exact crossing, rounded, for relation 1
};

// Our codes from exact answers: boxes apart 2; parallel (collinear too) 0; not meeting 2; meeting
// at an end point of either 3; else a crossing.
Expected Judge(const Cp_dbl2& p1, const Cp_dbl2& p2, const Cp_dbl2& p3, const Cp_dbl2& p4)
{
    // The comparisons are strict, so boxes that share just an edge go on to the exact tests. This
    // must come before the parallel test: (0,0)-(1,0) and (0,1)-(1,1) are parallel, yet 0 < 1 in y
    // makes them 2, not 0.
    if (std::max(p1.x, p2.x) < std::min(p3.x, p4.x) || std::max(p3.x, p4.x) < std::min(p1.x, p2.x) ||
        std::max(p1.y, p2.y) < std::min(p3.y, p4.y) || std::max(p3.y, p4.y) < std::min(p1.y, p2.y))
        return {2};
    const K::Segment_2 s(ToCgal(p1), ToCgal(p2)), t(ToCgal(p3), ToCgal(p4));
    // With parallel pairs gone, a collinear overlap can't reach the intersection below, whose
    // result is then a point or nothing.
    if (CGAL::parallel(s, t)) return {0};
    const auto x = CGAL::intersection(s, t);
    if (!x) return {2};
    const K::Point_2* point = boost::get<K::Point_2>(&*x);
    EXPECT_NE(point, nullptr);
    if (!point) return {-1};
    // The equality is exact: a crossing very close to an end still counts as 1, however small the
    // gap.
    for (const Cp_dbl2* e : {&p1, &p2, &p3, &p4})
        if (*point == ToCgal(*e)) return {3};
    return {1, CGAL::to_double(point->x()), CGAL::to_double(point->y())};
}

// Holds segments_intersect to the exact verdict, then its crossing point to a tolerance. A failed
// ASSERT leaves just this function, so callers must check HasFatalFailure themselves.
void Compare(const Cp_dbl2& p1, const Cp_dbl2& p2, const Cp_dbl2& p3, const Cp_dbl2& p4)
{
    const Expected e = Judge(p1, p2, p3, p4);
    Cp_dbl2 out;
    const int got = segments_intersect(&p1, &p2, &p3, &p4, &out);
    ASSERT_EQ(got, e.relation) << "(" << p1.x << "," << p1.y << ")-(" << p2.x << "," << p2.y << ") and (" << p3.x << ","
                               << p3.y << ")-(" << p4.x << "," << p4.y << ")";
    if (got != 1) return;
    // The crossing's error grows as the segments approach parallel.
    const double d1 = std::hypot(p2.x - p1.x, p2.y - p1.y), d2 = std::hypot(p4.x - p3.x, p4.y - p3.y);
    // Cross product of the directions over both lengths: for (2,2) and (2,-2) it is 8 / 8 = 1, a
    // right angle.
    const double sine = std::fabs((p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x)) / (d1 * d2);
    // Coordinates count as well as lengths, since rounding error follows their magnitude: at y
    // near 4100000 and a right angle the tolerance is about 4e-8.
    const double scale = std::max({std::fabs(p1.x), std::fabs(p1.y), std::fabs(p3.x), std::fabs(p3.y), d1, d2});
    const double tol = 1e-14 * scale / sine;
    EXPECT_NEAR(out.x, e.x, tol);
    EXPECT_NEAR(out.y, e.y, tol);
}

TEST(SegmentsAgainstCgal, GridSnappedPairsWithTheirDegenerateCases)
{
    // A 5 x 5 grid: collinear, overlapping, touching and shared ends are common. Multiples of
    // 0.25 keep the differences and products exact, as CGAL's are.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> g(0, 4);
    for (int i = 0; i < 20000; ++i) {
        Cp_dbl2 p[4];
        for (Cp_dbl2& q : p) q = Cp_dbl2(0, g(rng) * 0.25 + 100.0, g(rng) * 0.25 - 50.0);
        // A segment of no length has no direction, so the parallel test would mean nothing for it.
        if ((p[0].x == p[1].x && p[0].y == p[1].y) || (p[2].x == p[3].x && p[2].y == p[3].y)) continue;
        Compare(p[0], p[1], p[2], p[3]);
        if (HasFatalFailure()) return;
    }
}

TEST(SegmentsAgainstCgal, RandomPairsAndTheirCrossings)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        Cp_dbl2 p[4];
        // Offsets far larger than the spread of 1000 make the differences small against the
        // coordinates, which is where rounding shows.
        for (Cp_dbl2& q : p) q = Cp_dbl2(0, 530000.0 + u(rng), 4100000.0 + u(rng));
        Compare(p[0], p[1], p[2], p[3]);
        if (HasFatalFailure()) return;
    }
}

TEST(OuterCircleAgainstCgal, CentreAndRadiusOfRandomTriangles)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-500.0, 500.0);
    for (int i = 0; i < 5000; ++i) {
        const Cp_dbl2 a(0, 80000 + u(rng), -20000 + u(rng)), b(0, 80000 + u(rng), -20000 + u(rng)),
            c(0, 80000 + u(rng), -20000 + u(rng));
        const K::Point_2 ca = ToCgal(a), cb = ToCgal(b), cc = ToCgal(c);
        Cp_dbl2 centre(3, 0, 0);
        const double r = OuterCircle(&a, &b, &c, &centre);
        if (CGAL::collinear(ca, cb, cc)) {
            EXPECT_EQ(r, -1.0);
            continue;
        }
        const K::Point_2 m = CGAL::circumcenter(ca, cb, cc);
        const double mx = CGAL::to_double(m.x()), my = CGAL::to_double(m.y());
        // The exact kernel supplies the squared distance; the root is taken in double.
        const double exact_r = std::sqrt(CGAL::to_double(CGAL::squared_distance(m, ca)));
        // Relative to the circle: a thin triangle's circumcircle is large and its centre far.
        EXPECT_NEAR(centre.x, mx, 1e-9 * (std::fabs(mx) + exact_r));
        EXPECT_NEAR(centre.y, my, 1e-9 * (std::fabs(my) + exact_r));
        EXPECT_NEAR(r, exact_r, 1e-9 * exact_r);
        EXPECT_EQ(centre.id, 3);
    }
    // A right triangle has its circumcentre at the middle of the hypotenuse: (1, 1), at sqrt(2)
    // from each corner.
    const Cp_dbl2 p(0, 0), q(2, 0), s(0, 2), line(4, 0);
    Cp_dbl2 centre;
    EXPECT_NEAR(OuterCircle(&p, &q, &s, &centre), std::sqrt(2.0), 1e-15);
    EXPECT_DOUBLE_EQ(centre.x, 1.0);
    EXPECT_DOUBLE_EQ(centre.y, 1.0);
    EXPECT_EQ(OuterCircle(&p, &q, &line, &centre), -1.0);
}

// Grid points against grid triangles: on vertices, on edges, on the edges' lines beyond the
// triangle, inside and out; CGAL's exact bounded side judges.
TEST(PointInTriangleAgainstCgal, GridPointsAndTriangles)
{
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> g(0, 8);
    // Counts boundary hits, so the check at the end proves that the edge cases were really
    // exercised.
    int on_boundary = 0;
    for (int t = 0; t < 400; ++t) {
        // Small whole coordinates keep the products exact, so a point on an edge is exactly on it
        // in double too.
        const Cp_dbl3 a(g(rng), g(rng), 0), b(g(rng), g(rng), 0), c(g(rng), g(rng), 0);
        const K::Triangle_2 tri(K::Point_2(a.x, a.y), K::Point_2(b.x, b.y), K::Point_2(c.x, c.y));
        if (tri.is_degenerate()) continue;
        // One step beyond the 0 to 8 grid on each side, so every triangle also meets points
        // outside its box.
        for (int y = -1; y <= 9; ++y)
            for (int x = -1; x <= 9; ++x) {
                const Cp_dbl3 p(x, y, 0);
                const CGAL::Bounded_side side = tri.bounded_side(K::Point_2(x, y));
                on_boundary += side == CGAL::ON_BOUNDARY;
                ASSERT_EQ(point_in_tri3(&a, &b, &c, &p), side != CGAL::ON_UNBOUNDED_SIDE ? 1 : 0)
                    << "(" << x << ", " << y << ") in (" << a.x << "," << a.y << ") (" << b.x << "," << b.y << ") ("
                    << c.x << "," << c.y << ")";
            }
    }
    EXPECT_GT(on_boundary, 1000);
}

}  // namespace
