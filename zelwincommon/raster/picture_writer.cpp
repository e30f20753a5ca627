/*
 * Turns rows of RGB triples into the byte layout of a bitmap and stores them in one go.
 * write_picture asks the source for one row at a time, encodes it into a buffer of the whole
 * bitmap and hands that buffer over at the end. Only the overlap of source and bitmap is
 * requested, so a source is not asked for pixels beyond its own width or height.
 */
#include "raster/picture_writer.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zelwin::internal {

void encode_rgb_row(int bytes_per_pixel, const uint8_t* rgb, int count, bool grey, uint8_t* out)
{
    switch (bytes_per_pixel) {
        case 2:
            for (int i = 0; i < count; ++i, rgb += 3, out += 2) {
                // The low three bits of each channel drop out: (255, 128, 0) becomes 31 << 10 | 16
                // << 5 | 0 = 0x7E00, stored as 00 7E.
                const auto v = static_cast<uint16_t>((rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3));
                out[0] = static_cast<uint8_t>(v & 0xFF);
                out[1] = static_cast<uint8_t>(v >> 8);
            }
            break;
        case 3:
            for (int i = 0; i < count; ++i, rgb += 3, out += 3) {
                out[0] = rgb[2];
                out[1] = rgb[1];
                out[2] = rgb[0];
            }
            break;
        case 4:
            for (int i = 0; i < count; ++i, rgb += 3, out += 4) {
                out[0] = rgb[2];
                out[1] = rgb[1];
                out[2] = rgb[0];
                out[3] = grey ? rgb[0] : 0;
            }
            break;
        default:
            break;
    }
}

int write_picture(CBitmap* bitmap, int width, int height, bool grey, const RgbRowSource& source)
{
    if (!bitmap || !bitmap->Bits() || width <= 0 || height <= 0) return 0;
    const int bytes = bitmap->BytesPerPixel();
    const int columns = std::min(width, bitmap->Width());
    const int rows = std::min(height, bitmap->Height());
    const size_t stride = static_cast<size_t>(bitmap->WidthBytes());
    try {
        std::vector<uint8_t> bits(bitmap->ByteSize());
        // What the source does not cover keeps its pixels.
        if (columns < bitmap->Width() || rows < bitmap->Height())
            bitmap->GetBitmapBits(static_cast<uint32_t>(bits.size()), bits.data());
        std::vector<uint8_t> rgb(static_cast<size_t>(columns) * 3);
        for (int y = 0; y < rows; ++y) {
            source(y, columns, rgb.data());
            // Rows start at multiples of the bitmap's own stride, which may be longer than columns
            // * bytes.
            encode_rgb_row(bytes, rgb.data(), columns, grey, bits.data() + stride * y);
        }
        bitmap->SetBitmapBits(static_cast<uint32_t>(bits.size()), bits.data());
    } catch (const std::bad_alloc&) {
        // Both buffers are allocated before SetBitmapBits, so running out of memory for them
        // leaves the bitmap unchanged.
        return 51;
    }
    return 1;
}

}  // namespace zelwin::internal
