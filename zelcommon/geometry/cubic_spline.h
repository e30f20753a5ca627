#pragma once
#include "zelcommon/value_types.h"

namespace zel_internal {

// The point at u of the natural cubic spline whose coefficients ZelMakeSplineTableDouble3 made
// (n >= 2 knots); outside the knots the first or last interval continues.
Cp_dbl3 SplineValue(int n, const double* t, const Cp_dbl3* values, const Cp_dbl3* sigma, double u);

}  // namespace zel_internal
