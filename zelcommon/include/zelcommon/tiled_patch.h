#pragma once
// Patch images, statistics of pixel buffers, histograms and histogram matching. (Included by
// tiled_image.h.)
//
// A patch image is a small untiled raster with a tagged header (file id 2030): its rows, columns,
// bands (1 or 3), the map position of the centre of its upper-left pixel and the pixel size. From
// data_offset (the byte after the end tag) the bands follow one after another, each nrows x ncols
// bytes. The row functions keep that layout: row r of band b lies at data_offset + (b nrows + r)
// ncols.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"

struct PPT_IMAGE_Head;

struct _orvane_patch_image_head_ {
    int nrows;
    int ncols;
    int nbands;
    float ulmap_x;
    float ulmap_y;
    float dim_x;
    float dim_y;
    int data_offset;
};
using PPT_PATCH_Head = _orvane_patch_image_head_;

// ---- the header ----

// Writes the header at the start of the stream and sets data_offset: 1; 41 when a write fails; 48
// when the sizes are not positive or the bands are not 1 or 3.
ZELCOMMON_API int ppt_write_patch_head(FILE* stream, PPT_PATCH_Head* head);
// Reads it and sets data_offset: 1; 40 short; 44 another file; 47 an unknown tag; 48 sizes not
// positive, bands not 1 or 3, or pixels the file does not hold.
ZELCOMMON_API int PptReadPatchHead(FILE* stream, PPT_PATCH_Head* head);
ZELCOMMON_API int PptClearPatchHead(PPT_PATCH_Head* head);
// The header on standard error.
ZELCOMMON_API int PptDispPatchHead(const PPT_PATCH_Head* head);
// A patch header for a tiled image (one band, sizes, ulmap and dim); 1.
ZELCOMMON_API int PptTrancePatchHead(const PPT_IMAGE_Head* image, PPT_PATCH_Head* patch);
// A tiled image header from a patch header (no affine coefficients, texts, index_loc 0); 1.
ZELCOMMON_API int PptTrancePatchHeadPpt(PPT_IMAGE_Head* image, const PPT_PATCH_Head* patch);

// ---- pixels (41 a failed write, 40 a failed read, 48 a header that does not fit, 51) ----

// The pixels of an interleaved buffer (nbands bytes a pixel) in the file's layout, after a header
// written on the stream (data_offset set).
ZELCOMMON_API int ppt_write_patch_buff(FILE* stream, const unsigned char* buffer, const PPT_PATCH_Head* head);
// Reads the header from the stream, then the pixels interleaved into the buffer of capacity bytes
// (48 when nrows ncols nbands is more).
ZELCOMMON_API int ppt_read_patch_buff(FILE* stream, unsigned char* buffer, size_t capacity, PPT_PATCH_Head* head);
// The same from and into planes of row pointers (band 0 only for one band). Reading, the caller's
// head gives the planes' rows and columns (and bands) on entry; the file's must fit in them. It holds
// the file's header on return.
ZELCOMMON_API int ppt_write_patch_buff2(FILE* stream, const PPT_PATCH_Head* head, unsigned char** band0,
                                        unsigned char** band1, unsigned char** band2);
ZELCOMMON_API int ppt_read_patch_buff2(FILE* stream, PPT_PATCH_Head* head, unsigned char** band0, unsigned char** band1,
                                       unsigned char** band2);
// One row of each band (band 0 only for one band); 48 for a row outside 0 ... nrows - 1.
ZELCOMMON_API int ppt_write_patch_row(FILE* stream, const PPT_PATCH_Head* head, int row, const unsigned char* band0,
                                      const unsigned char* band1, const unsigned char* band2);
ZELCOMMON_API int ppt_read_patch_row(FILE* stream, const PPT_PATCH_Head* head, int row, unsigned char* band0,
                                     unsigned char* band1, unsigned char* band2);
// Cuts the window (first_col, first_row, cols x rows) out of a tiled image into a new patch file
// whose ulmap is the centre of the window's first pixel; 16-bit images by the more significant byte.
// 1; 63 when the image cannot be opened or the patch not created; 48 a window with no size; the
// codes of the header reader, the access record and the clip reader; 51.
ZELCOMMON_API int ppt_clip_make_patch(const char* patch_path, const char* image_path, int first_col, int first_row,
                                      int cols, int rows);

// ---- statistics ----

// Minimum, maximum, mean and spread of the pixels of 1 or 3 bands added in pieces, from exact
// integer sums.
class ZELCOMMON_API Cp_img_stat {
public:
    explicit Cp_img_stat(int nbands) : nbands_(nbands == 3 ? 3 : 1) {}
    // pixels interleaved pixels (nbands bytes each).
    void add(const unsigned char* pixels, int64_t count);
    int lowest(int band) const { return bands_[band].count ? bands_[band].lowest : 0; }
    int highest(int band) const { return bands_[band].highest; }
    int mean(int band) const;  // truncated
    // The square root of the mean of the squares minus the squared mean.
    double deviation(int band) const;
    // The print-out of ppt_block_img_stat ("1D") or ppt_block_img_stat2 ("2D", no band line).
    void print(const char* title, int nrows, int ncols, bool plane = false) const;

private:
    struct Band {
        int lowest = 255, highest = 0;
        uint64_t count = 0, sum = 0, squares = 0;
    };
    int nbands_;
    Band bands_[3];
};

// Minimum, maximum, truncated mean (and for one band the standard deviation) of an interleaved
// buffer, printed on standard output under the title. 1.
ZELCOMMON_API int ppt_block_img_stat(const char* title, const unsigned char* buffer, int nbands, int nrows, int ncols);
// The same for a single-band plane of row pointers.
ZELCOMMON_API int ppt_block_img_stat2(const char* title, unsigned char** rows, int nrows, int ncols);
// The luminance (299 r + 587 g + 114 b) / 1000, truncated.
ZELCOMMON_API unsigned char ppt_rgb_to_yiq(unsigned char red, unsigned char green, unsigned char blue);
// The luminance of count pixels, then its statistics. 1.
ZELCOMMON_API int ppt_rgb_buff_to_yiq_buff(unsigned char* out, const unsigned char* red, const unsigned char* green,
                                           const unsigned char* blue, int count);

// ---- histograms: 256 doubles, one a grey level ----

// Replaces the largest bin (the first of equal ones) by the mean of its neighbours when it holds
// more than threshold of the sum and the replacement lowers it: 1 after "HIST SPIKED" on standard
// output, else 0.
ZELCOMMON_API int ppt_spike_histgram(double threshold, double* histogram);
// Spikes removed until none is left (at most 256): their number, after a line saying it.
ZELCOMMON_API int ppt_spikes_histgram(double threshold, double* histogram);
// The normalised histogram of every step-th pixel of every step-th row, spikes above 0.1 removed.
// 1; 0 for a step below 1. No pixel gives zeros.
ZELCOMMON_API int ppt_image_histgram(unsigned char** rows, int ncols, int nrows, int step, double* histogram);
// The same over the picture of a tiled image read block by block (one histogram a band; 16-bit
// images by the more significant byte). 1; 0 for a step below 1; 42; the header, access and block
// reader's codes; 51.
ZELCOMMON_API int ppt_image_histgram_f(const char* path, int step, double* histogram0, double* histogram1,
                                       double* histogram2);
// Histogram matching: for each source level the target level of the nearest cumulative share. The
// histograms are left as they are. 1.
ZELCOMMON_API int ht_get_trans_tbl(const double* source, const double* target, int table[256]);
