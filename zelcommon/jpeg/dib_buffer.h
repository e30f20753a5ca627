#pragma once
// Internal: the layout of JPEG export's image buffer.
#include <cstdint>

namespace internal {

// The information header takes 40 bytes; the pixels start 4 bytes after it.
constexpr uint64_t kDibPixelOffset = 44;
// The largest side a JPEG frame can describe.
constexpr int kJpegMaxSide = 65500;

// One row of 24-bit pixels padded to a multiple of 4 bytes.
constexpr uint64_t dib_row_bytes(int width) { return (3 * static_cast<uint64_t>(width) + 3) & ~uint64_t{3}; }

// Bytes of the whole buffer, counted in 64 bits; 0 when a side is not 1..65,500.
constexpr uint64_t dib_buffer_bytes(int width, int height)
{
    if (width < 1 || height < 1 || width > kJpegMaxSide || height > kJpegMaxSide) return 0;
    return dib_row_bytes(width) * static_cast<uint64_t>(height) + kDibPixelOffset;
}

}  // namespace internal
