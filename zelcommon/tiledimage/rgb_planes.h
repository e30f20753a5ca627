#pragma once
// Internal: pixel-interleaved samples of three bands split into three planes, the inner loop of the
// rectangle readers and of pp_divide_color_buffer.
#include <cstddef>
#include <cstdint>

namespace internal::ppt {

void split_rgb(const unsigned char* interleaved, unsigned char* band0, unsigned char* band1, unsigned char* band2,
               size_t pixels);
void split_rgb(const uint16_t* interleaved, uint16_t* band0, uint16_t* band1, uint16_t* band2, size_t pixels);

}  // namespace internal::ppt
