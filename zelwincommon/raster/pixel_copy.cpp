/*
 * Copies pixel rectangles between bitmaps, or within one. blit_copy looks up the bitmaps selected
 * in two devices and passes them to copy_pixels, unless the destination's clip region calls for
 * the device's own BitBlt. Equal depths move as whole rows of bytes; different depths are decoded
 * and encoded pixel by pixel.
 */
#include "raster/pixel_copy.h"

#include <algorithm>
#include <cstring>

namespace zelwin::internal {

void copy_pixels(const CBitmap& src, int sx, int sy, CBitmap& dst, int dx, int dy, int w, int h)
{
    if (!src.Bits() || !dst.Bits()) return;
    // Clip against the source, then the destination, moving both origins together.
    auto clip = [&](int& s, int& d, int& n, int s_size, int d_size) {
        // A negative start shortens the run and pushes the other origin along: s 5, d -7, n 30
        // becomes s 12, d 0, n 23.
        if (s < 0) n += s, d -= s, s = 0;
        if (d < 0) n += d, s -= d, d = 0;
        n = std::min({n, s_size - s, d_size - d});
    };
    clip(sx, dx, w, src.Width(), dst.Width());
    clip(sy, dy, h, src.Height(), dst.Height());
    if (w <= 0 || h <= 0) return;
    const int sn = src.BytesPerPixel(), dn = dst.BytesPerPixel();
    const uint8_t* sbits = src.Bits();
    uint8_t* dbits = dst.Bits();
    const size_t sstride = static_cast<size_t>(src.WidthBytes()), dstride = static_cast<size_t>(dst.WidthBytes());
    // Within one bitmap, rows go bottom-up when the copy moves down.
    const bool upward = &src == &dst && dy > sy;
    for (int k = 0; k < h; ++k) {
        // Starting with the last row reads each source row before the copy overwrites it.
        const int j = upward ? h - 1 - k : k;
        const uint8_t* from = sbits + (sy + j) * sstride + static_cast<size_t>(sx) * sn;
        uint8_t* to = dbits + (dy + j) * dstride + static_cast<size_t>(dx) * dn;
        if (sn == dn) {
            // A sideways shift within one bitmap makes from and to overlap in the same row, which
            // memcpy does not allow.
            std::memmove(to, from, static_cast<size_t>(w) * sn);
        } else {
            for (int i = 0; i < w; ++i) dst.EncodePixel(src.DecodePixel(from + i * sn), to + i * dn);
        }
    }
}

void blit_copy(CDC* dst_dc, int dx, int dy, int w, int h, const CDC* src_dc, int sx, int sy)
{
    if (!dst_dc || !src_dc) return;
    CBitmap* dst = dst_dc->GetCurrentBitmap();
    const CBitmap* src = src_dc->GetCurrentBitmap();
    if (!dst || !src) return;
    RECT box{};
    // A region of several parts can have the same bounding box as the bitmap, so the box alone
    // would not prove that drawing reaches every pixel.
    const bool whole = dst_dc->GetClipBox(&box) == SIMPLEREGION && box.left == 0 && box.top == 0 &&
                       box.right == dst->Width() && box.bottom == dst->Height();
    if (whole)
        copy_pixels(*src, sx, sy, *dst, dx, dy, w, h);
    else
        dst_dc->BitBlt(dx, dy, w, h, src_dc, sx, sy, SRCCOPY);
}

}  // namespace zelwin::internal
