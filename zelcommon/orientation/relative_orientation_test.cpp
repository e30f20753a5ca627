// Relative orientation on synthetic pairs: the true relative rotation and base direction on exact
// data, OpenCV's essential-matrix pose at noise level, and the edges of the point handling.
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orientation/synthetic_pair.h"
#include "orientation/test_console.h"
#include "zelcommon/orientation.h"

namespace {

using orient_test::PairSetup;
using orient_test::SyntheticPair;

using orient_test::Console;

Eigen::Matrix3d mat(double** m)
{
    Eigen::Matrix3d e;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e(i, j) = m[i][j];
    return e;
}

// A relative orientation of a synthetic pair, with everything it owns.
struct Oriented {
    _orvane_camera_information_ left_camera, right_camera;
    Cp_list_dbl2 left, right;
    _Relative_Ori ori;
    _Y_Parallax ypar;
    int rc = 0, iterations = 0;

    explicit Oriented(const SyntheticPair& p, const std::vector<int>& ids = {})
    {
        left_camera.focal_length = p.left.focal;
        right_camera.focal_length = p.right.focal;
        Cp_list_dbl2 l, r;
        for (size_t i = 0; i < p.pairs.size(); ++i) {
            const int id = ids.empty() ? static_cast<int>(i) + 1 : ids[i];
            l.add(id, p.pairs[i].xl, p.pairs[i].yl);
            r.add(id, p.pairs[i].xr, p.pairs[i].yr);
        }
        rela_init_points(l, r, &ypar, &left, &right);
        l.release();
        r.release();
        ClearRelativeParameters(&ori);
    }
    int run()
    {
        rc = rela_rltv_calc(left_camera, right_camera, left, right, &ori, &ypar, &iterations);
        return rc;
    }
    ~Oriented()
    {
        left.release();
        right.release();
        ReleaseRelativeParameters(&ori);
        zel_release_yparallax(&ypar);
    }
};

void expect_truth(const SyntheticPair& p, Oriented& o, double tolerance)
{
    EXPECT_LT(orient_test::rotation_distance(mat(o.ori.model_rotation_right), p.model_rotation_right()), tolerance);
    const Eigen::Vector3d c(o.ori.centre_right[0], o.ori.centre_right[1], o.ori.centre_right[2]);
    EXPECT_LT((c - p.model_centre_right()).norm(), tolerance);
    EXPECT_LT((mat(o.ori.model_rotation_left) - Eigen::Matrix3d::Identity()).norm(), 1e-15);
    // The base runs along +x of the rectified frame and the points lie below the cameras.
    const Eigen::Vector3d b = mat(o.ori.rectification_left) * c;
    EXPECT_LT((b - Eigen::Vector3d::UnitX()).norm(), tolerance);
    EXPECT_EQ(o.ori.base_sign, 1.0);
    EXPECT_LT(o.ori.nominal_depth, 0.0);
}

struct ExactCase {
    const char* what;
    PairSetup shape;
};

ExactCase exact_case(const char* what, bool along_y, double relief, double fl, double fr, int points, double tilt,
                     unsigned seed)
{
    PairSetup s;
    s.along_y = along_y;
    s.relief = relief;
    s.focal_left = fl;
    s.focal_right = fr;
    s.points = points;
    s.tilt = tilt;
    s.seed = seed;
    return {what, s};
}

// Exact photo coordinates give the true relative rotation and base direction, whichever way the
// flight runs, with two focal lengths, on flat ground and with six points.
TEST(RelativeOrientation, ExactDataGivesTheTrueRotationAndBase)
{
    const ExactCase cases[] = {
        exact_case("along x", false, 0.1, 0.153, 0.153, 40, 0.03, 1),
        exact_case("along y", true, 0.1, 0.153, 0.153, 40, 0.03, 2),
        exact_case("two focal lengths, millimetres", false, 0.1, 152.8, 88.5, 30, 0.05, 3),
        exact_case("flat ground along y", true, 0.0, 0.153, 0.21, 25, 0.03, 4),
        exact_case("six points", false, 0.1, 0.153, 0.153, 6, 0.03, 5),
        exact_case("steep tilts", false, 0.1, 0.153, 0.153, 40, 0.12, 6),
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Console console;
        const SyntheticPair p = orient_test::make_pair(c.shape);
        Oriented o(p);
        ASSERT_EQ(o.run(), 1) << console.out << console.err;
        EXPECT_GE(o.iterations, 1);
        expect_truth(p, o, 1e-9);
        EXPECT_LT(o.ypar.rms, 1e-12 * c.shape.focal_left);
        EXPECT_NE(console.out.find("CONVERGED after"), std::string::npos);
    }
}

// With 1 micrometre of noise the pose agrees with OpenCV's (five-point essential matrix by least
// median of squares, and its cheirality test) within what the noise allows.
TEST(RelativeOrientation, NoisyDataAgreesWithOpenCvsPose)
{
    for (const bool along_y : {false, true}) {
        SCOPED_TRACE(along_y ? "along y" : "along x");
        PairSetup s;
        s.along_y = along_y;
        s.points = 60;
        s.noise = 1e-6;
        s.seed = 11 + along_y;
        const SyntheticPair p = orient_test::make_pair(s);
        const Console console;
        Oriented o(p);
        ASSERT_EQ(o.run(), 1);

        // OpenCV's cameras look along +z with y down: a ray (x, y, -f) of ours is (x / f, -y / f) there.
        std::vector<cv::Point2d> a, b;
        for (const auto& q : p.pairs) {
            a.emplace_back(q.xl / p.left.focal, -q.yl / p.left.focal);
            b.emplace_back(q.xr / p.right.focal, -q.yr / p.right.focal);
        }
        cv::Mat mask;
        const cv::Mat e = cv::findEssentialMat(a, b, 1.0, cv::Point2d(0, 0), cv::LMEDS, 0.999, 1e-4, mask);
        cv::Mat rc, tc;
        ASSERT_GT(cv::recoverPose(e, a, b, rc, tc, 1.0, cv::Point2d(0, 0), mask), 55);
        Eigen::Matrix3d r_cv;
        Eigen::Vector3d t_cv;
        for (int i = 0; i < 3; ++i) {
            t_cv(i) = tc.at<double>(i);
            for (int j = 0; j < 3; ++j) r_cv(i, j) = rc.at<double>(i, j);
        }
        // x2 = R x1 + t in OpenCV's frames; ours: x1 = M x2 + C.
        const Eigen::Matrix3d flip = Eigen::Vector3d(1, -1, -1).asDiagonal();
        const Eigen::Matrix3d m_cv = flip * r_cv.transpose() * flip;
        const Eigen::Vector3d c_cv = -(flip * r_cv.transpose() * t_cv).normalized();

        const Eigen::Matrix3d m = mat(o.ori.model_rotation_right);
        const Eigen::Vector3d c(o.ori.centre_right[0], o.ori.centre_right[1], o.ori.centre_right[2]);
        const double ours = orient_test::rotation_distance(m, p.model_rotation_right());
        const double theirs = orient_test::rotation_distance(m_cv, p.model_rotation_right());
        // 1 micrometre at 153 mm is 6.5e-6 rad a ray.
        EXPECT_LT(ours, 5e-5);
        EXPECT_LT(theirs, 1.5e-4);
        EXPECT_LT(orient_test::rotation_distance(m, m_cv), 1.5e-4);
        EXPECT_LT((c - p.model_centre_right()).norm(), 5e-5);
        EXPECT_LT((c - c_cv).norm(), 1.5e-4);
        // The y-parallaxes show the noise: about its size.
        EXPECT_GT(o.ypar.rms, 0.2e-6);
        EXPECT_LT(o.ypar.rms, 5e-6);
    }
}

TEST(RelativeOrientation, ModelCoordinatesAreInTheLeftCamerasFrame)
{
    const Console console;
    const SyntheticPair p = orient_test::make_pair(PairSetup{});
    Oriented o(p);
    ASSERT_EQ(o.run(), 1);
    std::vector<_orvane_ground_control_point_> entries(p.pairs.size());
    _orvane_ground_control_points_ out{static_cast<int32_t>(entries.size()), entries.data()};
    ASSERT_EQ(rela_get_model_coos(o.left_camera, o.right_camera, o.left, o.right, &out, o.ori, o.ypar),
              static_cast<int>(p.pairs.size()));
    for (size_t i = 0; i < p.pairs.size(); ++i) {
        const Eigen::Vector3d m(entries[i].x, entries[i].y, entries[i].z);
        EXPECT_LT((m - p.model_point(p.pairs[i].ground)).norm(), 1e-9) << i;
        EXPECT_EQ(entries[i].wx, 1.0);
    }
    // In the base frame the same points lie at the rectified depth around k.
    double b[3], yp;
    rela_get_mdl_coo(o.left.points[0].x, o.left.points[0].y, o.right.points[0].x, o.right.points[0].y, b, &yp,
                     p.left.focal, p.right.focal, o.ori);
    const Eigen::Vector3d expected = mat(o.ori.rectification_left) * p.model_point(p.pairs[0].ground);
    EXPECT_LT((Eigen::Vector3d(b[0], b[1], b[2]) - expected).norm(), 1e-9);
    EXPECT_LT(std::fabs(yp), 1e-12);
    // Parallel rays (zero x-parallax): nothing to intersect.
    _Relative_Ori level;
    ClearRelativeParameters(&level);
    for (int i = 0; i < 3; ++i) level.rectification_left[i][i] = level.rectification_right[i][i] = 1.0;
    rela_get_mdl_coo(0.01, 0.02, 0.01, 0.03, b, &yp, 0.153, 0.153, level);
    EXPECT_EQ(b[0], ZEL_UNSET);
    EXPECT_EQ(b[2], ZEL_UNSET);
    EXPECT_EQ(yp, ZEL_UNSET);
    ReleaseRelativeParameters(&level);
}

TEST(RelativeOrientation, PointsTakePartByTheirParallaxEntries)
{
    PairSetup s;
    s.points = 12;
    const SyntheticPair p = orient_test::make_pair(s);
    {
        const Console console;
        Oriented o(p);
        o.ypar.entries[3].id = -o.ypar.entries[3].id;
        o.ypar.entries[7].id = -7;
        ASSERT_EQ(o.run(), 1);
        EXPECT_EQ(o.ypar.entries[3].value, ZEL_YPARALLAX_UNUSED);
        EXPECT_EQ(o.ypar.entries[7].value, ZEL_YPARALLAX_UNUSED);
        EXPECT_LT(std::fabs(o.ypar.entries[4].value), 1e-12);
        expect_truth(p, o, 1e-9);
    }
    {
        Oriented o(p);
        for (int i = 5; i < 12; ++i) o.ypar.entries[i].id = -1;  // five left
        Console console;
        EXPECT_EQ(o.run(), -1);
        EXPECT_EQ(console.out, "");  // nothing computed
    }
    // Pairing by id: points of one list only are left out; five pairs are too few.
    Cp_list_dbl2 l, r, lo, ro;
    for (int i = 1; i <= 7; ++i) l.add(i, 0.001 * i, 0.0);
    for (int i = 3; i <= 9; ++i) r.add(i, 0.001 * i, 0.0);
    _Y_Parallax ypar;
    EXPECT_EQ(rela_init_points(l, r, &ypar, &lo, &ro), 0);
    ASSERT_EQ(ypar.count, 5);
    EXPECT_EQ(lo.count, 5);
    EXPECT_EQ(ro.points[0].id, 3);
    EXPECT_EQ(ypar.entries[4].id, 7);
    EXPECT_EQ(ypar.entries[4].value, ZEL_YPARALLAX_UNUSED);
    for (Cp_list_dbl2* list : {&l, &r, &lo, &ro}) list->release();
    zel_release_yparallax(&ypar);
}

TEST(RelativeOrientation, AngleAdjustAndClamp)
{
    double c = 0.5, s = 0.5, a = 7;
    int flag = 0;
    rela_angle_adjust(&c, &s, &a, &flag);
    EXPECT_EQ(flag, -11);
    EXPECT_EQ(a, 7.0);
    c = std::cos(200 * M_PI / 180);
    s = std::sin(200 * M_PI / 180);
    flag = 0;
    rela_angle_adjust(&c, &s, &a, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(a, -160 * M_PI / 180, 1e-12);
    c = 0.98;
    s = 0.1;  // near the circle: replaced by the cosine and sine of the angle found
    rela_angle_adjust(&c, &s, &a, &flag);
    EXPECT_NEAR(c * c + s * s, 1.0, 1e-15);
    EXPECT_EQ(rela_trnc_value(1.5), 1.0);
    EXPECT_EQ(rela_trnc_value(-3.0), -1.0);
    EXPECT_EQ(rela_trnc_value(0.25), 0.25);
}

}  // namespace
