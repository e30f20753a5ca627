#pragma once
// Internal: libjpeg compression of blue-green-red pixels into an open stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace internal {

// Writes a baseline JPEG (JFIF, YCbCr, 1 x 1 sampling, quality 100) of width x height pixels;
// row y, counted from the top, starts at top + y * stride (stride is negative for bottom-up
// buffers). False when libjpeg reported an error; the stream then holds a part of the file.
// after_rows, when given, runs after every few rows (the caller's write-behind).
bool write_bgr_jpeg(std::FILE* out, const uint8_t* top, ptrdiff_t stride, int width, int height,
                    const std::function<void()>& after_rows = {});

}  // namespace internal
