#pragma once
// The one path by which pictures reach a bitmap: rows of RGB triples, encoded in the bitmap's
// format into one buffer of the whole bitmap, handed over with one SetBitmapBits.

#include <cstdint>
#include <functional>

#include "zelcommon/platform_types.h"

namespace zelwin::internal {

// Fills count RGB triples of source row y into rgb.
using RgbRowSource = std::function<void(int y, int count, uint8_t* rgb)>;

// Encodes count RGB triples in the packed format of bytes_per_pixel (2: 5-5-5, 3: BGR, 4: BGRX
// where X is red for a grey source and 0 otherwise).
void encode_rgb_row(int bytes_per_pixel, const uint8_t* rgb, int count, bool grey, uint8_t* out);

// Writes the overlap of a width x height source (from the top left) into the bitmap: 1; 0 when the
// bitmap has no pixels or the size is not positive; 51 out of memory.
int write_picture(CBitmap* bitmap, int width, int height, bool grey, const RgbRowSource& source);

}  // namespace zelwin::internal
