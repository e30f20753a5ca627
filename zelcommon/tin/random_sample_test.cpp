/*
 * Tests the synthetic terrain at three levels: the surface function at known places, the saved
 * file against the grid it came from, and how the file depends on its seed. Files go to the
 * temporary folder, are read back either as raw bytes or through the node file loader, and are
 * removed at the end of each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "zelcommon/node_files.h"
#include "zelcommon/tin_construction.h"

namespace {

// The process id keeps test processes running side by side from writing the same file. An empty
// TMPDIR counts as unset.
std::string temp_path(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid()) + ".nod";
}

std::string slurp(const std::string& path)
{
    // Binary mode, so that comparisons see the exact bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RandomSample, SurfaceHasItsPeakAtTheCentre)
{
    EXPECT_DOUBLE_EQ(RandomSampleSurface_TRI(14.5, 22), 200.0);
    EXPECT_NEAR(RandomSampleSurface_TRI(14, 22), 188.0, 1e-9);
    EXPECT_DOUBLE_EQ(RandomSampleSurface_TRI(0, 0), 10.0);
    EXPECT_DOUBLE_EQ(RandomSampleSurface_TRI(0, 10.75), 40.0);
    // All heights at row knot 7 are 20, so the column does not matter.
    EXPECT_DOUBLE_EQ(RandomSampleSurface_TRI(7, 30), 20.0);
    EXPECT_NEAR(RandomSampleSurface_TRI(29, 5.375), 25.0, 1e-9);  // halfway between 10 and 40
}

TEST(RandomSample, FileOfJitteredGridPointsOverTheSurface)
{
    const std::string path = temp_path("zel_sample");
    GenerateRandomSampleSeeded_TRI(path.c_str(), 12345);
    const std::string text = slurp(path);
    // 30 rows of 45 points make 1350 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1350);
    std::vector<Cp_dbl3> pts;
    ASSERT_TRUE(bLoadNodeFile_TRI(path.c_str(), &pts));
    ASSERT_EQ(pts.size(), 1350u);
    // Each point lies within the jitter of one grid position and within 0.025 (plus the
    // file's six decimals) of the surface there; every grid position is used once.
    std::vector<int> used(1350, 0);
    double top = -1e9;
    for (const Cp_dbl3& p : pts) {
        // The outermost grid positions widened by the jitter of 75: 50000 - 75, and 50000 + 4400 +
        // 75 for the upper end.
        EXPECT_GE(p.x, 49925.0);
        EXPECT_LE(p.x, 54475.0);
        EXPECT_GE(p.y, 9925.0);
        EXPECT_LE(p.y, 12975.0);
        top = std::max(top, p.z);
        int matches = 0;
        for (int f = 0; f < 30; ++f)
            for (int i = 0; i < 45; ++i) {
                if (std::fabs(p.x - (50000.0 + 100.0 * i)) > 75.0 + 1e-6) continue;
                if (std::fabs(p.y - (10000.0 + 100.0 * f)) > 75.0 + 1e-6) continue;
                if (std::fabs(p.z - RandomSampleSurface_TRI(f, i)) > 0.025 + 1e-6) continue;
                ++matches;
                ++used[static_cast<size_t>(f * 45 + i)];
            }
        // At least one, not exactly one: a jitter of 75 on a spacing of 100 lets a point lie
        // within reach of two neighbouring positions, and the height does not always tell them
        // apart.
        EXPECT_GE(matches, 1) << p.x << " " << p.y << " " << p.z;
    }
    // The summit of 200 lies at row 14.5, between two grid rows. Each is half a row away, which
    // costs 180 * 0.5 / 7.5 = 12.
    EXPECT_NEAR(top, 188.0, 0.025 + 1e-6);  // rows 14 and 15 at column 22
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
    // Shuffled: the file does not run along the rows.
    EXPECT_FALSE(std::is_sorted(pts.begin(), pts.end(), [](const Cp_dbl3& a, const Cp_dbl3& b) { return a.y < b.y; }));
    std::remove(path.c_str());
}

TEST(RandomSample, SeedReproducesTheFile)
{
    const std::string a = temp_path("zel_sample_a"), b = temp_path("zel_sample_b"), c = temp_path("zel_sample_c");
    GenerateRandomSampleSeeded_TRI(a.c_str(), 7);
    GenerateRandomSampleSeeded_TRI(b.c_str(), 7);
    // A third file with another seed shows that the seed is really used; equal files alone would
    // not.
    GenerateRandomSampleSeeded_TRI(c.c_str(), 8);
    EXPECT_EQ(slurp(a), slurp(b));
    EXPECT_NE(slurp(a), slurp(c));
    const std::string t = temp_path("zel_sample_t");
    GenerateRandomSample_TRI(t.c_str());
    const std::string text = slurp(t);
    // The seed comes from the clock here, so only the number of lines can be foretold.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1350);
    for (const std::string& p : {a, b, c, t}) std::remove(p.c_str());
}

// Without a seed the sample is seeded by the clock's seconds: the file of a second is the seeded file
// of that second, and two calls in different seconds give different files.
TEST(RandomSample, TimeSeededSampleFollowsTheClock)
{
    const std::string first = temp_path("zel_sample_clock1"), second = temp_path("zel_sample_clock2");
    const std::string seeded = temp_path("zel_sample_clock_seeded");
    // Different start values let the loop run at least once.
    std::time_t before = 0, after = 1;
    // If the second changes during the call, the seed could be either one, so the call is repeated
    // up to three times.
    for (int attempt = 0; attempt < 3 && before != after; ++attempt) {  // within one second
        before = std::time(nullptr);
        GenerateRandomSample_TRI(first.c_str());
        after = std::time(nullptr);
    }
    ASSERT_EQ(before, after);
    // The same cast as in the generator, so both get the same seed.
    GenerateRandomSampleSeeded_TRI(seeded.c_str(), static_cast<uint32_t>(before));
    EXPECT_EQ(slurp(first), slurp(seeded));
    while (std::time(nullptr) == after) usleep(20000);
    // The clock has moved past the first file's second, so the seed is a new one.
    GenerateRandomSample_TRI(second.c_str());
    EXPECT_NE(slurp(first), slurp(second));
    for (const std::string& p : {first, second, seeded}) std::remove(p.c_str());
}
