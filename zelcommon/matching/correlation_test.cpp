/*
 * Checks the correlation functions in two ways: against NumPy on random windows, and against
 * results that follow from the arithmetic, such as 1 for a window with itself. For NumPy, the test
 * writes one text line per call and appends its own result to a vector in step; the script's
 * numbers are matched to them by position alone. The remaining tests build windows with known
 * sums, flat or inverted values, or a template cut from the image. Templates are passed
 * transposed, one row per image column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_files.h"
#include "zelcommon/matching.h"

namespace {

// A byte window with its row pointers.
struct Window {
    int width = 0, rows = 0;
    std::vector<unsigned char> values;
    std::vector<unsigned char*> row_ptrs;

    // Values start at zero. The row pointers point into the vector's storage, so values must not
    // be resized; moving a Window keeps them valid, but a copy would still point into the
    // original.
    Window(int w, int r) : width(w), rows(r), values(static_cast<size_t>(w) * r), row_ptrs(r)
    {
        for (int i = 0; i < r; ++i) row_ptrs[i] = values.data() + static_cast<size_t>(i) * w;
    }
    unsigned char& at(int row, int col) { return values[static_cast<size_t>(row) * width + col]; }
    unsigned char** rows_of() { return row_ptrs.data(); }
};

Window random_window(std::mt19937& rng, int w, int r)
{
    Window win(w, r);
    // Draws int and narrows afterwards, because the standard distribution is not defined for
    // character types.
    std::uniform_int_distribution<int> v(0, 255);
    for (auto& x : win.values) x = static_cast<unsigned char>(v(rng));
    return win;
}

// b = a plus noise, clamped: strongly but not perfectly correlated.
Window noisy_copy(std::mt19937& rng, const Window& a, int spread)
{
    // Clamping stops the noise from wrapping around: 250 + 20 becomes 255, not 14.
    Window b(a.width, a.rows);
    std::uniform_int_distribution<int> d(-spread, spread);
    for (size_t i = 0; i < a.values.size(); ++i)
        b.values[i] = static_cast<unsigned char>(std::clamp(a.values[i] + d(rng), 0, 255));
    return b;
}

// Each number brings its own leading space, so the pieces of a case can be joined without
// separators.
std::string values_text(const Window& w)
{
    std::string s;
    for (unsigned char v : w.values) s += " " + std::to_string(v);
    return s;
}

// Runs the script once for the whole batch and returns its numbers in the order of the input
// lines.
std::vector<double> numpy_reference(const std::string& cases)
{
    const std::string input = zel_test::temp_path("correlation_cases.txt");
    {
        FILE* f = std::fopen(input.c_str(), "w");
        std::fputs(cases.c_str(), f);
        // Closing flushes the text, so the script sees the complete file.
        std::fclose(f);
    }
    const std::string script = zel_test::source_dir() + "/zelcommon/matching/testdata/correlation_reference.py";
    std::istringstream out(run_command("/usr/bin/python3 " + script + " < " + input));
    std::vector<double> values;
    // Reading stops at the first word that is not a number. An error message thus yields too few
    // values, which the caller's size check notices.
    for (double v; out >> v;) values.push_back(v);
    return values;
}

TEST(Correlation, CoefficientsEqualNumpyOnRandomWindows)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> size(1, 40), spread(0, 80);
    std::string cases;
    std::vector<double> ours;
    for (int k = 0; k < 60; ++k) {
        const int w = size(rng), r = size(rng);
        Window a = random_window(rng, w, r);
        // Every third pair is unrelated; the others are noisy copies, and a spread of 0 makes an
        // exact one.
        Window b = k % 3 ? noisy_copy(rng, a, spread(rng)) : random_window(rng, w, r);
        const std::string pair = " " + std::to_string(w) + " " + std::to_string(r) + values_text(a) + values_text(b);
        // pm_corr_const_norm2 takes the first window's spread from its caller, so it must be
        // computed from a, not b.
        double ma, sa;
        pm_corr_image_stat(a.rows_of(), w, r, &ma, &sa);
        cases += "norm" + pair + "\nnorm2" + pair + "\nnonorm" + pair + "\n";
        // The three results go in the same order as the three lines added above; swapping two
        // would compare different formulas.
        ours.push_back(pm_corr_const_norm(a.rows_of(), b.rows_of(), w, r));
        ours.push_back(pm_corr_const_norm2(a.rows_of(), b.rows_of(), w, r, ma, sa));
        ours.push_back(pm_corr_const_nonorm(a.rows_of(), b.rows_of(), w, r));
    }
    // Placements inside, across every border and wholly outside the search image.
    std::uniform_int_distribution<int> tsize(1, 12), offset(-14, 30);
    for (int k = 0; k < 60; ++k) {
        // n counts the columns the placement covers and m its rows. At x0 = -14 even n = 12 ends
        // at column -3, wholly outside the image.
        const int sw = 24, sr = 20, n = tsize(rng), m = tsize(rng);
        Window s = random_window(rng, sw, sr);
        const int x0 = offset(rng), y0 = offset(rng);
        // A template cut transposed from near the placement, so the coefficients are not all small.
        Window t(m, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) {
                // The placement may lie outside the image, so the coordinates are clamped before
                // reading from it.
                const int row = std::clamp(y0 + i, 0, sr - 1), col = std::clamp(x0 + j, 0, sw - 1);
                // The disturbance runs from -4 to 4 times k % 5: none for every fifth case, up to
                // 16 grey levels at most.
                t.at(j, i) =
                    static_cast<unsigned char>(std::clamp(s.at(row, col) + (k % 5) * ((i * 7 + j) % 9 - 4), 0, 255));
            }
        double mt, st;
        pm_corr_image_stat(t.rows_of(), m, n, &mt, &st);
        // The uncentred form needs the template's plain sum of squares instead of the spread about
        // its mean.
        double et = 0;
        for (unsigned char v : t.values) et += static_cast<double>(v) * v;
        const std::string head = " " + std::to_string(sw) + " " + std::to_string(sr) + " " + std::to_string(n) + " " +
                                 std::to_string(m) + " " + std::to_string(x0) + " " + std::to_string(y0);
        cases += "const0" + head + values_text(s) + values_text(t) + "\n";
        cases += "const1" + head + values_text(s) + values_text(t) + "\n";
        ours.push_back(pm_corr_const0(s.rows_of(), t.rows_of(), n, m, sw, sr, x0, y0, mt, st));
        ours.push_back(pm_corr_const1(s.rows_of(), t.rows_of(), n, m, sw, sr, x0, y0, et));
    }
    const std::vector<double> reference = numpy_reference(cases);
    ASSERT_EQ(reference.size(), ours.size());
    int strong = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i], reference[i], 1e-12) << "case " << i;
        strong += std::abs(reference[i]) > 0.5;
    }
    // The 300 results must include more than 100 beyond 0.5 in size; otherwise an absolute
    // tolerance would prove little.
    EXPECT_GT(strong, static_cast<int>(ours.size()) / 3);  // the table is not all near zero
}

TEST(Correlation, ImageStatisticsAreExactSums)
{
    Window w(3, 2);
    const unsigned char v[] = {1, 2, 3, 4, 5, 7};
    std::copy(std::begin(v), std::end(v), w.values.begin());
    double mean, spread;
    EXPECT_EQ(pm_corr_image_stat(w.rows_of(), 3, 2, &mean, &spread), 1);
    // The values add up to 22. The spread is the undivided sum of squared deviations, about 23.33,
    // and not the variance.
    EXPECT_DOUBLE_EQ(mean, 22.0 / 6);
    EXPECT_DOUBLE_EQ(spread, 104.0 - 22.0 * 22.0 / 6);  // sum of squares 104
}

TEST(Correlation, SelfNegativeAndFlatWindows)
{
    std::mt19937 rng(5);
    // In the 1 x 2 window the two values have to differ, or it would be flat and give 0 with
    // itself.
    for (const auto& [w, r] : {std::pair{1, 2}, {7, 3}, {32, 32}, {101, 57}}) {
        Window a = random_window(rng, w, r);
        Window neg(w, r), flat(w, r);
        // Inverting flips the sign of each deviation and keeps its size, so the coefficient is
        // exactly -1.
        for (size_t i = 0; i < a.values.size(); ++i) neg.values[i] = static_cast<unsigned char>(255 - a.values[i]);
        std::fill(flat.values.begin(), flat.values.end(), 77);
        double ma, sa;
        pm_corr_image_stat(a.rows_of(), w, r, &ma, &sa);
        EXPECT_EQ(pm_corr_const_norm(a.rows_of(), a.rows_of(), w, r), 1.0);
        EXPECT_EQ(pm_corr_const_norm2(a.rows_of(), a.rows_of(), w, r, ma, sa), 1.0);
        EXPECT_NEAR(pm_corr_const_nonorm(a.rows_of(), a.rows_of(), w, r), 1.0, 1e-12);
        EXPECT_EQ(pm_corr_const_norm(a.rows_of(), neg.rows_of(), w, r), -1.0);
        // A flat window has spread 0, so the root is 0 and the guard divides instead: 0 / 1e-6 =
        // 0.
        EXPECT_EQ(pm_corr_const_norm(a.rows_of(), flat.rows_of(), w, r), 0.0);
        EXPECT_EQ(pm_corr_const_norm(flat.rows_of(), flat.rows_of(), w, r), 0.0);
    }
    // All zero: the guard stands in for the zero root of the uncentred form too.
    Window zero(4, 4);
    EXPECT_EQ(pm_corr_const_nonorm(zero.rows_of(), zero.rows_of(), 4, 4), 0.0);
}

TEST(Correlation, GuardStandsInForRootsThatAreNotPositive)
{
    // a varies and b is flat: numerator 0, the guard keeps the result 0, not NaN.
    std::mt19937 rng(8);
    Window a = random_window(rng, 5, 5), flat(5, 5);
    std::fill(flat.values.begin(), flat.values.end(), 9);
    // The spread passed in belongs to the flat first window and is 0, which makes the product
    // under the root 0.
    EXPECT_EQ(pm_corr_const_norm2(flat.rows_of(), a.rows_of(), 5, 5, 9.0, 0.0), 0.0);
    // A caller's negative spread: the root is not positive, 1e-6 takes its place.
    double ma, sa;
    pm_corr_image_stat(a.rows_of(), 5, 5, &ma, &sa);
    // The root of a negative product is NaN, which also fails the test for being positive. The
    // tolerance is smaller than one rounding step of the expected value, so this in effect demands
    // equality.
    EXPECT_NEAR(pm_corr_const_norm2(a.rows_of(), a.rows_of(), 5, 5, ma, -1.0), sa / 1e-6, sa * 1e-12);
}

TEST(Correlation, TransposedTemplateCutFromTheImageGivesOneAtItsPlace)
{
    std::mt19937 rng(11);
    Window s = random_window(rng, 60, 50);
    const int rows = 9, cols = 13, top = 17, left = 31;  // the window covers 9 rows, 13 columns
    Window t(rows, cols);                                // passed transposed: 13 rows of 9 values
    // Row j of the template holds image column left + j. The calls below therefore pass cols
    // before rows.
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) t.at(j, i) = s.at(top + i, left + j);
    double mt, st;
    pm_corr_image_stat(t.rows_of(), rows, cols, &mt, &st);
    EXPECT_EQ(pm_corr_const0(s.rows_of(), t.rows_of(), cols, rows, 60, 50, left, top, mt, st), 1.0);
    // Starts below -1, the lowest possible coefficient, so the first placement is always taken.
    double best = -2;
    int best_x = -1, best_y = -1;
    // Tries the 42 * 48 placements that lie wholly inside the image; the true one must win.
    for (int y = 0; y + rows <= 50; ++y)
        for (int x = 0; x + cols <= 60; ++x) {
            const double r = pm_corr_const0(s.rows_of(), t.rows_of(), cols, rows, 60, 50, x, y, mt, st);
            if (r > best) best = r, best_x = x, best_y = y;
        }
    EXPECT_EQ(best_x, left);
    EXPECT_EQ(best_y, top);
    // A placement wholly outside the image sees only zeros.
    EXPECT_EQ(pm_corr_const0(s.rows_of(), t.rows_of(), cols, rows, 60, 50, 60, 0, mt, st), 0.0);
    // Covers columns -13 to -1 and rows -9 to -1, just past the opposite corner.
    EXPECT_EQ(pm_corr_const0(s.rows_of(), t.rows_of(), cols, rows, 60, 50, -cols, -rows, mt, st), 0.0);
}

}  // namespace
