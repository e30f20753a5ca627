// Interior orientation fits, and model <-> ground.
#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "orientation/test_matrix.h"
#include "zelcommon/orientation.h"

namespace {

using orient_test::Matrix;

// Fiducial marks of a scanned photograph: image coordinates (millimetres on the scanner, the
// photo turned a little and scaled a little differently in x and y) against calibrated ones.
TEST(AffineFit, ExactMarksGiveTheAffine)
{
    // Maps scanner coordinates to calibrated ones, the direction the fit is asked for; the last
    // column is the shift.
    const double truth[2][3] = {{0.99987, 0.01702, -112.9}, {-0.01696, 1.00021, 114.3}};
    const double calibrated[8][2] = {{-106, -106}, {106, 106}, {-106, 106}, {106, -106},
                                     {0, 110},     {0, -110},  {-110, 0},   {110, 0}};
    Cp_list_dbl2 source, target;
    Eigen::Matrix3d forward = Eigen::Matrix3d::Identity();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) forward(r, c) = truth[r][c];
    // The source points come from the calibrated ones through the inverse, so a fit from source to
    // target must return truth itself.
    const Eigen::Matrix3d inverse = forward.inverse();
    for (int i = 0; i < 8; ++i) {
        const Eigen::Vector3d img = inverse * Eigen::Vector3d(calibrated[i][0], calibrated[i][1], 1);
        source.add(i + 1, img.x(), img.y());
        // Id k stays tied to calibrated[k - 1] in both lists: i = 0 adds id 8 with calibrated[7].
        // Pairing by position would give a wrong affine.
        target.add(8 - i, calibrated[7 - i][0], calibrated[7 - i][1]);  // another order: paired by id
    }
    // Id 99 has no partner in target, so it must affect neither the centroid nor the equations.
    source.add(99, 5, 5);  // only in one list
    Matrix m(2, 3);
    double sigma = -1;
    ASSERT_EQ(pp_get_param_affin(&source, &target, m.get(), &sigma), 1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.at(r, c), truth[r][c], 1e-9 * std::fabs(truth[r][c])) << r << c;
    // Exact pairs leave rounding error as the whole residual.
    EXPECT_LT(sigma, 1e-11);

    // Four pairs are enough; three are not.
    Cp_list_dbl2 four_s, four_t;
    for (int i = 0; i < 4; ++i) {
        // The first four source points carry ids 1 to 4, the same ids given to four_t on the next
        // line.
        four_s.add(source.points[i]);
        four_t.add(i + 1, calibrated[i][0], calibrated[i][1]);
    }
    EXPECT_EQ(pp_get_inner_affin(&four_s, &four_t, m.get(), &sigma), 1);
    EXPECT_NEAR(m.at(1, 2), truth[1][2], 1e-9 * 114.3);
    // Lowering the count leaves the fourth point in the array, which is why the array call below
    // can still pass four.
    four_t.count = 3;
    EXPECT_EQ(pp_get_param_affin(&four_s, &four_t, m.get(), &sigma), 0);
    // The array form.
    ASSERT_EQ(pp_get_param_affin(4, four_s.points, four_t.points, m.get(), &sigma), 1);
    for (Cp_list_dbl2* l : {&source, &target, &four_s, &four_t}) l->release();
}

TEST(AffineFit, SigmaOfNoisyMarksAgainstEigen)
{
    // A fixed seed repeats the same noise on each run.
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0, 0.002);
    Cp_list_dbl2 s, t;
    // Eight points give two rows each; the columns follow the unknown order of the fit, with the
    // two shifts last.
    Eigen::MatrixXd a(16, 6);
    Eigen::VectorXd b(16);
    for (int i = 0; i < 8; ++i) {
        const double x = 20 + 30 * std::cos(i), y = -10 + 25 * std::sin(1.3 * i);
        const double X = 1.001 * x - 0.02 * y + 3 + noise(rng), Y = 0.019 * x + 0.998 * y - 7 + noise(rng);
        s.add(i, x, y);
        t.add(i, X, Y);
        a.row(2 * i) << x, y, 0, 0, 1, 0;
        a.row(2 * i + 1) << 0, 0, x, y, 0, 1;
        b(2 * i) = X;
        b(2 * i + 1) = Y;
    }
    // QR works on the design matrix itself, without normal equations and without moving to the
    // centroid, so it checks both of those steps independently.
    const Eigen::VectorXd p = a.colPivHouseholderQr().solve(b);
    Matrix m(2, 3);
    double sigma = 0;
    ASSERT_EQ(pp_get_param_affin(&s, &t, m.get(), &sigma), 1);
    EXPECT_NEAR(m.at(0, 0), p(0), 1e-12);
    EXPECT_NEAR(m.at(1, 1), p(3), 1e-12);
    // The shift is rebuilt from the centroid and the linear terms, so its tolerance is wider than
    // theirs.
    EXPECT_NEAR(m.at(0, 2), p(4), 1e-10);
    // Sixteen equations less six unknowns leave 10 degrees of freedom.
    EXPECT_NEAR(sigma, std::sqrt((a * p - b).squaredNorm() / 10), 1e-12);
    s.release();
    t.release();
}

// An exact polynomial gives its coefficients back, in millimetres and in metres.
TEST(RadialDistortion, ExactPolynomialAndSigma)
{
    // The same lens in two units: k1 has no dimension, while k3 goes with 1 / length squared and
    // grows a million times from millimetres to metres. This exercises the scaling by rmax.
    for (const double unit : {1.0, 0.001}) {
        SCOPED_TRACE(unit);
        // Coefficients of a wide-angle lens (micrometres of distortion at 150 mm).
        const double k1 = 2.1e-5, k3 = -3.4e-9 / (unit * unit), k5 = 1.7e-13 / std::pow(unit, 4),
                     k7 = -2.2e-18 / std::pow(unit, 6);
        std::vector<double> r, d;
        for (int i = 1; i <= 15; ++i) {
            const double x = 10.0 * i * unit;
            r.push_back(x);
            d.push_back(k1 * x + k3 * std::pow(x, 3) + k5 * std::pow(x, 5) + k7 * std::pow(x, 7));
        }
        double a1, a3, a5, a7, sigma = -1;
        ASSERT_EQ(zel_radial_distort(15, r.data(), d.data(), &a1, &a3, &a5, &a7, &sigma), 1);
        EXPECT_NEAR(a1, k1, 1e-9 * std::fabs(k1));
        EXPECT_NEAR(a3, k3, 1e-9 * std::fabs(k3));
        EXPECT_NEAR(a5, k5, 1e-8 * std::fabs(k5));
        EXPECT_NEAR(a7, k7, 1e-8 * std::fabs(k7));
        EXPECT_LT(sigma, 1e-15 * unit);
        // A disturbed sample: sigma is the root of the squared residuals over n - 4.
        d[7] += 1e-3 * unit;
        ASSERT_EQ(zel_radial_distort(15, r.data(), d.data(), &a1, &a3, &a5, &a7, &sigma), 1);
        double vv = 0;
        for (int i = 0; i < 15; ++i) {
            const double x = r[i];
            // Residuals are taken from the returned coefficients, so this checks sigma alone and
            // not the fit; 15 - 4 gives the 11 below.
            const double v = a1 * x + a3 * std::pow(x, 3) + a5 * std::pow(x, 5) + a7 * std::pow(x, 7) - d[i];
            vv += v * v;
        }
        EXPECT_NEAR(sigma, std::sqrt(vv / 11), 1e-12 * unit);
        EXPECT_GT(sigma, 1e-5 * unit);
        ASSERT_EQ(zel_radial_distort(4, r.data(), d.data(), &a1, &a3, &a5, &a7, &sigma), 1);
        EXPECT_EQ(sigma, 0.0);  // four samples, four coefficients
    }
    double zero = 0, k;
    // With a zero radius the function returns before writing any result, so one variable can stand
    // in for all five outputs.
    EXPECT_EQ(zel_radial_distort(1, &zero, &zero, &k, &k, &k, &k, &k), 0);
}

TEST(ModelGround, RoundTrip)
{
    _orvane_absolute_orientation_params_ params;
    ASSERT_EQ(ClearAbsoluteOrientation(&params), 1);
    // A product of two axis rotations is orthonormal, which the way back needs because it uses the
    // transpose as the inverse.
    const Eigen::Matrix3d r =
        (Eigen::AngleAxisd(0.7, Eigen::Vector3d::UnitZ()) * Eigen::AngleAxisd(0.02, Eigen::Vector3d::UnitX()))
            .toRotationMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) params.transformation[i][j] = r(i, j);
    params.transformation[0][3] = 523000;
    params.transformation[1][3] = 4182000;
    params.transformation[2][3] = 1700;
    params.scale = 912.5;
    Cp_dbl3 m(7, 0.3, -0.2, -1.6);
    Cp_dbl3 g = pp_model_to_ground_xyz(&m, &params);
    EXPECT_EQ(g.id, 7);
    // The scale acts on the rotated vector but not on the shift.
    const Eigen::Vector3d want = 912.5 * r * Eigen::Vector3d(0.3, -0.2, -1.6) + Eigen::Vector3d(523000, 4182000, 1700);
    EXPECT_NEAR(g.x, want.x(), 1e-9);
    EXPECT_NEAR(g.z, want.z(), 1e-9);
    const Cp_dbl3 back = pp_ground_to_model_xyz(&g, &params);
    // The way back does not carry the id: 7 goes in and 0 comes out.
    EXPECT_EQ(back.id, 0);
    // Doubles near 4182000 are about 4.7e-10 apart; divided by the scale 912.5 that is about
    // 5e-13, within the tolerance.
    EXPECT_NEAR(back.x, 0.3, 1e-12);
    EXPECT_NEAR(back.y, -0.2, 1e-12);
    EXPECT_NEAR(back.z, -1.6, 1e-12);
    ReleaseAbsoluteOrientation(&params);
}

}  // namespace
