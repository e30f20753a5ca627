#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orientation/synthetic_project.h"
#include "zelcommon/matching.h"

namespace {

TEST(AdjustValueNstep, RoundsUpToThePyramidFactor)
{
    const struct {
        int v, nstep, expected;
    } cases[] = {
        {10, 4, 16},
        {3, 4, 8},
        {16, 4, 16},
        {17, 4, 24},
        {0, 1, 1},
        {7, 0, 7},
        {7, -3, 7},
        {-5, 3, 4},
        {5, 2, 6},
        {std::numeric_limits<int>::max(), 1, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max(), 2, -1},  // the next even value does not fit
        {1, 31, 1 << 30},
        {1, 32, -1},
        {1, 1000, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(pm_adjust_value_nstep(c.v, c.nstep), c.expected) << c.v << " " << c.nstep;
}

// A model whose rectified pair maps straight to the ground: (x, y) of the left point over the
// x-parallax, height cr over it.
struct FlatModel {
    C_mdl_info model;
    FlatModel()
    {
        EXPECT_EQ(model.func_clear(), 1);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) model.rectified_to_ground[r][c] = r == c;
        for (int r = 0; r < 3; ++r) model.absolute.transformation[r][3] = 0;
        model.cr = -150;
    }
    ~FlatModel() { model.func_release(); }
};

_zel_pmatch_params_ defaults(double lattice, int nstep)
{
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    p.lattice_size = lattice;
    p.nstep = nstep;
    return p;
}

TEST(PmatchPoints, HundredByHundredOnLattice20WithFourSteps)
{
    FlatModel m;
    _zel_pmatch_params_ p = defaults(20, 4);
    Cp_dbl2 lower[2] = {Cp_dbl2(0, 0), Cp_dbl2(-1, 0)}, upper[2] = {Cp_dbl2(100, 100), Cp_dbl2(99, 100)};
    ASSERT_EQ(zel_pmatch_points(1, lower, upper, &p, &m.model), 1);
    EXPECT_EQ(p.orig_nrows, 6);
    EXPECT_EQ(p.orig_ncols, 6);
    EXPECT_EQ(p.nrows, 9);
    EXPECT_EQ(p.ncols, 9);
    EXPECT_EQ(p.npoints, 81);
    const double ground[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.photo_left[i].id, i);
        EXPECT_EQ(p.ground_rect[i].x, ground[i][0]);
        EXPECT_EQ(p.ground_rect[i].y, ground[i][1]);
    }
    EXPECT_EQ(p.photo_right[1].x, 99);
    EXPECT_EQ(p.photo_right[3].y, 100);
    EXPECT_EQ(p.average_height, -150);

    // With flag 0 the record's own corners serve: a wider area on the same ground.
    p.photo_left[1].x = p.photo_left[2].x = 200;
    p.photo_right[1].x = p.photo_right[2].x = 199;
    ASSERT_EQ(zel_pmatch_points(0, nullptr, nullptr, &p, &m.model), 1);
    EXPECT_EQ(p.orig_ncols, 11);
    EXPECT_EQ(p.ncols, 17);
    EXPECT_EQ(p.npoints, 17 * 9);
}

TEST(PmatchPoints, RefusesGridsItCannotMake)
{
    FlatModel m;
    Cp_dbl2 lower[2] = {Cp_dbl2(0, 0), Cp_dbl2(-1, 0)}, upper[2] = {Cp_dbl2(100, 100), Cp_dbl2(99, 100)};
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Lattice sizes that are no positive number: refused before anything is touched.
    for (double lattice : {0.0, -20.0, nan, inf}) {
        _zel_pmatch_params_ p = defaults(lattice, 4);
        EXPECT_EQ(zel_pmatch_points(1, lower, upper, &p, &m.model), 2) << lattice;
        EXPECT_EQ(p.photo_left[0].id, -1);
        EXPECT_EQ(p.nrows, -1);
    }
    // Sides not longer than the lattice, or giving 3 points or fewer.
    for (double lattice : {100.0, 150.0, 34.0}) {
        _zel_pmatch_params_ p = defaults(lattice, 1);
        EXPECT_EQ(zel_pmatch_points(1, lower, upper, &p, &m.model), 2) << lattice;
        EXPECT_EQ(p.npoints, -1);
    }
    {
        // 100 / 33 gives 4 rows: rows pass, then the columns of a narrow area stop it.
        _zel_pmatch_params_ p = defaults(33, 1);
        Cp_dbl2 narrow[2] = {Cp_dbl2(60, 100), Cp_dbl2(59, 100)};
        EXPECT_EQ(zel_pmatch_points(1, lower, narrow, &p, &m.model), 2);
        EXPECT_EQ(p.orig_nrows, 4);
        EXPECT_EQ(p.nrows, 4);
        EXPECT_EQ(p.orig_ncols, 2);  // set before it is found too small
        EXPECT_EQ(p.ncols, -1);
    }
    {
        // Equal x in a pair: no ground point for that corner.
        _zel_pmatch_params_ p = defaults(20, 4);
        Cp_dbl2 flat[2] = {Cp_dbl2(0, 0), Cp_dbl2(0, 0)};
        EXPECT_EQ(zel_pmatch_points(1, flat, upper, &p, &m.model), 2);
        EXPECT_EQ(p.npoints, -1);
    }
    {
        // Counts beyond an int.
        _zel_pmatch_params_ p = defaults(1e-9, 4);
        EXPECT_EQ(zel_pmatch_points(1, lower, upper, &p, &m.model), 2);
        _zel_pmatch_params_ q = defaults(1e-4, 1);  // 1e6 x 1e6 points
        EXPECT_EQ(zel_pmatch_points(1, lower, upper, &q, &m.model), 2);
        EXPECT_EQ(q.orig_nrows, 1000001);
        EXPECT_EQ(q.npoints, -1);
    }
}

// On a loaded synthetic stereo model: corners 0 and 2 are the lower and upper pair, so their
// ground points are the truth's; the others are the model's own intersections of the mixed pairs.
TEST(PmatchPoints, SyntheticModelGivesTheGroundCorners)
{
    orient_test::PairSetup shape;
    shape.origin = Eigen::Vector3d(523417.25, 4182260.5, 310.0);
    shape.points = 20;
    zel_test::TempDir dir("zelpmatch");
    orient_test::SyntheticProject project;
    ASSERT_TRUE(orient_test::make_project(dir, shape, false, &project));
    struct Model {
        C_mdl_info m;
        ~Model() { m.func_release(); }
    } loaded;
    C_mdl_info& model = loaded.m;
    ASSERT_EQ(model.initialize_models(project.job.c_str(), "m1", "left", "right"), 1);
    // Corners across the flight as well as along it, so both sides of the area have a length.
    const Cp_dbl3 truth[2] = {Cp_dbl3(523117.25, 4182060.5, 305.0), Cp_dbl3(523307.25, 4182670.5, 330.0)};
    Cp_dbl2 lower[2], upper[2];
    Cp_dbl3 g0 = truth[0], g1 = truth[1];
    ASSERT_EQ(pp_ground_xyz_to_rctd_xy(&model, &g0, &lower[0], &lower[1]), 1);
    ASSERT_EQ(pp_ground_xyz_to_rctd_xy(&model, &g1, &upper[0], &upper[1]), 1);
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    p.lattice_size = 10;
    ASSERT_EQ(zel_pmatch_points(1, lower, upper, &p, &model), 1);
    double height = 0;
    for (int i = 0; i < 4; ++i) {
        const Cp_dbl3 g = pp_rctd_xy_to_ground_xyz(&model, &p.photo_left[i], &p.photo_right[i]);
        EXPECT_EQ(p.ground_rect[i].x, g.x);
        EXPECT_EQ(p.ground_rect[i].y, g.y);
        height += g.z;
    }
    EXPECT_DOUBLE_EQ(p.average_height, height / 4);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(p.ground_rect[2 * k].x, truth[k].x, 1e-6);
        EXPECT_NEAR(p.ground_rect[2 * k].y, truth[k].y, 1e-6);
    }
    const double d1 = std::hypot(p.ground_rect[1].x - p.ground_rect[0].x, p.ground_rect[1].y - p.ground_rect[0].y);
    const double d2 = std::hypot(p.ground_rect[3].x - p.ground_rect[0].x, p.ground_rect[3].y - p.ground_rect[0].y);
    EXPECT_EQ(p.orig_ncols, static_cast<int>(d1 / 10) + 1);
    EXPECT_EQ(p.orig_nrows, static_cast<int>(d2 / 10) + 1);
    EXPECT_EQ(p.ncols, pm_adjust_value_nstep(static_cast<int>(d1 / 10), 4) + 1);
    EXPECT_EQ(p.npoints, p.ncols * p.nrows);
    EXPECT_GT(p.nrows, 20);
    EXPECT_GT(p.ncols, 20);
}

TEST(PmatchPoints, SearchEntryPointsComputeNothing)
{
    Cp_int2 best(5, 6);
    EXPECT_EQ(pm_search_point(nullptr, 0, 0, nullptr, 0, 0, nullptr, &best, 0), 0.0);
    EXPECT_EQ(best.x, 5);
    EXPECT_EQ(pm_pyramid_pmatch(nullptr, nullptr, nullptr, nullptr, nullptr, &best), 0.0);
}

}  // namespace
