#pragma once
// Internal: the pieces of the DTM index that the in-memory and the streamed builds share.
#include "zelcommon/dtm.h"

namespace internal {

// The index geometry of an extent (cell size, lower-left corner): false when it has no size.
bool index_geometry(const Cp_dbl3& min, const Cp_dbl3& max, double* cell, double* x0, double* y0);
// Every still undefined cell of the triangle's range whose centre it holds takes its height there
// (none when a vertex height is undefined).
void fill_index_from_triangle(pp_dtm_index* index, const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c);

}  // namespace internal
