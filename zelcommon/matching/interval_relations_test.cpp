#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "orientation/synthetic_project.h"
#include "zelcommon/matching.h"

namespace {

_int_match_interval_ interval(int start, int end, int length)
{
    _int_match_interval_ i;
    i.values[0] = 99;  // not used
    i.values[1] = start;
    i.values[2] = end;
    i.values[3] = length;
    return i;
}

_int_match_parameters_ defaults()
{
    _int_match_parameters_ p;
    IntmatchParameters(&p);
    return p;
}

TEST(IntervalsRelation, TableAgainstTenToTwenty)
{
    const _int_match_interval_ a = interval(10, 20, 11);
    const struct {
        int s, e, l, relation, out;
    } cases[] = {
        {0, 5, 6, 1002, -7},     // before
        {0, 9, 10, 1002, -7},    // ends just before
        {21, 30, 10, 2002, -7},  // after
        {12, 18, 7, 4002, 4},    // a covers b
        {10, 15, 6, 4002, 5},    // ... from a's start
        {15, 20, 6, 4002, 5},    // ... to a's end
        {5, 15, 11, 5002, 5},    // b overlaps a's start
        {5, 10, 6, 5002, 0},     // ... by its last pixel
        {15, 25, 11, 6002, 5},   // b overlaps a's end
        {20, 25, 6, 6002, 0},    // ... by its first pixel
        {5, 25, 21, 3002, 10},   // b covers a
        {10, 20, 11, 3002, 0},   // identical: covering, the same run
        {5, 20, 16, 3002, 5},    // covering with one end shared
        {10, 25, 16, 3002, 5},
    };
    for (const auto& c : cases) {
        const _int_match_interval_ b = interval(c.s, c.e, c.l);
        int out = -7;
        EXPECT_EQ(IntervalsRelation(&a, &b, &out), c.relation) << c.s << ".." << c.e;
        EXPECT_EQ(out, c.out) << c.s << ".." << c.e;
    }
}

TEST(IntervalDuplication, OverlapRatioDecides)
{
    const _int_match_parameters_ p = defaults();
    ASSERT_EQ(p.d1337, 0.5);
    const _int_match_interval_ a = interval(10, 20, 11);
    const struct {
        _int_match_interval_ a, b;
        int expected;
    } cases[] = {
        {a, interval(12, 17, 6), 1},  // 6/11 inside
        {a, interval(12, 16, 5), 0},  // 5/11
        {interval(12, 17, 6), a, 1},  // b covers a: 6/11 the other way round
        {interval(12, 16, 5), a, 0},
        {a, interval(7, 16, 10), 1},   // overlaps the start by 6 of 10
        {a, interval(4, 16, 13), 0},   // 6 of 13
        {a, interval(14, 25, 12), 1},  // overlaps the end by 6 of 12
        {a, interval(16, 29, 14), 0},  // 4 of 14
        {a, interval(0, 5, 6), 0},     // apart
        {a, interval(25, 30, 6), 0},
        {interval(3, 3, 1), interval(3, 3, 1), 1},  // identical one-pixel runs
        {interval(3, 3, 0), interval(3, 3, 0), 0},  // no length: never the same run
        {a, interval(12, 17, -6), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntervalDuplication(&p, &c.a, &c.b), c.expected)
            << c.a.values[1] << ".." << c.a.values[2] << " / " << c.b.values[1] << ".." << c.b.values[2];
}

_int_match_common_interval_ pair(int id, double slope, double length)
{
    _int_match_common_interval_ c;
    ClearCommonInterval(&c);
    c.first = id;
    c.intervals[0] = interval(100, 120, 21);
    c.intervals[1] = interval(80, 100, 21);
    c.extras[0] = length;
    c.extras[1] = slope;
    return c;
}

TEST(ConnectInterval, EveryConditionMustHold)
{
    const _int_match_parameters_ p = defaults();
    const _int_match_common_interval_ base = pair(1, 0.1, 50);
    struct Case {
        const char* what;
        _int_match_common_interval_ q;
        int expected;
    };
    Case cases[] = {
        {"alike", pair(2, 0.1, 50), 1},
        {"follower not valid", pair(-1, 0.1, 50), 0},
        {"slope at the limit", pair(2, 0.1 + M_PI / 18 - 1e-12, 50), 1},
        {"slope beyond", pair(2, 0.1 + M_PI / 18 + 1e-9, 50), 0},
        {"length ratio 0.55", pair(2, 0.1, 50 / 0.55), 1},
        {"length ratio below", pair(2, 0.1, 50 / 0.549), 0},
        {"no length at all", pair(2, 0.1, 0), 0},
        {"left apart", pair(2, 0.1, 50), 0},
        {"right apart", pair(2, 0.1, 50), 0},
    };
    cases[7].q.intervals[0] = interval(130, 150, 21);
    cases[8].q.intervals[1] = interval(95, 120, 26);  // overlaps by 5 of 26
    for (const Case& c : cases) EXPECT_EQ(ConnectInterval(&p, &base, &c.q), c.expected) << c.what;
    // The length difference on its own: long segments within the ratio but 100 apart.
    _int_match_parameters_ strict = p;
    strict.d1334 = 99.0;
    const _int_match_common_interval_ long_p = pair(1, 0.1, 400), long_q = pair(2, 0.1, 500);
    EXPECT_EQ(ConnectInterval(&p, &long_p, &long_q), 1);
    EXPECT_EQ(ConnectInterval(&strict, &long_p, &long_q), 0);
}

// A matched pair on a loaded synthetic model, its rectified images described by legacy headers:
// the segment's ground ends project back onto the pixels they came from.
TEST(CommonIntervalModel, SegmentOfAMatchedPairOnTheSyntheticModel)
{
    orient_test::PairSetup shape;
    shape.origin = Eigen::Vector3d(523417.25, 4182260.5, 310.0);
    shape.points = 20;
    zel_test::TempDir dir("zelintv");
    orient_test::SyntheticProject project;
    ASSERT_TRUE(orient_test::make_project(dir, shape, false, &project));
    struct Model {
        C_mdl_info m;
        ~Model() { m.func_release(); }
    } loaded;
    C_mdl_info& model = loaded.m;
    ASSERT_EQ(model.initialize_models(project.job.c_str(), "m1", "left", "right"), 1);
    _old_brenn_image_header_ heads[2];
    std::memset(heads, 0, sizeof heads);
    for (int i = 0; i < 2; ++i) {
        const orient_test::ImageGeometry& g = project.rectified[i];
        heads[i] = {g.nrows, g.ncols, 0, g.ulmap_x, g.ulmap_y, g.dim_x, g.dim_y, {}, "RECT", {1, 0, 0, 0, 1, 0}};
    }
    // The rectified pair of a ground point gives the row and the right image's column.
    Cp_dbl3 g(523400.0, 4182250.0, 320.0);
    Cp_dbl2 l, r;
    ASSERT_EQ(pp_ground_xyz_to_rctd_xy(&model, &g, &l, &r), 1);
    const int row = static_cast<int>(std::lround((heads[0].ulmap_y - l.y) / heads[0].dim_y));
    const int lc = static_cast<int>(std::lround((l.x - heads[0].ulmap_x) / heads[0].dim_x));
    const int rc = static_cast<int>(std::lround((r.x - heads[1].ulmap_x) / heads[1].dim_x));
    const _int_match_parameters_ p = defaults();
    _int_match_common_interval_ e;
    ClearCommonInterval(&e);
    e.first = 4;
    e.intervals[0] = interval(lc, lc + 40, 41);
    e.intervals[1] = interval(rc, rc + 36, 37);  // another disparity at the end: a sloping segment
    ASSERT_EQ(CommonIntervalModel(&p, row, &model, heads, &e), 1);
    EXPECT_EQ(e.first, 4);
    const int columns[2][2] = {{lc, rc}, {lc + 40, rc + 36}};
    for (int end = 0; end < 2; ++end) {
        Cp_dbl3 ground = e.points[2 + end];
        EXPECT_EQ(ground.id, 0);
        Cp_dbl2 back_l, back_r;
        ASSERT_EQ(pp_ground_xyz_to_rctd_xy(&model, &ground, &back_l, &back_r), 1);
        EXPECT_NEAR((back_l.x - heads[0].ulmap_x) / heads[0].dim_x, columns[end][0], 1e-3);
        EXPECT_NEAR((back_r.x - heads[1].ulmap_x) / heads[1].dim_x, columns[end][1], 1e-3);
        EXPECT_NEAR((heads[0].ulmap_y - back_l.y) / heads[0].dim_y, row, 1e-3);
        EXPECT_TRUE(zel_is_present(e.points[end].z));  // the model point
    }
    const Cp_dbl3 &s = e.points[2], &t = e.points[3];
    const double length = std::hypot(t.x - s.x, t.y - s.y);
    EXPECT_DOUBLE_EQ(e.extras[0], length);
    EXPECT_DOUBLE_EQ(std::tan(e.extras[1]), (t.z - s.z) / length);
    EXPECT_NEAR(s.z, 320.0, 5.0);

    // The right end at the left end's place: no parallax, no segment, the entry no longer valid.
    _int_match_common_interval_ flat = e;
    flat.intervals[1] = interval(rc, lc + 40, 0);
    heads[1] = heads[0];
    flat.intervals[1].values[2] = lc + 40;
    EXPECT_EQ(CommonIntervalModel(&p, row, &model, heads, &flat), 0);
    EXPECT_EQ(flat.first, -1);
}

}  // namespace
