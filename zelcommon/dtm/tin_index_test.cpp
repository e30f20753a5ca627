// The DTM index of a TIN: its geometry, its cells against the TIN's own point queries, undefined
// heights, its classes, range and extent.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/tin_testing.h"
#include "zelcommon/dtm.h"

namespace {

// Two triangles over (0, 0) - (100, 100) with heights x + 2 y.
void square(Cp_tri_list* l)
{
    const Cp_dbl3 p[4] = {{0, 0, 0, 0}, {1, 100, 0, 100}, {2, 100, 100, 300}, {3, 0, 100, 200}};
    l->release();
    l->add(&p[0], &p[1], &p[2]);
    l->add(&p[0], &p[2], &p[3]);
    l->extent();
}

TEST(TinIndex, TwoTrianglesOverASquare)
{
    Cp_tri_list l;
    square(&l);
    ASSERT_EQ(dtm_create_index_from_tin_data(&l), 1);
    const pp_dtm_index& ix = l.dtm_index;
    EXPECT_EQ(ix.nrows, 250);
    EXPECT_EQ(ix.ncols, 250);
    EXPECT_DOUBLE_EQ(ix.value1, 0.42);
    EXPECT_DOUBLE_EQ(ix.value2, -2.5);
    EXPECT_DOUBLE_EQ(ix.value3, -2.5);
    int inside = 0;
    for (int r = 0; r < 250; ++r)
        for (int c = 0; c < 250; ++c) {
            const Cp_int2 at(0, c, r);
            const Cp_dbl2 centre = dtm_index_loc_to_coo(&ix, &at);
            const Cp_int2 back = dtm_index_coo_to_loc(&ix, &centre);
            ASSERT_EQ(back.x, c);
            ASSERT_EQ(back.y, r);
            const bool in = centre.x >= 0 && centre.x <= 100 && centre.y >= 0 && centre.y <= 100;
            if (in) {
                ++inside;
                EXPECT_NEAR(ix.cells[r][c], centre.x + 2 * centre.y, 1e-4) << r << " " << c;
                EXPECT_GE(ix.value_index[r][c], 0);
            } else {
                EXPECT_EQ(ix.cells[r][c], -1e8f) << r << " " << c;
                EXPECT_EQ(ix.value_index[r][c], -1);
            }
        }
    EXPECT_EQ(inside, 238 * 238);  // centres -2.29 + 0.42 k in [0, 100]: k = 6 ... 243
    float lo, hi;
    ASSERT_EQ(dtm_index_set_value_range(&ix, &lo, &hi), 1);
    EXPECT_NEAR(lo, 0.23 * 3, 1e-4);  // at the first centre inside, (0.23, 0.23)
    Cp_dbl3 emin, emax;
    ASSERT_EQ(dtm_index_extent(&ix, &emin, &emax), 1);
    EXPECT_DOUBLE_EQ(emin.x, -2.5);
    EXPECT_NEAR(emax.x, 102.5, 1e-9);
    EXPECT_NEAR(emax.y, 102.5, 1e-9);
    EXPECT_EQ(emin.z, lo);
    EXPECT_EQ(emax.z, hi);
    EXPECT_NEAR(hi, 3 * 99.77, 1e-3);  // at the last, (99.77, 99.77)
}

// Triangles' ranges are clamped to the raster; an extent without size gets no index.
TEST(TinIndex, RangesAndRefusedExtents)
{
    Cp_tri_list l;
    square(&l);
    ASSERT_EQ(dtm_index_set_alloc_param(&l.min_corner, &l.max_corner, &l.dtm_index), 1);
    const Cp_dbl3 a(0, -1e9, -5, 0), b(1, 50, 1e9, 0), c(2, 10, 10, 0);
    int r0, r1, c0, c1;
    ASSERT_EQ(dtm_index_tri_range(&a, &b, &c, &l.dtm_index, &r0, &r1, &c0, &c1), 1);
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(r1, 249);
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(c1, static_cast<int>(std::floor((50 + 2.5) / 0.42)));
    const Cp_dbl3 nan(0, std::nan(""), std::nan(""), 0);
    ASSERT_EQ(dtm_index_tri_range(&nan, &nan, &nan, &l.dtm_index, &r0, &r1, &c0, &c1), 1);
    EXPECT_TRUE(r0 >= 0 && r1 < 250 && c0 >= 0 && c1 < 250);

    const Cp_dbl3 p(0, 5, 5, 1);
    for (const Cp_dbl3& q : {p, Cp_dbl3(0, 5, 5, 9), Cp_dbl3(0, std::nan(""), 5, 0)}) {
        EXPECT_EQ(dtm_index_set_alloc_param(&p, &q, &l.dtm_index), 48);
        EXPECT_EQ(l.dtm_index.cells, nullptr);
    }
    Cp_tri_list one;
    one.add(&p, &p, &p);
    one.extent();
    EXPECT_EQ(dtm_create_index_from_tin_data(&one), 48);
    EXPECT_EQ(dtm_create_index_from_data(&one, 211), 0);
    EXPECT_EQ(dtm_create_index_from_data(&one, 5), 5);
}

// Each cell holds the height that the TIN's point query gives at its centre, and no height where
// the query finds no triangle; a triangle with an undefined vertex height gives no cell a height.
TEST(TinIndex, CellsAreTheQueriesHeights)
{
    const std::vector<Cp_dbl3> nodes = dtm_test::random_points(3000, 41);
    Cp_tri_list l;
    dtm_test::fill_list(nodes, &l);
    l.points[17].z = ZEL_UNSET;
    ASSERT_EQ(dtm_create_index_from_tin_data(&l), 1);
    std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(l.triangle_count));
    ASSERT_EQ(dtm_get_tri_properties(&l, props.data()), 1);
    int defined = 0, undefined_inside = 0;
    for (int r = 0; r < 250; ++r)
        for (int c = 0; c < 250; ++c) {
            const Cp_int2 at(0, c, r);
            const Cp_dbl2 centre = dtm_index_loc_to_coo(&l.dtm_index, &at);
            Cp_dbl3 p(0, centre.x, centre.y, 0);
            const int t = dtm_find_including_tri(&l, props.data(), &p);
            const float v = l.dtm_index.cells[r][c];
            if (t < 0 || !zel_is_present(p.z)) {
                undefined_inside += t >= 0;
                EXPECT_FALSE(zel_is_present(v)) << r << " " << c;
                continue;
            }
            ++defined;
            EXPECT_NEAR(v, p.z, 1e-4) << r << " " << c;
        }
    EXPECT_GT(defined, 40000);
    EXPECT_GT(undefined_inside, 0);  // the cells around node 17
}

}  // namespace
