// Contour levels, the crossing record and its update, a level on segments and triangles.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/dtm.h"

namespace {

std::vector<double> levels_of(double low, double high, double base, double interval)
{
    const int n = pp_contour_vals(low, high, base, interval, nullptr);
    std::vector<double> v(static_cast<size_t>(n));
    EXPECT_EQ(pp_contour_vals(low, high, base, interval, v.data()), n);
    return v;
}

TEST(ContourLevels, SeriesWithinTheRange)
{
    EXPECT_EQ(levels_of(3, 17, 0, 5), (std::vector<double>{5, 10, 15}));
    EXPECT_EQ(levels_of(5, 5, 0, 5), (std::vector<double>{5}));
    EXPECT_EQ(levels_of(6, 9, 0, 5), (std::vector<double>{}));
    EXPECT_EQ(levels_of(-7, 3, 2.5, 2.5), (std::vector<double>{-5, -2.5, 0, 2.5}));
    // b + s == b: the series has one level there, and the computation ends.
    EXPECT_EQ(levels_of(1e20, 1e20, 1e20, 1), (std::vector<double>{1e20}));
    const std::vector<double> coarse = levels_of(1e20 - 1e6, 1e20 + 1e6, 1e20, 1);
    EXPECT_LT(coarse.size(), 200u);  // the distinct doubles of the series, not two million
    for (size_t i = 1; i < coarse.size(); ++i) EXPECT_GT(coarse[i], coarse[i - 1]);
    EXPECT_EQ(pp_contour_vals(0, 1e300, 0, 1e-300, nullptr), 0);  // far too many: none

    _zel_lattice_contour_ rec;
    rec.base_level = 0;
    rec.interval = 5;
    ASSERT_EQ(pp_contour_vals(6, 9, &rec), 1);
    EXPECT_EQ(rec.level_count, 0);
    ASSERT_EQ(pp_contour_vals(3, 17, &rec), 1);
    ASSERT_EQ(rec.level_count, 3);
    rec.interval = 0;
    EXPECT_EQ(pp_contour_vals(0, 100, &rec), 0);
    EXPECT_EQ(rec.level_count, 3);  // unchanged
    EXPECT_EQ(rec.levels[2], 15);
    rec.interval = 1e-300;
    EXPECT_EQ(pp_contour_vals(0, 1e300, &rec), 51);
    std::free(rec.levels);
}

// A lattice of 3-D points: x = column, y = row, z from the table (-1 for undefined).
Cp_dbl3_mtx lattice(int rows, int columns, const std::vector<double>& z)
{
    Cp_dbl3_mtx m;
    m.alloc(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double v = z[static_cast<size_t>(r * columns + c)];
            m.points[r][c] = Cp_dbl3(c, r, v < 0 ? ZEL_UNSET : v);
        }
    zel_lattice_minimax(&m);
    return m;
}

TEST(ContourRecord, CrossingsOnEdges)
{
    // Row 0: 10 20 15;  row 1: 15 10 -;  levels 10 and 15 (range 10 ... 20, interval 5, base 0).
    Cp_dbl3_mtx m = lattice(2, 3, {10, 20, 15, 15, 10, -1});
    _zel_lattice_contour_ rec;
    rec.interval = 5;
    rec.mode = 2;
    ASSERT_EQ(zel_init_contour(&m, &rec), 1);
    ASSERT_EQ(rec.level_count, 3);  // 10, 15, 20
    const int k15 = 1;
    // 10 -> 20 at 15: halfway.
    EXPECT_EQ(rec.row_cross[k15][0][1].id, 1);
    EXPECT_DOUBLE_EQ(rec.row_cross[k15][0][1].x, 0.5);
    // 20 -> 15 at 15: the node on the level counts as above: no crossing.
    EXPECT_EQ(rec.row_cross[k15][0][2].id, 0);
    // 15 -> 10 at 15 (column 0, rows 0 -> 1 is 10 -> 15; row 1 is 15 -> 10): just beside the first node.
    EXPECT_EQ(rec.row_cross[k15][1][1].id, 1);
    EXPECT_NEAR(rec.row_cross[k15][1][1].x, 0, 1e-8);
    EXPECT_GT(rec.row_cross[k15][1][1].x, 0);
    // An undefined node: no crossing at any level.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rec.row_cross[k][1][2].id, 0);
        EXPECT_EQ(rec.column_cross[k][1][2].id, 0);
    }
    // Never computed: column 0 of the row crossings, row 0 of the column crossings.
    EXPECT_EQ(rec.row_cross[0][0][0].id, -1);
    EXPECT_EQ(rec.column_cross[0][0][1].id, -1);
    EXPECT_EQ(rec.row_loc_b[2][1][2].id, -1);
    EXPECT_EQ(rec.column_loc_a[0][1][1].x, static_cast<int>(ZEL_UNSET));
    EXPECT_EQ(pp_contour_release(&rec), 1);
    EXPECT_EQ(pp_contour_release(&rec), 2);
    m.release();
}

TEST(ContourRecord, RebuildTouchesOnlyTheNodesEdges)
{
    std::vector<double> z(16);
    for (int i = 0; i < 16; ++i) z[static_cast<size_t>(i)] = 1 + (i * 7) % 5;
    Cp_dbl3_mtx m = lattice(4, 4, z);
    _zel_lattice_contour_ rec;
    rec.interval = 1;
    rec.base_level = 0.5;
    EXPECT_EQ(zel_rebuild_contour(0, 0, &m, &rec), 2);
    ASSERT_EQ(zel_init_contour(&m, &rec), 1);
    // Mark every entry, change the corner node, rebuild: only its two edges change.
    for (int k = 0; k < rec.level_count; ++k)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) rec.row_cross[k][r][c].id = rec.column_cross[k][r][c].id = 7;
    m.points[0][0].z = 100;
    ASSERT_EQ(zel_rebuild_contour(0, 0, &m, &rec), 1);
    for (int k = 0; k < rec.level_count; ++k)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(rec.row_cross[k][r][c].id != 7, r == 0 && c == 1);
                EXPECT_EQ(rec.column_cross[k][r][c].id != 7, r == 1 && c == 0);
            }
    Cp_dbl3_mtx other = lattice(3, 4, std::vector<double>(12, 1.0));
    EXPECT_EQ(zel_rebuild_contour(1, 1, &other, &rec), 48);
    pp_contour_release(&rec);
    m.release();
    other.release();
}

TEST(ContourGeometry, SegmentsAndTriangles)
{
    double out;
    EXPECT_EQ(ppo_coo_on_segment(10, 20, 0.0, 4.0, 15, &out), 1);
    EXPECT_EQ(out, 2.0);
    EXPECT_EQ(ppo_coo_on_segment(10, 20, 0.0, 4.0, 25, &out), 0);
    EXPECT_EQ(out, ZEL_UNSET);
    EXPECT_EQ(ppo_coo_on_segment(10, 10, 0.0, 4.0, 10, &out), 0);
    int iout;
    EXPECT_EQ(ppo_coo_on_segment(10, 20, 0, 3, 15, &iout), 1);
    EXPECT_EQ(iout, 1);  // 1.5 truncated
    Cp_dbl2 a(0, 0), b(10, 20), c;
    EXPECT_EQ(ppo_coo_on_segment2(0, 10, &a, &b, 2.5, &c), 1);
    EXPECT_EQ(c.x, 2.5);
    EXPECT_EQ(c.y, 5);

    // A steep segment: the point at the level lies on it, not beyond p2.
    const Cp_dbl3 p1(0, 0, 0), p2(1, 0, 100);
    Cp_dbl3 x;
    ASSERT_EQ(segment_level_cross(&p1, &p2, 50, &x), 1);
    EXPECT_DOUBLE_EQ(x.x, 0.5);
    EXPECT_EQ(x.z, 50);
    EXPECT_EQ(segment_level_cross(&p1, &p2, 101, &x), 0);
    ASSERT_EQ(segment_level_cross(&p1, &p2, 100, &x), 1);
    EXPECT_EQ(x.x, 1);

    const Cp_dbl3 tri[3] = {Cp_dbl3(0, 0, 10), Cp_dbl3(10, 0, 20), Cp_dbl3(0, 10, 30)};
    Cp_dbl3 part[4];
    ASSERT_EQ(triangle_level_cross(tri, part, 15), 4);  // Q and R above
    EXPECT_EQ(part[0].x, 10);
    EXPECT_EQ(part[1].y, 10);
    EXPECT_DOUBLE_EQ(part[2].y, 2.5);  // X(R, P)
    EXPECT_DOUBLE_EQ(part[3].x, 5);    // X(Q, P)
    EXPECT_EQ(triangle_level_cross(tri, part, 5), 3);
    EXPECT_EQ(triangle_level_cross(tri, part, 35), 0);
    ASSERT_EQ(triangle_level_cross(tri, part, 25), 3);  // R only
    EXPECT_EQ(part[0].z, 30);
    EXPECT_DOUBLE_EQ(part[1].y, 7.5);  // X(R, P)
}

}  // namespace
