// Statistics of pixel buffers and the luminance of colour pixels.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

namespace {

// Exact sums of one band.
struct BandSums {
    int lowest = 255, highest = 0;
    uint64_t count = 0, sum = 0, squares = 0;
    void add(unsigned v)
    {
        if (static_cast<int>(v) < lowest) lowest = static_cast<int>(v);
        if (static_cast<int>(v) > highest) highest = static_cast<int>(v);
        ++count;
        sum += v;
        squares += uint64_t{v} * v;
    }
    int mean() const { return count ? static_cast<int>(sum / count) : 0; }
    // sqrt(mean of squares - squared mean), from (n squares - sum^2) / n^2 in integers.
    double deviation() const
    {
        if (count == 0) return 0;
        const unsigned __int128 n = count;
        const unsigned __int128 spread = n * squares - static_cast<unsigned __int128>(sum) * sum;
        return std::sqrt(static_cast<double>(spread)) / static_cast<double>(count);
    }
};

void print_head(const char* title, const char* kind, int nbands, int nrows, int ncols)
{
    std::printf("--------------------------------------------\n");
    std::printf("%s %s\n", title, kind);
    if (nbands > 0) std::printf("NBANDS:    %4d\n", nbands);
    std::printf("NROWS:     %4d\n", nrows);
    std::printf("NCOLS:     %4d\n", ncols);
}

void print_single(const BandSums& s)
{
    std::printf("MIN VALUE: %4d\n", s.count ? s.lowest : 0);
    std::printf("MAX VALUE: %4d\n", s.highest);
    std::printf("MEAN:      %4d\n", s.mean());
    std::printf("ST.DEV:    %f\n", s.deviation());
}

}  // namespace

int ppt_block_img_stat(const char* title, const unsigned char* buffer, int nbands, int nrows, int ncols)
{
    print_head(title, "1D", nbands, nrows, ncols);
    const int bands = nbands == 3 ? 3 : 1;
    BandSums s[3];
    const int64_t pixels = nrows > 0 && ncols > 0 ? int64_t{nrows} * ncols : 0;
    for (int64_t i = 0; i < pixels; ++i)
        for (int b = 0; b < bands; ++b) s[b].add(buffer[i * bands + b]);
    if (bands == 1) {
        print_single(s[0]);
        return ZEL_OK;
    }
    auto low = [](const BandSums& x) { return x.count ? x.lowest : 0; };
    std::printf("MIN:  %4d, %4d, %4d\n", low(s[0]), low(s[1]), low(s[2]));
    std::printf("MAX:  %4d, %4d, %4d\n", s[0].highest, s[1].highest, s[2].highest);
    std::printf("MEAN: %4d, %4d, %4d\n", s[0].mean(), s[1].mean(), s[2].mean());
    return ZEL_OK;
}

int ppt_block_img_stat2(const char* title, unsigned char** rows, int nrows, int ncols)
{
    print_head(title, "2D", 0, nrows, ncols);
    BandSums s;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) s.add(rows[r][c]);
    print_single(s);
    return ZEL_OK;
}

unsigned char ppt_rgb_to_yiq(unsigned char red, unsigned char green, unsigned char blue)
{
    return static_cast<unsigned char>((299 * red + 587 * green + 114 * blue) / 1000);
}

int ppt_rgb_buff_to_yiq_buff(unsigned char* out, const unsigned char* red, const unsigned char* green,
                             const unsigned char* blue, int count)
{
    for (int i = 0; i < count; ++i) out[i] = ppt_rgb_to_yiq(red[i], green[i], blue[i]);
    ppt_block_img_stat("ppt_rgb_buff_to_yiq_buff", out, 1, 1, count);
    return ZEL_OK;
}
