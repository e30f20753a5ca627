#pragma once
// Internal: the heap arrays of the TIN container and small helpers its parts share.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "zelcommon/dtm.h"

namespace internal {

// Makes *array hold count elements (keeping what it holds), growing by doubling: false when memory
// runs out (the array is left as it was).
bool grow_array(void** array, size_t count, size_t element);
// A fresh array of count ints in place of *array: false when memory runs out.
bool alloc_ints(int32_t** array, int64_t count);
// 0 clockwise, 1 counter-clockwise, 2 undetermined.
int32_t orientation_code(const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c);
// p.z on the plane of a, b, c as the TIN queries give it: -99999999.0 when a vertex height is
// undefined, unchanged for a vertical plane.
void height_on_triangle(const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c, Cp_dbl3* p);

// The properties of triangle t as dtm_get_tri_properties gives them.
void triangle_properties(const Cp_tri_list& list, int32_t t, const Cp_dbl3* viewpoints,
                         _ortho_triangle_properties_* out);

// fn(lo, hi) over 0 ... n - 1 in ranges, on several threads for large n (fn must not throw).
void parallel_ranges(int32_t n, const std::function<void(int32_t lo, int32_t hi)>& fn);

}  // namespace internal
