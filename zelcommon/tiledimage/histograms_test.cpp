/*
 * Tests the printed image statistics, the luminance conversion, spike removal, sampled histograms
 * and the matching tables. The expected numbers are small enough to work out by hand or are
 * counted again by plain loops in the test. The functions report on standard output, so calls are
 * wrapped in a capture, either to check the text or to keep it out of the test log. A capture must
 * be fetched before the next one starts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tiledimage/tiled_test_open.h"

using zeltest::TiledShape;

namespace {

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns a string.
std::string stat_output(const std::vector<unsigned char>& buffer, int nbands, int nrows, int ncols)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(ppt_block_img_stat("T", buffer.data(), nbands, nrows, ncols), 1);
    return testing::internal::GetCapturedStdout();
}

TEST(ImageStatistics, PrintOutsOfOneAndThreeBands)
{
    EXPECT_EQ(stat_output(std::vector<unsigned char>(6, 77), 1, 2, 3),
              "--------------------------------------------\nT 1D\nNBANDS:       1\nNROWS:        2\nNCOLS:        3\n"
              "MIN VALUE:   77\nMAX VALUE:   77\nMEAN:        77\nST.DEV:    0.000000\n");
    // 0 and 255 alike: mean 127.5 truncated, spread 127.5.
    const std::string two = stat_output({0, 255, 255, 0}, 1, 2, 2);
    // The spread divides by the number of pixels: four deviations of 127.5 give exactly 127.5,
    // where dividing by one less would give about 147.2.
    EXPECT_NE(two.find("MEAN:       127\nST.DEV:    127.500000\n"), std::string::npos) << two;
    // The samples are interleaved, so the first band is 1 and 5 with mean 3, the second 2 and 20
    // with mean 11, the third 3 and 7 with mean 5.
    const std::string three = stat_output({1, 2, 3, 5, 20, 7}, 3, 1, 2);
    EXPECT_NE(three.find("MIN:     1,    2,    3\nMAX:     5,   20,    7\nMEAN:    3,   11,    5\n"), std::string::npos)
        << three;
    unsigned char a[2] = {3, 200}, b[2] = {9, 10};
    unsigned char* rows[2] = {a, b};
    testing::internal::CaptureStdout();
    ppt_block_img_stat2("P", rows, 2, 2);
    const std::string plane = testing::internal::GetCapturedStdout();
    EXPECT_NE(plane.find("P 2D\nNROWS:        2\n"), std::string::npos) << plane;
    // The sum is 3 + 200 + 9 + 10 = 222, and 222 / 4 = 55.5 is cut to 55.
    EXPECT_NE(plane.find("MIN VALUE:    3\nMAX VALUE:  200\nMEAN:        55\n"), std::string::npos) << plane;
}

TEST(ImageStatistics, LuminanceIsExact)
{
    struct Case {
        unsigned char r, g, b, y;
    };
    // Greys must map to themselves, which a sum falling just short of 1 or 255 before truncation
    // would break. With the usual weight 0.587, pure green gives 149.685 and must come out as 149,
    // not 150.
    for (const Case c : {Case{1, 1, 1, 1}, Case{255, 255, 255, 255}, Case{255, 0, 0, 76}, Case{0, 255, 0, 149},
                         Case{0, 0, 255, 29}, Case{10, 20, 30, 18}})
        EXPECT_EQ(ppt_rgb_to_yiq(c.r, c.g, c.b), c.y)
            << static_cast<int>(c.r) << " " << static_cast<int>(c.g) << " " << static_cast<int>(c.b);
    unsigned char r[2] = {1, 255}, g[2] = {1, 0}, b[2] = {1, 0}, out[2];
    testing::internal::CaptureStdout();
    EXPECT_EQ(ppt_rgb_buff_to_yiq_buff(out, r, g, b, 2), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ppt_rgb_buff_to_yiq_buff 1D"), std::string::npos);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 76);
}

TEST(Histograms, SpikesGoAndRemovalEnds)
{
    std::vector<double> h(256, 0.0);
    h[0] = 0.5;
    h[1] = 0.3;
    h[2] = 0.2;
    testing::internal::CaptureStdout();
    // Level 0 has one neighbour, so it takes the value of level 1 exactly.
    EXPECT_EQ(ppt_spike_histgram(0.1, h.data()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HIST SPIKED 0 50.000000%.\n");
    EXPECT_EQ(h[0], h[1]);

    // One, two and three grey levels: removal ends, after at most 256 replacements (-1: any).
    struct Case {
        std::vector<std::pair<int, double>> bins;
        int made;
    };
    // A lone bin drops to 0 in one step and leaves an empty histogram. Equal bins at 0 and 1 stop
    // at once, because the replacement for level 0 is its equal neighbour. At 254 and 255 the
    // first falls to 0.25, then the second, and the pair is back where it was at half the height.
    const Case cases[] = {{{{77, 1.0}}, 1},
                          {{{0, 0.5}, {1, 0.5}}, 0},
                          {{{254, 0.5}, {255, 0.5}}, -1},
                          {{{10, 0.3}, {11, 0.4}, {12, 0.3}}, -1}};
    for (const Case& c : cases) {
        std::vector<double> g(256, 0.0);
        for (auto [bin, v] : c.bins) g[static_cast<size_t>(bin)] = v;
        testing::internal::CaptureStdout();
        const int made = ppt_spikes_histgram(0.1, g.data());
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.made >= 0) EXPECT_EQ(made, c.made);
        EXPECT_LE(made, 256);
        EXPECT_NE(out.find(std::to_string(made) + " LEVEL( S ) SPIKED!.\n"), std::string::npos);
    }
    std::vector<double> none(256, 0.0);
    // An empty histogram has no sum to take a share of, so nothing is replaced.
    EXPECT_EQ(ppt_spike_histgram(0.1, none.data()), 0);
}

TEST(Histograms, BufferAndImageCountTheSampledPixels)
{
    // Values spread so that no bin passes a tenth: no spike is removed, the fractions are exact.
    TiledShape s;
    // The size does not fill the last blocks, so counting padding as pixels would change the
    // fractions.
    s.ncols = 700;
    s.nrows = 500;
    s.nbands = 3;
    s.values = [](int band, int row, int col) -> uint16_t { return (row * 7 + col * 3 + band * 50) % 256; };
    zel_test::TempDir dir;
    const std::string path = dir.file("h.pp2");
    zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
    // Steps 3 and 7 check that the sampling grid runs on across block borders and does not restart
    // at each one.
    for (int step : {1, 3, 7}) {
        std::vector<double> want[3];
        for (auto& w : want) w.assign(256, 0.0);
        // Counts sampled pixels, not samples: it goes up once per column step, outside the loop
        // over bands.
        double n = 0;
        for (int r = 0; r < s.nrows; r += step)
            for (int c = 0; c < s.ncols; c += step, ++n)
                for (int b = 0; b < 3; ++b) want[b][s.values(b, r, c)] += 1;
        std::vector<double> got[3];
        // No fraction can be negative, so a bin that was never written would still show -1.
        for (auto& g : got) g.assign(256, -1.0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(ppt_image_histgram_f(path.c_str(), step, got[0].data(), got[1].data(), got[2].data()), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Block 6/6........Done!\n"), std::string::npos);
        for (int b = 0; b < 3; ++b)
            for (int v = 0; v < 256; ++v) ASSERT_DOUBLE_EQ(got[b][v], want[b][v] / n) << step << " " << b << " " << v;

        // The same pixels of band 1 from a plane.
        std::vector<unsigned char> plane(size_t{700} * 500);
        std::vector<unsigned char*> rows(500);
        for (int r = 0; r < 500; ++r) {
            rows[r] = plane.data() + size_t{700} * r;
            for (int c = 0; c < 700; ++c) rows[r][c] = static_cast<unsigned char>(s.values(1, r, c));
        }
        std::vector<double> from_plane(256);
        testing::internal::CaptureStdout();
        ASSERT_EQ(ppt_image_histgram(rows.data(), 700, 500, step, from_plane.data()), 1);
        testing::internal::GetCapturedStdout();
        // Exact equality is right here, since both routes divide the same counts by the same
        // total.
        EXPECT_EQ(from_plane, got[1]);
    }
    std::vector<double> h(256, -1.0);
    EXPECT_EQ(ppt_image_histgram_f(path.c_str(), 0, h.data(), nullptr, nullptr), 0);
    // Null rows are allowed because a step of 0 is refused before they are used; in the next call
    // there are no rows to visit.
    EXPECT_EQ(ppt_image_histgram(nullptr, 0, 0, 0, h.data()), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ppt_image_histgram(nullptr, 0, 0, 1, h.data()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(h, std::vector<double>(256, 0.0)) << "no pixel gives zeros";
    // A missing file gives 42, the code for a file that cannot be opened.
    EXPECT_EQ(ppt_image_histgram_f(dir.file("none.pp2").c_str(), 1, h.data(), nullptr, nullptr), 42);
}

TEST(Histograms, MatchingTables)
{
    // Equal histograms: the identity on every level that occurs; the histograms come back as they were.
    std::vector<double> a(256, 0.0);
    // The shares are powers of two, so the cumulative sums are exact and equal levels differ by
    // exactly 0.
    a[3] = 0.25;
    a[40] = 0.125;
    a[41] = 0.125;
    a[200] = 0.5;
    const std::vector<double> kept = a;
    std::vector<double> b = a;
    int table[256];
    ASSERT_EQ(ht_get_trans_tbl(a.data(), b.data(), table), 1);
    EXPECT_EQ(std::memcmp(a.data(), kept.data(), 256 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(b.data(), kept.data(), 256 * sizeof(double)), 0);
    // Levels that do not occur are left out, because they take the first level with the same
    // cumulative sum: level 20 maps to 3.
    for (int v : {3, 40, 41, 200}) EXPECT_EQ(table[v], v);

    // One level onto another, and a spread onto a shifted copy.
    std::vector<double> src(256, 0.0), dst(256, 0.0);
    src[10] = 1;
    dst[50] = 1;
    ht_get_trans_tbl(src.data(), dst.data(), table);
    EXPECT_EQ(table[10], 50);
    std::vector<double> ramp(256, 0.0), shifted(256, 0.0);
    // Both histograms add 0.01 in the same sequence, so their rounding errors agree and the
    // shifted sums match exactly.
    for (int v = 0; v < 100; ++v) ramp[v] = shifted[v + 20] = 0.01;
    ht_get_trans_tbl(ramp.data(), shifted.data(), table);
    for (int v = 0; v < 100; ++v) EXPECT_EQ(table[v], v + 20) << v;
}

}  // namespace
