/*
 * Runs the ground grid fill, the count of defined nodes and the median filter on small grids held
 * in memory. The cases with random input write it as text to a scratch file, pass that file to a
 * Python script and compare the numbers it prints with the grid, node by node in row order. The
 * other cases are small enough to work out by hand. Output grids are mostly filled beforehand with
 * values that would be wrong as results, so that a node left unwritten shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matching/matching_testing.h"
#include "run_command.h"
#include "test_files.h"
#include "zelcommon/matching.h"

namespace {

using match_test::Chain;
using match_test::Results;
using match_test::segment;

// The double** that the tested functions take points into values, so values must keep its storage,
// and thus its size, after construction.
struct Grid {
    int rows, cols;
    std::vector<double> values;
    std::vector<double*> row_ptrs;
    Grid(int r, int c, double v = ZEL_UNSET) : rows(r), cols(c), values(static_cast<size_t>(r) * c, v), row_ptrs(r)
    {
        // Row i starts i * c elements in: in a grid of 4 rows by 5 columns, row 2 starts at
        // element 10.
        for (int i = 0; i < r; ++i) row_ptrs[i] = values.data() + static_cast<size_t>(i) * c;
    }
    double& at(int r, int c) { return values[static_cast<size_t>(r) * cols + c]; }
    double** rows_of() { return row_ptrs.data(); }
};

// The file is closed before the path is returned, so a command started next reads the whole text.
std::string scratch_file(const std::string& name, const std::string& content)
{
    const std::string path = zel_test::temp_path(name);
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(content.c_str(), f);
    std::fclose(f);
    return path;
}

// Line breaks count as plain whitespace, so a printed grid comes back as one list in row order. A
// token that is no number makes std::stod throw, which fails the test.
std::vector<double> numbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> v;
    for (std::string t; in >> t;) v.push_back(t == "nan" ? NAN : std::stod(t));
    return v;
}

std::string script(const char* name) { return zel_test::source_dir() + "/zelcommon/matching/testdata/" + name; }

// Random chains of rows stepping north over a grid, some crossing each other and the grid's edge.
TEST(GroundGrid, EqualsAPythonReferenceOfTheTrianglesOnRandomChains)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0, 1);
    // Columns run from x = 100 to 100 + 40 * 2.5 = 200 and rows from y = 260 down to 260 - 32 * 2
    // = 196. Chains may start at x = 90 or y = 190, outside both limits.
    _grid_dtm_head_ head{100.0, 260.0, 2.5, 2.0, 41, 33, -1};
    std::vector<std::vector<_int_match_common_interval_>> lines(1);
    std::vector<Chain> chains;
    std::string text = "100 260 2.5 2 41 33\n";
    for (int c = 0; c < 6; ++c) {
        Chain chain;
        const int members = 2 + static_cast<int>(u(rng) * 6);
        double y = 190 + u(rng) * 60, x = 90 + u(rng) * 80;
        for (int j = 0; j < members; ++j) {
            const double w = 5 + u(rng) * 30;
            // The language does not fix the order in which these arguments draw from u. The
            // comparison does not depend on it, because the text is written from the finished s
            // and e.
            const Cp_dbl3 s(x + u(rng) * 4, y, 50 + u(rng) * 20), e(x + w, y + u(rng) - 0.5, 50 + u(rng) * 20);
            // The size before push_back is the position the new segment will get, so this line has
            // to come first.
            chain.emplace_back(0, static_cast<int>(lines[0].size()));
            lines[0].push_back(segment(j, s, e));
            char member[200];
            // 17 significant digits bring a double back unchanged, so the script works on the same
            // coordinates.
            std::snprintf(member, sizeof member, " %.17g %.17g %.17g %.17g %.17g %.17g", s.x, s.y, s.z, e.x, e.y, e.z);
            text += member;
            y += 1 + u(rng) * 6;
        }
        text += "\n";
        chains.push_back(chain);
    }
    Results res(lines, chains);
    Grid grid(33, 41, 3.0);
    ASSERT_EQ(connected_intvs_ground_pix(&head, grid.rows_of(), &res.r), 1);
    const std::vector<double> reference = numbers(run_command("/usr/bin/python3 " + script("ground_grid_reference.py") +
                                                              " < " + scratch_file("ground_chains.txt", text)));
    ASSERT_EQ(reference.size(), grid.values.size());
    int defined = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        EXPECT_NEAR(grid.values[i], reference[i], 1e-9) << "node " << i;
        defined += zel_is_present(reference[i]);
    }
    EXPECT_EQ(dtm_valid_grid(33, 41, grid.rows_of()), defined);
    // More than 100 of the 1353 nodes must be defined, or the agreement would rest mainly on unset
    // ones.
    EXPECT_GT(defined, 100);
    EXPECT_LT(defined, 33 * 41);  // the grid is not simply all filled
}

TEST(GroundGrid, ResetGridWithoutChainsHasNoValidValue)
{
    Results res({{segment(0, {0, 0, 0}, {1, 0, 0})}}, {});
    _grid_dtm_head_ head{0, 0, 1, 1, 5, 4, -1};
    Grid grid(4, 5, 12.0);
    ASSERT_EQ(dtm_valid_grid(4, 5, grid.rows_of()), 20);
    // The reset comes before the loop over chains, so it happens with no chain at all.
    ASSERT_EQ(connected_intvs_ground_pix(&head, grid.rows_of(), &res.r), 1);
    EXPECT_EQ(dtm_valid_grid(4, 5, grid.rows_of()), 0);
}

TEST(MedianFilter, UpperMiddleOfEightAroundAGap)
{
    Grid in(3, 3), out(3, 3, 0.0);
    const double v[9] = {1, 2, 3, 4, ZEL_UNSET, 5, 6, 7, 8};
    std::copy(v, v + 9, in.values.begin());
    ASSERT_EQ(dtm_median_filter(3, 3, in.rows_of(), out.rows_of(), 3, 3), 1);
    // Sorted, the eight values are 1 to 8; index 8 / 2 = 4 holds 5, where the lower middle would
    // be 4.
    EXPECT_EQ(out.at(1, 1), 5);
    EXPECT_EQ(out.at(0, 0), 1);  // the border band is copied
    EXPECT_EQ(out.at(2, 2), 8);

    // One or two defined values: the first collected; none: unset.
    Grid sparse(3, 3), result(3, 3, 0.0);
    sparse.at(2, 1) = 9;
    sparse.at(0, 2) = 4;
    ASSERT_EQ(dtm_median_filter(3, 3, sparse.rows_of(), result.rows_of(), 3, 3), 1);
    // Row 0 is scanned before row 2, so 4 wins over 9 although it was set later.
    EXPECT_EQ(result.at(1, 1), 4);
    Grid none(3, 3);
    ASSERT_EQ(dtm_median_filter(3, 3, none.rows_of(), result.rows_of(), 3, 3), 1);
    // The centre still held 4 from the call before, so this shows that unset is really written.
    EXPECT_EQ(result.at(1, 1), ZEL_UNSET);
}

TEST(MedianFilter, BandsStayInsideTheGridAndSmallSizesCountAsOne)
{
    // A window taller than the grid: every row is band, copied, nothing read past the grid.
    Grid in(3, 6, 2.0), out(3, 6, 0.0);
    in.at(1, 3) = 7;
    // Height 9 gives a half height of 4, and each of the three rows is nearer than that to an
    // edge.
    ASSERT_EQ(dtm_median_filter(3, 6, in.rows_of(), out.rows_of(), 3, 9), 1);
    EXPECT_EQ(out.values, in.values);
    // Sizes 0 and -4 are 1: a window of one node, the grid itself.
    ASSERT_EQ(dtm_median_filter(3, 6, in.rows_of(), out.rows_of(), 0, -4), 1);
    EXPECT_EQ(out.values, in.values);
}

// scipy's median on the nodes whose whole window is defined, and a plain Python reference of the
// defined values on every node, for odd and even windows over a grid with gaps.
TEST(MedianFilter, EqualsScipyAndAReferenceWithGaps)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    Grid in(23, 29);
    std::string text;
    for (int r = 0; r < 23; ++r) {
        for (int k = 0; k < 29; ++k) {
            // Besides the scattered gaps, rows 16 to 22 of columns 0 to 5 are empty, so some
            // windows hold few values or none.
            const bool gap = u(rng) < 0.04 || (r > 15 && k < 6);
            // Whole numbers below 50 plus quarters repeat often, which makes the sliding window
            // remove one of several equal values. They are exact in binary, so the results can be
            // compared with EXPECT_EQ.
            in.at(r, k) = gap ? ZEL_UNSET : std::floor(u(rng) * 50) + 0.25 * (r % 3);
            char t[40];
            std::snprintf(t, sizeof t, " %.17g", in.at(r, k));
            text += t;
        }
        text += "\n";
    }
    const std::string input = scratch_file("median_in.txt", text);
    for (const auto& [w, h] : {std::pair{5, 5}, {3, 5}, {4, 3}, {1, 7}}) {
        Grid out(23, 29, 0.0);
        ASSERT_EQ(dtm_median_filter(23, 29, in.rows_of(), out.rows_of(), w, h), 1);
        const std::string reply = run_command("/usr/bin/python3 " + script("median_reference.py") + " " +
                                              std::to_string(w) + " " + std::to_string(h) + " < " + input);
        const size_t split = reply.find("plain");
        ASSERT_NE(split, std::string::npos);
        // The reply carries two lists: the first starts after six characters and ends at the word
        // "plain", the second follows that word.
        const std::vector<double> judged = numbers(reply.substr(6, split - 6)),
                                  plain = numbers(reply.substr(split + 5));
        ASSERT_EQ(judged.size(), out.values.size());
        ASSERT_EQ(plain.size(), out.values.size());
        int by_scipy = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(out.values[i], plain[i]) << w << "x" << h << " node " << i;
            // An even size spans one more node: the window stays odd, a median scipy knows.
            if (!std::isnan(judged[i])) {
                EXPECT_EQ(out.values[i], judged[i]) << w << "x" << h << " node " << i;
                ++by_scipy;
            }
        }
        // Guards against a reply of nothing but nan, which would skip the scipy comparison without
        // failing.
        EXPECT_GT(by_scipy, 100) << w << "x" << h;
    }
}

}  // namespace
