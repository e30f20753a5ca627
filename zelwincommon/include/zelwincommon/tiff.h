#pragma once
// TIFF map images: the first image of a file read through libtiff (header members, the whole
// image as bytes, windows and tiles), conversions between image coordinates and pixels, the
// nearest colour-map entry, and a writer that lays out a new map image's header and blank image
// area byte for byte, with the tag writers it is built from.
//
// Codes: 1 success, 0 where stated, 40 read or decode failure, 41 write failure, 42 cannot open,
// 44 a file or image this code does not take, 46 a stream that cannot be positioned, 51 memory.
// Functions that take a stream never close it (the one exception is write, below); those that take
// a path open and close the file themselves.

#include <cstdint>
#include <cstdio>

#include "zelcommon/language.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/tiled_image.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/export.h"
#include "zelwincommon/progress.h"

// One colour-map entry as a TIFF ColorMap holds it: 0 ... 65535 per channel.
struct TIF_COLOR_TBL {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

class ZELWINCOMMON_API CDT_TifColorTbl {
public:
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    void Set(short r, short g, short b);
    void Set(TIF_COLOR_TBL colour);
    bool operator==(const CDT_TifColorTbl& other) const;
};

inline constexpr int ZEL_TIFF_SEEK_FAILED = 46;
inline constexpr uint16_t ZEL_TIFF_NO_UNIT = 0xFFFF;  // the file gives no ResolutionUnit

// TIFF field types the writers use.
inline constexpr short ZEL_TIFF_BYTE = 1;
inline constexpr short ZEL_TIFF_ASCII = 2;
inline constexpr short ZEL_TIFF_SHORT = 3;
inline constexpr short ZEL_TIFF_LONG = 4;
inline constexpr short ZEL_TIFF_RATIONAL = 5;

class ZELWINCOMMON_API CDT_TifHead {
public:
    int16_t version;           // the number after the byte-order mark (42, or 43 for BigTIFF)
    int32_t directory_offset;  // of the first image file directory
    int16_t entry_count;       // entries of that directory
    int32_t rows_per_strip;    // the whole height when the file gives none
    int32_t strip_count;
    uint32_t* strip_offsets;  // strip_count entries, owned
    int32_t strip_byte_count_count;
    uint32_t* strip_byte_counts;  // owned
    int32_t image_kind;           // 1 with a colour map, else 2
    char byte_order;              // the file's first byte: I, M, or as read (i, m)
    uint16_t resolution_unit;     // ZEL_TIFF_NO_UNIT when the file gives none
    double x_resolution;          // numerator / denominator of the file's rational
    double y_resolution;
    uint16_t width;
    uint16_t height;
    uint16_t compression;
    int16_t planar_configuration;
    uint16_t samples_per_pixel;
    uint16_t bits_per_sample[3];
    uint16_t photometric;
    uint16_t orientation;
    int32_t color_map_flag;  // 1 when the file has a ColorMap
    uint32_t color_count;    // 256 with a ColorMap, else 0
    // The colour map; without one, the grey ramp of the bit depth (the flag and count stay 0).
    CDT_TifColorTbl color_table[256];
    char software[256];
    int32_t strip_flag;  // 1 strips, 0 tiles
    int32_t tiles_across;
    int32_t tiles_down;
    int32_t tile_total;
    uint32_t tile_width;
    uint32_t tile_length;
    int32_t pixels_per_tile;  // 1 for a strip image
    int32_t tile_offset_count;
    uint32_t* tile_offsets;  // owned
    int32_t tile_byte_count_count;
    uint32_t* tile_byte_counts;  // owned
    double pitch_x;              // pixel size, mm when the unit is inch or centimetre
    double pitch_y;

    // The defaults of read: one strip at offset 1 of one byte, no tiles, resolution 1 / 1 without
    // unit, one sample, bits 0, no colour map.
    CDT_TifHead();
    ~CDT_TifHead();
    CDT_TifHead(const CDT_TifHead& other);
    // Deep copies; on a failed allocation the object is left with the defaults.
    CDT_TifHead& operator=(const CDT_TifHead& other);

    // 1; 0 when the first byte is not I, i, M or m; 40 unreadable or outside what the file holds;
    // 42 (path) cannot open; 44 sizes above 65535, offsets above 32 bits or no image; 51 memory.
    int read(const char* path);
    int read(FILE* stream);
    // Deep copy of every member (the pitch too); only the first colour-count colour entries. 1 or 51.
    int copy(const CDT_TifHead* source);

    // The position right after the last directory entry.
    int headder_end() const;
    void set_start() { directory_offset = 8; }
    void set_start(int offset) { directory_offset = offset; }

    // The pixel pitch from unit and resolutions: unit 1 the value itself, unit 3 10 / value,
    // otherwise 25.4 (single precision) / value; 1 whenever the value is 0.
    Cp_dbl2 ppt_resolution() const;
    // Outer corners of the image in image coordinates (x right, y up, mm, origin at the centre of
    // the top-left pixel).
    void image_extent(Cp_dbl2* min, Cp_dbl2* max) const;
    // The extent of the file's image: 1, or 0 when it cannot be opened or read.
    static short sImageExtent(const char* path, Cp_dbl2* min, Cp_dbl2* max);
    Cp_dbl2 ImageLocToPixelCoo(const Cp_dbl2* location) const;
    double dImageXCooToPixCol(double x) const;
    double dImageYCooToPixRow(double y) const;

    // The colour-map entry nearest to the colour (lower index on ties); 0 without a colour map.
    unsigned char ucGetNearestPix(TIF_COLOR_TBL colour) const;
    unsigned char ucGetMarinePix() const;
    unsigned char ucGetWhitePix() const;
    // 1 when all 256 colour entries of both are equal.
    short sIdenticalColorTbl(const CDT_TifHead* other) const;

    // The whole image, one byte per pixel (1, 2 and 4 bits expanded to their values), of a
    // one-sample image of 1, 2, 4 or 8 bits in any layout and compression libtiff decodes; the
    // matrix is first filled with 2 and pixels that are not decoded keep it. Uncompressed data is
    // taken as far as each strip's bytes go; PackBits is decoded here, and a -128 header ends its
    // strip. Several samples, 16 bits, floats or a missing codec: 44. 1, 40, 44 or 51.
    // The progress control (may be null) sees each strip's range, updated per thousandth of it.
    int LoadInputBuff(FILE* stream, CDT_Matrix<unsigned char> image, CProgressCtrl* progress) const;
    // Rows: height rows of at least width bytes.
    int LoadInputBuff(FILE* stream, unsigned char** rows, CProgressCtrl* progress) const;
    int LoadInputBuff(const char* path, CDT_Matrix<unsigned char> image, CProgressCtrl* progress) const;
    int LoadInputBuff(const char* path, unsigned char** rows, CProgressCtrl* progress) const;

    // A window of columns x rows pixels from (first_row, first_column) into buffer, rows columns
    // pixels apart, of strips or tiles in any compression libtiff decodes. A pixel holds
    // samples-per-pixel samples of 1 byte, or 2 (in the host's order) for 16 bits; 1, 2 and 4 bits
    // are expanded. Pixels outside the image are 0. 1, 40, 44 or 51.
    int read_block(FILE* stream, void* buffer, int first_row, int first_column, unsigned columns, unsigned rows) const;
    // read_block of a strip image (44 for a tiled one).
    int strip_read_block(FILE* stream, void* buffer, int first_row, int first_column, unsigned columns,
                         unsigned rows) const;
    // read_block of a tiled image of one byte per pixel (44 otherwise).
    int tile_read_block(FILE* stream, unsigned char* buffer, int first_row, int first_column, unsigned columns,
                        unsigned rows) const;
    // One whole tile into tile-length rows of tile-width bytes (one byte per pixel), the part
    // outside the image 0: 1; 0 for a strip image or a tile outside the grid; 40, 44 or 51.
    int read_tile2(FILE* stream, unsigned char** tile_rows, int tile_row, int tile_column) const;

    // This header prepared for a new PackBits map image of the given size (1 ... 65535 each, else 0):
    // one row per strip, the strip arrays filled with the layout of write's blank area, no tiles,
    // mark I, 14 entries. 1, 0 or 51.
    int copy_map_image(const CDT_TifHead* source, int new_width, int new_height);
    int copy_map_image(const CDT_TifHead* source);

    // Writes the header, a blank (zero) image area of height rows of samples x width bytes from
    // offset 8, and the directory after it: the 14 entries ResolutionUnit, ImageWidth, ImageLength,
    // Compression, SamplesPerPixel, RowsPerStrip, StripOffsets, StripByteCounts,
    // PlanarConfiguration, Orientation, PhotometricInterpretation, BitsPerSample, XResolution,
    // YResolution in this order, and ColorMap as a 15th with a colour map; every number in the
    // order the mark names. Sets the first strip offset to 8, the directory offset and the entry
    // count. 1; 0 for a mark other than I or M, samples other than 1 or 3, or a file beyond 2 GiB;
    // 41 (a short write of the image area closes the stream); 46; 51.
    int write(FILE* stream);

    // Fills a tiled image header from this one: both row counts the height, both column counts the
    // width, the pitch as the pixel size, the upper-left position 0, no affine transformation;
    // with a colour map one band, the colour table (the high bytes) and its flag 8208, else the
    // samples as bands and no table; the bits when they are 8 or 16. A header without its heap
    // members gets them (and is cleared first).
    void ppt_head(Cp_ppt_head* head) const;

private:
    void release_arrays();
    void set_defaults();
};

// ---- tag writers: the entry at offset + 2 + 12 x index of the directory at offset ----
// Numbers go in the byte order given (ZEL_ORDER_LITTLE or ZEL_ORDER_BIG). Values that do not fit
// the 4-byte value field go at *end + 1, the field gets that position, and *end becomes the
// position after them.

// Reserves the entry's 12 bytes with zeros and writes tag, type and count; the stream is left at
// the value field. 1; 46 seek failed; 41 short write.
ZELWINCOMMON_API int tiff_write_tag_top(FILE* stream, int offset, int index, short tag, short type, int count,
                                        int order = ZEL_ORDER_LITTLE);
// The general form: the head, then an inline value (count bytes for BYTE and ASCII, the short
// for SHORT, the long for LONG); values of 5 bytes or more get the value field's own position as
// a placeholder for the caller to patch.
ZELWINCOMMON_API int tiff_write_tag(FILE* stream, int offset, int index, short tag, short type, int count,
                                    const char* bytes, short short_value, int32_t long_value, double double_value,
                                    int64_t* end, int order = ZEL_ORDER_LITTLE);
// BYTE: inline when count < 5.
ZELWINCOMMON_API int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const char* bytes,
                                    int64_t* end, int order = ZEL_ORDER_LITTLE);
// SHORT: inline when count <= 2.
ZELWINCOMMON_API int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const uint16_t* values,
                                    int64_t* end, int order = ZEL_ORDER_LITTLE);
// LONG: inline when count is 1.
ZELWINCOMMON_API int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const uint32_t* values,
                                    int64_t* end, int order = ZEL_ORDER_LITTLE);
// RATIONAL: always out of line, count fractions, each the exact fraction of the value (n / 1 for
// whole numbers; 0 / 1 for values that are not positive).
ZELWINCOMMON_API int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const double* values,
                                    int64_t* end, int order = ZEL_ORDER_LITTLE);
// Appends a short to the end of the file; with index 0 the end position first goes into the
// 4-byte value field at value_field. Called with 0, 1, 2 ... it builds a table an entry points to.
// 1; 46; 41.
ZELWINCOMMON_API int tiff_write_tab_shts(FILE* stream, int64_t value_field, int index, short value,
                                         int order = ZEL_ORDER_LITTLE);

// GeoTIFF's ModelPixelScale (x, y, z) and first ModelTiepoint (i, j, k, x, y, z) of a file's first
// image, read silently: 1; 0 when the file is no TIFF or cannot be read. A tag that is not there
// leaves its count 0.
struct ZelTiffGeoTags {
    int scale_count = 0;
    double scale[3] = {};
    int tiepoint_count = 0;
    double tiepoint[6] = {};
};
ZELWINCOMMON_API int zel_tiff_geo_tags(const char* path, ZelTiffGeoTags* tags);
