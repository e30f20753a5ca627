/*
 * Draws numbered symbol shapes, rectangle outlines and solid fills on a device context, and
 * answers small queries about pens, bitmaps and rectangles. The plotting overloads all end in the
 * integer version of pw_plot_symbol, which picks the drawing by shape number. Pens, brushes and
 * bitmaps selected on the way are put back before returning, whereas the current position is left
 * where the last line ended. The rectangle outlines use the pen already selected in the context.
 */
#include <algorithm>

#include "zelwincommon/symbols.h"

namespace {

// LineTo leaves out its end point, so the pixel at (x1, y1) is not drawn.
void line(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

// Needs at least one point. Each line leaves out its end pixel, but the next one starts there, so
// every corner is drawn once the outline returns to p[0]. The current position ends at p[0].
void closed_lines(CDC* dc, const POINT* p, int n)
{
    dc->MoveTo(p[0]);
    for (int i = 1; i < n; ++i) dc->LineTo(p[i]);
    dc->LineTo(p[0]);
}

// Polygons of the symbols are filled as regions by the alternate rule, without an outline.
void fill_polygon(CDC* dc, const POINT* p, int n, const CBrush* brush)
{
    if (!brush) return;
    CRgn rgn;
    rgn.CreatePolygonRgn(p, n, ALTERNATE);
    dc->FillRgn(&rgn, brush);
}

}  // namespace

// x and y give the centre. A null pen means the pen already selected in dc. Without a brush,
// shapes 2 and 6 draw nothing and shape 0 uses the selected brush. Numbers outside 0 to 10 draw
// nothing.
void pw_plot_symbol(int x, int y, int width, int height, int shape, CPen* pen, CBrush* brush, CDC* dc)
{
    if (!dc) return;
    // The halves are integers, so a width of 7 around x = 100 gives left 97 and right 103.
    const int left = x - width / 2, right = x + width / 2;
    const int top = y - height / 2, bottom = y + height / 2;
    const int r = std::max(width, height) / 2;
    // Corner offsets of an equilateral triangle in a circle of radius r, by the cosine and sine of
    // 30 degrees, cut to integers: r = 5 gives a = 4 and b = 2.
    const int a = static_cast<int>(r * 0.866), b = static_cast<int>(r * 0.5);
    CPen* old_pen = pen ? dc->SelectObject(pen) : nullptr;
    switch (shape) {
        case 0: {
            CBrush* old_brush = brush ? dc->SelectObject(brush) : nullptr;
            // Chords run counterclockwise, so going from right to left makes the upper half and
            // the next call the lower one. Both also draw their straight edge through the centre
            // with the pen.
            dc->Chord(left, top, right, bottom, right, y, left, y);
            dc->Chord(left, top, right, bottom, left, y, right, y);
            if (old_brush) dc->SelectObject(old_brush);
            break;
        }
        case 1:
            // Arcs have no straight edge and no filling, so the inside of the ring stays
            // untouched.
            dc->Arc(left, top, right, bottom, right, y, left, y);
            dc->Arc(left, top, right, bottom, left, y, right, y);
            break;
        case 2: {
            // The region of this axis-parallel polygon is exactly the rectangle (right and bottom
            // edges left out); filling the rectangle gives the same pixels without building a region.
            const CRect box(left, top, right, bottom);
            if (brush) dc->FillRect(&box, brush);
            break;
        }
        case 3: {
            const POINT p[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            closed_lines(dc, p, 4);
            break;
        }
        case 4: {
            const POINT p[3] = {{x - a, y - b}, {x + a, y - b}, {x, y + r}};
            uint32_t colour = 0;
            // This shape takes the pen's colour and ignores the brush. If the colour cannot be
            // read it stays 0, which is black.
            pw_get_pen_color(pen ? pen : dc->GetCurrentPen(), &colour);
            CBrush pen_brush(colour);
            fill_polygon(dc, p, 3, &pen_brush);
            break;
        }
        case 5: {
            const POINT p[3] = {{x - a, y - b}, {x + a, y - b}, {x, y + r}};
            closed_lines(dc, p, 3);
            break;
        }
        case 6: {
            // y grows downwards, so y - r puts the tip at the top: r = 10 around (50, 50) gives
            // (42, 55), (58, 55) and (50, 40).
            const POINT p[3] = {{x - a, y + b}, {x + a, y + b}, {x, y - r}};
            fill_polygon(dc, p, 3, brush);
            break;
        }
        case 7: {
            const POINT p[3] = {{x - a, y + b}, {x + a, y + b}, {x, y - r}};
            closed_lines(dc, p, 3);
            break;
        }
        case 8:
            line(dc, left, y, right, y);
            line(dc, x, top, x, bottom);
            break;
        case 9:
            line(dc, left, top, right, bottom);
            // Starting at the lower left draws that corner, while the upper right one is left out
            // as the end point.
            line(dc, left, bottom, right, top);
            break;
        case 10: {
            uint32_t colour = 0;
            pw_get_pen_color(pen ? pen : dc->GetCurrentPen(), &colour);
            dc->SetPixel(x, y, colour);
            break;
        }
        default:
            break;
    }
    if (old_pen) dc->SelectObject(old_pen);
}

void pw_plot_symbol(CPoint centre, int width, int height, int shape, CPen* pen, CBrush* brush, CDC* dc)
{
    pw_plot_symbol(centre.x, centre.y, width, height, shape, pen, brush, dc);
}

void pw_plot_symbol(Cp_int2 centre, int width, int height, int shape, CPen* pen, CBrush* brush, CDC* dc)
{
    pw_plot_symbol(centre.x, centre.y, width, height, shape, pen, brush, dc);
}

void pw_plot_symbol_loc(const Cp_int2* centre, int width, int height, int shape, CPen* pen, CBrush* brush, CDC* dc)
{
    if (centre) pw_plot_symbol(centre->x, centre->y, width, height, shape, pen, brush, dc);
}

void pw_plot_pnt_symbol(int x, int y, Cpp_pnt_symbol* symbol, CDC* dc)
{
    if (symbol)
        pw_plot_symbol(x, y, symbol->m_size, symbol->m_size, symbol->m_symbol, &symbol->m_pen, &symbol->m_brush, dc);
}

// The outline runs through right and bottom themselves, unlike FillRect: left 5 and right 15 ink
// columns 5 to 15.
void pw_plot_rectangle(const CRect* rect, CDC* dc)
{
    if (!rect || !dc) return;
    const POINT p[4] = {
        {rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom}, {rect->left, rect->bottom}};
    closed_lines(dc, p, 4);
}

// The two corners may be any opposite pair; drawing starts and ends at a.
void pw_plot_rectangle2(const CPoint* a, const CPoint* b, CDC* dc)
{
    if (!a || !b || !dc) return;
    const POINT p[4] = {{a->x, a->y}, {b->x, a->y}, {b->x, b->y}, {a->x, b->y}};
    closed_lines(dc, p, 4);
}

int pw_get_pen_color(const CPen* pen, uint32_t* colour)
{
    LOGPEN lp;
    // On failure the colour is left untouched, so a caller can preset a default, as shapes 4 and
    // 10 do with 0.
    if (!pen || !colour || !pen->GetLogPen(&lp)) return 0;
    *colour = lp.lopnColor;
    return 1;
}

namespace {

void fill_bitmap(CDC* dc, CBitmap* bitmap, COLORREF colour)
{
    if (!dc || !bitmap || !bitmap->GetSafeHandle()) return;
    CBitmap* selected = dc->GetCurrentBitmap();
    const bool swap = selected != bitmap;
    // A null result alone does not count as failure; the current bitmap decides whether the
    // selection worked.
    if (swap && !dc->SelectObject(bitmap) && dc->GetCurrentBitmap() != bitmap)
        return;  // the bitmap sits in another device
    CBrush brush(colour);
    CBrush* old = dc->SelectObject(&brush);
    dc->PatBlt(0, 0, bitmap->Width(), bitmap->Height(), PATCOPY);
    // The brush is a local object, so it must be out of the context before it is destroyed.
    dc->SelectObject(old);
    if (swap) dc->SelectObject(selected);
}

void fill_window(CWnd* window, COLORREF colour)
{
    if (!window) return;
    CRect r;
    window->GetClientRect(&r);
    CDC* dc = window->GetDC();
    if (!dc) return;
    CBrush brush(colour);
    CBrush* old_brush = dc->SelectObject(&brush);
    int old_mode = dc->SetBkMode(OPAQUE);
    // Rectangle draws its border with the pen selected in the window's context, so only the inside
    // takes the fill colour.
    dc->Rectangle(&r);
    dc->SetBkMode(old_mode);
    dc->SelectObject(old_brush);
    window->ReleaseDC(dc);
}

}  // namespace

void pw_white_out_bitmap(CDC* dc, CBitmap* bitmap) { fill_bitmap(dc, bitmap, RGB(255, 255, 255)); }

void pw_black_out_bitmap(CDC* dc, CBitmap* bitmap) { fill_bitmap(dc, bitmap, RGB(0, 0, 0)); }

void white_out_window(CWnd* window) { fill_window(window, RGB(255, 255, 255)); }

void pw_single_color_window(CWnd* window, uint32_t colour) { fill_window(window, colour); }

// Either output may be null. On failure the outputs given are set to 0 and do not keep their old
// values.
int pw_get_bitmap_size(const CBitmap* bitmap, int* width, int* height)
{
    BITMAP bm{};
    const bool ok = bitmap && bitmap->GetBitmap(&bm);
    if (width) *width = ok ? bm.bmWidth : 0;
    if (height) *height = ok ? bm.bmHeight : 0;
    return ok ? 1 : 0;
}

int pw_cpoint_in_rect(const CRect* rect, const CPoint* point)
{
    return rect && point ? pw_point_in_rect(rect, *point) : 0;
}

int pw_loc_in_rect(const CRect* rect, const Cp_int2* location)
{
    return rect && location ? pw_point_in_rect(rect, POINT{location->x, location->y}) : 0;
}

// Right and bottom count as inside, unlike in the Win32 PtInRect, so left 10 and right 30 accept
// 21 columns. A rectangle with left greater than right contains no point.
int pw_point_in_rect(const CRect* rect, POINT p)
{
    if (!rect) return 0;
    return (rect->left <= p.x && p.x <= rect->right && rect->top <= p.y && p.y <= rect->bottom) ? 1 : 0;
}
