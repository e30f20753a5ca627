#pragma once
// Internal: the contour levels of a range.
#include <cstdint>
#include <vector>

namespace internal {

// More steps than this between the lowest and the highest level is refused (-1): their arrays could
// not be had, and a range that wide is a mistake.
inline constexpr int64_t kMaxLevelSteps = 10'000'000;

// base + k * interval within [low, high], strictly ascending, into out: their number; 0 for an
// interval that is not positive and finite; -1 when there would be too many.
int64_t contour_levels(double low, double high, double base, double interval, std::vector<double>* out);

}  // namespace internal
