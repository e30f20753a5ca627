/*
 * Writes pixels straight into the packed bytes of a device context's bitmap: single pixels, region
 * fills, colours laid through a mask and one-pixel pen lines. Fills and masks first cut their area
 * down to the drawable region, while masks and lines pass their pixels on to PlotPixel, which
 * checks visibility itself. Lines keep their place in the dash pattern in the context's style
 * step, so consecutive segments share one pattern until a caller sets the step back to zero.
 */
#include "platform/dc_raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Dash patterns of one-pixel styled pens: lengths of dash, gap, dash, gap ... in pixels.
struct Pattern {
    // Only the first count entries of lengths are used, and total is their sum. Even entries are
    // dashes and odd ones gaps.
    int count;
    int lengths[6];
    int total;
};
// The pen style is the index, so the order must follow the PS_ values from solid to dash dot dot.
const Pattern kPatterns[5] = {
    {0, {0}, 0},                  // solid
    {2, {18, 6}, 24},             // dash
    {2, {3, 3}, 6},               // dot
    {4, {9, 6, 3, 6}, 24},        // dash dot
    {6, {9, 3, 3, 3, 3, 3}, 24},  // dash dot dot
};

// Style must be a dashed one: the solid entry has a total of 0, which cannot be a divisor. For
// dash dot at step 20, taking off 9, 6 and 3 leaves 2, which falls in the last entry, a gap.
bool dash_on(int style, int step)
{
    const Pattern& p = kPatterns[style];
    int phase = step % p.total;
    for (int i = 0; i < p.count; ++i) {
        if (phase < p.lengths[i]) return i % 2 == 0;
        phase -= p.lengths[i];
    }
    return true;
}

}  // namespace

QRegion ZelDcRaster::Drawable(const CDC& dc)
{
    const CBitmap* bm = dc.m_bitmap;
    // An empty region makes the loops of the callers do nothing.
    if (!bm || !bm->GetSafeHandle()) return QRegion();
    QRegion r(0, 0, bm->Width(), bm->Height());
    if (dc.m_state.hasClip) r = r.intersected(dc.m_state.clip);
    return r;
}

bool ZelDcRaster::Visible(const CDC& dc, int x, int y)
{
    const CBitmap* bm = dc.m_bitmap;
    if (!bm || x < 0 || y < 0 || x >= bm->Width() || y >= bm->Height()) return false;
    return !dc.m_state.hasClip || dc.m_state.clip.contains(QPoint(x, y));
}

void ZelDcRaster::PlotPixel(CDC& dc, int x, int y, COLORREF colour, int rop2)
{
    if (!Visible(dc, x, y)) return;
    CBitmap* bm = dc.m_bitmap;
    const int bpp = bm->BitsPerPixel(), n = bpp / 8;
    uint8_t* px = bm->Bits() + (static_cast<size_t>(y) * bm->Width() + x) * n;
    if (rop2 == R2_COPYPEN) {
        bm->EncodePixel(colour, px);
        return;
    }
    // Other operations mix the pen with what is already there, so the colour is encoded aside
    // first and the old pixel stays readable.
    uint8_t p[4];
    bm->EncodePixel(colour, p);
    for (int i = 0; i < n; ++i) px[i] = internal::rop2_byte(rop2, p[i], px[i]);
    internal::tidy_pixel(bpp, px);
}

void ZelDcRaster::FillArea(CDC& dc, const QRegion& area, COLORREF colour, int rop2)
{
    CBitmap* bm = dc.m_bitmap;
    if (!bm || !bm->GetSafeHandle() || rop2 == R2_NOP) return;
    const QRegion visible = area.intersected(Drawable(dc));
    const int bpp = bm->BitsPerPixel(), n = bpp / 8;
    uint8_t p[4];
    // The colour is encoded once for the whole area, not once per pixel as PlotPixel does.
    bm->EncodePixel(colour, p);
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* px = bm->Bits() + (static_cast<size_t>(y) * bm->Width() + r.left()) * n;
            for (int x = r.left(); x <= r.right(); ++x, px += n) {
                if (rop2 == R2_COPYPEN) {
                    for (int i = 0; i < n; ++i) px[i] = p[i];
                } else {
                    for (int i = 0; i < n; ++i) px[i] = internal::rop2_byte(rop2, p[i], px[i]);
                    internal::tidy_pixel(bpp, px);
                }
            }
        }
    }
}

// The mask holds one byte per pixel, and origin is the bitmap position of its top left pixel.
void ZelDcRaster::ApplyMask(CDC& dc, const QImage& mask, QPoint origin, COLORREF fg, COLORREF bg, bool useBg, int rop2)
{
    if (!dc.m_bitmap || mask.isNull()) return;
    // Cutting the area to the mask's rectangle also keeps the row and column indexes below within
    // the mask.
    const QRegion visible = Drawable(dc).intersected(QRect(origin.x(), origin.y(), mask.width(), mask.height()));
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* row = mask.constScanLine(y - origin.y());
            for (int x = r.left(); x <= r.right(); ++x) {
                uchar m = row[x - origin.x()];
                // The masks from draw_masked hold 255 for the shape, 128 for gaps in a styled line
                // and 0 elsewhere, one value in each band.
                if (m >= 192)
                    PlotPixel(dc, x, y, fg, rop2);
                else if (m >= 64 && useBg)
                    PlotPixel(dc, x, y, bg, rop2);
            }
        }
    }
}

void ZelDcRaster::ThinLine(CDC& dc, QPoint a, QPoint b)
{
    const auto& s = dc.m_state;
    const int style = static_cast<int>(s.penLog.lopnStyle);
    if (style == PS_NULL || !dc.m_bitmap) return;
    const bool styled = style >= PS_DASH && style <= PS_DASHDOTDOT;
    // In 64 bits: coordinates far outside the bitmap neither overflow nor take long.
    const int64_t x0 = a.x(), y0 = a.y();
    const int64_t dx = std::llabs(static_cast<int64_t>(b.x()) - x0), dy = std::llabs(static_cast<int64_t>(b.y()) - y0);
    const int64_t sx = b.x() > a.x() ? 1 : -1, sy = b.y() > a.y() ? 1 : -1;
    const bool xmajor = dx >= dy;
    const int64_t major = xmajor ? dx : dy, minor = xmajor ? dy : dx;
    const int64_t smajor = xmajor ? sx : sy, sminor = xmajor ? sy : sx;
    const int64_t m0 = xmajor ? x0 : y0, n0 = xmajor ? y0 : x0;
    const int start_step = dc.m_styleStep;
    // The step advances by the full length before any clipping, so dashes stay in place when part
    // of a line is hidden.
    dc.m_styleStep = static_cast<int>((start_step + major) % 24);  // every dash pattern repeats within 24 pixels
    if (major == 0) return;
    // Only the steps whose major coordinate lies on the drawable area are walked.
    QRect box(0, 0, dc.m_bitmap->Width(), dc.m_bitmap->Height());
    if (s.hasClip) box = box.intersected(s.clip.boundingRect());
    if (box.isEmpty()) return;
    const int64_t lo = xmajor ? box.left() : box.top(), hi = xmajor ? box.right() : box.bottom();
    // A line from x = -100 to 50 on a bitmap 20 wide walks only steps 100 to 119.
    int64_t first = smajor > 0 ? lo - m0 : m0 - hi;
    int64_t last = smajor > 0 ? hi - m0 : m0 - lo;
    first = std::max<int64_t>(first, 0);
    // Stopping at major - 1 leaves out the end point b, which the next segment of a joined line
    // draws as its start.
    last = std::min<int64_t>(last, major - 1);
    // The minor offset is computed afresh for each i, so starting in the middle gives the same
    // pixels as the whole line would. With major 4 and minor 2 the offsets are 0, 0, 1, 1; an
    // exact half stays on the lower step.
    for (int64_t i = first; i <= last; ++i) {
        // Minor steps taken before step i: the closed form of the midpoint decisions.
        const int64_t n = (2 * minor * i + major - 1) / (2 * major);
        // The minor coordinate may still lie outside the bitmap or clip region; PlotPixel drops
        // such pixels.
        const int64_t m = m0 + smajor * i, k = n0 + sminor * n;
        const int x = static_cast<int>(xmajor ? m : k), y = static_cast<int>(xmajor ? k : m);
        // Gaps take the background colour in OPAQUE mode and are left untouched otherwise.
        if (!styled || dash_on(style, static_cast<int>((start_step + i) % 24)))
            PlotPixel(dc, x, y, s.penLog.lopnColor, s.rop2);
        else if (s.bkMode == OPAQUE)
            PlotPixel(dc, x, y, s.bkColor, s.rop2);
    }
}
