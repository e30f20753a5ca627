/*
 * Turns the bytes of a picture file into a bitmap and reports its format and size. decode_picture
 * picks a reader from the first two bytes, and each reader checks the header, then that the file
 * holds enough pixel data, and only then creates the bitmap and fills it through EncodePixel.
 * Errors travel back as text, with an empty string for success. Nothing is allocated for a picture
 * whose samples are not there, and once the bitmap exists no later step can fail.
 */
#include "jpeg_input.h"

#include <algorithm>
#include <cstring>

namespace zeljpeg {

namespace {

// Sides beyond this are refused before any arithmetic on them: far past what a bitmap holds.
constexpr uint64_t kMaxSide = 1u << 30;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before it is shifted; a plain p[3] << 24 would be done in int and could
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

std::string dims(uint64_t w, uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Makes the bitmap; the caller has checked that the file holds every pixel it describes.
std::string create(CBitmap* bitmap, uint64_t width, uint64_t height, int depth)
{
    // The side test must come first: it keeps both values within int, so the casts in the
    // CreateBitmap call cannot change them.
    if (width > kMaxSide || height > kMaxSide ||
        !bitmap->CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, static_cast<unsigned>(depth),
                              nullptr))
        return "the picture (" + dims(width, height) + ") is too large for a bitmap";
    return {};
}

// --- PPM and PGM ----------------------------------------------------------------------------

bool pnm_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next header number after white space and comments; false when there is none.
bool pnm_number(const uint8_t* data, size_t size, size_t* at, uint64_t* value)
{
    size_t i = *at;
    for (;;) {
        while (i < size && pnm_space(data[i])) ++i;
        // The line end that closes a comment is left for the white-space loop, so several comments
        // and blank lines in a row are all skipped.
        if (i < size && data[i] == '#') {
            while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
            continue;
        }
        break;
    }
    // On failure neither *at nor *value is written, so the caller's position and number stay as
    // they were.
    if (i >= size || data[i] < '0' || data[i] > '9') return false;
    uint64_t v = 0;
    for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(data[i] - '0');
        // Tested after every digit, so v never exceeds 2^30 before the next multiplication and a
        // long run of digits cannot overflow. 1073741824 is accepted and 1073741825 refused.
        if (v > kMaxSide) return false;
    }
    *value = v;
    *at = i;
    return true;
}

// Expects at least two bytes, 'P' and then '5' or '6', which decode_picture has checked. The
// header is read from index 2.
std::string decode_pnm(const uint8_t* data, size_t size, int depth, CBitmap* bitmap, LoadedPicture* what)
{
    const bool grey = data[1] == '5';
    what->format = grey ? "PGM" : "PPM";
    size_t at = 2;
    uint64_t width = 0, height = 0, maxval = 0;
    if (!pnm_number(data, size, &at, &width) || !pnm_number(data, size, &at, &height) ||
        !pnm_number(data, size, &at, &maxval))
        return std::string("bad ") + what->format + " header (expected width, height and maximum value)";
    if (width == 0 || height == 0) return std::string(what->format) + " of " + dims(width, height) + " pixels";
    // pnm_number lets values up to 2^30 through, so the upper limit is tested here. Zero has to be
    // refused because the scaling below divides by maxval.
    if (maxval == 0 || maxval > 65535) return "bad maximum value " + std::to_string(maxval) + " (1 ... 65535)";
    // Exactly one byte is consumed after maxval. Skipping more white space would eat samples,
    // since a sample may itself have the value of a blank or a line feed.
    if (at >= size || !pnm_space(data[at])) return std::string("bad ") + what->format + " header";
    ++at;  // one white-space byte ends the header
    const uint64_t channels = grey ? 1 : 3, sample_bytes = maxval > 255 ? 2 : 1;
    // Cannot overflow: with both sides at 2^30, three channels and two bytes a sample, the product
    // is 6 * 2^60, which still fits in 64 bits.
    const uint64_t need = width * height * channels * sample_bytes;
    if (size - at < need)
        return std::string("truncated ") + what->format + ": " + dims(width, height) + " pixels need " +
               std::to_string(need) + " bytes of samples, the file has " + std::to_string(size - at);
    std::string why = create(bitmap, width, height, depth);
    if (!why.empty()) return why;
    what->width = static_cast<int>(width);
    what->height = static_cast<int>(height);

    const uint8_t* in = data + at;
    auto sample = [&]() -> unsigned {
        // Two-byte samples are stored high byte first, the reverse of the order le16 reads for
        // BMP.
        unsigned v = sample_bytes == 2 ? (static_cast<unsigned>(in[0]) << 8) | in[1] : in[0];
        in += sample_bytes;
        // A sample above maxval is cut to it, so the scaled result never exceeds 255.
        v = std::min<unsigned>(v, static_cast<unsigned>(maxval));
        // Adding half of maxval rounds to the nearest value: with maxval 1000, a sample of 502
        // gives (128010 + 500) / 1000 = 128. The largest product, 65535 * 255, fits in unsigned.
        return maxval == 255 ? v : (v * 255u + static_cast<unsigned>(maxval) / 2) / static_cast<unsigned>(maxval);
    };
    uint8_t* out = bitmap->Bits();
    const int step = bitmap->BytesPerPixel();
    for (uint64_t n = width * height; n > 0; --n, out += step) {
        // sample() moves the read position, so the channels must be fetched in separate steps, in
        // file order. A grey picture reads one sample and uses it for all three channels.
        unsigned r = sample(), g = r, b = r;
        if (!grey) {
            g = sample();
            b = sample();
        }
        bitmap->EncodePixel(RGB(r, g, b), out);
    }
    return {};
}

// --- BMP -------------------------------------------------------------------------------------

constexpr size_t kFileHeader = 14;
constexpr uint32_t kRgb = 0, kBitFields = 3;

// 32-bit pixels with masks are read when the masks are the plain blue-green-red-unused layout.
bool plain_masks(const uint8_t* masks)
{
    return le32(masks) == 0x00FF0000u && le32(masks + 4) == 0x0000FF00u && le32(masks + 8) == 0x000000FFu;
}

std::string decode_bmp(const uint8_t* data, size_t size, int depth, CBitmap* bitmap, LoadedPicture* what)
{
    what->format = "BMP";
    // 14 + 40 = 54 bytes cover every fixed field read below; only the masks lie beyond that.
    if (size < kFileHeader + 40) return "truncated BMP header";
    const uint32_t offset = le32(data + 10);
    const uint32_t header = le32(data + kFileHeader);
    // The information header and its later versions (40, 52, 56, 108 and 124 bytes).
    if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
        return "unsupported BMP header of " + std::to_string(header) + " bytes";
    if (size < kFileHeader + header) return "truncated BMP header";
    const uint8_t* h = data + kFileHeader;
    // Width and height are signed in the file; the sign of the height gives the row order.
    const int32_t width = static_cast<int32_t>(le32(h + 4));
    const int32_t signed_height = static_cast<int32_t>(le32(h + 8));
    const uint16_t planes = le16(h + 12), bits = le16(h + 14);
    const uint32_t compression = le32(h + 16);
    if (planes != 1) return "BMP with " + std::to_string(planes) + " planes";
    if (bits != 24 && bits != 32) return "BMP with " + std::to_string(bits) + " bits per pixel (24 and 32 are read)";
    // For 32-bit pixels the masks start at h + 40 whichever header size is used, so one test
    // serves all versions. A 24-bit file that claims masks falls to the next branch and is refused
    // as compression 3.
    if (compression == kBitFields && bits == 32) {
        // The masks follow a 40-byte header, and are its next fields in the later versions.
        if (size < kFileHeader + 40 + 12) return "truncated BMP colour masks";
        if (!plain_masks(h + 40)) return "BMP with colour masks other than blue, green, red";
    } else if (compression != kRgb) {
        return "compressed BMP (compression " + std::to_string(compression) + ")";
    }
    // INT32_MIN is refused because its positive counterpart does not fit in an int32_t.
    if (width <= 0 || signed_height == 0 || signed_height == INT32_MIN)
        return "BMP of " + std::to_string(width) + " x " + std::to_string(signed_height) + " pixels";
    const bool top_down = signed_height < 0;
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t rows = static_cast<uint64_t>(top_down ? -static_cast<int64_t>(signed_height) : signed_height);
    // File rows are padded to a multiple of 4 bytes: 37 pixels of 24 bits are 888 bits, so (888 +
    // 31) / 32 * 4 = 112 bytes, of which 111 are pixels.
    const uint64_t stride = (w * bits + 31) / 32 * 4;
    // The order of the tests that follow matters: offset <= size makes size - offset valid, and
    // the row-count test keeps the last subtraction from wrapping below zero. With 23 rows of 112
    // bytes, 22 * 112 + 111 = 2575 bytes are enough.
    const uint64_t pixel_bytes = w * bits / 8;
    // The last row needs its pixels, not its padding.
    if (offset > size || (size - offset) / stride < rows - 1 || size - offset - (rows - 1) * stride < pixel_bytes)
        return "truncated BMP: " + dims(w, rows) + " pixels need " + std::to_string(stride * rows) +
               " bytes from offset " + std::to_string(offset) + ", the file has " + std::to_string(size);
    std::string why = create(bitmap, w, rows, depth);
    if (!why.empty()) return why;
    what->width = width;
    what->height = static_cast<int>(rows);

    const int step = bitmap->BytesPerPixel(), in_step = bits / 8;
    for (uint64_t y = 0; y < rows; ++y) {
        // The bitmap is filled from its top row. In a bottom-up file of 23 rows, bitmap row 0
        // therefore comes from file row 22.
        const uint64_t file_row = top_down ? y : rows - 1 - y;
        const uint8_t* in = data + offset + file_row * stride;
        // Source and destination rows have separate strides, as the two may differ in bits per
        // pixel.
        uint8_t* out = bitmap->Bits() + y * static_cast<uint64_t>(bitmap->WidthBytes());
        // File pixels are stored blue, green, red, hence the reversed indexes; in_step passes over
        // the fourth byte of a 32-bit pixel.
        for (uint64_t x = 0; x < w; ++x, in += in_step, out += step) bitmap->EncodePixel(RGB(in[2], in[1], in[0]), out);
    }
    return {};
}

}  // namespace

// *what is reset first, and the readers set its sides only after the bitmap is made. After a
// refusal width and height are thus 0, though format may already be filled in.
std::string decode_picture(const uint8_t* data, size_t size, int depth, CBitmap* bitmap, LoadedPicture* what)
{
    *what = LoadedPicture();
    if (depth != 16 && depth != 24 && depth != 32) return "bad depth " + std::to_string(depth) + " (16, 24 or 32)";
    if (size >= 2 && data[0] == 'P' && (data[1] == '6' || data[1] == '5'))
        return decode_pnm(data, size, depth, bitmap, what);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return decode_bmp(data, size, depth, bitmap, what);
    return "not a PPM (P6), PGM (P5) or BMP file";
}

}  // namespace zeljpeg
