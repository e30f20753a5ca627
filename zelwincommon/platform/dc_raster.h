#pragma once
// Pixel writing of the device context: raster operations on packed pixels, spans, masks
// rendered by QPainter, and thin styled lines.

#include <QImage>
#include <QRegion>

#include "zelwincommon/gdi.h"

class ZelDcRaster {
public:
    // The area where drawing may land: the bitmap, less what the clip region leaves out.
    static QRegion Drawable(const CDC& dc);
    // Writes colour with a binary raster operation (R2_*) on every pixel of area.
    static void FillArea(CDC& dc, const QRegion& area, COLORREF colour, int rop2);
    // Mask values of 192 and above take fg, 64 ... 191 take bg (when useBg); rest untouched.
    static void ApplyMask(CDC& dc, const QImage& mask, QPoint origin, COLORREF fg, COLORREF bg, bool useBg, int rop2);
    // A one-pixel line from a to b without b, in the pen's style, continuing the dash pattern.
    static void ThinLine(CDC& dc, QPoint a, QPoint b);
    static void PlotPixel(CDC& dc, int x, int y, COLORREF colour, int rop2);
    static bool Visible(const CDC& dc, int x, int y);

    static const CDC::State& State(const CDC& dc) { return dc.m_state; }
    static CDC::State& State(CDC& dc) { return dc.m_state; }
    static int& StyleStep(CDC& dc) { return dc.m_styleStep; }
    static CBitmap* Bitmap(const CDC& dc) { return dc.m_bitmap; }
};

namespace internal {

// Binary raster operation on packed pixel bytes.
inline uint8_t rop2_byte(int rop2, uint8_t p, uint8_t d)
{
    unsigned t = static_cast<unsigned>(rop2 - 1) & 15u;
    unsigned r = 0;
    if (t & 1u) r |= ~p & ~d;
    if (t & 2u) r |= ~p & d;
    if (t & 4u) r |= p & ~d;
    if (t & 8u) r |= p & d;
    return static_cast<uint8_t>(r);
}

// Ternary raster operation (the index byte of a blit code) on pattern, source, destination.
inline uint8_t rop3_byte(unsigned code, uint8_t p, uint8_t s, uint8_t d)
{
    unsigned r = 0;
    for (unsigned idx = 0; idx < 8; ++idx) {
        if (!((code >> idx) & 1u)) continue;
        unsigned term = ((idx & 4u) ? p : static_cast<uint8_t>(~p)) & ((idx & 2u) ? s : static_cast<uint8_t>(~s)) &
                        ((idx & 1u) ? d : static_cast<uint8_t>(~d));
        r |= term;
    }
    return static_cast<uint8_t>(r);
}

// Clears the bits a packed pixel does not use (bit 15 of 5-5-5, the fourth byte of 32 bits).
inline void tidy_pixel(int bpp, uint8_t* px)
{
    if (bpp == 16)
        px[1] &= 0x7F;
    else if (bpp == 32)
        px[3] = 0;
}

}  // namespace internal
