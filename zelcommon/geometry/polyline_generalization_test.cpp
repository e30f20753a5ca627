/*
 * Checks the thinning of polylines on small hand-made lines, on random walks and against GEOS.
 * Vertex ids tie the result to the input: RandomWalk numbers vertices by index, so the dropped
 * ones between two kept ids can be found and measured. Generalized wraps the planar call and sizes
 * its output for the case that nothing is dropped.
 */
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geos_peer_testing.h"
#include "zelcommon/segments_polygons.h"

namespace {

std::vector<Cp_dbl2> Generalized(const std::vector<Cp_dbl2>& in, double tolerance)
{
    std::vector<Cp_dbl2> out(in.size());
    const int n = zel_generalize_polyline(static_cast<int>(in.size()), in.data(), out.data(), tolerance);
    // A result of -1 becomes an empty vector, which the size checks catch; cast directly, it would
    // ask resize for a huge length.
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

std::vector<Cp_dbl2> RandomWalk(int n, unsigned seed)
{
    // The seed fixes the engine's sequence, but normal_distribution may turn it into other steps
    // under another standard library, so the tests check relations and not fixed coordinates.
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<Cp_dbl2> v;
    // Far from the origin the steps are small against the coordinates, so rounding in the
    // differences is tested too.
    double x = 250000.0, y = 60000.0;
    for (int i = 0; i < n; ++i) {
        v.emplace_back(i, x, y);
        x += step(rng);
        y += step(rng);
    }
    return v;
}

TEST(GeneralizePolyline, KeepsWhatLiesBeyondTheTolerance)
{
    const std::vector<Cp_dbl2> bump = {{0, 0, 0}, {1, 1, 0.1}, {2, 2, 0}};
    EXPECT_EQ(Generalized(bump, 0.05).size(), 3u);
    const std::vector<Cp_dbl2> ends = Generalized(bump, 0.2);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].id, 0);
    EXPECT_EQ(ends[1].id, 2);
    // Vertices on the line (distance 0) never split, whatever the tolerance.
    const std::vector<Cp_dbl2> straight = {{5, 0, 0}, {6, 1, 0}, {7, 2, 0}, {8, 3, 0}};
    EXPECT_EQ(Generalized(straight, -1.0).size(), 2u);
    // Of two vertices equally far the first splits; the second lies 0.447 from (1, 1)-(3, 0).
    const std::vector<Cp_dbl2> twins = {{0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {3, 3, 0}};
    const std::vector<Cp_dbl2> kept = Generalized(twins, 0.5);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].id, 1);
    EXPECT_EQ(Generalized(twins, 0.4).size(), 4u);
    // A single vertex is both ends of its line at once and is kept.
    EXPECT_EQ(Generalized(std::vector<Cp_dbl2>(1, Cp_dbl2(4, 1, 1)), 1.0).size(), 1u);
    Cp_dbl2 none[1];
    EXPECT_EQ(zel_generalize_polyline(0, none, none, 1.0), -1);
}

// Every dropped vertex lies within the tolerance of the kept segment that spans it, also on long
// lines (no step limit ends the work early).
TEST(GeneralizePolyline, EveryDroppedVertexIsWithinTheTolerance)
{
    for (const int n : {300, 5000}) {
        const std::vector<Cp_dbl2> walk = RandomWalk(n, static_cast<unsigned>(n));
        const double tol = 2.0;
        const std::vector<Cp_dbl2> kept = Generalized(walk, tol);
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front().id, 0);
        EXPECT_EQ(kept.back().id, n - 1);
        for (std::size_t k = 1; k < kept.size(); ++k) {
            ASSERT_LT(kept[k - 1].id, kept[k].id);
            // Measured to the segment and not to its endless line, as the thinning does: beyond an
            // end, the distance to that end counts.
            for (int i = kept[k - 1].id + 1; i < kept[k].id; ++i)
                ASSERT_LE(zel_point_segment_distance(&walk[i], &kept[k - 1], &kept[k]), tol) << "vertex " << i;
        }
    }
}

TEST(GeneralizePolylineAgainstGeos, SameKeptVerticesAsDouglasPeucker)
{
    geos_peer::Context geos;
    // The seed is n + tol cut to an integer (301, 304, 20003, 20025), so each case has its own
    // walk.
    for (const auto& [n, tol] : {std::pair{300, 1.0}, {300, 4.0}, {20000, 3.0}, {20000, 25.0}}) {
        SCOPED_TRACE(testing::Message() << n << " vertices, tolerance " << tol);
        const std::vector<Cp_dbl2> walk = RandomWalk(n, static_cast<unsigned>(n + tol));
        GEOSGeometry* line = geos.LineString(walk);
        GEOSGeometry* simple = GEOSSimplify_r(geos.get(), line, tol);
        ASSERT_NE(simple, nullptr);
        const std::vector<Cp_dbl2> expected = geos.Vertices(simple);
        GEOSGeom_destroy_r(geos.get(), simple);
        GEOSGeom_destroy_r(geos.get(), line);
        const std::vector<Cp_dbl2> kept = Generalized(walk, tol);
        // Thinning picks input vertices and computes no new ones, so the coordinates can be
        // compared for exact equality. Ids are left out because GEOS carries only coordinates.
        ASSERT_EQ(kept.size(), expected.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            ASSERT_EQ(kept[k].x, expected[k].x) << "kept vertex " << k;
            ASSERT_EQ(kept[k].y, expected[k].y) << "kept vertex " << k;
        }
    }
}

TEST(GeneralizePolyline3, KeepsIdsAndHeightsAndReports)
{
    const std::vector<Cp_dbl3> in = {{10, 0, 0, 5}, {11, 1, 0.1, 6}, {12, 2, 0, 7}, {13, 3, 3, 8}};
    std::vector<Cp_dbl3> out(in.size());
    testing::internal::CaptureStdout();
    // Distances ignore z. From (0, 0)-(3, 3) id 12 is farthest at 1.41 and splits the line; id 11,
    // at 0.64 before, is then only 0.1 from (0, 0)-(2, 0) and goes.
    const int n = zel_generalize_polyline3(4, in.data(), out.data(), 0.5);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[1].id, 12);
    EXPECT_EQ(out[1].z, 7);
    EXPECT_EQ(printed,
              "Vtx 4 -> 3 : Grain 0.500000.\n"
              "   0 :      0.00,      0.00,   5.00\n"
              "   1 :      2.00,      0.00,   7.00\n"
              "   2 :      3.00,      3.00,   8.00\n");
    EXPECT_EQ(zel_generalize_polyline3(0, in.data(), out.data(), 0.5), -1);
}

}  // namespace
