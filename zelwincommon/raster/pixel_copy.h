#pragma once
// Plain copies of pixel rectangles between our bitmaps: the scroll path moves whole blocks and
// windows many times a second, and a copy with no raster operation needs no per-pixel work.

#include "zelwincommon/gdi.h"

namespace zelwin::internal {

// A w x h rectangle from (sx, sy) of src to (dx, dy) of dst, clipped to both bitmaps; src and dst
// may be one bitmap (overlapping rectangles copy as if through a buffer).
void copy_pixels(const CBitmap& src, int sx, int sy, CBitmap& dst, int dx, int dy, int w, int h);

// BitBlt with SRCCOPY between the devices' bitmaps: straight copies when the destination device
// draws everywhere on its bitmap, else the device's own blit (its clip region applies).
void blit_copy(CDC* dst_dc, int dx, int dy, int w, int h, const CDC* src_dc, int sx, int sy);

}  // namespace zelwin::internal
