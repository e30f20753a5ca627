// The orientation's numerical kernel, judged by Eigen where a result is more than a table value.
#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orientation/test_console.h"
#include "orientation/test_matrix.h"
#include "zelcommon/orientation.h"

namespace {

using orient_test::Matrix;
// Checks matrix inversion, least squares, the Jacobi eigen-solver and the recovery of angles from
// rotation matrices. Small cases with known results fix the return codes and signs; seeded random
// inputs are then compared with Eigen or checked by rebuilding the input. to_eigen and from_eigen
// carry matrices between the test's row form and Eigen's. The product function composes its
// rotations from Eigen alone, so the angle tests don't rest on the code they judge.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

Eigen::MatrixXd to_eigen(const Matrix& m)
{
    Eigen::MatrixXd e(m.rows, m.cols);
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j) e(i, j) = m.at(i, j);
    return e;
}

Matrix from_eigen(const Eigen::MatrixXd& e)
{
    Matrix m(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j) m[i][j] = e(i, j);
    return m;
}

using orient_test::Console;

TEST(MtxInvers, DiagonalAndAZeroFirstPivot)
{
    Matrix a(2, 2, {2, 0, 0, 4});
    // The inverse replaces the argument. 1/2 and 1/4 are exact in binary, so the cells can be
    // compared without a tolerance.
    ASSERT_EQ(mtx_invers(a.get(), 2), 1);
    EXPECT_EQ(a.cells, (std::vector<double>{0.5, 0, 0, 0.25}));
    Matrix swap(2, 2, {0, 1, 1, 0});
    EXPECT_EQ(mtx_invers(swap.get(), 2), 0);  // invertible, but no pivot exchange
}

TEST(MtxInvers, RandomMatricesAgainstEigen)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n : {1, 3, 5, 9}) {
        // Assigning to a MatrixXd evaluates the expression once. Held as auto it would draw new
        // random numbers at every access.
        Eigen::MatrixXd e = Eigen::MatrixXd::NullaryExpr(n, n, [&] { return u(rng); });
        // The diagonal ends between n - 1 and n + 1, while the other entries of a row add up to at
        // most n - 1 in size. Such dominance suits an inversion that exchanges no pivots.
        e += n * Eigen::MatrixXd::Identity(n, n);  // diagonal pivots stay away from zero
        Matrix a = from_eigen(e);
        const Matrix kept(a);
        Matrix inv(n, n);
        ASSERT_EQ(pp_invers_mtx(a.get(), inv.get(), n), 1);
        EXPECT_EQ(a.cells, kept.cells);  // the source stays
        EXPECT_LT((to_eigen(inv) - e.inverse()).norm(), 1e-13 * n) << n;
        ASSERT_EQ(mtx_invers(a.get(), n), 1);
        // Exact equality is meant: the copying and the in-place inversion must agree to the last
        // digit, not merely within a tolerance.
        EXPECT_EQ(a.cells, inv.cells);
    }
    // A failed inversion still hands back the work matrix.
    Matrix singular(2, 2, {0, 1, 1, 0}), target(2, 2, {7, 7, 7, 7});
    EXPECT_EQ(pp_invers_mtx(singular.get(), target.get(), 2), 0);
    EXPECT_NE(target.at(0, 0), 7.0);
}

TEST(SolvNormalEqn, LeastSquaresAndItsSigmaAgainstEigen)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int m : {6, 20}) {
        const int n = 4;
        Eigen::MatrixXd e = Eigen::MatrixXd::NullaryExpr(m, n, [&] { return u(rng); });
        Eigen::VectorXd rhs = Eigen::VectorXd::NullaryExpr(m, [&] { return u(rng); });
        Matrix a = from_eigen(e);
        std::vector<double> b(rhs.data(), rhs.data() + m), x(n);
        // A root can't be negative, so -1 shows a sigma that was not written.
        double sigma = -1;
        ASSERT_EQ(pp_solv_normal_eqn(m, n, a.get(), b.data(), x.data(), &sigma), 1);
        // QR works on the matrix itself and never forms the normal equations, which makes it an
        // independent judge of a solver that does.
        const Eigen::VectorXd want = e.colPivHouseholderQr().solve(rhs);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], want(i), 1e-12);
        // The divisor is the redundancy m - n: 2 for six observations of four unknowns, 16 for
        // twenty.
        EXPECT_NEAR(sigma, std::sqrt((e * want - rhs).squaredNorm() / (m - n)), 1e-12);
    }
    // As many observations as unknowns: the plain root of the squared residuals (here of rounding).
    Matrix sq(2, 2, {1, 1, 1, -1});
    // The equations are x + y = 3 and x - y = 1, solved by (2, 1).
    double b2[2] = {3, 1}, x2[2], sigma = -1;
    ASSERT_EQ(pp_solv_normal_eqn(2, 2, sq.get(), b2, x2, &sigma), 1);
    EXPECT_NEAR(x2[0], 2.0, 1e-15);
    EXPECT_NEAR(x2[1], 1.0, 1e-15);
    EXPECT_LT(sigma, 1e-15);
    // The second column is twice the first, so the normal matrix {14, 28, 28, 56} has determinant
    // 14 * 56 - 28 * 28 = 0.
    Matrix dependent(3, 2, {1, 2, 2, 4, 3, 6});
    double b3[3] = {1, 2, 3}, x3[2];
    EXPECT_EQ(pp_solv_normal_eqn(3, 2, dependent.get(), b3, x3, &sigma), 0);
}

TEST(JacobiEigen, TheSmallCases)
{
    Matrix diag(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3}), v(3, 3);
    // A matrix that is diagonal already needs no rotation and is reported as -1, apart from the 0
    // of a run that reaches its limit. The vectors are still set, to the identity.
    EXPECT_EQ(pp_get_egn_vector(3, diag.get(), v.get(), 100, 1e-7), -1);
    EXPECT_EQ(v.cells, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    Matrix a(2, 2, {2, 1, 1, 2}), w(2, 2);
    // One rotation by 45 degrees clears the off-diagonal 1 and leaves 2 + 1 and 2 - 1 on the
    // diagonal.
    EXPECT_EQ(pp_get_egn_vector(2, a.get(), w.get(), 100, 1e-7), 1);
    EXPECT_NEAR(a.at(0, 0), 3.0, 1e-15);
    EXPECT_NEAR(a.at(1, 1), 1.0, 1e-15);
    // An eigenvector's sign is free, so the size of one component is checked and the others only
    // in relation to it.
    EXPECT_NEAR(std::fabs(w.at(0, 0)), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(w.at(1, 0), w.at(0, 0), 1e-15);   // (1, 1) / sqrt 2 for 3
    EXPECT_NEAR(w.at(1, 1), -w.at(0, 1), 1e-15);  // (-1, 1) / sqrt 2 for 1

    // A fresh matrix is needed because the earlier call overwrote its input with the diagonal
    // form.
    Matrix b(2, 2, {2, 1, 1, 2});
    EXPECT_EQ(pp_get_egn_vector(2, b.get(), w.get(), 0, 1e-7), 0);
}

TEST(JacobiEigen, RandomSymmetricMatricesAgainstEigen)
{
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int round = 0; round < 20; ++round) {
        const int n = 3 + round % 7;
        Eigen::MatrixXd e = Eigen::MatrixXd::NullaryExpr(n, n, [&] { return u(rng); });
        // Without eval() the transpose would read elements that the assignment has already
        // overwritten.
        e = (e + e.transpose()).eval();
        Matrix a = from_eigen(e), v(n, n);
        const int rotations = pp_get_egn_vector(n, a.get(), v.get(), 2000, 1e-14);
        ASSERT_GT(rotations, 0);
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> peer(e);
        std::vector<double> ours(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) ours[static_cast<size_t>(j)] = a.at(j, j);
        // Eigen returns its eigenvalues in ascending order, the solver leaves them as they fall.
        // Only a copy is sorted, since the column check below needs value j still beside vector j.
        std::vector<double> sorted = ours;
        std::sort(sorted.begin(), sorted.end());
        for (int j = 0; j < n; ++j) EXPECT_NEAR(sorted[static_cast<size_t>(j)], peer.eigenvalues()(j), 1e-13);
        const Eigen::MatrixXd vecs = to_eigen(v);
        for (int j = 0; j < n; ++j)  // each column is the eigenvector of its diagonal value
            EXPECT_LT((e * vecs.col(j) - ours[static_cast<size_t>(j)] * vecs.col(j)).norm(), 1e-13);
        EXPECT_LT((vecs.transpose() * vecs - Eigen::MatrixXd::Identity(n, n)).norm(), 1e-13);
    }
}

TEST(CossinAngle, TheMeanOfBothEstimates)
{
    struct Case {
        double x, y;
        int rc;
        double angle;
    };
    const Case cases[] = {
        {0.95, 0.0, 1, std::acos(0.95) / 2},  // estimates 0 and acos 0.95
        {1.2, 0.0, 0, 0},
        {-1.0, 0.0, 1, kPi},
        {0.0, -1.0, 1, -kPi / 2},
        {std::cos(200 * kDeg), std::sin(200 * kDeg), 1, -160 * kDeg},
        {std::nan(""), 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        double angle = 12345;
        EXPECT_EQ(pp_cossin_angle(c.x, c.y, &angle), c.rc) << c.x << " " << c.y;
        // On failure the expected value is the 12345 set beforehand: the angle must stay
        // untouched. The 200 degree case comes back as -160, within half a turn of zero.
        EXPECT_NEAR(angle, c.rc ? c.angle : 12345, 1e-15) << c.x << " " << c.y;
    }
}

// Each case's product from Eigen's own axis rotations (active, right-handed).
Eigen::Matrix3d axis(int which, double degrees)
{
    return Eigen::AngleAxisd(degrees * kDeg, Eigen::Vector3d::Unit(which)).toRotationMatrix();
}

// The middle factor is phi in cases 1 and 2 and omega in case 3. When its cosine nears zero, the
// outer two angles can no longer be told apart, hence the choice of orders.
Eigen::Matrix3d product(int angle_case, double kappa, double phi, double omega)
{
    switch (angle_case) {
        case 1:
            return axis(0, omega) * axis(1, phi) * axis(2, kappa);
        case 2:
            return axis(2, kappa) * axis(1, phi) * axis(0, omega);
        default:
            return axis(1, phi) * axis(0, omega) * axis(2, kappa);
    }
}

TEST(RotmtxToAngles, TheThreeCases)
{
    struct Case {
        int angle_case;
        double kappa, phi, omega;
    };
    // For {3, 5, 85, 5} the element r[0][2] is sin 85 * cos 5 = 0.992. In case 1 that is the sine
    // of the middle angle, whose cosine would be only 0.12, so another order has to be chosen.
    const Case cases[] = {{1, 0, 0, 0}, {1, 30, 20, 10}, {2, 80, 10, 70}, {3, 5, 85, 5}, {3, -170, 100, 30}};
    for (const Case& c : cases) {
        Matrix r = from_eigen(product(c.angle_case, c.kappa, c.phi, c.omega));
        int got_case = 0;
        double k = 0, p = 0, w = 0;
        ASSERT_EQ(pp_rotmtx_to_angles(r.get(), &got_case, &k, &p, &w), 1);
        EXPECT_EQ(got_case, c.angle_case);
        EXPECT_NEAR(k, c.kappa, 1e-12);
        EXPECT_NEAR(p, c.phi, 1e-12);
        EXPECT_NEAR(w, c.omega, 1e-12);
    }
}

// Rotations drawn uniformly (phi anywhere in +-180 degrees) decompose, keep the middle angle's
// cosine at 0.6 or more and rebuild in their case's order. An angle from a cosine and sine is the
// mean of its arc cosine and arc sine, one of which is ill-conditioned near a quadrant's end: the
// angles hold to about 1e-8 there.
TEST(RotmtxToAngles, EveryRotationDecomposesAndRebuilds)
{
    std::mt19937_64 rng(41);
    std::normal_distribution<double> g(0.0, 1.0);
    // Four slots let the case numbers 1 to 3 serve as indices.
    int seen[4] = {};
    for (int i = 0; i < 20000; ++i) {
        // Four independent normal numbers, once normalised, make a uniformly distributed rotation.
        Eigen::Quaterniond q(g(rng), g(rng), g(rng), g(rng));
        if (i % 4 == 1) q = Eigen::AngleAxisd(kPi / 2 + 1e-3 * g(rng), Eigen::Vector3d::UnitY()) * q.normalized();
        const Eigen::Matrix3d e = q.normalized().toRotationMatrix();
        Matrix r = from_eigen(e);
        int c = 0;
        double k = 0, p = 0, w = 0;
        ASSERT_EQ(pp_rotmtx_to_angles(r.get(), &c, &k, &p, &w), 1) << e;
        ++seen[c];
        EXPECT_LT((product(c, k, p, w) - e).norm(), 2e-8) << e;
        // This is the middle angle of the order chosen: omega in case 3, phi otherwise.
        EXPECT_GE(std::cos((c == 3 ? w : p) * kDeg), 0.6 - 1e-12);
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST(RotmtxToAngles, NoRotationFailsAndSaysSo)
{
    const Console console;
    Matrix scaled(3, 3, {1.5, 0, 0, 0, 1.5, 0, 0, 0, 1.5});
    int c = 0;
    double k = 7, p = 7, w = 7;
    // With r[0][2] = 0 the middle angle passes, and only then does kappa's cosine of 1.5 fail. The
    // case number is therefore set although the call returns 0.
    EXPECT_EQ(pp_rotmtx_to_angles(scaled.get(), &c, &k, &p, &w), 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(console.out, "> error : inconsistant cos / sin kappa in mode= 1.\n");
    // Its rows are orthonormal but the determinant is -1, so no product of rotations can equal it.
    Matrix mirror(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, -1});
    EXPECT_EQ(pp_rotmtx_to_angles(mirror.get(), &c, &k, &p, &w), 0);
    Matrix beyond(3, 3, {0, 0, 1.3, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(pp_rotmtx_to_angles(beyond.get(), &c, &k, &p, &w), 0);
    EXPECT_NE(console.err.find("TRING TO GET asin for rotin[0][2] = 1.300000."), std::string::npos);
    EXPECT_EQ(k, 7.0);  // outputs untouched on failure
}

}  // namespace
