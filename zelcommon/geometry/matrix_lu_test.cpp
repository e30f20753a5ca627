/*
 * Checks the LU determinant, the inverse, the matrix products, the affine inverse and the 2x2
 * solver. Small cases use numbers whose results can be worked out by hand, and random matrices are
 * compared with Eigen. Matrix supplies the double** form that the functions take, and the failure
 * cases prefill their outputs to show what a refused call leaves behind.
 */
#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/vectors_matrices.h"

namespace {

// Row-pointer matrices over owned storage.
struct Matrix {
    int n, m;
    std::vector<double> cells;
    // Each entry points into cells, so cells must keep its storage for as long as get() is in use.
    std::vector<double*> rows;
    Matrix(int n_, int m_, std::initializer_list<double> v = {})
        : n(n_), m(m_), cells(static_cast<std::size_t>(n_ * m_), 0.0), rows(static_cast<std::size_t>(n_))
    {
        // Values go in row by row; a shorter list leaves the remaining cells at 0, and a longer
        // one would run past the end.
        std::copy(v.begin(), v.end(), cells.begin());
        for (int i = 0; i < n; ++i) rows[i] = cells.data() + i * m;
    }
    double** get() { return rows.data(); }
    double at(int i, int j) const { return cells[static_cast<std::size_t>(i * m + j)]; }
};

TEST(MatrixLu, PivotsByScaledColumnAndReturnsTheDeterminant)
{
    // Column 0 has 0 in row 0 and 1 in row 1, so the rows trade places in perm and the sign flips:
    // -1 * 1 * 1 = -1.
    Matrix a(2, 2, {0, 1, 1, 0});
    int perm[3];
    EXPECT_EQ(DoubleMatrixLu(2, a.get(), perm), -1.0);
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 0);
    // The zero row is met while the row scales are computed, before any elimination, which is why
    // the cells survive.
    Matrix zero_row(2, 2, {1, 2, 0, 0});
    EXPECT_EQ(DoubleMatrixLu(2, zero_row.get(), perm), 0.0);
    EXPECT_EQ(zero_row.at(0, 0), 1.0);  // left as it was
    // Row 1 is twice row 0. The pivot of column 0 is row 2, whose scaled entry is 1 against 1/3,
    // and the later multiplier is 0.5 or 2, so the last pivot comes out as exactly 0.
    Matrix singular(3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1});
    EXPECT_EQ(DoubleMatrixLu(3, singular.get(), perm), 0.0);
}

TEST(MatrixInverse, SmallCasesAndSingularMatrices)
{
    Matrix a(2, 2, {2, 0, 0, 4}), inv(2, 2);
    EXPECT_EQ(DoubleMatrixInverse(2, a.get(), inv.get()), 8.0);
    EXPECT_EQ(inv.at(0, 0), 0.5);
    EXPECT_EQ(inv.at(1, 1), 0.25);
    EXPECT_EQ(inv.at(0, 1), 0.0);
    // The inverse factors a copy, so the input keeps its values.
    EXPECT_EQ(a.at(0, 0), 2.0);
    // Eliminating with the first row leaves 4 - 2 * 2 = 0 as the second pivot; the output is
    // written only for a nonzero determinant.
    Matrix s(2, 2, {1, 2, 2, 4}), untouched(2, 2, {7, 7, 7, 7});
    EXPECT_EQ(DoubleMatrixInverse(2, s.get(), untouched.get()), 0.0);
    EXPECT_EQ(untouched.at(1, 0), 7.0);
}

// Eigen's partially pivoted LU judges the determinant and the inverse of random matrices,
// ill-scaled rows included.
TEST(MatrixInverseAgainstEigen, RandomMatrices)
{
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= 12; ++n)
        for (int trial = 0; trial < 20; ++trial) {
            Matrix a(n, n), inv(n, n);
            Eigen::MatrixXd e(n, n);
            for (int i = 0; i < n; ++i) {
                // Rows cycle through the factors 0.001, 1 and 1000, which makes the choice of
                // pivot depend on the row scaling.
                const double row_scale = std::pow(10.0, (i % 3) * 3 - 3);
                // One draw fills both matrices, so the two libraries work on identical input.
                for (int j = 0; j < n; ++j) e(i, j) = a.get()[i][j] = u(rng) * row_scale;
            }
            const Eigen::PartialPivLU<Eigen::MatrixXd> lu(e);
            const double det = DoubleMatrixInverse(n, a.get(), inv.get());
            // The tolerance is relative because the row factors move the determinant over many
            // orders of magnitude.
            ASSERT_NEAR(det, lu.determinant(), 1e-10 * std::fabs(lu.determinant())) << n;
            const Eigen::MatrixXd expected = lu.inverse();
            // Errors are measured against the largest entry of the inverse; a tiny entry cannot be
            // held to its own size.
            const double scale = expected.cwiseAbs().maxCoeff();
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) ASSERT_NEAR(inv.at(i, j), expected(i, j), 1e-9 * scale) << n;
        }
}

TEST(MatrixProducts, ProductsTransposeAndPointForms)
{
    // The corners are 1 * 7 + 2 * 9 + 3 * 11 = 58 and 4 * 8 + 5 * 10 + 6 * 12 = 154.
    Matrix a(2, 3, {1, 2, 3, 4, 5, 6}), b(3, 2, {7, 8, 9, 10, 11, 12}), c(2, 2);
    EXPECT_EQ(pp_matrix_product(a.get(), b.get(), c.get(), 2, 3, 2), 1);
    EXPECT_EQ(c.at(0, 0), 58.0);
    EXPECT_EQ(c.at(1, 1), 154.0);
    Matrix t(3, 2);
    EXPECT_EQ(ppt_matrix_transpose(2, 3, a.get(), t.get()), 1);
    EXPECT_EQ(t.at(2, 1), 6.0);
    Matrix sq(2, 2, {1, 2, 3, 4}), sq2(2, 2);
    // Both inputs may be the same matrix, but the result needs its own: 3 * 1 + 4 * 3 = 15.
    pp_product_sqr_mtx(2, sq.get(), sq.get(), sq2.get());
    EXPECT_EQ(sq2.at(1, 0), 15.0);
    double m22[2][2] = {{1, 2}, {3, 4}};
    EXPECT_EQ(TwoDet(m22), -2.0);

    // The id 4 is there to show that the product does not carry it over.
    const Cp_dbl2 p(4, 1, 2);
    const Cp_dbl2 q = pp_product_dbl2_mtx(&p, sq.get());
    EXPECT_EQ(q.id, 0);
    EXPECT_EQ(q.x, 5.0);
    EXPECT_EQ(q.y, 11.0);
    // A quarter turn about z takes (1, 2, 3) to (-2, 1, 3), and the transposed product turns it
    // back.
    Matrix r(3, 3, {0, -1, 0, 1, 0, 0, 0, 0, 1});
    const Cp_dbl3 v(1, 2, 3), rv = pp_product_dbl3_mtx(&v, r.get()), back = pp_product_invs_dbl3_mtx(&rv, r.get());
    EXPECT_EQ(rv.x, -2.0);
    EXPECT_EQ(rv.y, 1.0);
    EXPECT_EQ(back.x, 1.0);
    EXPECT_EQ(back.y, 2.0);
    EXPECT_EQ(back.z, 3.0);
}

TEST(AffineInverse, InvertsOrLeavesTheOutputAlone)
{
    Matrix a(2, 3, {2, 1, 5, 1, 3, -2}), inv(2, 3);
    ASSERT_EQ(pp_invs_affin_mtx(a.get(), inv.get()), 1);
    // Forward then inverse gives the point back.
    const double x = 3.5, y = -1.25;
    const double fx = 2 * x + 1 * y + 5, fy = 1 * x + 3 * y - 2;
    EXPECT_NEAR(inv.at(0, 0) * fx + inv.at(0, 1) * fy + inv.at(0, 2), x, 1e-14);
    EXPECT_NEAR(inv.at(1, 0) * fx + inv.at(1, 1) * fy + inv.at(1, 2), y, 1e-14);
    // The 2x2 part gives 1 * 4 - 2 * 2 = 0, so the call is refused and the nines stay.
    Matrix flat(2, 3, {1, 2, 0, 2, 4, 0}), kept(2, 3, {9, 9, 9, 9, 9, 9});
    EXPECT_EQ(pp_invs_affin_mtx(flat.get(), kept.get()), 0);
    EXPECT_EQ(kept.at(1, 2), 9.0);
}

TEST(SolveTwoByTwo, EveryRegularSystem)
{
    // The first six fields follow the solver's parameter order, in which d precedes c; x and y are
    // the expected solution.
    const struct {
        double a, b, c1, d, c, c2, x, y;
    } cases[] = {
        {1, 1, -3, 1, -1, -1, 2, 1},  // x + y = 3, x - y = 1
        {0, 2, -4, 3, 1, -5, 1, 2},   // a = 0: 2y = 4, 3x + y = 5
        {2, 1, -4, 1, 0, -1, 1, 2},   // c = 0
    };
    for (const auto& k : cases) {
        double x = 0, y = 0;
        solve_renritsu_nigen(k.a, k.b, k.c1, k.d, k.c, k.c2, &x, &y);
        EXPECT_DOUBLE_EQ(x, k.x);
        EXPECT_DOUBLE_EQ(y, k.y);
    }
    double x = 0, y = 0;
    // Here 1 * 4 - 2 * 2 = 0, and both unknowns are set to the marker instead of being left at 0.
    solve_renritsu_nigen(1, 2, 3, 2, 4, 5, &x, &y);
    EXPECT_EQ(x, ZEL_UNSET);
    EXPECT_EQ(y, ZEL_UNSET);
}

}  // namespace
