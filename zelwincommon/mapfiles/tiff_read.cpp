// Reading the header of a TIFF file's first image: libtiff parses the file; the raw directory
// gives the entry count, the rationals as stored and which tags the file holds.
#include <cstdlib>
#include <cstring>

#include "mapfiles/tiff_stream.h"
#include "zelwincommon/tiff.h"

namespace {

// libtiff's strip or tile arrays as 32-bit members: 40 when they cannot be had, 44 when a value
// does not fit 32 bits, 51 without memory.
int take_array(TIFF* tif, uint32_t tag, uint32_t n, uint32_t** out, int32_t* count)
{
    // libtiff hands out a pointer to its own 64-bit array, so the values are copied into memory
    // the header owns and frees.
    uint64_t* values = nullptr;
    if (!TIFFGetField(tif, tag, &values) || !values) return 40;
    // malloc(0) may return null, which would pass for a lack of memory; hence at least one
    // element.
    auto* copy = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (n ? n : 1)));
    if (!copy) return 51;
    for (uint32_t i = 0; i < n; ++i) {
        if (values[i] > UINT32_MAX) {
            std::free(copy);
            return 44;
        }
        copy[i] = static_cast<uint32_t>(values[i]);
    }
    // The old array goes only once every value has fitted, so a failure leaves *out and *count as
    // they were.
    std::free(*out);
    *out = copy;
    *count = static_cast<int32_t>(n);
    return 1;
}

// Value k of a b-bit grey image as a 16-bit grey; WhiteIsZero images run from white to black.
void grey_ramp(CDT_TifColorTbl* table, int bits, bool white_is_zero)
{
    // With 0 bits levels would be 1 and the division by levels - 1 a division by zero.
    if (bits < 1) bits = 1;
    const uint32_t levels = bits >= 16 ? 65536u : (1u << bits);
    for (uint32_t k = 0; k < 256; ++k) {
        uint16_t v = 0;
        if (k < levels) {
            // Spreads the levels over the full range: for 4 bits value 1 gives 65535 / 15 = 4369
            // and value 15 gives 65535. Entries from levels on stay 0, for WhiteIsZero too.
            v = static_cast<uint16_t>(static_cast<uint64_t>(k) * 65535u / (levels - 1));
            if (white_is_zero) v = static_cast<uint16_t>(65535u - v);
        }
        table[k].red = table[k].green = table[k].blue = v;
    }
}

}  // namespace

int CDT_TifHead::read(const char* path)
{
    FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return 42;
    int rc = read(stream);
    std::fclose(stream);
    return rc;
}

int CDT_TifHead::read(FILE* stream)
{
    internal::TiffOverStream over(stream);
    if (over.status() != 1) return over.status();
    internal::TiffRawDirectory dir;
    if (dir.read(stream) != 1) return 40;
    TIFF* tif = over.tiff();

    // A refusal above leaves the members as they were before the call; one below leaves them
    // partly filled, so they count only after a return of 1.
    release_arrays();
    set_defaults();
    byte_order = over.first_byte();
    version = static_cast<int16_t>(dir.version);
    // Both values go into signed members of 32 and 16 bits, where larger ones would turn negative.
    if (dir.offset > INT32_MAX || dir.entry_count > INT16_MAX) return 44;
    directory_offset = static_cast<int32_t>(dir.offset);
    entry_count = static_cast<int16_t>(dir.entry_count);

    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) return 40;
    // The members are 16 bits: a larger image would be read wrong everywhere after.
    if (w > 65535 || h > 65535) return 44;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);

    uint16_t u16 = 0;
    if (dir.has(TIFFTAG_BITSPERSAMPLE) && TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &u16)) {
        // The entry's own count decides how many members are set: 8, 8, 8 fills all three, while a
        // single stored value fills just the first.
        const uint64_t n = dir.find(TIFFTAG_BITSPERSAMPLE)->count;
        for (uint64_t s = 0; s < 3 && s < n; ++s) bits_per_sample[s] = u16;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &u16)) photometric = u16;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples_per_pixel);
    if (TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &u16)) planar_configuration = static_cast<int16_t>(u16);
    // Read only when the file holds the tag, so a missing unit stays visible as the default
    // instead of libtiff's inch.
    if (dir.has(TIFFTAG_RESOLUTIONUNIT) && TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &u16)) resolution_unit = u16;
    // The resolutions as the file's two words say, not libtiff's single-precision value.
    float f = 0.0f;
    if (!dir.rational(stream, TIFFTAG_XRESOLUTION, &x_resolution) && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f))
        x_resolution = f;
    if (!dir.rational(stream, TIFFTAG_YRESOLUTION, &y_resolution) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f))
        y_resolution = f;
    const char* text = nullptr;
    // A longer text is cut, and the last byte of software is left alone for the terminator.
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &text) && text) std::strncpy(software, text, sizeof software - 1);

    uint16_t effective_bits = 1;
    // Unlike bits_per_sample, which keeps its default when the tag is missing, this takes
    // libtiff's default, as the colour table needs a real depth.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &effective_bits);
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
        // libtiff's colour arrays hold 1 << bits entries, so a 4-bit image may be read only up to
        // entry 15; deeper ones stop at the 256 entries of color_table.
        const uint32_t n = effective_bits >= 8 ? 256u : (1u << effective_bits);
        for (uint32_t k = 0; k < n; ++k) color_table[k] = CDT_TifColorTbl{red[k], green[k], blue[k]};
        color_map_flag = 1;
        color_count = 256;
    } else {
        grey_ramp(color_table, effective_bits, photometric == PHOTOMETRIC_MINISWHITE);
    }
    image_kind = color_map_flag ? 1 : 2;

    const bool tiled = TIFFIsTiled(tif);
    const uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    // Every strip or tile beyond the first has its offset stored in the file.
    if (n > 1 && static_cast<int64_t>(n) > over.file_size() / 2) return 40;
    int rc;
    if (tiled) {
        uint32_t tw = 0, tl = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tl);
        // The product is formed in 64 bits, so a wrapped one cannot slip through; pixels_per_tile
        // below relies on it fitting 32 bits.
        if (tw == 0 || tl == 0 || uint64_t{tw} * tl > INT32_MAX) return 44;
        strip_flag = 0;
        tile_width = tw;
        tile_length = tl;
        tiles_across = static_cast<int32_t>((w + tw - 1) / tw);
        tiles_down = static_cast<int32_t>((h + tl - 1) / tl);
        tile_total = tiles_across * tiles_down;
        pixels_per_tile = static_cast<int32_t>(tw * tl);
        rows_per_strip = 0;
        if ((rc = take_array(tif, TIFFTAG_TILEOFFSETS, n, &tile_offsets, &tile_offset_count)) != 1) return rc;
        if ((rc = take_array(tif, TIFFTAG_TILEBYTECOUNTS, n, &tile_byte_counts, &tile_byte_count_count)) != 1)
            return rc;
    } else {
        uint32_t rows = 0;
        // Stays in force when the tag is missing or holds a value above INT32_MAX, such as the
        // 4294967295 that stands for one strip over the whole image.
        rows_per_strip = height;
        if (TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rows) && rows <= INT32_MAX)
            rows_per_strip = static_cast<int32_t>(rows);
        if ((rc = take_array(tif, TIFFTAG_STRIPOFFSETS, n, &strip_offsets, &strip_count)) != 1) return rc;
        if ((rc = take_array(tif, TIFFTAG_STRIPBYTECOUNTS, n, &strip_byte_counts, &strip_byte_count_count)) != 1)
            return rc;
    }
    // Comes after the unit and both resolutions are set, since the pitch is worked out from them.
    const Cp_dbl2 pitch = ppt_resolution();
    pitch_x = pitch.x;
    pitch_y = pitch.y;
    return 1;
}
