#include <gtest/gtest.h>

#include <cmath>

#include "matching/matching_testing.h"
#include "zelcommon/matching.h"

namespace {

using match_test::Chain;
using match_test::Results;
using match_test::segment;

// Three rows of one segment each, stepping north and rising; a second line holds a spare.
Results three_rows()
{
    return Results(
        {{segment(0, {0, 0, 10}, {10, 0, 12}), segment(1, {0, 1, 11}, {10, 1, 13}), segment(2, {0, 2, 12}, {9, 2, 14})},
         {segment(3, {-5, 0, 0}, {-1, 0, 0})}},
        {Chain{{0, 0}, {0, 1}, {0, 2}}});
}

TEST(ChainOutlines, ThreeMembersGiveStartsThenEndsBackwards)
{
    Results res = three_rows();
    _poly_line_set_ set;
    ASSERT_EQ(ap_results_to_pline_set(&res.r, &set), 1);
    ASSERT_EQ(set.count, 1);
    ASSERT_EQ(set.entries[0].count, 6);
    const double expect[6][3] = {{0, 0, 10}, {0, 1, 11}, {0, 2, 12}, {9, 2, 14}, {10, 1, 13}, {10, 0, 12}};
    for (int k = 0; k < 6; ++k) {
        const Cp_dbl3& p = set.entries[0].points[k];
        EXPECT_EQ(p.id, k);
        EXPECT_EQ(p.x, expect[k][0]);
        EXPECT_EQ(p.y, expect[k][1]);
        EXPECT_EQ(p.z, expect[k][2]);
    }
    EXPECT_EQ(pe_release_polyline_set(&set), 1);
    EXPECT_EQ(set.entries, nullptr);
    EXPECT_EQ(pe_release_polyline_set(&set), 1);  // twice is harmless
}

TEST(ChainOutlines, PointInTheOutline)
{
    Results res = three_rows();
    const _auto_poly_pair_& c = res.r.pairs[0];
    const struct {
        double x, y;
        int inside;
    } cases[] = {{5, 1, 1}, {0, 0, 1}, {9.5, 2, 0}, {9.5, 1.5, 1}, {-0.1, 1, 0}, {5, 2.01, 0}, {11, 0.5, 0}};
    for (const auto& t : cases) {
        const Cp_dbl2 p(t.x, t.y);
        EXPECT_EQ(point_in_interval(&p, c.count, c.first, c.second, &res.r), t.inside) << t.x << " " << t.y;
    }
    const Cp_dbl2 p(5, 1);
    EXPECT_EQ(point_in_interval(&p, 0, c.first, c.second, &res.r), 0);
}

TEST(ChainEdges, LengthAndExtent)
{
    Results res = three_rows();
    const _auto_poly_pair_& c = res.r.pairs[0];
    EXPECT_DOUBLE_EQ(interval_edge_size(c.count, c.second, c.first, &res.r, 0), 2 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(interval_edge_size(c.count, c.second, c.first, &res.r, 1), std::sqrt(2.0) + std::sqrt(3.0));
    EXPECT_EQ(interval_edge_size(1, c.second, c.first, &res.r, 0), 0.0);
    Cp_dbl3 lo, hi;
    ASSERT_EQ(interval_ground_range(&res.r, &lo, &hi), 1);
    EXPECT_EQ(lo.x, 0);  // the spare segment on line 1 is no chain member
    EXPECT_EQ(lo.y, 0);
    EXPECT_EQ(lo.z, 10);
    EXPECT_EQ(hi.x, 10);
    EXPECT_EQ(hi.y, 2);
    EXPECT_EQ(hi.z, 14);

    // Without any chain there is no first member: nothing is touched.
    Results empty({{segment(0, {1, 1, 1}, {2, 2, 2})}}, {});
    Cp_dbl3 untouched(7, 7, 7, 7);
    EXPECT_EQ(interval_ground_range(&empty.r, &untouched, &untouched), 0);
    EXPECT_EQ(untouched.x, 7);
}

TEST(ChainMembers, BadMembersAreRefusedWithNothingTouched)
{
    // A line beyond the lines, a position beyond its line, and negative ones.
    for (const Chain& bad : {Chain{{0, 0}, {2, 0}}, Chain{{0, 0}, {0, 3}}, Chain{{0, -1}, {0, 1}},
                             Chain{{-1, 0}, {0, 1}}, Chain{{0, 0}, {1, 1}}}) {
        Results res(
            {{segment(0, {0, 0, 0}, {1, 0, 0}), segment(1, {0, 1, 0}, {1, 1, 0}), segment(2, {0, 2, 0}, {1, 2, 0})},
             {segment(3, {0, 3, 0}, {1, 3, 0})}},
            {Chain{{0, 0}, {0, 1}}, bad});
        const _auto_poly_pair_& c = res.r.pairs[1];
        _poly_line_set_ set;
        set.count = 5;
        EXPECT_EQ(ap_results_to_pline_set(&res.r, &set), 48);
        EXPECT_EQ(set.count, 5);
        Cp_dbl3 lo(9, 9, 9, 9), hi = lo;
        EXPECT_EQ(interval_ground_range(&res.r, &lo, &hi), 48);
        EXPECT_EQ(lo.x, 9);
        EXPECT_EQ(interval_edge_size(c.count, c.second, c.first, &res.r, 0), 0.0);
        EXPECT_EQ(interval_edge_screening(c.count, c.second, c.first, &res.r, 0, 1.0, 0.1), -1);
        const Cp_dbl2 p(0.5, 0.5);
        EXPECT_EQ(point_in_interval(&p, c.count, c.first, c.second, &res.r), 0);
        _grid_dtm_head_ head{0, 3, 1, 1, 2, 4, -1};
        double values[8] = {5, 5, 5, 5, 5, 5, 5, 5};
        double* grid[4] = {values, values + 2, values + 4, values + 6};
        EXPECT_EQ(connected_intvs_ground_pix(&head, grid, &res.r), 48);
        EXPECT_EQ(values[0], 5);
    }
}

TEST(ChainEdges, ScreeningKeepsHeightsByCollectionPosition)
{
    // Six members along a straight west-east line; the third is not valid and is passed over.
    std::vector<_int_match_common_interval_> line;
    for (int k = 0; k < 6; ++k) line.push_back(segment(k == 2 ? -1 : 10 + k, {k * 1.0, 0, 100.0 + k}, {k * 1.0, 5, 0}));
    Results res({line}, {Chain{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}});
    const _auto_poly_pair_& c = res.r.pairs[0];
    // A straight edge generalises to its two ends: the first and the last collected points.
    ASSERT_EQ(interval_edge_screening(c.count, c.second, c.first, &res.r, 0, 0.5, 0.1), 2);
    const Cp_dbl3& a = res.at(0, 0).points[2];
    const Cp_dbl3& b = res.at(0, 1).points[2];
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.z, 100);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(b.x, 5);
    EXPECT_EQ(b.z, 105);  // the last collected point's height (collection position 4)
    for (int k = 2; k < 6; ++k) EXPECT_EQ(res.at(0, k).points[2].id, -1) << k;
    EXPECT_EQ(res.at(0, 3).points[2].x, 3);  // only the id tells a dropped point
    // The other edge is untouched.
    EXPECT_EQ(res.at(0, 4).points[3].y, 5);

    // Fewer than two valid members.
    Results lone({{segment(1, {0, 0, 0}, {1, 0, 0}), segment(-1, {0, 1, 0}, {1, 1, 0})}}, {Chain{{0, 0}, {0, 1}}});
    EXPECT_EQ(interval_edge_screening(2, lone.r.pairs[0].second, lone.r.pairs[0].first, &lone.r, 1, 0.5, 0.1), -1);
}

}  // namespace
