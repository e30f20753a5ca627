/*
 * Turns libtiff's picture of a TIFF into samples. TiffLayout::read fixes the grid of strips or
 * tiles, check_decodable decides whether the samples can be had, and decode_unit fetches one strip
 * or tile from the same TIFF handle. packbits_decode and unpack_samples work on plain memory and
 * return how much they wrote, so short input gives a short count instead of an error.
 * ProgressThrottle needs start before at or finish, as start sets the range they clamp to.
 */
#include "mapfiles/tiff_pixels.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace internal {

int TiffLayout::read(TIFF* tif, const CDT_TifHead& head)
{
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (width != head.width || height != head.height) return 44;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sample_format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fill_order);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // The strip branch clamps rows between 1 and height, which needs a height of at least 1, and
    // the grid divisions need nonzero units.
    if (samples == 0 || width == 0 || height == 0) return 44;
    tiled = TIFFIsTiled(tif);
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &unit_width);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit_length);
        if (unit_width == 0 || unit_length == 0) return 44;
        units_across = (width + unit_width - 1) / unit_width;
        units = TIFFNumberOfTiles(tif);
    } else {
        uint32_t rows = height;
        // Without the tag libtiff's default is the largest 32-bit value, one strip for the whole
        // image; the clamp below brings it down to height.
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
        unit_width = width;
        unit_length = std::clamp<uint32_t>(rows, 1, height);
        units_across = 1;
        units = TIFFNumberOfStrips(tif);
    }
    units_down = (height + unit_length - 1) / unit_length;
    // The unit_* methods divide by units_across * units_down, and unit_of must stay below units. A
    // grid of 4 by 3 with 3 separate planes has to give 36.
    if (uint64_t{units_across} * units_down * planes() != units) return 44;
    return 1;
}

int check_decodable(TIFF* tif, const TiffLayout& layout)
{
    if (layout.bits != 1 && layout.bits != 2 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16) return 44;
    if (layout.sample_format == SAMPLEFORMAT_IEEEFP || layout.sample_format >= SAMPLEFORMAT_COMPLEXINT) return 44;
    if (!TIFFIsCODECConfigured(layout.compression)) return 44;
    if (layout.photometric == PHOTOMETRIC_YCBCR) {
        // Only JPEG turns YCbCr into RGB samples for us.
        if (layout.compression != COMPRESSION_JPEG) return 44;
        // The mode is kept in tif, so this must run before decode_unit on the same handle.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    return 1;
}

size_t packbits_decode(const unsigned char* in, size_t in_size, unsigned char* out, size_t out_size)
{
    size_t i = 0, o = 0;
    while (i < in_size && o < out_size) {
        const int n = static_cast<signed char>(in[i++]);
        if (n == -128) break;
        if (n >= 0) {
            const size_t run = std::min({static_cast<size_t>(n) + 1, in_size - i, out_size - o});
            std::memcpy(out + o, in + i, run);
            // Skips the announced count even when run was cut; i may then lie past in_size, which
            // ends the loop.
            i += static_cast<size_t>(n) + 1;
            o += run;
        } else {
            if (i >= in_size) break;
            const size_t run = std::min(static_cast<size_t>(1 - n), out_size - o);
            std::memset(out + o, in[i++], run);
            o += run;
        }
    }
    return o;
}

size_t unpack_samples(const unsigned char* in, size_t in_bytes, int bits, uint64_t first, size_t count, size_t stride,
                      unsigned char* out)
{
    if (bits == 8) {
        if (first >= in_bytes) return 0;
        const size_t n = std::min<uint64_t>(count, in_bytes - first);
        if (stride == 1) {
            std::memcpy(out, in + first, n);
        } else {
            for (size_t k = 0; k < n; ++k) out[k * stride] = in[first + k];
        }
        return n;
    }
    if (bits == 16) {
        const uint64_t have = in_bytes / 2;
        if (first >= have) return 0;
        const size_t n = std::min<uint64_t>(count, have - first);
        for (size_t k = 0; k < n; ++k) std::memcpy(out + k * stride * 2, in + (first + k) * 2, 2);
        return n;
    }
    // 1, 2 or 4 bits, the first sample in the high bits of a byte.
    const uint64_t have = in_bytes * 8 / static_cast<unsigned>(bits);
    if (first >= have) return 0;
    const size_t n = std::min<uint64_t>(count, have - first);
    const unsigned mask = (1u << bits) - 1;
    for (size_t k = 0; k < n; ++k) {
        // For 4 bits and sample 3, bit is 12: byte 1, shifted by 8 - 4 - 4 = 0, the low nibble. As
        // 1, 2 and 4 divide 8, no sample crosses a byte.
        const uint64_t bit = (first + k) * static_cast<unsigned>(bits);
        out[k * stride] = static_cast<unsigned char>((in[bit / 8] >> (8 - bits - bit % 8)) & mask);
    }
    return n;
}

int64_t decode_unit(TIFF* tif, const TiffLayout& layout, uint32_t u, unsigned char* buffer, uint64_t cap)
{
    const tmsize_t size = static_cast<tmsize_t>(cap);
    const tmsize_t got =
        layout.tiled ? TIFFReadEncodedTile(tif, u, buffer, size) : TIFFReadEncodedStrip(tif, u, buffer, size);
    return got < 0 ? -1 : static_cast<int64_t>(got);
}

void ProgressThrottle::start(int64_t last)
{
    if (!progress_) return;
    last_ = std::clamp<int64_t>(last, 0, INT_MAX);
    // A last of 4999 gives steps of 5; a short range such as 99 would give 0 and is raised to 1.
    step_ = std::max<int64_t>(1, (last_ + 1) / 1000);
    next_ = step_;
    progress_->SetRange32(0, static_cast<int>(last_));
}

void ProgressThrottle::pass(int64_t position)
{
    position = std::clamp<int64_t>(position, 0, last_);
    progress_->SetPos(static_cast<int>(position));
    // Counted from the position reached, so a jump over several steps costs one update.
    next_ = position + step_;
}

}  // namespace internal
