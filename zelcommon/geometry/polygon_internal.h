#pragma once
#include "zelcommon/value_types.h"

namespace zel_internal {

// True when (px, py) lies exactly on an edge of the closed polygon v[0..n-1].
bool OnPolygonBoundary(int n, const Cp_dbl2* v, double px, double py);

}  // namespace zel_internal
