// Statistics of pixel buffers and the luminance of colour pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

// Takes count pixels with interleaved bands, so band 1 of pixel 2 in a three-band buffer is at 2 *
// 3 + 1 = 7. Totals carry on from earlier calls, which lets a caller feed an image in pieces.
void Cp_img_stat::add(const unsigned char* pixels, int64_t count)
{
    for (int b = 0; b < nbands_; ++b) {
        Band& s = bands_[b];
        uint64_t sum = 0, squares = 0;
        int lowest = s.lowest, highest = s.highest;
        for (int64_t i = 0; i < count; ++i) {
            const unsigned v = pixels[i * nbands_ + b];
            lowest = std::min(lowest, static_cast<int>(v));
            highest = std::max(highest, static_cast<int>(v));
            sum += v;
            squares += v * v;
        }
        s.lowest = lowest;
        s.highest = highest;
        s.sum += sum;
        s.squares += squares;
        s.count += static_cast<uint64_t>(count);
    }
}

// The division truncates, so values 1 and 2 have mean 1. A band without pixels gives 0 instead of
// dividing by zero.
int Cp_img_stat::mean(int band) const
{
    const Band& s = bands_[band];
    return s.count ? static_cast<int>(s.sum / s.count) : 0;
}

double Cp_img_stat::deviation(int band) const
{
    // (n squares - sum^2) / n^2 in integers, then its square root.
    const Band& s = bands_[band];
    if (s.count == 0) return 0;
    // The products can exceed 64 bits for large images. The difference is never negative, so
    // unsigned arithmetic is sufficient. For the values 1 and 3: 2 * 10 - 4 * 4 = 4, whose root 2
    // divided by n = 2 gives 1.
    const unsigned __int128 n = s.count;
    const unsigned __int128 spread = n * s.squares - static_cast<unsigned __int128>(s.sum) * s.sum;
    return std::sqrt(static_cast<double>(spread)) / static_cast<double>(s.count);
}

void Cp_img_stat::print(const char* title, int nrows, int ncols, bool plane) const
{
    std::printf("--------------------------------------------\n");
    std::printf("%s %s\n", title, plane ? "2D" : "1D");
    if (!plane) std::printf("NBANDS:    %4d\n", nbands_);
    std::printf("NROWS:     %4d\n", nrows);
    std::printf("NCOLS:     %4d\n", ncols);
    // Anything other than one band is printed as three, so bands 0 to 2 must exist from here on.
    if (nbands_ == 1) {
        std::printf("MIN VALUE: %4d\n", lowest(0));
        std::printf("MAX VALUE: %4d\n", highest(0));
        std::printf("MEAN:      %4d\n", mean(0));
        std::printf("ST.DEV:    %f\n", deviation(0));
        return;
    }
    std::printf("MIN:  %4d, %4d, %4d\n", lowest(0), lowest(1), lowest(2));
    std::printf("MAX:  %4d, %4d, %4d\n", highest(0), highest(1), highest(2));
    std::printf("MEAN: %4d, %4d, %4d\n", mean(0), mean(1), mean(2));
}

int ppt_block_img_stat(const char* title, const unsigned char* buffer, int nbands, int nrows, int ncols)
{
    Cp_img_stat s(nbands);
    // An empty block adds nothing but is still printed. The product is formed in 64 bits.
    if (nrows > 0 && ncols > 0) s.add(buffer, int64_t{nrows} * ncols);
    s.print(title, nrows, ncols);
    return ZEL_OK;
}

// Rows come through separate pointers and need not be adjacent in memory; they are added one by
// one into the same totals.
int ppt_block_img_stat2(const char* title, unsigned char** rows, int nrows, int ncols)
{
    Cp_img_stat s(1);
    for (int r = 0; r < nrows && ncols > 0; ++r) s.add(rows[r], ncols);
    s.print(title, nrows, ncols, true);
    return ZEL_OK;
}

// The weights add up to 1000, so white stays 255 and the result always fits a byte. Fractions are
// dropped: pure red gives 76245 / 1000 = 76.
unsigned char ppt_rgb_to_yiq(unsigned char red, unsigned char green, unsigned char blue)
{
    return static_cast<unsigned char>((299 * red + 587 * green + 114 * blue) / 1000);
}

// Converts three separate planes into one, then prints the result's statistics to standard output
// as a single row of count pixels.
int ppt_rgb_buff_to_yiq_buff(unsigned char* out, const unsigned char* red, const unsigned char* green,
                             const unsigned char* blue, int count)
{
    for (int i = 0; i < count; ++i) out[i] = ppt_rgb_to_yiq(red[i], green[i], blue[i]);
    ppt_block_img_stat("ppt_rgb_buff_to_yiq_buff", out, 1, 1, count);
    return ZEL_OK;
}
