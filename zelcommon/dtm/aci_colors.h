#pragma once
// Inside view of the colour index table, for tests and the colour map.
namespace internal {
// The red, green and blue of index 1 ... 255 (0 ... 255 scale, with fractions).
bool aci_components(int index, double rgb[3]);
}  // namespace internal
