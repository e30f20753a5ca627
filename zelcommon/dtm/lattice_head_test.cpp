// The lattice frame, node positions, corners and values in memory.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "zelcommon/dtm.h"
#include "zelcommon/matching_files.h"

namespace {

// Checks the lattice's geometry and its values in memory, without any files. Several frame tests
// take their head from lattice_at(), which sets the angle and the side of the rows, and compare
// the positions with hand-derived ones or with those of a second function. Later tests turn to the
// plain grid, allocation and release, inclined rectangles, and the range and nearest point of a
// point matrix.
constexpr double kPi = 3.14159265358979323846;

// A lattice at angle theta (degrees) from (1000, 2000), rows at theta + row_turn degrees.
Cp_lattice_head lattice_at(double theta, double row_turn, int columns = 7, int rows = 5, double dx = 10, double dy = 4)
{
    const double t = theta * kPi / 180, r = (theta + row_turn) * kPi / 180;
    // The direction points lie 50 and 30 from the origin, unlike the spacings 10 and 4, so a frame
    // that took its scale from them would show.
    return Cp_lattice_head(1000, 2000, 1000 + 50 * std::cos(t), 2000 + 50 * std::sin(t), 1000 + 30 * std::cos(r),
                           2000 + 30 * std::sin(r), dx, dy, columns, rows);
}

TEST(LatticeFrame, ThirtyDegreesRoundTripsAndPlacesNodes)
{
    const Cp_lattice_head h = lattice_at(30, 90);
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> d(-500, 500);
    for (int i = 0; i < 100; ++i) {
        // Many of these positions are outside the 7 x 5 grid; the conversion itself knows no
        // bounds.
        const Cp_dbl2 p(1000 + d(rng), 2000 + d(rng));
        const Cp_dbl2 uv = h.xy_coo(&p);
        const Cp_dbl2 back = h.coo_xy(&uv);
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    const Cp_dbl2 o = h.loc_xy(0, 0);
    EXPECT_NEAR(o.x, 1000, 1e-12);
    EXPECT_NEAR(o.y, 2000, 1e-12);
    // Row 2, column 3 is 30 along the columns and 8 across them, to the left because the rows are
    // turned by +90 degrees.
    const Cp_dbl2 p = h.loc_xy(2, 3);
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    EXPECT_NEAR(p.x, 1000 + 3 * 10 * c - 2 * 4 * s, 1e-9);
    EXPECT_NEAR(p.y, 2000 + 3 * 10 * s + 2 * 4 * c, 1e-9);
}

// Rows advance towards the row-direction point in every function: for rows on either side of the
// columns, every node's planted position (row_coo, lattice_points) reads back as that node, and the
// frame's positions agree with the planted ones.
TEST(LatticeFrame, RowsRunTowardsTheRowPointOnEitherSide)
{
    for (const double theta : {0.0, 30.0, 200.0})
        for (const double turn : {90.0, -90.0}) {
            SCOPED_TRACE(testing::Message() << "theta " << theta << " rows at " << turn);
            Cp_lattice_head h = lattice_at(theta, turn);
            ASSERT_EQ(h.alloc(), 1);
            Cp_dbl3_mtx m;
            ASSERT_EQ(h.lattice_points(&m), 0);  // no value is defined yet
            std::vector<Cp_dbl2> row(static_cast<size_t>(h.columns));
            for (int r = 0; r < h.rows; ++r) {
                ASSERT_EQ(h.row_coo(r, row.data()), 1);
                for (int c = 0; c < h.columns; ++c) {
                    // The id 1 says that the position is inside; x is then the column and y the
                    // row.
                    const Cp_int2 at = h.xy_loc(&row[static_cast<size_t>(c)]);
                    EXPECT_EQ(at.id, 1);
                    EXPECT_EQ(at.x, c);
                    EXPECT_EQ(at.y, r);
                    const Cp_dbl2 frame = h.loc_xy(r, c);
                    EXPECT_NEAR(frame.x, row[static_cast<size_t>(c)].x, 1e-9);
                    EXPECT_NEAR(frame.y, row[static_cast<size_t>(c)].y, 1e-9);
                    EXPECT_NEAR(m.points[r][c].x, frame.x, 1e-9);
                    EXPECT_NEAR(m.points[r][c].y, frame.y, 1e-9);
                    // The ids run on from row to row: with seven columns, node (2, 3) has the id
                    // 17.
                    EXPECT_EQ(m.points[r][c].id, r * h.columns + c);
                }
            }
            m.release();
            h.release();
        }
}

TEST(LatticeFrame, NearestNodeAndItsId)
{
    const Cp_lattice_head h = lattice_at(0, 90);
    EXPECT_EQ(h.coo_loc(-0.4 * h.dx, 0).x, 0);
    // A position less than half a spacing outside still belongs to the border node. At 0.6 of a
    // spacing it does not, and the index -1 comes with the id 0.
    EXPECT_EQ(h.coo_loc(-0.4 * h.dx, 0).id, 1);
    EXPECT_EQ(h.coo_loc(-0.6 * h.dx, 0).x, -1);
    EXPECT_EQ(h.coo_loc(-0.6 * h.dx, 0).id, 0);
    EXPECT_EQ(h.coo_loc(1e300, 0).id, 0);  // beyond any index: outside, no overflow
    EXPECT_EQ(h.coo_loc(std::nan(""), 0).id, 0);
}

TEST(LatticeFrame, CornersAndExtent)
{
    const Cp_lattice_head h = lattice_at(30, -90, 7, 5, 10, 4);  // 70 x 20, rows to the lower right
    Cp_dbl2 k[4];
    ASSERT_EQ(h.lattice_corners(k), 1);
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    // The columns run 70 along (c, s) and the rows 20 along (s, -c). The corners go round from the
    // origin: end of the columns, opposite corner, end of the rows.
    const double want[4][2] = {{1000, 2000},
                               {1000 + 70 * c, 2000 + 70 * s},
                               {1000 + 70 * c + 20 * s, 2000 + 70 * s - 20 * c},
                               {1000 + 20 * s, 2000 - 20 * c}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k[i].id, i);
        EXPECT_NEAR(k[i].x, want[i][0], 1e-9);
        EXPECT_NEAR(k[i].y, want[i][1], 1e-9);
    }
    Cp_dbl2 lo, hi;
    ASSERT_EQ(h.data_extent(&lo, &hi), 1);
    // Each corner supplies one limit here: 0 the least x, 3 the least y, 2 the greatest x and 1
    // the greatest y.
    EXPECT_NEAR(lo.x, 1000, 1e-9);
    EXPECT_NEAR(lo.y, 2000 - 20 * c, 1e-9);
    EXPECT_NEAR(hi.x, 1000 + 70 * c + 20 * s, 1e-9);
    EXPECT_NEAR(hi.y, 2000 + 70 * s, 1e-9);
    // The column point is the origin itself, so there is no direction and no extent.
    Cp_lattice_head flat(0, 0, 0, 0, 0, 5, 1, 1, 3, 3);
    EXPECT_EQ(flat.data_extent(&lo, &hi), 0);
}

// A matching area's grid: its ground rectangle's far corner is the last node, rows running south.
TEST(LatticeFrame, FromPointMatchingParameters)
{
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    p.ground_rect[0] = Cp_dbl2(0, 100, 200);
    p.ground_rect[1] = Cp_dbl2(1, 300, 200);
    p.ground_rect[2] = Cp_dbl2(2, 300, 40);
    p.ground_rect[3] = Cp_dbl2(3, 100, 40);
    p.lattice_size = 20;
    // Both border nodes count: 200 / 20 + 1 = 11 columns and 160 / 20 + 1 = 9 rows.
    p.ncols = 11;
    p.nrows = 9;
    Cp_lattice_head h;
    h.from_zel_pmatch(&p);
    EXPECT_EQ(h.columns, 11);
    EXPECT_EQ(h.rows, 9);
    EXPECT_EQ(h.dx, 20);
    EXPECT_EQ(h.dy, 20);
    const Cp_dbl2 last = h.loc_xy(8, 10);
    EXPECT_NEAR(last.x, 300, 1e-9);
    EXPECT_NEAR(last.y, 40, 1e-9);
    const Cp_int2 at = h.xy_loc(120, 180);
    EXPECT_EQ(at.id, 1);
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(at.y, 1);
}

// Rows run south from the north-west node; the extent spans the south-west and north-east nodes.
TEST(PlainGrid, NodePositionsAndExtent)
{
    _grid_dtm_head_ h;
    h.origin_x = 500, h.origin_y = 900, h.pitch_x = 2, h.pitch_y = 3, h.ncols = 4, h.nrows = 3;
    // The arguments are id, column and row; the id 7 is handed on to the point.
    const Cp_int2 at(7, 3, 2);
    const Cp_dbl2 p = grid_loc_ground_coo(&at, &h);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.x, 506);
    EXPECT_EQ(p.y, 894);
    double rows[3][4] = {{1, 2, 3, 4}, {5, ZEL_UNSET, -7, 8}, {9, 10, 11, 12}};
    double* values[3] = {rows[0], rows[1], rows[2]};
    Cp_dbl3 lo, hi;
    // Eleven of the twelve heights are defined. The undefined one is left out of the range, so the
    // lowest is -7.
    EXPECT_EQ(grid_get_extent(&h, values, &lo, &hi), 11);
    EXPECT_EQ(lo.x, 500);
    EXPECT_EQ(lo.y, 894);
    EXPECT_EQ(hi.x, 506);
    EXPECT_EQ(hi.y, 900);
    EXPECT_EQ(lo.z, -7);
    EXPECT_EQ(hi.z, 12);
    for (double* r : values) std::fill(r, r + 4, ZEL_UNSET);
    EXPECT_EQ(grid_get_extent(&h, values, &lo, &hi), 0);
    // With nothing defined the low limit is above the high one, so the result 0 has to be checked
    // before they are used.
    EXPECT_EQ(lo.z, 99999999.0);
    EXPECT_EQ(hi.z, -99999999.0);
}

TEST(LatticeValues, AllocValidDataRelease)
{
    Cp_lattice_head h(0, 0, 1, 0, 0, 1, 1, 1, 3, 2);
    ASSERT_EQ(zel_alloc_lattice_dtm(&h), 1);
    EXPECT_EQ(h.valid(0, 0), 0);  // allocated values are undefined
    // Two rows of three columns: [1][2] is the last node, with the row as the first index.
    h.values[1][2] = 7.5;
    EXPECT_EQ(h.valid(1, 2), 1);
    EXPECT_EQ(h.data(1, 2), 7.5);
    EXPECT_EQ(h.data(2, 0), ZEL_UNSET);
    EXPECT_EQ(h.data(-1, 0), ZEL_UNSET);
    EXPECT_EQ(h.valid(0, 3), 0);
    EXPECT_EQ(zel_release_lattice_dtm(&h), 1);
    EXPECT_EQ(h.values, nullptr);
    EXPECT_EQ(h.rows, 0);
    EXPECT_EQ(h.alloc(), 0);  // no size any more
    // The same missing size that alloc() answers with a plain 0 has a code here.
    EXPECT_EQ(zel_alloc_lattice_dtm(&h), 48);
}

TEST(InclinedRectangle, CornersCentreExpansionAndPlanting)
{
    const Cp_dbl2 p0(10, 20), p1(20, 30), p2(0, 30);  // a square turned 45 degrees
    Cp_dbl2 k[4];
    // The width runs at 45 degrees and the height at 135. The height passed is half the distance
    // to p2, so lengths taken from the points instead of the arguments would show.
    const _zel_inclined_rectagle_ r = ppa_rectangle_corners(&p0, &p1, &p2, std::sqrt(200.0), std::sqrt(50.0), k);
    EXPECT_NEAR(r.width, std::sqrt(200.0), 1e-12);
    EXPECT_NEAR(r.height_angle, 3 * kPi / 4, 1e-12);
    Cp_dbl2 back[4];
    zel_inclined_rectangle_to_corners(back, &r);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].id, i);
        EXPECT_NEAR(back[i].x, k[i].x, 1e-9);
        EXPECT_NEAR(back[i].y, k[i].y, 1e-9);
    }
    const Cp_dbl2 centre = zel_inclined_rectangle_center(&r);
    // The centre halves either diagonal; this is the one from corner 1 to corner 3.
    EXPECT_NEAR(centre.x, (k[1].x + k[3].x) / 2, 1e-9);
    EXPECT_EQ(centre.id, 1);
    _zel_inclined_rectagle_ big;
    zel_expand_inclined_rectangle(&r, &big, 2);
    // Doubling about the centre moves the corner to centre + 2 * (p0 - centre), which is 2 * p0 -
    // centre.
    EXPECT_NEAR(big.corner.x, 2 * p0.x - centre.x, 1e-9);
    EXPECT_NEAR(big.width, 2 * r.width, 1e-12);
    EXPECT_EQ(big.width_angle, r.width_angle);

    Cp_dbl2 rows[3][4];
    Cp_dbl2* out[3] = {rows[0], rows[1], rows[2]};
    // Spacing 1 along the width and 2 along the height, three rows of four. Node (2, 3) is thus 3
    // along (u, u) and 4 along (-u, u) from the corner.
    ASSERT_EQ(zel_rice_planting(&r, 1, 2, 3, 4, out), 1);
    const double u = std::sqrt(0.5);
    EXPECT_NEAR(rows[2][3].x, 10 + 3 * u - 4 * u, 1e-9);
    EXPECT_NEAR(rows[2][3].y, 20 + 3 * u + 4 * u, 1e-9);
    EXPECT_EQ(rows[2][3].id, 3);

    // The first two points coincide, so the width has no direction, and the angle of the height is
    // given up with it.
    const _zel_inclined_rectagle_ flat = ppa_rectangle_corners(&p0, &p0, &p2, 1, 1, k);
    EXPECT_EQ(flat.width, ZEL_UNSET);
    EXPECT_EQ(flat.height_angle, ZEL_UNSET);
}

TEST(PointMatrix, RangeAndNearestPoint)
{
    Cp_dbl3_mtx m;
    ASSERT_EQ(m.alloc(2, 3), 1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) m.points[r][c] = Cp_dbl3(c * 10.0, r * 10.0, r * 3 + c);
    // This node had the greatest height, 5, so the maximum drops to the 4 of node (1, 1).
    m.points[1][2].z = ZEL_UNSET;
    EXPECT_EQ(zel_lattice_minimax(&m), 5);
    EXPECT_EQ(m.max.x, 20);  // over the defined points only
    EXPECT_EQ(m.max.z, 4);
    EXPECT_EQ(m.max.y, 10);
    const Cp_dbl2 p(10.5, 9);
    // The last argument limits the distance. Node (1, 1) at (10, 10) is about 1.12 away, so a
    // limit of 2 finds it and the limit of 1 below finds nothing.
    const Cp_int2 at = zel_lattice_closest2(&p, &m, 2);
    EXPECT_EQ(at.id, 1);
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(at.y, 1);
    const Cp_dbl2 equal(5, 0);  // equally near columns 0 and 1: the first stays
    EXPECT_EQ(zel_lattice_closest2(&equal, &m, 6).x, 0);
    EXPECT_EQ(zel_lattice_closest2(&p, &m, 1).id, 0);
    EXPECT_EQ(zel_release_dbl3_mtx(&m), 1);
    EXPECT_EQ(m.points, nullptr);
}

}  // namespace
