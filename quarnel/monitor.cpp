#include "monitor.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "library_deps.h"

namespace {

const QColor kHullColour(155, 155, 0);

}  // namespace

bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lox, double loy, double hix, double hiy)
{
    // Liang-Barsky: pseudo points lie far outside the picture, and pixel coordinates must
    // stay small integers.
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - lox, hix - ax, ay - loy, hiy - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double x0 = ax + t0 * dx, y0 = ay + t0 * dy, x1 = ax + t1 * dx, y1 = ay + t1 * dy;
    ax = x0; ay = y0; bx = x1; by = y1;
    return true;
}

void MonitorCanvas::Reset(int width, int height)
{
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void MonitorCanvas::Prepare(const std::vector<Cp_dbl2>& points, int count)
{
    if (count <= 0 || points.empty()) return;
    std::vector<Cp_dbl2> pts(points.begin(), points.begin() + std::min<size_t>(count, points.size()));
    Cp_dbl2 bmin, bmax;
    ZelMiniMax(static_cast<int>(pts.size()), &pts, &bmin, &bmax);
    const double w = bmax.x - bmin.x, h = bmax.y - bmin.y;
    Cp_dbl2 d0(bmin.x - w / 10.0, bmin.y - h / 10.0), d1(bmax.x + w / 10.0, bmax.y + h / 10.0);
    // Points on one vertical or horizontal line: give the flat side the other's extent so the
    // window keeps a positive size.
    if (d1.x - d0.x <= 0.0 || d1.y - d0.y <= 0.0) {
        const double e = std::max({d1.x - d0.x, d1.y - d0.y, 1.0});
        if (d1.x - d0.x <= 0.0) { d0.x -= e / 2.0; d1.x += e / 2.0; }
        if (d1.y - d0.y <= 0.0) { d0.y -= e / 2.0; d1.y += e / 2.0; }
    }
    Cp_dbl2 r0(0.0, 0.0), r1(image_.width(), image_.height());
    window_min = d0;
    window_max = d1;
    DeformSrcRect_PPA(&r0, &r1, &d0, &d1, &window_min, &window_max);
    scale = std::min(image_.width() / (window_max.x - window_min.x), image_.height() / (window_max.y - window_min.y));

    QPainter painter(&image_);
    std::vector<int> hull;
    if (CreateConvexHull(static_cast<int>(pts.size()), &pts, &hull) > 0) {
        painter.setPen(QPen(kHullColour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (size_t e = 0; e < hull.size(); ++e) {
            const Cp_dbl2& a = pts[hull[e]];
            const Cp_dbl2& b = pts[hull[(e + 1) % hull.size()]];
            painter.drawLine(QPointF((a.x - window_min.x) * scale, (window_max.y - a.y) * scale),
                             QPointF((b.x - window_min.x) * scale, (window_max.y - b.y) * scale));
        }
        for (int v : hull) {
            const int x = static_cast<int>((pts[v].x - window_min.x) * scale);
            const int y = static_cast<int>((window_max.y - pts[v].y) * scale);
            painter.fillRect(x - 8, y - 8, 16, 16, kHullColour);
        }
    }
    for (const Cp_dbl2& p : pts) {
        const int x = static_cast<int>((p.x - window_min.x) * scale);
        const int y = static_cast<int>((window_max.y - p.y) * scale);
        painter.fillRect(x - 2, y - 2, 4, 4, Qt::red);
    }
}

void MonitorCanvas::Line(const Cp_dbl2& a, const Cp_dbl2& b, Pen pen)
{
    double ax = (a.x - window_min.x) * scale, ay = (window_max.y - a.y) * scale;
    double bx = (b.x - window_min.x) * scale, by = (window_max.y - b.y) * scale;
    const double margin = 16.0;
    if (!ClipSegment(ax, ay, bx, by, -margin, -margin, image_.width() + margin, image_.height() + margin)) return;
    QPainter painter(&image_);
    switch (pen) {
    case Pen::RedSolid: painter.setPen(QPen(Qt::red, 1, Qt::SolidLine)); break;
    case Pen::GreenDotted: painter.setPen(QPen(QColor(0, 255, 0), 1, Qt::DotLine)); break;
    case Pen::MagentaDotted: painter.setPen(QPen(QColor(255, 0, 255), 1, Qt::DotLine)); break;
    case Pen::BlueSolid: painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::SolidLine)); break;
    }
    painter.drawLine(QPoint(static_cast<int>(ax), static_cast<int>(ay)), QPoint(static_cast<int>(bx), static_cast<int>(by)));
}

void MonitorCanvas::DrawStar(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k)
{
    if (!ring || k < 1 || ring[0] < 0 || !Valid(ring[0], points.size())) return;
    const Cp_dbl2& p = points[ring[0]];
    for (int i = 1; i <= k; ++i) {
        if (!Valid(ring[i], points.size())) continue;
        Line(p, points[ring[i]], ring[i] < count ? Pen::RedSolid : Pen::GreenDotted);
    }
    for (int i = 1; i <= k; ++i) {
        const int a = ring[i], b = ring[i == k ? 1 : i + 1];
        if (!Valid(a, points.size()) || !Valid(b, points.size())) continue;
        Line(points[a], points[b], (a >= count || b >= count) ? Pen::MagentaDotted : Pen::RedSolid);
    }
}

void MonitorCanvas::DrawPocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n)
{
    for (size_t t = 0; t < n; ++t) {
        const int v[3] = {tris[t].node1, tris[t].node2, tris[t].node3};
        if (!Valid(v[0], points.size()) || !Valid(v[1], points.size()) || !Valid(v[2], points.size())) continue;
        for (int e = 0; e < 3; ++e) Line(points[v[e]], points[v[(e + 1) % 3]], Pen::BlueSolid);
    }
}
