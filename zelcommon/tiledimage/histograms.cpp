// Histograms of pixel buffers and tiled images, the removal of spikes, and histogram matching.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

namespace {

constexpr int kLevels = 256;
// A bin holding more than this share of the histogram's sum counts as a spike.
constexpr double kSpikeShare = 0.1;

// Counts into fractions of their sum (zeros when there are none), then spikes removed.
void finish_histogram(const uint64_t* counts, double* histogram)
{
    uint64_t total = 0;
    for (int v = 0; v < kLevels; ++v) total += counts[v];
    for (int v = 0; v < kLevels; ++v)
        histogram[v] = total ? static_cast<double>(counts[v]) / static_cast<double>(total) : 0.0;
    // The fractions are not rescaled afterwards, so once a spike has been lowered they no longer
    // add up to 1.
    ppt_spikes_histgram(kSpikeShare, histogram);
}

}  // namespace

// Lowers the highest bin to the mean of its neighbours if it holds more than threshold of the sum.
// Returns 1 when a bin was changed and 0 when nothing was left to do, which is what ends the loop
// in ppt_spikes_histgram.
int ppt_spike_histgram(double threshold, double* h)
{
    int largest = 0;
    double sum = 0;
    for (int v = 0; v < kLevels; ++v) {
        sum += h[v];
        // The strict comparison keeps the lowest level when several bins are equally high.
        if (h[v] > h[largest]) largest = v;
    }
    // The negated comparisons also stop on a sum that is not a number, and on an empty histogram.
    if (!(sum > 0) || !(h[largest] > threshold * sum)) return 0;
    // A bin at either end has one neighbour, which then stands for both: with h[0] = 0.5 and h[1]
    // = 0.3 the replacement is 0.3.
    const double left = largest == 0 ? h[1] : h[largest - 1];
    const double right = largest == kLevels - 1 ? h[kLevels - 2] : h[largest + 1];
    const double replacement = (left + right) / 2;
    // A replacement that does not lower the bin would be found again for ever.
    if (!(replacement < h[largest])) return 0;
    std::printf("HIST SPIKED %d %f%%.\n", largest, h[largest] / sum * 100.0);
    h[largest] = replacement;
    return 1;
}

// Returns how many replacements were made, at most 256. Two equal bins beside empty ones can go on
// halving each other in turn, and then only this limit ends the loop.
int ppt_spikes_histgram(double threshold, double* h)
{
    int made = 0;
    while (made < kLevels && ppt_spike_histgram(threshold, h)) ++made;
    std::printf("%d LEVEL( S ) SPIKED!.\n", made);
    return made;
}

int ppt_image_histgram(unsigned char** rows, int ncols, int nrows, int step, double* histogram)
{
    // Refused before rows or histogram is touched; a step of 0 would never advance the loops
    // below.
    if (step < 1) return 0;
    uint64_t counts[kLevels] = {};
    for (int r = 0; r < nrows; r += step)
        for (int c = 0; c < ncols; c += step) ++counts[rows[r][c]];
    finish_histogram(counts, histogram);
    return ZEL_OK;
}

int ppt_image_histgram_f(const char* path, int step, double* histogram0, double* histogram1, double* histogram2)
{
    if (step < 1) return 0;
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(path, "rb"), std::fclose);
    if (!stream) return ZEL_CANNOT_OPEN;
    Cp_ppt_head head;
    Cp_blk_access a;
    int rc = head.read(stream.get());
    if (rc == ZEL_OK) rc = a.set(&head);
    // Released before rc is looked at, so the failing paths free the header's memory too.
    head.release();
    if (rc != ZEL_OK) return rc;
    const int nb = a.nbands;
    std::vector<unsigned char> block;
    // One run of 256 counters per band, band after band.
    std::vector<uint64_t> counts(static_cast<size_t>(kLevels) * nb, 0);
    try {
        block.resize(static_cast<size_t>(a.block_width) * a.block_height * nb);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    const int blocks = a.block_rows * a.block_cols;
    for (int br = 0; br < a.block_rows; ++br)
        for (int bc = 0; bc < a.block_cols; ++bc) {
            std::printf("\rBlock %d/%d........", br * a.block_cols + bc + 1, blocks);
            std::fflush(stdout);
            // Only the picture's rows and columns at multiples of the step count.
            const int row0 = br * a.block_height, col0 = bc * a.block_width;
            // Rounds the block's start up to a multiple of the step, so sampling does not restart
            // in each block. With step 7 a block starting at row 320 begins at (320 + 6) / 7 * 7 =
            // 322.
            const int first_r = (row0 + step - 1) / step * step, first_c = (col0 + step - 1) / step * step;
            // Cuts off the padding that fills the last blocks beyond the picture.
            const int end_r = std::min(row0 + a.block_height, a.original_nrows);
            const int end_c = std::min(col0 + a.block_width, a.original_ncols);
            // A block without a sampled pixel is not read at all, though the progress line has
            // counted it.
            if (first_r >= end_r || first_c >= end_c) continue;
            rc = ppt_read_block(stream.get(), &a, br, bc, block.data(), 0);
            if (rc != ZEL_OK) {
                std::printf("\n");
                return rc;
            }
            for (int r = first_r; r < end_r; r += step) {
                const unsigned char* row = block.data() + static_cast<size_t>(r - row0) * a.block_width * nb;
                for (int c = first_c; c < end_c; c += step)
                    for (int b = 0; b < nb; ++b) ++counts[static_cast<size_t>(b) * kLevels + row[(c - col0) * nb + b]];
            }
        }
    std::printf("Done!\n");
    double* out[3] = {histogram0, histogram1, histogram2};
    // A null output is skipped, and outputs beyond the image's band count are left untouched.
    for (int b = 0; b < nb; ++b)
        if (out[b]) finish_histogram(counts.data() + static_cast<size_t>(b) * kLevels, out[b]);
    return ZEL_OK;
}

// Gives each source level the target level whose cumulative sum lies nearest. The sums are
// compared as they come, without scaling, so both histograms should have the same total.
int ht_get_trans_tbl(const double* source, const double* target, int table[256])
{
    // Cumulative copies: the caller's histograms stay as they are.
    double cs[kLevels], ct[kLevels];
    double s = 0, t = 0;
    for (int v = 0; v < kLevels; ++v) {
        cs[v] = s += source[v];
        ct[v] = t += target[v];
    }
    // The search resumes at the last match, so the table never decreases.
    int from = 0;
    for (int v = 0; v < kLevels; ++v) {
        int best = from;
        double best_diff = std::fabs(ct[from] - cs[v]), diff = best_diff;
        // On while the difference does not grow; the first level of the smallest difference wins.
        for (int j = from + 1; j < kLevels; ++j) {
            const double d = std::fabs(ct[j] - cs[v]);
            // Equal differences do not stop the search, since empty target levels form flat
            // stretches. With all of source at 10 and all of target at 50, level 10 passes 49
            // equal differences of 1 and reaches 50, where it is 0.
            if (d > diff) break;
            diff = d;
            if (d < best_diff) best_diff = d, best = j;
        }
        table[v] = best;
        from = best;
    }
    return ZEL_OK;
}
