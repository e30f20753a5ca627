#pragma once
// Internal: the pixel side of the TIFF reader. libtiff's view of the image, our PackBits decoder,
// the unpacking of samples below 8 bits, and the progress updates of long decodes.
#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zelwincommon/progress.h"
#include "zelwincommon/tiff.h"

namespace internal {

// The image as libtiff decodes it.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    uint16_t sample_format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK, fill_order = FILLORDER_MSB2LSB;
    bool tiled = false;
    uint32_t unit_width = 0, unit_length = 0;  // a tile, or a strip (the width x rows per strip)
    uint32_t units_across = 1, units_down = 1;
    uint32_t units = 0;  // strips or tiles, of every plane

    // 1; 44 when the header describes another image than the stream holds.
    int read(TIFF* tif, const CDT_TifHead& head);
    uint16_t planes() const { return planar == PLANARCONFIG_SEPARATE ? samples : 1; }
    uint16_t samples_in_unit() const { return planar == PLANARCONFIG_SEPARATE ? 1 : samples; }
    // Bytes of one row of a unit, as decoded.
    uint64_t unit_row_bytes() const { return (uint64_t{unit_width} * samples_in_unit() * bits + 7) / 8; }
    // The top-left pixel of unit u of plane 0 and the plane of u.
    uint32_t unit_row(uint32_t u) const { return (u % (units_across * units_down)) / units_across * unit_length; }
    uint32_t unit_column(uint32_t u) const { return (u % (units_across * units_down)) % units_across * unit_width; }
    uint32_t unit_plane(uint32_t u) const { return u / (units_across * units_down); }
    uint32_t unit_of(uint32_t row, uint32_t column, uint32_t plane) const
    {
        return plane * units_across * units_down + row / unit_length * units_across + column / unit_width;
    }
};

// 1 when this code decodes the image's samples (1, 2, 4, 8 or 16 bits of integers, a codec libtiff
// has, colour spaces libtiff turns into samples), else 44.
int check_decodable(TIFF* tif, const TiffLayout& layout);

// PackBits: n + 1 literal bytes for a header n of 0 ... 127, the next byte 1 - n times for -127 ...
// -1, the end for -128. Stops at -128, at the end of the input, or when out is full; returns the
// bytes written.
size_t packbits_decode(const unsigned char* in, size_t in_size, unsigned char* out, size_t out_size);

// count samples of the given bits from a packed row (first sample at index first), as one byte
// each; 16-bit samples as two bytes each, as they are. Samples beyond in_bytes are not written.
// Returns the samples written.
size_t unpack_samples(const unsigned char* in, size_t in_bytes, int bits, uint64_t first, size_t count, size_t stride,
                      unsigned char* out);

// The largest buffer a strip or tile is decoded into (libtiff's own limit for one allocation): a
// file that asks for more is refused as too large for memory.
inline constexpr uint64_t kLargestUnitBuffer = uint64_t{1} << 30;

// Reads unit u into buffer (its whole decoded size, cap bytes at most) as libtiff decodes it:
// the bytes decoded, or -1.
int64_t decode_unit(TIFF* tif, const TiffLayout& layout, uint32_t u, unsigned char* buffer, uint64_t cap);

// Progress of a long decode: SetPos is passed on once per thousandth of the range and at its end.
class ProgressThrottle {
public:
    explicit ProgressThrottle(CProgressCtrl* progress) : progress_(progress) {}
    void start(int64_t last);
    void at(int64_t position)
    {
        if (progress_ && (position >= next_ || position >= last_)) pass(position);
    }
    void finish()
    {
        if (progress_) pass(last_);
    }

private:
    void pass(int64_t position);
    CProgressCtrl* progress_;
    int64_t last_ = 0, step_ = 1, next_ = 0;
};

}  // namespace internal
