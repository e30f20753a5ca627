// Lines, polygons, rectangles, ellipses, arcs, chords, pies and region fills.
#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "platform/dc_raster.h"

namespace {

using R = ZelDcRaster;

// Largest polygon extent that is filled through an exact region.
constexpr int kRegionLimit = 1 << 16;

bool null_pen(const LOGPEN& p) { return p.lopnStyle == static_cast<uint32_t>(PS_NULL); }
// A width of 0 also counts as one pixel.
bool thin_pen(const LOGPEN& p) { return p.lopnWidth.x <= 1; }
bool null_brush(const LOGBRUSH& b) { return b.lbStyle == static_cast<uint32_t>(BS_NULL); }

// The pen only marks coverage, hence the plain opaque black; the real colour is applied afterwards
// by ApplyMask.
QPen mask_pen(const LOGPEN& lp)
{
    const QColor on(0, 0, 0, 255);
    if (thin_pen(lp)) {
        QPen pen(on, 0);  // cosmetic: one pixel
        // These lengths must match kPatterns in dc_raster.cpp, or dashed curves and dashed
        // straight lines would look different.
        static const QList<qreal> patterns[5] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
        int style = static_cast<int>(lp.lopnStyle);
        if (style >= PS_DASH && style <= PS_DASHDOTDOT) pen.setDashPattern(patterns[style]);
        return pen;
    }
    // Wide pens have round ends and round joins.
    return QPen(on, lp.lopnWidth.x, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Renders a shape into an 8-bit coverage mask over box (grown by the pen) and writes it with
// the colours of the device context.
template <typename Paint>
void draw_masked(CDC& dc, QRect box, int margin, bool stroke, Paint paint)
{
    const auto& s = R::State(dc);
    CBitmap* bm = R::Bitmap(dc);
    if (!bm) return;
    // The margin keeps the part of a stroke that lies outside the shape's box. Cutting to the
    // bitmap bounds the size of the mask, however large the shape is.
    QRect area = box.adjusted(-margin, -margin, margin, margin).intersected(QRect(0, 0, bm->Width(), bm->Height()));
    if (area.isEmpty()) return;
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner block ends the painter before the mask is read.
        QPainter p(&mask);
        // Without antialiasing the mask holds just 0, 128 and 255, which ApplyMask can tell apart.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Values replace each other instead of blending. Two overlapping gaps of 128 would
        // otherwise add up to about 192 and be taken for the pen.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Shapes are given in bitmap coordinates, while the mask starts at the corner of area.
        p.translate(-area.left(), -area.top());
        if (stroke) {
            p.setPen(mask_pen(s.penLog));
            p.setBrush(Qt::NoBrush);
            p.setBackgroundMode(s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
            // In opaque mode the painter fills the gaps of a dashed line with this half value,
            // which ApplyMask turns into the background colour.
            p.setBackground(QColor(0, 0, 0, 128));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 255));
        }
        paint(p);
    }
    // Only a styled pen has gaps to colour, so the half values are ignored for other strokes and
    // for fills.
    const bool styled = stroke && s.penLog.lopnStyle >= static_cast<uint32_t>(PS_DASH) &&
                        s.penLog.lopnStyle <= static_cast<uint32_t>(PS_DASHDOTDOT);
    R::ApplyMask(dc, mask, area.topLeft(), stroke ? s.penLog.lopnColor : s.brushLog.lbColor, s.bkColor,
                 styled && s.bkMode == OPAQUE, s.rop2);
}

// Half the width reaches beyond the path on each side, and 2 more pixels allow for rounding: a
// width of 5 gives 4.
int pen_margin(const LOGPEN& p) { return p.lopnWidth.x / 2 + 2; }

// Whole coordinates are pixel corners for QPainter, so pixel (3, 4) has its centre at (3.5, 4.5).
QPointF centre_of(QPoint p) { return QPointF(p.x() + 0.5, p.y() + 0.5); }

// The box of an ellipse as the path QPainter fills and strokes: pixel centres l ... r-1.
QRectF ellipse_path_box(int l, int t, int r, int b) { return QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1); }

// QPainter's angle (in 1/16 degree) of the ellipse point on the radial through (x, y).
int param_angle16(const QRectF& box, double x, double y)
{
    const QPointF c = box.center();
    double rx = box.width() / 2, ry = box.height() / 2;
    // A flat box has no usable angle, and the division below would fail.
    if (rx <= 0 || ry <= 0) return 0;
    // Dividing by the radii turns the direction into the ellipse's own parameter, and the y
    // difference is reversed because y grows downwards. With radii 10 and 5, a point 10 to the
    // right and 5 above the centre gives 45 degrees, or 720, though its plain direction is about
    // 27 degrees.
    double t = std::atan2((c.y() - y) / ry, (x - c.x()) / rx);
    return static_cast<int>(std::lround(t * 180.0 / M_PI * 16.0));
}

// From 90 degrees (1440) to 0 the span is 4320, or 270 degrees counterclockwise. In the clockwise
// direction it becomes -1440, the remaining 90 degrees the other way round.
void arc_angles(const CDC& dc, const QRectF& box, int xs, int ys, int xe, int ye, int& start, int& span)
{
    start = param_angle16(box, xs + 0.5, ys + 0.5);
    int end = param_angle16(box, xe + 0.5, ye + 0.5);
    // The remainder of a negative number is negative in C++, so a full turn is added before the
    // second one.
    span = ((end - start) % 5760 + 5760) % 5760;  // counterclockwise, 0 ... 360 degrees
    if (span == 0) span = 5760;                   // coinciding radials: the whole ellipse
    // A full turn would come out as 0 and draw nothing, so it is kept as -5760.
    if (R::State(dc).arcDirection == AD_CLOCKWISE) span = span - 5760 == 0 ? -5760 : span - 5760;
}

CRect normal_box(int l, int t, int r, int b)
{
    CRect box(l, t, r, b);
    box.NormalizeRect();
    return box;
}

enum class Curve { kEllipse, kArc, kChord, kPie };

// Shared by the four curve methods. The fill goes first so that the outline lies on top of it, and
// the same angles serve both. The radial points matter only for kinds other than kEllipse.
int draw_curve(CDC& dc, Curve kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    if (!R::Bitmap(dc)) return 0;
    const auto& s = R::State(dc);
    CRect box = normal_box(l, t, r, b);
    // The path is one less than the box in each direction, so a smaller box would leave it without
    // width or height; the call still succeeds.
    if (box.Width() < 2 || box.Height() < 2) return 1;
    const QRect qbox(box.left, box.top, box.Width(), box.Height());
    const QRectF path = ellipse_path_box(box.left, box.top, box.right, box.bottom);
    int start = 0, span = 5760;
    if (kind != Curve::kEllipse) arc_angles(dc, path, xs, ys, xe, ye, start, span);
    // A null pen leaves the shape one pixel smaller on the right and bottom, as GDI does.
    const QRectF fill_path = null_pen(s.penLog) ? QRectF(box.left, box.top, box.Width() - 1, box.Height() - 1) : path;
    // An arc is an open line and has no inside to fill.
    if (kind != Curve::kArc && !null_brush(s.brushLog)) {
        draw_masked(dc, qbox, 1, false, [&](QPainter& p) {
            switch (kind) {
                case Curve::kChord:
                    p.drawChord(fill_path, start, span);
                    break;
                case Curve::kPie:
                    p.drawPie(fill_path, start, span);
                    break;
                default:
                    p.drawEllipse(fill_path);
                    break;
            }
        });
    }
    if (!null_pen(s.penLog)) {
        draw_masked(dc, qbox, pen_margin(s.penLog), true, [&](QPainter& p) {
            switch (kind) {
                case Curve::kArc:
                    p.drawArc(path, start, span);
                    break;
                case Curve::kChord:
                    p.drawChord(path, start, span);
                    break;
                case Curve::kPie:
                    p.drawPie(path, start, span);
                    break;
                default:
                    p.drawEllipse(path);
                    break;
            }
        });
    }
    return 1;
}

// The two modes differ where outlines overlap: the middle of a five-pointed star drawn in one
// stroke is filled with WINDING and left out otherwise.
QRegion polygon_region(const POINT* pts, int n, int fillMode)
{
    QPolygon poly;
    poly.reserve(n);
    for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
    return QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

// Needs at least one point, as the first is read unconditionally.
QRect points_box(const POINT* pts, int n)
{
    int x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, pts[i].x);
        x1 = std::max(x1, pts[i].x);
        y0 = std::min(y0, pts[i].y);
        y1 = std::max(y1, pts[i].y);
    }
    // This constructor includes both corners, so points at x = 2 and x = 5 give a width of 4.
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The whole line is stroked in one go, so that corners get the pen's join. When closed, the last
// point is joined to the first in the same way.
void wide_polyline(CDC& dc, const POINT* pts, int n, bool closed)
{
    QPolygonF poly;
    for (int i = 0; i < n; ++i) poly << QPointF(pts[i].x + 0.5, pts[i].y + 0.5);
    draw_masked(dc, points_box(pts, n), pen_margin(R::State(dc).penLog), true, [&](QPainter& p) {
        if (closed)
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
    });
}

}  // namespace

// Starts the dash pattern anew. LineTo does not, so a chain of LineTo calls carries the pattern on
// around its corners.
CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_state.position;
    m_state.position = CPoint(x, y);
    m_styleStep = 0;
    return old;
}

int CDC::LineTo(int x, int y)
{
    const QPoint a(m_state.position.x, m_state.position.y), b(x, y);
    // The position moves even if nothing is drawn, for want of a bitmap or with a null pen.
    m_state.position = CPoint(x, y);
    if (!m_bitmap) return 0;
    if (null_pen(m_state.penLog)) return 1;
    if (thin_pen(m_state.penLog)) {
        ZelDcRaster::ThinLine(*this, a, b);
    } else {
        draw_masked(*this, QRect(a, b).normalized(), pen_margin(m_state.penLog), true,
                    [&](QPainter& p) { p.drawLine(centre_of(a), centre_of(b)); });
    }
    return 1;
}

// The current position is neither used nor changed.
int CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2 || !m_bitmap) return 0;
    if (null_pen(m_state.penLog)) return 1;
    if (!thin_pen(m_state.penLog)) {
        wide_polyline(*this, points, count, false);
        return 1;
    }
    // The pattern restarts for the polyline and then runs on through its segments. Each segment
    // leaves out its end, so an inner vertex is not drawn twice where two segments meet, which
    // matters for operations that combine with the old pixel; the very last point is left out.
    m_styleStep = 0;
    for (int i = 1; i < count; ++i)
        ZelDcRaster::ThinLine(*this, QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
    return 1;
}

// The inside is filled first and the outline drawn over it. Two points are accepted: the outline
// then runs there and back.
int CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2 || !m_bitmap) return 0;
    if (!null_brush(m_state.brushLog)) {
        const QRect extent = points_box(points, count);
        if (extent.width() <= kRegionLimit && extent.height() <= kRegionLimit) {
            // The region path applies the operation directly to the exact area, without a mask.
            ZelDcRaster::FillArea(*this, polygon_region(points, count, m_state.fillMode), m_state.brushLog.lbColor,
                                  m_state.rop2);
        } else {
            // A region is built scan line by scan line; a vast polygon is filled through the mask.
            QPolygonF poly;
            for (int i = 0; i < count; ++i) poly << QPointF(points[i].x, points[i].y);
            const Qt::FillRule rule = m_state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
            // The mask is no larger than the bitmap, so the cost does not grow with the polygon's
            // extent.
            draw_masked(*this, extent, 1, false, [&](QPainter& p) { p.drawPolygon(poly, rule); });
        }
    }
    if (null_pen(m_state.penLog)) return 1;
    if (!thin_pen(m_state.penLog)) {
        wide_polyline(*this, points, count, true);
        return 1;
    }
    m_styleStep = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        // The remainder leads the last point back to the first, which closes the outline.
        const POINT& b = points[(i + 1) % count];
        ZelDcRaster::ThinLine(*this, QPoint(a.x, a.y), QPoint(b.x, b.y));
    }
    return 1;
}

// Right and bottom are exclusive: a rectangle from 0 to 10 has its right edge on column 9.
int CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_bitmap) return 0;
    CRect r = normal_box(left, top, right, bottom);
    if (r.IsRectEmpty()) return 1;
    const bool no_pen = null_pen(m_state.penLog);
    if (!null_brush(m_state.brushLog)) {
        // With a pen, the fill leaves out the one-pixel border, so a combining operation does not
        // hit a thin outline's pixels twice. For a 10 by 8 box at the origin that is columns 1 to
        // 8 and rows 1 to 6; with a null pen it is columns 0 to 8 and rows 0 to 6. A size of zero
        // or less gives an empty region.
        QRegion inside = no_pen ? QRegion(r.left, r.top, r.Width() - 1, r.Height() - 1)
                                : QRegion(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2);
        ZelDcRaster::FillArea(*this, inside, m_state.brushLog.lbColor, m_state.rop2);
    }
    if (no_pen) return 1;
    if (thin_pen(m_state.penLog)) {
        const POINT corners[4] = {
            {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        m_styleStep = 0;
        // Each side leaves out its end corner, which the next side draws as its start.
        for (int i = 0; i < 4; ++i) {
            const POINT& a = corners[i];
            const POINT& b = corners[(i + 1) % 4];
            ZelDcRaster::ThinLine(*this, QPoint(a.x, a.y), QPoint(b.x, b.y));
        }
        // In a 1 by 1 box all four sides have length zero, so this call alone draws the pixel.
        if (r.Width() == 1 || r.Height() == 1)  // a degenerate outline still shows its one line
            ZelDcRaster::PlotPixel(*this, r.right - 1, r.bottom - 1, m_state.penLog.lopnColor, m_state.rop2);
        return 1;
    }
    // With PS_INSIDEFRAME the path moves inwards so that the stroke stays inside the box: a width
    // of 5 gives an inset of 2, putting the path at left + 2.5 and the stroke's outer edge at
    // left.
    int inset = m_state.penLog.lopnStyle == static_cast<uint32_t>(PS_INSIDEFRAME) ? m_state.penLog.lopnWidth.x / 2 : 0;
    QRectF path(r.left + 0.5 + inset, r.top + 0.5 + inset, r.Width() - 1 - 2 * inset, r.Height() - 1 - 2 * inset);
    draw_masked(*this, QRect(r.left, r.top, r.Width(), r.Height()), pen_margin(m_state.penLog), true, [&](QPainter& p) {
        QPen pen = p.pen();
        // The round joins of mask_pen would round off the corners of the rectangle.
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(path);
    });
    return 1;
}

int CDC::Ellipse(int left, int top, int right, int bottom)
{
    // The zeros stand for radial points, which draw_curve does not read for an ellipse.
    return draw_curve(*this, Curve::kEllipse, left, top, right, bottom, 0, 0, 0, 0);
}

int CDC::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return draw_curve(*this, Curve::kArc, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int CDC::Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return draw_curve(*this, Curve::kChord, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int CDC::Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return draw_curve(*this, Curve::kPie, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

// Paints with a plain copy, whatever operation is set in the context. The right and bottom edges
// are left out, and a missing bitmap is dealt with in FillArea.
void CDC::FillRect(const RECT* rect, const CBrush* brush)
{
    if (!rect || !brush || null_brush(brush->Log())) return;
    CRect r = normal_box(rect->left, rect->top, rect->right, rect->bottom);
    ZelDcRaster::FillArea(*this, QRegion(r.left, r.top, r.Width(), r.Height()), brush->Log().lbColor, R2_COPYPEN);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (!rect) return;
    CRect r = normal_box(rect->left, rect->top, rect->right, rect->bottom);
    ZelDcRaster::FillArea(*this, QRegion(r.left, r.top, r.Width(), r.Height()), colour, R2_COPYPEN);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    // Negative sizes are put in order by the overload called next.
    CRect r(x, y, x + width, y + height);
    FillSolidRect(&r, colour);
}

// The frame is one pixel wide, whatever the current pen. In a rectangle 2 pixels wide or less the
// inner region is empty, so the whole area is painted.
void CDC::FrameRect(const RECT* rect, const CBrush* brush)
{
    if (!rect || !brush || null_brush(brush->Log())) return;
    CRect r = normal_box(rect->left, rect->top, rect->right, rect->bottom);
    QRegion outer(r.left, r.top, r.Width(), r.Height());
    QRegion inner(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2);
    ZelDcRaster::FillArea(*this, outer.subtracted(inner), brush->Log().lbColor, R2_COPYPEN);
}

void CDC::InvertRect(const RECT* rect)
{
    if (!rect) return;
    CRect r = normal_box(rect->left, rect->top, rect->right, rect->bottom);
    // R2_NOT ignores the colour, hence the 0. A second call on the same rectangle brings the old
    // colours back.
    ZelDcRaster::FillArea(*this, QRegion(r.left, r.top, r.Width(), r.Height()), 0, R2_NOT);
}

int CDC::FillRgn(const CRgn* region, const CBrush* brush)
{
    if (!region || !brush || !m_bitmap) return 0;
    // A null brush paints nothing but still counts as success.
    if (!null_brush(brush->Log())) ZelDcRaster::FillArea(*this, region->Region(), brush->Log().lbColor, R2_COPYPEN);
    return 1;
}

// Unlike FillRgn, this uses the context's own brush and its current raster operation.
int CDC::PaintRgn(const CRgn* region)
{
    if (!region || !m_bitmap) return 0;
    if (!null_brush(m_state.brushLog))
        ZelDcRaster::FillArea(*this, region->Region(), m_state.brushLog.lbColor, m_state.rop2);
    return 1;
}
