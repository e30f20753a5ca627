// Contour levels: base + k * interval within a range, in closed form (a loop adding the interval
// never ends where base + interval == base).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dtm/contour_levels.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace internal {

int64_t contour_levels(double low, double high, double base, double interval, std::vector<double>* out)
{
    out->clear();
    // The negated comparison also turns away a NaN interval, which a plain interval <= 0 would let
    // through.
    if (!(interval > 0.0) || !std::isfinite(interval) || !std::isfinite(base)) return 0;
    if (!(low <= high)) return 0;
    const double first = std::ceil((low - base) / interval);
    const double last = std::floor((high - base) / interval);
    // The quotient can overflow: a range up to 1e300 with an interval of 1e-300 gives infinity,
    // which is refused as too many levels.
    if (!std::isfinite(first) || !std::isfinite(last)) return -1;
    if (last < first - 2) return 0;
    if (last - first > static_cast<double>(kMaxLevelSteps)) return -1;
    // One step more is tried at each end, because the division may round across a whole number;
    // the test in the loop drops what falls outside. For 3 to 17 with base 0 and interval 5, first
    // is 1 and last is 3, so k runs from 0 to 4 and the values 0 and 20 are dropped.
    int64_t k0 = static_cast<int64_t>(first) - 1, k1 = static_cast<int64_t>(last) + 1;
    for (int64_t k = k0; k <= k1; ++k) {
        const double level = base + static_cast<double>(k) * interval;
        if (level < low || level > high) continue;
        if (!out->empty() && level <= out->back()) continue;  // base + k * interval rounded onto the last
        out->push_back(level);
    }
    return static_cast<int64_t>(out->size());
}

}  // namespace internal

int pp_contour_vals(double low, double high, _zel_lattice_contour_* rec)
{
    // A return of 0 leaves the record's old levels and arrays untouched.
    if (!(rec->interval > 0.0) || !std::isfinite(rec->interval)) return 0;
    std::vector<double> levels;
    try {
        if (internal::contour_levels(low, high, rec->base_level, rec->interval, &levels) < 0) return ZEL_NO_MEMORY;
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    double* array = nullptr;
    if (!levels.empty()) {
        // The new array is complete before anything old is freed, so running out of memory also
        // leaves the record as it was.
        array = static_cast<double*>(std::malloc(levels.size() * sizeof(double)));
        if (!array) return ZEL_NO_MEMORY;
        std::memcpy(array, levels.data(), levels.size() * sizeof(double));
    }
    // Crossing arrays made for the old levels go with them (they would be freed by the new count).
    if (rec->allocated) pp_contour_release(rec);
    // Frees the old levels of a record without crossing arrays; after a release the pointer is
    // already null.
    std::free(rec->levels);
    rec->levels = array;
    rec->level_count = static_cast<int32_t>(levels.size());
    return ZEL_OK;
}

int64_t pp_contour_vals(double low, double high, double base, double interval, double* out, int64_t capacity)
{
    std::vector<double> levels;
    try {
        if (internal::contour_levels(low, high, base, interval, &levels) < 0) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (out)
        for (size_t i = 0; i < levels.size() && static_cast<int64_t>(i) < capacity; ++i) out[i] = levels[i];
    // The full count is returned even when capacity cut the copy short, so a caller can ask with a
    // null out first and then size its array.
    return static_cast<int64_t>(levels.size());
}

int pp_contour_vals(double low, double high, double base, double interval, double* out)
{
    // With an array given, the caller vouches that it holds every level.
    return static_cast<int>(pp_contour_vals(low, high, base, interval, out, out ? INT32_MAX : 0));
}
