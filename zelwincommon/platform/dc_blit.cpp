// Pixels and blits: SetPixel, GetPixel, PatBlt, BitBlt and StretchBlt.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dc_raster.h"

namespace {

using R = ZelDcRaster;

// The operation index sits in bits 16 to 23 of the code: SRCCOPY, 0x00CC0020, gives 0xCC.
unsigned rop_index(uint32_t rop) { return (rop >> 16) & 0xFFu; }
// A raster operation reads the source when its result differs between S = 0 and S = 1.
bool uses_source(unsigned code) { return ((code >> 2) ^ code) & 0x33u; }
// Bits 4 to 7 of the index are the results for P = 1 and bits 0 to 3 those for P = 0, so the
// pattern matters when the halves differ: 0xF0 needs it, 0xCC does not.
bool uses_pattern(unsigned code) { return ((code >> 4) ^ code) & 0x0Fu; }

// A negative extent reaches left or up from the start point: x = 10 with w = -4 gives left 6 and
// right 10, so columns 6 to 9 are covered.
CRect normal_rect(int x, int y, int w, int h)
{
    CRect r(x, y, x + w, y + h);
    r.NormalizeRect();
    return r;
}

// Writes a ternary raster operation for every drawable pixel of dest; src(x, y, out) gives
// the source pixel in the destination's format and returns false where there is none.
template <typename Source>
void apply_rop3(CDC& dc, const QRect& dest, unsigned code, const uint8_t* pattern, Source src)
{
    // The bitmap is used without a test, so callers must have checked it.
    CBitmap* bm = R::Bitmap(dc);
    const int bpp = bm->BitsPerPixel(), n = bpp / 8;
    // Clipping is settled here once, so the loops below write without a bounds test.
    const QRegion visible = R::Drawable(dc).intersected(dest);
    uint8_t s[4] = {0, 0, 0, 0};
    const uint8_t none[4] = {0, 0, 0, 0};
    if (!pattern) pattern = none;
    for (const QRect& r : visible)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* px = bm->Bits() + (static_cast<size_t>(y) * bm->Width() + r.left()) * n;
            for (int x = r.left(); x <= r.right(); ++x, px += n) {
                // Where the source has no pixel, the destination keeps its own.
                if (!src(x, y, s)) continue;
                if (code == 0xCC) {
                    std::memcpy(px, s, static_cast<size_t>(n));
                } else {
                    // The operation is purely bitwise, so it can run byte by byte without regard
                    // to where the colour fields begin.
                    for (int i = 0; i < n; ++i) px[i] = internal::rop3_byte(code, pattern[i], s[i], px[i]);
                    internal::tidy_pixel(bpp, px);
                }
            }
        }
}

// A copy of the source area in the destination's pixel format, so that a blit within one
// bitmap reads the pixels as they were before it started.
struct SourceCopy {
    // n is the byte count of a destination pixel; present holds one flag per pixel, set where the
    // source bitmap really had one.
    int x0, y0, w, h, n;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> present;

    // Width and height must not be negative, because they size the buffers; StretchBlt passes a
    // normalized rectangle.
    SourceCopy(const CBitmap& src, const CBitmap& dst, int x, int y, int width, int height)
        : x0(x), y0(y), w(width), h(height), n(dst.BytesPerPixel())
    {
        bytes.assign(static_cast<size_t>(w) * h * n, 0);
        present.assign(static_cast<size_t>(w) * h, 0);
        // At equal depth the raw bytes are copied; otherwise each pixel is decoded to a colour and
        // encoded again for dst.
        const bool same = src.BitsPerPixel() == dst.BitsPerPixel();
        for (int j = 0; j < h; ++j) {
            int sy = y + j;
            if (sy < 0 || sy >= src.Height()) continue;
            for (int i = 0; i < w; ++i) {
                int sx = x + i;
                if (sx < 0 || sx >= src.Width()) continue;
                uint8_t* out = &bytes[(static_cast<size_t>(j) * w + i) * n];
                const uint8_t* in = src.Bits() + (static_cast<size_t>(sy) * src.Width() + sx) * src.BytesPerPixel();
                if (same)
                    std::memcpy(out, in, static_cast<size_t>(n));
                else
                    dst.EncodePixel(src.DecodePixel(in), out);
                present[static_cast<size_t>(j) * w + i] = 1;
            }
        }
    }
    bool Get(int i, int j, uint8_t* out) const
    {
        // The range test must come first, since the lookup in present relies on it.
        if (i < 0 || j < 0 || i >= w || j >= h || !present[static_cast<size_t>(j) * w + i]) return false;
        std::memcpy(out, &bytes[(static_cast<size_t>(j) * w + i) * n], static_cast<size_t>(n));
        return true;
    }
};

// Only the brush colour is used, so a single encoded pixel serves as the whole pattern. For a null
// brush, out is left as the caller filled it.
bool brush_pattern(const CDC& dc, uint8_t* out)
{
    const LOGBRUSH& b = R::State(dc).brushLog;
    if (b.lbStyle == static_cast<uint32_t>(BS_NULL)) return false;
    R::Bitmap(dc)->EncodePixel(b.lbColor, out);
    return true;
}

}  // namespace

// The colour is read back after encoding, so it can differ from the one asked for when the bitmap
// stores fewer bits per channel.
COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    if (!ZelDcRaster::Visible(*this, x, y)) return CLR_INVALID;
    ZelDcRaster::PlotPixel(*this, x, y, colour & 0x00FFFFFFu, R2_COPYPEN);
    return m_bitmap->GetPixelColor(x, y);
}

int CDC::SetPixelV(int x, int y, COLORREF colour) { return SetPixel(x, y, colour) != CLR_INVALID ? 1 : 0; }

// A pixel inside the bitmap but outside the clip region also yields CLR_INVALID.
COLORREF CDC::GetPixel(int x, int y) const
{
    if (!ZelDcRaster::Visible(*this, x, y)) return CLR_INVALID;
    return m_bitmap->GetPixelColor(x, y);
}

int CDC::PatBlt(int x, int y, int width, int height, uint32_t rop)
{
    if (!m_bitmap) return 0;
    const unsigned code = rop_index(rop);
    // There is no source here, so an operation that depends on one fails.
    if (uses_source(code)) return 0;
    uint8_t pattern[4] = {0, 0, 0, 0};
    if (uses_pattern(code) && !brush_pattern(*this, pattern)) return 1;  // a null brush paints nothing
    CRect r = normal_rect(x, y, width, height);
    apply_rop3(*this, QRect(r.left, r.top, r.Width(), r.Height()), code, pattern, [](int, int, uint8_t* s) {
        s[0] = s[1] = s[2] = s[3] = 0;
        return true;
    });
    return 1;
}

int CDC::BitBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc, uint32_t rop)
{
    // Unlike StretchBlt, a negative extent does not mirror here: it draws nothing and still counts
    // as success when a bitmap is selected.
    if (!m_bitmap || width <= 0 || height <= 0) return m_bitmap ? 1 : 0;
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

int CDC::StretchBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, uint32_t rop)
{
    if (!m_bitmap || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return m_bitmap ? 1 : 0;
    const unsigned code = rop_index(rop);
    // Operations such as PATCOPY may therefore come with a null source.
    if (!uses_source(code)) return PatBlt(x, y, width, height, rop);
    if (!source || !source->m_bitmap || !source->m_bitmap->GetSafeHandle()) return 0;
    uint8_t pattern[4] = {0, 0, 0, 0};
    // A null brush does not end the call as it does in PatBlt; the pattern stays at zero bytes and
    // the source is still combined.
    if (uses_pattern(code)) brush_pattern(*this, pattern);
    // Mirroring: a negative extent on one side only turns the picture over.
    const bool flip_x = (width < 0) != (srcWidth < 0), flip_y = (height < 0) != (srcHeight < 0);
    const CRect d = normal_rect(x, y, width, height);
    const CRect s = normal_rect(xSrc, ySrc, srcWidth, srcHeight);
    SourceCopy copy(*source->m_bitmap, *m_bitmap, s.left, s.top, s.Width(), s.Height());
    const QRect dest(d.left, d.top, d.Width(), d.Height());
    // Two negative extents on the same axis cancel out, so such a call can still take this
    // one-to-one path.
    if (d.Size() == s.Size() && !flip_x && !flip_y) {
        apply_rop3(*this, dest, code, pattern,
                   [&](int dx, int dy, uint8_t* out) { return copy.Get(dx - d.left, dy - d.top, out); });
        return 1;
    }
    // Each destination pixel samples the source at its centre. Shrinking 4 columns to 2 gives kx =
    // 2 and picks columns 1 and 3; stretching 2 to 4 gives kx = 0.5 and picks 0, 0, 1, 1.
    const double kx = static_cast<double>(s.Width()) / d.Width(), ky = static_cast<double>(s.Height()) / d.Height();
    apply_rop3(*this, dest, code, pattern, [&](int dx, int dy, uint8_t* out) {
        int i = static_cast<int>(std::floor((dx - d.left + 0.5) * kx));
        int j = static_cast<int>(std::floor((dy - d.top + 0.5) * ky));
        if (flip_x) i = s.Width() - 1 - i;
        if (flip_y) j = s.Height() - 1 - j;
        return copy.Get(i, j, out);
    });
    return 1;
}
