/*
 * Checks the nearest-sample stretch against index tables worked by hand, then that three bands do
 * not mix, and that refused arguments leave the target unchanged. Planes supplies the images: its
 * bytes are filled from a seed and its row pointers are what the stretch function takes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zelcommon/strings_matrix.h"

namespace {

// rows points into this object's own data, so a copied Planes would still have the row pointers of
// the first one. The tests pass the object's row table and compare its bytes.
struct Planes {
    int w, h;
    std::vector<unsigned char> data;
    std::vector<unsigned char*> rows;
    Planes(int w_, int h_, int seed) : w(w_), h(h_), data(static_cast<size_t>(w_) * h_), rows(static_cast<size_t>(h_))
    {
        // 31 is odd, so the values repeat only after 256 cells, and another seed shifts them all:
        // a wrong sample or a wrong plane gives a different byte.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 31 + seed);
        for (int y = 0; y < h; ++y) rows[y] = data.data() + static_cast<size_t>(y) * w;
    }
    unsigned char at(int x, int y) const { return data[static_cast<size_t>(y) * w + x]; }
};

// Which source index each target index takes, from the definition worked by hand.
TEST(StretchPlanes, NearestSampleTables)
{
    struct Case {
        int source, target;
        std::vector<int> picks;
    } cases[] = {
        {4, 8, {0, 0, 0, 1, 1, 2, 2, 3}},  // rx 0.5: trunc(-0.25 + 0.5 i)
        {8, 4, {0, 2, 4, 6}},              // rx 2: trunc(0.5 + 2 i)
        {5, 5, {0, 1, 2, 3, 4}},
        {3, 2, {0, 1}},  // rx 1.5: trunc(0.25), trunc(1.75)
        {1, 3, {0, 0, 0}},
        {10, 3, {1, 4, 7}},  // rx 3.33: trunc(1.17), trunc(4.5), trunc(7.83)
    };
    for (const Case& c : cases) {
        // A row of source columns, stretched in x; a column, stretched in y.
        Planes src(c.source, 1, 0);
        // Each source pixel holds its own index, so the stretched row reads back as the index
        // table itself.
        for (int i = 0; i < c.source; ++i) src.data[i] = static_cast<unsigned char>(i);
        // Seed 99 fills the target with 99, 130, 161 and so on, none of them an expected index, so
        // a pixel left unwritten fails the test.
        Planes dst(c.target, 1, 99);
        // With one band the second and third planes are not used and may be null.
        ASSERT_EQ(zel_stretch_image_buffer2(1, c.source, 1, src.rows.data(), nullptr, nullptr, c.target, 1,
                                            dst.rows.data(), nullptr, nullptr),
                  1);
        for (int i = 0; i < c.target; ++i) EXPECT_EQ(dst.at(i, 0), c.picks[i]) << c.source << "->" << c.target;

        // The same case turned on its side, so the row table is tested apart from the column
        // table.
        Planes col(1, c.source, 0);
        for (int i = 0; i < c.source; ++i) col.data[i] = static_cast<unsigned char>(i);
        Planes tall(1, c.target, 99);
        ASSERT_EQ(zel_stretch_image_buffer2(1, 1, c.source, col.rows.data(), nullptr, nullptr, 1, c.target,
                                            tall.rows.data(), nullptr, nullptr),
                  1);
        for (int i = 0; i < c.target; ++i) EXPECT_EQ(tall.at(0, i), c.picks[i]);
    }
}

// 6 to 13 and 4 to 9 are uneven ratios that differ per axis, so swapping the axes or the tables
// would show.
TEST(StretchPlanes, ThreeBandsKeepTheirPlanes)
{
    Planes r(6, 4, 1), g(6, 4, 2), b(6, 4, 3);
    Planes tr(13, 9, 0), tg(13, 9, 0), tb(13, 9, 0);
    ASSERT_EQ(zel_stretch_image_buffer2(3, 6, 4, r.rows.data(), g.rows.data(), b.rows.data(), 13, 9, tr.rows.data(),
                                        tg.rows.data(), tb.rows.data()),
              1);
    const double rx = 6.0 / 13, ry = 4.0 / 9;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            // The formula is repeated here without the clamp. At x = 12 it gives 5.27 and at y = 8
            // it gives 3.28, so the indexes end at 5 and 3, inside the 6 by 4 source.
            const int sx = static_cast<int>(rx * 0.5 - 0.5 + rx * x), sy = static_cast<int>(ry * 0.5 - 0.5 + ry * y);
            ASSERT_EQ(tr.at(x, y), r.at(sx, sy));
            ASSERT_EQ(tg.at(x, y), g.at(sx, sy));
            ASSERT_EQ(tb.at(x, y), b.at(sx, sy));
        }
}

TEST(StretchPlanes, BadArgumentsCopyNothing)
{
    Planes s(4, 4, 1), t(4, 4, 7);
    // A copy of the whole target, since even one changed byte after a refused call counts as a
    // failure.
    const std::vector<unsigned char> before = t.data;
    struct Case {
        int bands, w, h, W, H, result;
    } cases[] = {{1, 0, 4, 4, 4, 2}, {1, 4, -1, 4, 4, 2}, {1, 4, 4, 0, 4, 2}, {1, 4, 4, 4, -3, 2},
                 {2, 4, 4, 4, 4, 1}, {3, 4, 4, 4, 4, 2}};  // three bands without their other planes
    // The first four cases each spoil one size and expect 2. Two bands expect 1 with nothing
    // copied, and the last case passes null for the planes that three bands need.
    for (const Case& c : cases) {
        EXPECT_EQ(zel_stretch_image_buffer2(c.bands, c.w, c.h, s.rows.data(), nullptr, nullptr, c.W, c.H, t.rows.data(),
                                            nullptr, nullptr),
                  c.result);
        EXPECT_EQ(t.data, before);
    }
}

}  // namespace
