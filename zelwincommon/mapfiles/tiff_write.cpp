// Writing a TIFF map image's header by hand, byte for byte: libtiff would sort the entries and lay
// out the directory its own way, and the readers of these files expect this layout.
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zelsupport/byte_order.h"
#include "zelwincommon/tiff.h"

namespace {

constexpr int64_t kLargestOffset = INT32_MAX;  // the directory offset member is a signed 32-bit value

// Any value other than ZEL_ORDER_BIG means little-endian.
zelsupport::ByteOrder byte_order_of(int order)
{
    return order == ZEL_ORDER_BIG ? zelsupport::ByteOrder::big : zelsupport::ByteOrder::little;
}

bool seek(FILE* stream, int64_t position) { return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0; }

bool put(FILE* stream, const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, stream) == n; }

int put_u16(FILE* stream, uint16_t v, int order)
{
    unsigned char b[2];
    zelsupport::encode(v, b, byte_order_of(order));
    return put(stream, b, 2) ? 1 : ZEL_WRITE_FAILED;
}

int put_u32(FILE* stream, uint32_t v, int order)
{
    unsigned char b[4];
    zelsupport::encode(v, b, byte_order_of(order));
    return put(stream, b, 4) ? 1 : ZEL_WRITE_FAILED;
}

// Two bytes of entry count, then 12 bytes per entry: index 3 in a directory at 8 lies at 8 + 2 +
// 36 = 46. An index equal to the entry count gives the place of the next-directory offset.
int64_t entry_position(int offset, int index) { return int64_t{offset} + 2 + 12 * int64_t{index}; }

// The bytes at *end + 1, their position into the value field, *end after them.
int out_of_line(FILE* stream, int64_t value_field, const std::vector<unsigned char>& bytes, int64_t* end, int order)
{
    // After the first value, *end is one past the last byte written, so each further value leaves
    // a one-byte gap: with *end at 99, eight bytes go to 100 to 107, *end becomes 108 and the next
    // value starts at 109.
    const int64_t at = *end + 1;
    if (at > UINT32_MAX) return ZEL_WRITE_FAILED;
    if (!seek(stream, at)) return ZEL_TIFF_SEEK_FAILED;
    if (!put(stream, bytes.data(), bytes.size())) return ZEL_WRITE_FAILED;
    if (!seek(stream, value_field)) return ZEL_TIFF_SEEK_FAILED;
    int rc = put_u32(stream, static_cast<uint32_t>(at), order);
    // Moved only when the position was stored too, so a failed write does not claim the space.
    if (rc == 1) *end = at + static_cast<int64_t>(bytes.size());
    return rc;
}

// The simplest fraction that reads back as exactly this value, within 32-bit words; else the
// nearest such fraction that fits.
void exact_fraction(double x, uint32_t* numerator, uint32_t* denominator)
{
    *numerator = 0;
    *denominator = 1;
    // Written as a negation so that NaN, like zero and negative values, ends as 0/1.
    if (!(x > 0.0)) return;
    if (x >= 4294967295.0) {
        *numerator = UINT32_MAX;
        return;
    }
    // Continued fraction expansion, with h1/k1 the latest fraction and h0/k0 the one before. For
    // 2.5 the first step gives 2/1 and the remainder 0.5 turns into 2; the second gives
    // (2*2+1)/(2*1+0) = 5/2, which matches and stops.
    uint64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double r = x;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(r);
        // Checked before the cast. With the term and the earlier words all within 32 bits, the
        // products below cannot overflow 64 bits.
        if (a > 4294967295.0) break;
        const uint64_t ai = static_cast<uint64_t>(a);
        const uint64_t h2 = ai * h1 + h0, k2 = ai * k1 + k0;
        // The next fraction no longer fits, so the last one stored stays as the result.
        if (h2 > UINT32_MAX || k2 > UINT32_MAX) break;
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        *numerator = static_cast<uint32_t>(h1);
        *denominator = static_cast<uint32_t>(k1);
        // The r == a test also keeps the next line from dividing by zero when no fractional part
        // is left.
        if (static_cast<double>(h1) / static_cast<double>(k1) == x || r == a) break;
        r = 1.0 / (r - a);
    }
}

// Lays the values out in the file's byte order, whatever the machine's; single bytes are copied as
// they are.
template <typename T>
std::vector<unsigned char> encode(const T* values, int count, int order)
{
    std::vector<unsigned char> bytes(sizeof(T) * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if constexpr (sizeof(T) == 1)
            bytes[i] = values[i];
        else
            zelsupport::encode(values[i], bytes.data() + sizeof(T) * i, byte_order_of(order));
    }
    return bytes;
}

// A typed entry: inline when it fits the value field (as much as the format allows), else out of line.
template <typename T>
int typed_tag(FILE* stream, int offset, int index, short tag, short type, int count, const T* values, int inline_max,
              int64_t* end, int order)
{
    if (count < 0) return ZEL_WRITE_FAILED;
    // Leaves the stream at the entry's value field, which is where the inline case writes next.
    int rc = tiff_write_tag_top(stream, offset, index, tag, type, count, order);
    if (rc != 1) return rc;
    const std::vector<unsigned char> bytes = encode(values, count, order);
    // Inline values are packed from the start of the field, and the bytes after them are the zeros
    // tiff_write_tag_top put there: one SHORT takes two bytes and leaves two at 0.
    if (count <= inline_max) return put(stream, bytes.data(), bytes.size()) ? 1 : ZEL_WRITE_FAILED;
    return out_of_line(stream, entry_position(offset, index) + 8, bytes, end, order);
}

}  // namespace

// Writes the first eight bytes of an entry and leaves the stream at its value field; callers count
// on that position. The whole entry is zeroed first, so a value shorter than four bytes, or none
// at all, leaves no old bytes behind.
int tiff_write_tag_top(FILE* stream, int offset, int index, short tag, short type, int count, int order)
{
    const int64_t at = entry_position(offset, index);
    static const unsigned char zeros[12] = {};
    if (!seek(stream, at)) return ZEL_TIFF_SEEK_FAILED;
    if (!put(stream, zeros, sizeof zeros)) return ZEL_WRITE_FAILED;
    if (!seek(stream, at)) return ZEL_TIFF_SEEK_FAILED;
    int rc = put_u16(stream, static_cast<uint16_t>(tag), order);
    if (rc == 1) rc = put_u16(stream, static_cast<uint16_t>(type), order);
    if (rc == 1) rc = put_u32(stream, static_cast<uint32_t>(count), order);
    return rc;
}

int tiff_write_tag(FILE* stream, int offset, int index, short tag, short type, int count, const char* bytes,
                   short short_value, int32_t long_value, double, int64_t*, int order)
{
    if (count < 0) return ZEL_WRITE_FAILED;
    int rc = tiff_write_tag_top(stream, offset, index, tag, type, count, order);
    if (rc != 1) return rc;
    const int64_t element = type == ZEL_TIFF_BYTE || type == ZEL_TIFF_ASCII ? 1
                            : type == ZEL_TIFF_SHORT                        ? 2
                            : type == ZEL_TIFF_LONG                         ? 4
                                                                            : 8;
    if (int64_t{count} * element >= 5) return put_u32(stream, static_cast<uint32_t>(ftello(stream)), order);
    // Without bytes the field keeps its zeros and the entry still counts as written.
    if (type == ZEL_TIFF_BYTE || type == ZEL_TIFF_ASCII)
        return !bytes || put(stream, bytes, static_cast<size_t>(count)) ? 1 : ZEL_WRITE_FAILED;
    if (type == ZEL_TIFF_SHORT) return put_u16(stream, static_cast<uint16_t>(short_value), order);
    if (type == ZEL_TIFF_LONG) return put_u32(stream, static_cast<uint32_t>(long_value), order);
    return 1;
}

// Up to four bytes fit the value field.
int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const char* bytes, int64_t* end,
                   int order)
{
    return typed_tag(stream, offset, index, tag, ZEL_TIFF_BYTE, count, reinterpret_cast<const unsigned char*>(bytes), 4,
                     end, order);
}

// Two values fit the value field; three take six bytes and go out of line.
int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const uint16_t* values, int64_t* end,
                   int order)
{
    return typed_tag(stream, offset, index, tag, ZEL_TIFF_SHORT, count, values, 2, end, order);
}

// A single value is stored inline; two or more go after *end.
int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const uint32_t* values, int64_t* end,
                   int order)
{
    return typed_tag(stream, offset, index, tag, ZEL_TIFF_LONG, count, values, 1, end, order);
}

// Each value becomes a numerator and denominator pair, 2.5 as the words 5 and 2. One pair already
// takes eight bytes, so these values go out of line whatever the count.
int tiff_write_tag(FILE* stream, int offset, int index, short tag, int count, const double* values, int64_t* end,
                   int order)
{
    if (count < 0) return ZEL_WRITE_FAILED;
    std::vector<uint32_t> words(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) exact_fraction(values[i], &words[2 * i], &words[2 * i + 1]);
    int rc = tiff_write_tag_top(stream, offset, index, tag, ZEL_TIFF_RATIONAL, count, order);
    if (rc != 1) return rc;
    return out_of_line(stream, entry_position(offset, index) + 8, encode(words.data(), 2 * count, order), end, order);
}

// Appends one value to a SHORT array at the end of the file. Call it with index 0 first and the
// others in order, with nothing else appended in between, because only index 0 records where the
// array starts: if the file ends at 500, the field gets 500 and the values go to 500, 502 and 504.
int tiff_write_tab_shts(FILE* stream, int64_t value_field, int index, short value, int order)
{
    if (fseeko(stream, 0, SEEK_END) != 0) return ZEL_TIFF_SEEK_FAILED;
    if (index == 0) {
        const off_t at = ftello(stream);
        if (at < 0 || !seek(stream, value_field)) return ZEL_TIFF_SEEK_FAILED;
        int rc = put_u32(stream, static_cast<uint32_t>(at), order);
        if (rc != 1) return rc;
        // Storing the position moved the stream into the directory; the value itself belongs at
        // the old end.
        if (!seek(stream, at)) return ZEL_TIFF_SEEK_FAILED;
    }
    return put_u16(stream, static_cast<uint16_t>(value), order);
}

// ---- the map image ----

int CDT_TifHead::copy_map_image(const CDT_TifHead* source, int new_width, int new_height)
{
    // The upper bound comes from the 16-bit width and height members the sizes are cast to below.
    if (!source || new_width < 1 || new_width > 65535 || new_height < 1 || new_height > 65535) return 0;
    int rc = copy(source);
    if (rc != 1) return rc;
    // Both arrays are obtained before the header's own are released, so running out of memory
    // leaves the plain copy of the source in place.
    auto* offsets = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(new_height)));
    auto* counts = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(new_height)));
    if (!offsets || !counts) {
        std::free(offsets);
        std::free(counts);
        return 51;
    }
    release_arrays();
    width = static_cast<uint16_t>(new_width);
    height = static_cast<uint16_t>(new_height);
    byte_order = 'I';
    // Only provisional: write stores the real position once the directory is in the file.
    directory_offset = 8;
    rows_per_strip = 1;
    // Each row in its place in write's blank area, so that the arrays are right before any row is put.
    const uint64_t row_bytes = uint64_t{samples_per_pixel} * width;
    // With one row per strip, 100 pixels of three samples take 300 bytes, so row 2 starts at 8 +
    // 600 = 608. Positions beyond 32 bits are held at the maximum; write refuses images that
    // large.
    for (int i = 0; i < new_height; ++i) {
        const uint64_t at = 8 + row_bytes * static_cast<uint64_t>(i);
        offsets[i] = at > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(at);
        counts[i] = row_bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(row_bytes);
    }
    // The header takes over both arrays here.
    strip_offsets = offsets;
    strip_byte_counts = counts;
    strip_count = strip_byte_count_count = new_height;
    compression = 32773;
    std::memset(software, 0, sizeof software);
    std::strcpy(software, "Zel map image writer");
    // The count without a colour map; write sets it to 15 when it adds one.
    entry_count = 14;
    strip_flag = 1;
    tiles_across = tiles_down = tile_total = 0;
    tile_width = tile_length = 0;
    pixels_per_tile = 1;
    return 1;
}

// Keeps the source's size; a source with a width or height of 0 is refused with 0 by the other
// overload.
int CDT_TifHead::copy_map_image(const CDT_TifHead* source)
{
    if (!source) return 0;
    return copy_map_image(source, source->width, source->height);
}

// Writes the header, blank rows, the directory and then the values that do not fit their entries,
// so the pixel data can be put in place afterwards. Returns 0, with nothing written, for a byte
// order, sample count or total size it does not handle.
int CDT_TifHead::write(FILE* stream)
{
    if (byte_order != 'I' && byte_order != 'M') return 0;
    if (samples_per_pixel != 1 && samples_per_pixel != 3) return 0;
    const int order = byte_order == 'M' ? ZEL_ORDER_BIG : ZEL_ORDER_LITTLE;
    const int bits = bits_per_sample[0];
    // The range on bits also bounds the 1 << bits shifts used for the map's size.
    const bool with_map = color_map_flag && bits >= 1 && bits <= 16;
    const int entries = with_map ? 15 : 14;
    const uint64_t row_bytes = uint64_t{samples_per_pixel} * width;
    // An image of 100 by 50 with one sample per pixel has its directory at 8 + 5000 = 5008.
    const int64_t directory = 8 + static_cast<int64_t>(row_bytes * height);
    // Everything after the directory, with the one-byte gaps of the out-of-line values.
    const int64_t tail = 2 + 12 * entries + 4 + 2 * (4 * int64_t{std::max(strip_count, strip_byte_count_count)} + 1) +
                         2 * 9 + (with_map ? 6 * (int64_t{1} << bits) + 1 : 0) + 6;
    // The tail is an upper bound, since it also counts strip arrays that end up inline. Passing
    // this test means that the directory and every value position fit a signed 32-bit number,
    // which the casts to int below rely on.
    if (directory + tail > kLargestOffset) return 0;

    std::vector<unsigned char> row;
    try {
        row.assign(row_bytes ? row_bytes : 1, 0);
    } catch (const std::bad_alloc&) {
        return 51;
    }
    if (!seek(stream, 0)) return ZEL_TIFF_SEEK_FAILED;
    const char mark[2] = {byte_order, byte_order};
    // The directory offset is 0 for now and is filled in at byte 4 after the blank rows.
    if (!put(stream, mark, 2) || put_u16(stream, 42, order) != 1 || put_u32(stream, 0, order) != 1)
        return ZEL_WRITE_FAILED;
    // The first strip follows the 8-byte header directly; the other offsets are written as the
    // header holds them.
    if (strip_offsets && strip_count > 0) strip_offsets[0] = 8;
    for (int r = 0; r < height; ++r) {
        if (!put(stream, row.data(), row_bytes)) {
            std::fclose(stream);
            return ZEL_WRITE_FAILED;
        }
    }
    if (!seek(stream, 4)) return ZEL_TIFF_SEEK_FAILED;
    if (put_u32(stream, static_cast<uint32_t>(directory), order) != 1) return ZEL_WRITE_FAILED;
    if (!seek(stream, directory)) return ZEL_TIFF_SEEK_FAILED;
    if (put_u16(stream, static_cast<uint16_t>(entries), order) != 1) return ZEL_WRITE_FAILED;
    // The next-directory offset (none), then the values that do not fit their entries.
    const int64_t next_directory = entry_position(static_cast<int>(directory), entries);
    if (!seek(stream, next_directory)) return ZEL_TIFF_SEEK_FAILED;
    if (put_u32(stream, 0, order) != 1) return ZEL_WRITE_FAILED;
    // out_of_line starts at end + 1, so the first value follows the next-directory offset without
    // a gap. In the example of a directory at 5008 with 14 entries, that offset is at 5178 and the
    // first value at 5182.
    int64_t end = next_directory + 4 - 1;

    const int d = static_cast<int>(directory);
    const uint16_t unit = resolution_unit == ZEL_TIFF_NO_UNIT ? 2 : resolution_unit;  // same pitch, a valid unit
    const uint16_t planar = 1;
    const uint32_t rows = static_cast<uint32_t>(rows_per_strip);
    const int spp = samples_per_pixel;
    // The pointer's type picks the overload and with it the type stored in the file: uint16_t
    // gives SHORT, uint32_t LONG and double RATIONAL. Changing a member's type would therefore
    // change the file. The indices must run without a hole up to the entry count written above,
    // and the first failure skips the rest.
    int rc = tiff_write_tag(stream, d, 0, 296, 1, &unit, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 1, 256, 1, &width, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 2, 257, 1, &height, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 3, 259, 1, &compression, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 4, 277, 1, &samples_per_pixel, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 5, 278, 1, &rows, &end, order);
    // Without an array the entry is still written, with a count of 0, so the later entries keep
    // their indices.
    if (rc == 1) rc = tiff_write_tag(stream, d, 6, 273, strip_offsets ? strip_count : 0, strip_offsets, &end, order);
    if (rc == 1)
        rc = tiff_write_tag(stream, d, 7, 279, strip_byte_counts ? strip_byte_count_count : 0, strip_byte_counts, &end,
                            order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 8, 284, 1, &planar, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 9, 274, 1, &orientation, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 10, 262, 1, &photometric, &end, order);
    // Three SHORT values need six bytes and cannot be inline. Only the top of the entry is written
    // here; its value field stays 0 until tiff_write_tab_shts fills it at the end.
    if (rc == 1) {
        if (spp == 1)
            rc = tiff_write_tag(stream, d, 11, 258, 1, &bits_per_sample[0], &end, order);
        else
            rc = tiff_write_tag_top(stream, d, 11, 258, ZEL_TIFF_SHORT, 3, order);
    }
    if (rc == 1) rc = tiff_write_tag(stream, d, 12, 282, 1, &x_resolution, &end, order);
    if (rc == 1) rc = tiff_write_tag(stream, d, 13, 283, 1, &y_resolution, &end, order);
    if (rc == 1 && with_map) {
        // The map holds all reds, then all greens, then all blues. With 4 bits n is 16, so 48
        // values are written and the green of colour 2 is at index 18. Above 8 bits, the colours
        // from 256 on stay 0.
        const size_t n = size_t{1} << bits;
        std::vector<uint16_t> map(3 * n, 0);
        for (size_t k = 0; k < n && k < 256; ++k) {
            map[k] = color_table[k].red;
            map[n + k] = color_table[k].green;
            map[2 * n + k] = color_table[k].blue;
        }
        rc = tiff_write_tag(stream, d, 14, 320, static_cast<int>(3 * n), map.data(), &end, order);
    }
    // The three BitsPerSample values last, at the end of the file.
    for (int s = 0; rc == 1 && spp == 3 && s < 3; ++s)
        rc = tiff_write_tab_shts(stream, entry_position(d, 11) + 8, s, static_cast<short>(bits_per_sample[s]), order);
    if (rc != 1) return rc;
    // These two members change only when the whole header has been written, so after a failure
    // they still hold their earlier values.
    directory_offset = d;
    entry_count = static_cast<int16_t>(entries);
    return 1;
}
