// The correlation search as a unit: its coefficients are pm_corr_const0's bit for bit, and the
// first maximum in row-major order wins.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "match_ncc.h"
#include "zelcommon/matching.h"

namespace {

zelmatch_cli::GrayImage random_picture(int w, int h, unsigned seed)
{
    zelmatch_cli::GrayImage g;
    g.width = w, g.height = h;
    g.pixels.resize(static_cast<size_t>(w) * h);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 255);
    for (auto& p : g.pixels) p = static_cast<uint8_t>(v(rng));
    return g;
}

// Windows and reaches that exercise whole groups of eight placements, a short remainder done one by
// one, a lone group, and a window too large for 32-bit sums.
TEST(NccGrid, CoefficientsAreThoseOfTheLibraryAtEveryPlacement)
{
    const zelmatch_cli::GrayImage left = random_picture(230, 220, 1), right = random_picture(230, 220, 2);
    std::vector<unsigned char*> rows(right.height);
    for (int r = 0; r < right.height; ++r) rows[r] = const_cast<unsigned char*>(right.row(r));
    for (const auto& [n, reach] : {std::pair{32, 16}, {7, 3}, {8, 4}, {5, 0}, {190, 2}}) {
        zelmatch_cli::NccSettings s;
        s.window = n, s.search = reach, s.step = 37, s.threads = 2;
        const auto matches = zelmatch_cli::ncc_grid(left, right, s);
        ASSERT_FALSE(matches.empty()) << n;
        for (const auto& m : matches) {
            // The template transposed, as pm_corr_const0 takes it.
            std::vector<uint8_t> t(static_cast<size_t>(n) * n);
            std::vector<unsigned char*> trows(n);
            for (int j = 0; j < n; ++j) {
                trows[j] = t.data() + static_cast<size_t>(j) * n;
                for (int i = 0; i < n; ++i)
                    t[static_cast<size_t>(j) * n + i] = left.row(m.r - n / 2 + i)[m.c - n / 2 + j];
            }
            double mt, st;
            pm_corr_image_stat(trows.data(), n, n, &mt, &st);
            double best = -2;
            int bx = 0, by = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double v = pm_corr_const0(rows.data(), trows.data(), n, n, right.width, right.height,
                                                    m.c - n / 2 + dx, m.r - n / 2 + dy, mt, st);
                    if (v > best) best = v, bx = dx, by = dy;
                }
            EXPECT_EQ(m.coefficient, best) << n << " at " << m.c << " " << m.r;
            EXPECT_EQ(m.dx, bx) << n << " at " << m.c << " " << m.r;
            EXPECT_EQ(m.dy, by) << n << " at " << m.c << " " << m.r;
        }
    }
}

TEST(NccGrid, PointsStartAtHalfTheWindowPlusTheReachAndStayInside)
{
    zelmatch_cli::NccSettings s;                        // 32, 32, 16
    EXPECT_EQ(zelmatch_cli::ncc_grid_count(64, s), 1);  // the one centre 32: 0 ... 63 searched
    EXPECT_EQ(zelmatch_cli::ncc_grid_count(63, s), 0);
    EXPECT_EQ(zelmatch_cli::ncc_grid_count(96, s), 2);  // 32 and 64
    EXPECT_EQ(zelmatch_cli::ncc_grid_count(95, s), 1);
    s.window = 7, s.search = 0, s.step = 1;
    EXPECT_EQ(zelmatch_cli::ncc_grid_count(7, s), 1);
    EXPECT_EQ(zelmatch_cli::ncc_grid_count(10, s), 4);
}

}  // namespace
