// The synthetic terrain sample: a jittered 45 x 30 grid over a surface with one peak.
#include <ctime>

#include "zelcommon/node_files.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

namespace {

// A small generator of our own with draws 0 .. 32767, so that a seed gives the same
// sample on every machine and library.
class SampleRandom {
public:
    explicit SampleRandom(uint32_t seed) : state_(seed) {}
    int Draw()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From seed 0 the
        // state becomes 2531011 and the first draw is 38.
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }
    double Unit() { return Draw() / 32767.0; }
    // Uniform in 0 .. bound-1 from two draws (30 bits), without modulo bias.
    uint32_t Below(uint32_t bound)
    {
        const uint32_t range = 1u << 30;
        // The largest multiple of bound within 2^30; bound must not be 0. For 1350 it is
        // 1073741400, and the 424 values from there up are drawn again.
        const uint32_t limit = range - range % bound;
        for (;;) {
            const uint32_t v = (static_cast<uint32_t>(Draw()) << 15) | static_cast<uint32_t>(Draw());
            if (v < limit) return v % bound;
        }
    }

private:
    uint32_t state_;
};

// The knots span the grid's rows 0 to 29 and columns 0 to 44. kHeights[r][c] belongs to row knot r
// and column knot c.
const double kRowKnots[5] = {0.0, 7.0, 14.5, 22.0, 29.0};
const double kColKnots[5] = {0.0, 10.75, 22.0, 33.25, 44.0};
const double kHeights[5][5] = {
    {10, 40, 10, 40, 10}, {20, 20, 20, 20, 20}, {40, 10, 200, 10, 40}, {20, 20, 20, 20, 20}, {10, 40, 10, 40, 10},
};

}  // namespace

// Interpolates along f in each of the five knot columns, then along i across the results. At f =
// 14, i = 22 the middle column gives 20 + 180 * 7 / 7.5 = 188.
double RandomSampleSurface_TRI(double f, double i)
{
    std::vector<double> row_knots(kRowKnots, kRowKnots + 5);
    std::vector<double> col_knots(kColKnots, kColKnots + 5);
    std::vector<double> across(5);
    for (int c = 0; c < 5; ++c) {
        std::vector<double> profile(5);
        for (int r = 0; r < 5; ++r) profile[static_cast<size_t>(r)] = kHeights[r][c];
        across[static_cast<size_t>(c)] = Interpolate1D_PPA(&row_knots, &profile, f);
    }
    return Interpolate1D_PPA(&col_knots, &across, i);
}

void RandomSamplePoints_TRI(uint32_t seed, std::vector<Cp_dbl3>* points)
{
    points->clear();
    SampleRandom rng(seed);
    for (int f = 0; f < 30; ++f) {
        for (int i = 0; i < 45; ++i) {
            const double z0 = RandomSampleSurface_TRI(f, i);
            // Three draws per point in a fixed order; one more or less would change all later
            // points and the shuffle. They shift x and y by up to 75 and z by up to 0.025.
            const double u1 = rng.Unit(), u2 = rng.Unit(), u3 = rng.Unit();
            points->push_back(Cp_dbl3(0, 50000.0 + 100.0 * i + 150.0 * (u1 - 0.5),
                                      10000.0 + 100.0 * f + 150.0 * (u2 - 0.5), z0 + 0.05 * (u3 - 0.5)));
        }
    }
    // A Fisher-Yates shuffle: position k - 1 swaps with one of the first k, itself included, and
    // is then settled.
    for (size_t k = points->size(); k > 1; --k) {
        const size_t j = rng.Below(static_cast<uint32_t>(k));
        std::swap((*points)[k - 1], (*points)[j]);
    }
}

void GenerateRandomSampleSeeded_TRI(const char* path, uint32_t seed)
{
    std::vector<Cp_dbl3> points;
    RandomSamplePoints_TRI(seed, &points);
    bSaveNodeFile_TRI(path, points);
}

void GenerateRandomSample_TRI(const char* path)
{
    GenerateRandomSampleSeeded_TRI(path, static_cast<uint32_t>(std::time(nullptr)));
}
