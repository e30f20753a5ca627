// Absolute orientation: both methods against a known similarity and Eigen's umeyama, the rulings on
// flat, few and collinear control, residuals by weight, and the whole pipeline from a synthetic
// pair to the exterior orientation of both photographs.
#include <Eigen/Geometry>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orientation/synthetic_pair.h"
#include "orientation/test_console.h"
#include "zelcommon/orientation.h"

namespace {

// Swallows messages for as long as the object lives. The destructor takes the sink out again even
// when an ASSERT leaves the test early.
struct Quiet {
    Quiet()
    {
        zel_set_orient_message_sink([](int, const char*, void*) {}, nullptr);
    }
    ~Quiet() { zel_set_orient_message_sink(nullptr, nullptr); }
};

// Weights default to 1, which makes a full point; tests pass 1, 1, 0 for plan alone and 0, 0, 1
// for height alone.
Cpp_gcp point(const std::string& name, double x, double y, double z, double wx = 1, double wy = 1, double wz = 1)
{
    Cpp_gcp p;
    // Cuts a name that is too long for the field and still ends it with a zero.
    std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
    p.x = x, p.y = y, p.z = z;
    p.weight_x = wx, p.weight_y = wy, p.weight_z = wz;
    return p;
}

// Owns both lists for one run. The constructor sizes them from the vectors before copying, and the
// destructor releases them.
struct Lists {
    Cpp_gcp_list model, ground;
    Lists(const std::vector<Cpp_gcp>& m, const std::vector<Cpp_gcp>& g)
        : model(static_cast<int>(m.size())), ground(static_cast<int>(g.size()))
    {
        std::copy(m.begin(), m.end(), model.items);
        std::copy(g.begin(), g.end(), ground.items);
    }
    ~Lists()
    {
        model.release_list();
        ground.release_list();
    }
};

// The records an absolute orientation fills, and a relative orientation of level cameras.
struct Absolute {
    _Relative_Ori relative;
    _orvane_absolute_orientation_params_ params;
    Cpp_absolute_results results;
    Absolute()
    {
        ClearRelativeParameters(&relative);
        // Identity rotations make the exterior rotation of each camera equal to the fitted R, so a
        // test can compare them directly.
        for (int i = 0; i < 3; ++i) relative.model_rotation_left[i][i] = relative.model_rotation_right[i][i] = 1.0;
        // A base of one model unit along x: the right station then lies at T plus the scale times
        // the first column of R.
        relative.centre_right[0] = 1.0;
        ClearAbsoluteOrientation(&params);
    }
    ~Absolute()
    {
        ReleaseRelativeParameters(&relative);
        ReleaseAbsoluteOrientation(&params);
        results.release_list();
    }
    // Hides the choice of method and passes ground before model, as both entry points expect. The
    // return value is their status code.
    int run(bool svd, Lists& l)
    {
        return svd ? abso_ori_svd_calc(&l.ground, &l.model, &relative, &params, &results)
                   : abso_ori_m43_start(&l.ground, &l.model, &relative, &params, &results);
    }
    // The transformation keeps the scale apart, so this block is compared with R without dividing
    // by anything.
    Eigen::Matrix3d rotation() const
    {
        Eigen::Matrix3d r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r(i, j) = params.transformation[i][j];
        return r;
    }
    Eigen::Vector3d translation() const
    {
        return {params.transformation[0][3], params.transformation[1][3], params.transformation[2][3]};
    }
};

// Model points and their ground points under G = s R m + T.
Lists similar(const std::vector<Eigen::Vector3d>& m, double s, const Eigen::Matrix3d& r, const Eigen::Vector3d& t)
{
    // Points get the default weights and so count as full control in both plan and height.
    std::vector<Cpp_gcp> mp, gp;
    for (size_t i = 0; i < m.size(); ++i) {
        const std::string name = "p" + std::to_string(i);
        const Eigen::Vector3d g = s * r * m[i] + t;
        mp.push_back(point(name, m[i].x(), m[i].y(), m[i].z()));
        gp.push_back(point(i % 2 ? name : "P" + std::to_string(i), g.x(), g.y(), g.z()));  // names in either case
    }
    return Lists(mp, gp);
}

// Four points that neither coincide nor lie on one line, so both methods have a unique answer.
// With scale 2 and a 30 degree turn, the right station's x should be 100 + 2 * cos 30 = 101.732.
TEST(AbsoluteOrientation, BothMethodsReproduceAKnownSimilarity)
{
    const Quiet quiet;
    const Eigen::Matrix3d r = orient_test::axis_rotation(2, 30 * M_PI / 180);
    const Eigen::Vector3d t(100, 200, 50);
    const std::vector<Eigen::Vector3d> m = {{0, 0, 0}, {10, 0, 1}, {0, 10, 2}, {10, 10, -1}};
    for (const bool svd : {false, true}) {
        SCOPED_TRACE(svd ? "svd" : "m43");
        Lists l = similar(m, 2.0, r, t);
        // A new record for each method, so that the second cannot pass on values left by the
        // first.
        Absolute a;
        // An assertion rather than an expectation, since the checks below read what a successful
        // run fills.
        ASSERT_EQ(a.run(svd, l), 1);
        EXPECT_NEAR(a.params.scale, 2.0, 1e-12);
        EXPECT_LT((a.rotation() - r).norm(), 1e-12);
        EXPECT_LT((a.translation() - t).norm(), 1e-10);
        EXPECT_EQ(a.params.computed, 1);
        EXPECT_EQ(a.results.method, svd ? ZEL_ABSOLUTE_SVD : ZEL_ABSOLUTE_M43);
        EXPECT_EQ(a.results.plan_count, 4);
        EXPECT_EQ(a.results.height_count, 4);
        // The control is exact, so the residuals show rounding and, for M43, what its iteration
        // leaves.
        EXPECT_LT(a.results.plan_rms, 1e-10);
        EXPECT_LT(a.results.height_max, 1e-10);
        // Level cameras: the stations are the transformed centres, the rotations R itself.
        EXPECT_NEAR(a.params.station_right[0], t.x() + 2 * r(0, 0), 1e-10);
        EXPECT_NEAR(a.params.angles_left[0], 30.0, 1e-9);  // kappa
    }
}

// On exact control both methods are Eigen's umeyama (least-squares similarity), at map-grid
// magnitudes and with tilts, with full and with flat control: SVD to rounding, M43 to what its
// convergence test (rotations of a round below 1e-7) leaves, under a millimetre here.
TEST(AbsoluteOrientation, ExactControlEqualsUmeyama)
{
    const Quiet quiet;
    // The fixed seed repeats the same cases on each run with a given standard library.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int round = 0; round < 12; ++round) {
        // Rounds 2, 5, 8 and 11 are flat, while the number of points cycles from 3 to 7: round 2
        // has five flat points, round 5 just three.
        const bool flat = round % 3 == 2;
        const int n = 3 + round % 5;
        std::vector<Eigen::Vector3d> m;
        // Heights lie between -1.35 and -1.05 when the control is not flat.
        for (int i = 0; i < n; ++i) m.emplace_back(u(rng), u(rng), flat ? -1.2 : -1.2 + 0.15 * u(rng));
        // A turn of up to 3 radians in plan but tilts of at most 0.05, since the height fit of M43
        // starts from a linear form for small tilts.
        const Eigen::Matrix3d r = orient_test::axis_rotation(2, 3 * u(rng)) *
                                  orient_test::axis_rotation(0, 0.05 * u(rng)) *
                                  orient_test::axis_rotation(1, 0.05 * u(rng));
        // Northings near 4,000,000 leave a double steps of about 5e-10, well inside the 1e-6
        // allowed for the SVD translation below.
        const Eigen::Vector3d t(500000 + 1000 * u(rng), 4000000 + 1000 * u(rng), 1500);
        const double s = 900 * (1 + 0.1 * u(rng));
        Eigen::Matrix3Xd src(3, n), dst(3, n);
        for (int i = 0; i < n; ++i) {
            src.col(i) = m[i];
            dst.col(i) = s * r * m[i] + t;
        }
        // The last argument asks for a scale, so the upper left block is the rotation times the
        // scale.
        const Eigen::Matrix4d peer = Eigen::umeyama(src, dst, true);
        // Each column of a scaled rotation has the scale as its length, so one column is enough to
        // recover it.
        const double peer_scale = peer.block<3, 3>(0, 0).col(0).norm();
        for (const bool svd : {false, true}) {
            SCOPED_TRACE((svd ? "svd, n " : "m43, n ") + std::to_string(n) + (flat ? " flat" : ""));
            Lists l = similar(m, s, r, t);
            Absolute a;
            ASSERT_EQ(a.run(svd, l), 1);
            const double tolerance = svd ? 1e-12 : 1e-8;
            // The tolerance is relative: at a scale near 900 it allows M43 about 9e-6.
            EXPECT_NEAR(a.params.scale, peer_scale, tolerance * s);
            EXPECT_LT((a.rotation() - peer.block<3, 3>(0, 0) / peer_scale).norm(), tolerance);
            const double metres = svd ? 1e-6 : 5e-4;
            EXPECT_LT((a.translation() - peer.block<3, 1>(0, 3)).norm(), metres);
            EXPECT_LT(a.results.plan_max, metres);
            EXPECT_LT(a.results.height_max, metres);
        }
    }
}

// Covers the refusals: -1 for too little control with either method, and -2 for collinear points
// with SVD.
TEST(AbsoluteOrientation, TooFewOrCollinearControl)
{
    const Quiet quiet;
    const Eigen::Matrix3d r = Eigen::Matrix3d::Identity();
    const Eigen::Vector3d t(10, 20, 30);
    {
        Lists two = similar({{0, 0, 0}, {1, 0, 0}}, 3.0, r, t);
        Absolute a;
        EXPECT_EQ(a.run(true, two), -1);
        // The run stops at the scale test, before params are touched, so the flag keeps its
        // cleared value.
        EXPECT_EQ(a.params.computed, 0);
    }
    {
        // Points on one line leave the turn about that line undetermined, although four of them
        // would be enough by count.
        Lists line = similar({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, 3.0, r, t);
        Absolute a;
        EXPECT_EQ(a.run(true, line), -2);
    }
    // M43: one planimetric and two height points; then plan enough but height short.
    std::vector<Cpp_gcp> m = {point("a", 0, 0, 0), point("b", 1, 0, 0), point("c", 0, 1, 0), point("d", 1, 1, 0.1)};
    // Point a counts for plan, b and c for height: one in plan and two in height, short of two and
    // three.
    std::vector<Cpp_gcp> g = {point("a", 0, 0, 0, 1, 1, 0), point("b", 1, 0, 0, 0, 0, 1), point("c", 0, 1, 0, 0, 0, 1)};
    {
        Lists l(m, g);
        Absolute a;
        EXPECT_EQ(a.run(false, l), -1);
    }
    // Points a, b and c now count for plan, but height has c and d alone.
    g = {point("a", 0, 0, 0, 1, 1, 0), point("b", 1, 0, 0, 1, 1, 0), point("c", 0, 1, 0, 1, 1, 1),
         point("d", 1, 1, 0.1, 0, 0, 1)};
    {
        Lists l(m, g);
        Absolute a;
        EXPECT_EQ(a.run(false, l), -1);  // three in plan, two in height
    }
    // On the ground side this would be the third height point, but its model partner is dropped,
    // so height stays at two.
    g.push_back(point("e", 5, 5, 0, 0, 0, 1));
    m.push_back(point("e", 5, 5, 0, 0, 1, 1));  // a model point with weight_x 0 takes no part
    {
        Lists l(m, g);
        Absolute a;
        EXPECT_EQ(a.run(false, l), -1);
    }
}

// Weights decide what a ground point contributes; points that take no part keep unset residuals.
TEST(AbsoluteOrientation, ResidualsFollowTheWeights)
{
    const Quiet quiet;
    const std::vector<Cpp_gcp> m = {point("a", 0, 0, 0),    point("b", 10, 0, 1), point("c", 0, 10, 2),
                                    point("d", 10, 10, -1), point("e", 5, 5, 0),  point("f", 3, 3, 3),
                                    point("g", 7, 2, 0)};
    // The four full points equal their model points, so the fit is the identity and each residual
    // below is simply ground minus model.
    const std::vector<Cpp_gcp> g = {point("a", 0, 0, 0),
                                    point("b", 10, 0, 1),
                                    point("c", 0, 10, 2),
                                    point("d", 10, 10, -1),
                                    point("e", 5.1, 5, 7, 1, 1, 0),
                                    point("f", 3, 3, 3.2, 0, 0, 1),
                                    point("g", 9, 9, 9, 1, 0, 1),
                                    point("h", 1, 1, 1)};
    Lists l(m, g);
    Absolute a;
    ASSERT_EQ(a.run(true, l), 1);  // the full points alone
    const Cpp_gcp_residual* res = a.results.gcp_res;
    // There is one entry per ground point, including g and h, which take no part.
    ASSERT_EQ(a.results.gcp_count, 8);
    EXPECT_STREQ(res[4].name, "e");
    // 5.1 - 5 = 0.1 in x. The 7 units of difference in height do not appear, as the weight of z is
    // 0.
    EXPECT_NEAR(res[4].dx, 0.1, 1e-9);
    EXPECT_EQ(res[4].dz, ZEL_UNSET);
    EXPECT_EQ(res[5].dx, ZEL_UNSET);
    EXPECT_NEAR(res[5].dz, 0.2, 1e-9);
    EXPECT_EQ(res[6].dx, ZEL_UNSET);  // weights (1, 0, 1): not used
    EXPECT_EQ(res[6].dz, ZEL_UNSET);
    EXPECT_EQ(res[7].dy, ZEL_UNSET);  // no model point of that name
    // The four full points and e.
    EXPECT_EQ(a.results.plan_count, 5);
    // The four full points and f.
    EXPECT_EQ(a.results.height_count, 5);
    EXPECT_NEAR(a.results.plan_max, 0.1, 1e-9);
    // The full points contribute 0 and f contributes 0.2 squared, so the mean is 0.04 / 5.
    EXPECT_NEAR(a.results.height_rms, std::sqrt(0.04 / 5), 1e-9);

    // No height point among the ground points: the height RMS stays -1 (no NaN).
    Lists plan({m[0], m[1]}, {point("a", 0, 0, 0, 1, 1, 0), point("b", 10, 0, 0, 1, 1, 0)});
    Cpp_absolute_results r;
    ASSERT_EQ(abso_ori_comp_residuals(&a.params, &plan.model, &plan.ground, &r), 1);
    EXPECT_EQ(r.height_rms, -1.0);
    EXPECT_EQ(r.height_max, -99999.9);
    EXPECT_EQ(r.plan_count, 2);
    // This record is not part of an Absolute, so its list is released by hand.
    r.release_list();
}

// The first three cases return constants and are compared exactly: the first two lie within 1e-7
// of 1 and -1, the third is outside the range. The last two differ in the sign of the sine alone.
TEST(AbsoluteOrientation, QuadrantCheck)
{
    EXPECT_EQ(abso_ori_chk_quad(1.0000000001, 0.5), 0.0);
    EXPECT_EQ(abso_ori_chk_quad(-0.99999999999, 0.5), M_PI);
    EXPECT_EQ(abso_ori_chk_quad(1.5, 0.0), 999.0);
    EXPECT_NEAR(abso_ori_chk_quad(0.5, -0.1), -M_PI / 3, 1e-15);
    EXPECT_NEAR(abso_ori_chk_quad(0.5, 0.1), M_PI / 3, 1e-15);
}

TEST(AbsoluteOrientation, TheMessagesGoThroughTheSink)
{
    // Collects the two streams separately, so the checks also fix which stream a message goes to.
    orient_test::Console console;
    // An identity rotation with scale 2 gives round numbers that can be matched as formatted text.
    Lists l = similar({{0, 0, 0}, {10, 0, 1}, {0, 10, 2}, {10, 10, -1}}, 2.0, Eigen::Matrix3d::Identity(),
                      Eigen::Vector3d(1, 2, 3));
    Absolute a;
    EXPECT_EQ(a.run(true, l), 1);
    const std::string& out = console.out;
    const std::string& err = console.err;
    EXPECT_NE(out.find("Actual Working List of MODEL & GROUND Coordinates."), std::string::npos);
    EXPECT_NE(out.find("Valid Control Points=   4\n"), std::string::npos);
    EXPECT_NE(out.find("computed scale=    2.00000.\n"), std::string::npos);
    EXPECT_NE(out.find("ROTM    1.0000    0.0000    0.0000 : ROTN"), std::string::npos);
    // The first row of R followed by the x of the translation; the scale of 2 does not show in it,
    // since it is kept apart.
    EXPECT_NE(err.find(std::string(48, '-') + "\nSVD AFFIN :      1.000      0.000      0.000      1.000 \n"),
              std::string::npos);
}

// From a synthetic pair through relative orientation to both photographs' exterior orientation.
TEST(AbsoluteOrientation, ThePipelineRecoversBothCameras)
{
    const Quiet quiet;
    orient_test::PairSetup shape;
    shape.origin = Eigen::Vector3d(523000, 4182000, 240);
    // Different focal lengths, so that swapping the two cameras somewhere along the chain would
    // show in the result.
    shape.focal_left = 0.153;
    shape.focal_right = 0.21;
    shape.points = 30;
    const orient_test::SyntheticPair p = orient_test::make_pair(shape);
    _orvane_camera_information_ lc, rc;
    lc.focal_length = p.left.focal;
    rc.focal_length = p.right.focal;
    Cp_list_dbl2 l, r, lo, ro;
    for (size_t i = 0; i < p.pairs.size(); ++i) {
        // Identifiers start at 1, and the lookup of the ground point further down subtracts that 1
        // again.
        l.add(static_cast<int>(i) + 1, p.pairs[i].xl, p.pairs[i].yl);
        r.add(static_cast<int>(i) + 1, p.pairs[i].xr, p.pairs[i].yr);
    }
    _Y_Parallax ypar;
    ASSERT_EQ(rela_init_points(l, r, &ypar, &lo, &ro), 1);
    Absolute a;
    int iterations = 0;
    ASSERT_EQ(rela_rltv_calc(lc, rc, lo, ro, &a.relative, &ypar, &iterations), 1);
    std::vector<_orvane_ground_control_point_> e(p.pairs.size());
    // Points into the vector's storage, so the vector must not grow or go away while this is in
    // use.
    _orvane_ground_control_points_ mp{static_cast<int32_t>(e.size()), e.data()};
    ASSERT_EQ(rela_get_model_coos(lc, rc, lo, ro, &mp, a.relative, ypar), static_cast<int>(e.size()));
    std::vector<Cpp_gcp> model, ground;
    for (size_t i = 0; i < e.size(); ++i) {
        const std::string name = "P" + std::to_string(e[i].id);
        model.push_back(point(name, e[i].x, e[i].y, e[i].z));
        // Found through the identifier instead of the position, so it does not depend on the order
        // of the model points.
        const Eigen::Vector3d& g = p.pairs[static_cast<size_t>(e[i].id) - 1].ground;
        // Four points serve as control. The remaining model points have no ground partner and take
        // no part in the fit.
        if (i < 4) ground.push_back(point(name, g.x(), g.y(), g.z()));
    }
    for (const bool svd : {false, true}) {
        SCOPED_TRACE(svd ? "svd" : "m43");
        Lists lists(model, ground);
        // Both methods use the same record, so the second run also exercises refilling params and
        // results that are already allocated.
        ASSERT_EQ(a.run(svd, lists), 1);
        // The relative model has a base of one unit, so the scale to the ground is the true length
        // of the base.
        EXPECT_NEAR(a.params.scale, p.base(), 1e-6);
        const double* sl = a.params.station_left;
        const double* sr = a.params.station_right;
        EXPECT_LT((Eigen::Vector3d(sl[0], sl[1], sl[2]) - p.left.centre).norm(), 1e-4);
        EXPECT_LT((Eigen::Vector3d(sr[0], sr[1], sr[2]) - p.right.centre).norm(), 1e-4);
        Eigen::Matrix3d ml, mr;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ml(i, j) = a.params.rotation_left[i][j];
                mr(i, j) = a.params.rotation_right[i][j];
            }
        // Checks the rotations apart from the stations, since a camera in the right place could
        // still point the wrong way.
        EXPECT_LT(orient_test::rotation_distance(ml, p.left.rotation), 1e-7);
        EXPECT_LT(orient_test::rotation_distance(mr, p.right.rotation), 1e-7);
    }
    // Absolute releases its own records; these lists and the parallax record belong to the test.
    for (Cp_list_dbl2* list : {&l, &r, &lo, &ro}) list->release();
    zel_release_yparallax(&ypar);
}

}  // namespace
