/*
 * Draws the construction into an off-screen 32-bit bitmap through a memory device context. Reset
 * comes first, since Prepare returns early without a bitmap; Prepare then sets window_min,
 * window_max and scale, which map data to pixels for the stars and pocket triangles drawn after
 * it. Those calls add to the same picture without clearing it, and Image hands out a detached
 * copy.
 */
#include "monitor.h"

#include <algorithm>
#include <cmath>

#include "library_deps.h"
#include "scene_picture.h"
#include "zelwincommon/symbols.h"

bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lox, double loy, double hix, double hiy)
{
    // Liang-Barsky: pseudo points lie far outside the picture, and pixel coordinates must
    // stay small integers.
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - lox, hix - ax, ay - loy, hiy - ay};
    // Each pass narrows the kept part t0..t1 by one side of the rectangle. From (-10, 5) to (20,
    // 5) in a 0..10 square, the left side gives t0 = 10/30 and the right side t1 = 20/30, so x
    // runs from 0 to 10.
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this side has no crossing, and dividing would be by zero; it is
        // dropped only if it lies outside.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both ends are computed before either is written back, because each needs the original ax and
    // ay.
    const double x0 = ax + t0 * dx, y0 = ay + t0 * dy, x1 = ax + t1 * dx, y1 = ay + t1 * dy;
    ax = x0;
    ay = y0;
    bx = x1;
    by = y1;
    return true;
}

MonitorCanvas::MonitorCanvas() { dc_.CreateCompatibleDC(nullptr); }

MonitorCanvas::~MonitorCanvas()
{
    // The bitmap is deselected first: as a member it is destroyed only after this body, when the
    // context is already gone.
    dc_.SelectObject(static_cast<CBitmap*>(nullptr));
    dc_.DeleteDC();
}

void MonitorCanvas::Reset(int width, int height)
{
    bitmap_.CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 32, nullptr);
    dc_.SelectObject(&bitmap_);
    pw_white_out_bitmap(&dc_, &bitmap_);
}

QImage MonitorCanvas::Image() const
{
    if (!bitmap_.Bits()) return QImage();
    // The inner QImage only borrows the bitmap's memory; copy() gives the result its own, so a
    // later Reset cannot affect it.
    QImage image =
        QImage(bitmap_.Bits(), bitmap_.Width(), bitmap_.Height(), bitmap_.WidthBytes(), QImage::Format_RGB32).copy();
    SetPictureResolution(&image);
    return image;
}

CPoint MonitorCanvas::Pixel(const Cp_dbl2& p) const
{
    // Data y grows upwards and pixel rows downwards, hence the subtraction from window_max.y. With
    // a window of -1..11 and scale 10, point (0, 0) lands at (10, 110).
    return CPoint(static_cast<int>((p.x - window_min.x) * scale), static_cast<int>((window_max.y - p.y) * scale));
}

void MonitorCanvas::Prepare(const std::vector<Cp_dbl2>& points, int count)
{
    if (count <= 0 || points.empty() || !bitmap_.Bits()) return;
    count = std::min<int>(count, static_cast<int>(points.size()));
    Cp_dbl2 bmin, bmax;
    ZelMiniMax(count, &points, &bmin, &bmax);
    const double w = bmax.x - bmin.x, h = bmax.y - bmin.y;
    Cp_dbl2 d0(bmin.x - w / 10.0, bmin.y - h / 10.0), d1(bmax.x + w / 10.0, bmax.y + h / 10.0);
    // Points on one vertical or horizontal line: give the flat side the other's extent so the
    // window keeps a positive size.
    if (d1.x - d0.x <= 0.0 || d1.y - d0.y <= 0.0) {
        // Points (0, 5) and (10, 5) give a 12 wide, 0 high frame, so e = 12 and y becomes -1..11.
        // A single point gets a 1 x 1 window.
        const double e = std::max({d1.x - d0.x, d1.y - d0.y, 1.0});
        if (d1.x - d0.x <= 0.0) {
            d0.x -= e / 2.0;
            d1.x += e / 2.0;
        }
        if (d1.y - d0.y <= 0.0) {
            d0.y -= e / 2.0;
            d1.y += e / 2.0;
        }
    }
    Cp_dbl2 r0(0.0, 0.0), r1(Width(), Height());
    window_min = d0;
    window_max = d1;
    DeformSrcRect_PPA(&r0, &r1, &d0, &d1, &window_min, &window_max);
    // The smaller ratio makes the whole window fit in both directions.
    scale = std::min(Width() / (window_max.x - window_min.x), Height() / (window_max.y - window_min.y));

    const COLORREF hull_colour = RGB(155, 155, 0);
    CPen hull_pen(PS_SOLID, 4, hull_colour);
    CBrush hull_brush(hull_colour);
    std::vector<int> hull;
    if (CreateConvexHull(count, &points, &hull) > 0) {
        for (size_t e = 0; e < hull.size(); ++e) Line(points[hull[e]], points[hull[(e + 1) % hull.size()]], &hull_pen);
        for (int v : hull) pw_plot_symbol(Pixel(points[v]), 16, 16, 2, &hull_pen, &hull_brush, &dc_);
    }
    CBrush red_brush(RGB(255, 0, 0));
    CPen* old_pen = dc_.SelectObject(&red_);
    CBrush* old_brush = dc_.SelectObject(&red_brush);
    for (int i = 0; i < count; ++i) {
        const CPoint c = Pixel(points[i]);
        dc_.Rectangle(c.x - 2, c.y - 2, c.x + 2, c.y + 2);
        // True at i = 16383, 32767 and so on; a last partial block is not reported, so 50000
        // points give three calls.
        if (progress && (i & 0x3FFF) == 0x3FFF) progress(i + 1);
    }
    // red_brush is local, so it must leave the context before it is destroyed.
    dc_.SelectObject(old_pen);
    dc_.SelectObject(old_brush);
}

void MonitorCanvas::Line(const Cp_dbl2& a, const Cp_dbl2& b, CPen* pen)
{
    // Kept as doubles until clipped, unlike Pixel, because a far pseudo point could overflow an
    // int.
    double ax = (a.x - window_min.x) * scale, ay = (window_max.y - a.y) * scale;
    double bx = (b.x - window_min.x) * scale, by = (window_max.y - b.y) * scale;
    const double margin = 16.0;
    if (!ClipSegment(ax, ay, bx, by, -margin, -margin, Width() + margin, Height() + margin)) return;
    CPen* old = dc_.SelectObject(pen);
    dc_.MoveTo(static_cast<int>(ax), static_cast<int>(ay));
    dc_.LineTo(static_cast<int>(bx), static_cast<int>(by));
    dc_.SelectObject(old);
}

void MonitorCanvas::DrawStar(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k)
{
    if (!ring || k < 1 || ring[0] < 0 || !Valid(ring[0], points.size())) return;
    const Cp_dbl2& p = points[ring[0]];
    for (int i = 1; i <= k; ++i) {
        if (!Valid(ring[i], points.size())) continue;
        Line(p, points[ring[i]], ring[i] < count ? &red_ : &green_dotted_);
    }
    // Joins neighbours in ring order and closes the loop: k = 3 draws 1-2, 2-3 and 3-1.
    for (int i = 1; i <= k; ++i) {
        const int a = ring[i], b = ring[i == k ? 1 : i + 1];
        if (!Valid(a, points.size()) || !Valid(b, points.size())) continue;
        Line(points[a], points[b], (a >= count || b >= count) ? &magenta_dotted_ : &red_);
    }
}

void MonitorCanvas::DrawPocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n)
{
    for (size_t t = 0; t < n; ++t) {
        const int v[3] = {tris[t].node1, tris[t].node2, tris[t].node3};
        if (!Valid(v[0], points.size()) || !Valid(v[1], points.size()) || !Valid(v[2], points.size())) continue;
        for (int e = 0; e < 3; ++e) Line(points[v[e]], points[v[(e + 1) % 3]], &blue_);
    }
}
