#pragma once
// Turning a fractional pixel position into the pixel it falls into.

#include <cmath>
#include <cstdint>

namespace zelwin::internal {

inline constexpr double kPixelLimit = 1073741824.0;  // 2^30: far outside, yet no overflow on +-1

// floor(v), held within +-2^30 (NaN counts as far below), so sums of a few of them stay in int.
inline int32_t floor_to_pixel(double v)
{
    if (!(v > -kPixelLimit)) return -static_cast<int32_t>(kPixelLimit);
    if (v >= kPixelLimit) return static_cast<int32_t>(kPixelLimit);
    return static_cast<int32_t>(std::floor(v));
}

}  // namespace zelwin::internal
