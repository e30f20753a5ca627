#pragma once
// Internal: where a contour level crosses a lattice edge. The crossing record, the incremental update
// and the streaming tracer all decide and place crossings here, so they agree to the bit.
#include <algorithm>

#include "zelcommon/value_types.h"

namespace internal {

// A node on a level counts as above it.
inline constexpr double kOnLevelLift = 1e-8;

inline double lifted(double z, double level) { return z == level ? z + kOnLevelLift : z; }

// The segment arithmetic: p + (q - p) * (level - z1) / (z2 - z1), inside [min, max] and z1 != z2.
inline bool level_in_span(double z1, double z2, double level)
{
    return level >= std::min(z1, z2) && level <= std::max(z1, z2) && z1 != z2;
}
inline double along_span(double z1, double z2, double p, double q, double level)
{
    return p + (q - p) * (level - z1) / (z2 - z1);
}

// Whether the level crosses the edge from a node of height z1 to one of height z2.
inline bool edge_crosses(double z1, double z2, double level)
{
    if (!zel_is_present(z1) || !zel_is_present(z2)) return false;
    return level_in_span(lifted(z1, level), lifted(z2, level), level);
}

// The crossing's position on the edge from (x1, y1) to (x2, y2); call where edge_crosses holds.
inline void edge_crossing(double z1, double z2, double x1, double y1, double x2, double y2, double level, double* x,
                          double* y)
{
    const double a = lifted(z1, level), b = lifted(z2, level);
    *x = along_span(a, b, x1, x2, level);
    *y = along_span(a, b, y1, y2, level);
}

}  // namespace internal
