/*
 * Keeps a directed line in the plane as a start point, a direction and a slope derived from it,
 * and answers questions of position, side, parallels and perpendiculars. Methods that set the
 * direction finish with SetParameters, because the side test reads the stored slope. The direction
 * need not have unit length.
 */
#include <cmath>

#include "geometry/scaled_length.h"
#include "zelcommon/angles.h"

Cp_lin2::Cp_lin2() : id(0), flag(0), x0(0.0), y0(0.0), dx(0.0), dy(0.0), slope(ZEL_UNSET) {}

Cp_lin2::Cp_lin2(double x1, double y1, double x2, double y2) : Cp_lin2() { PlaneLine(x1, y1, x2, y2, 1); }

Cp_lin2::Cp_lin2(Cp_dbl2 a, Cp_dbl2 b) : Cp_lin2() { PlaneLine(&a, &b, 1); }

int Cp_lin2::PlaneLine(double x1, double y1, double x2, double y2, int normalise)
{
    // Coincident points give no direction: the line stays as it was, so a constructor leaves the
    // default zero direction and unset slope.
    if (x1 == x2 && y1 == y2) return 0;
    id = 0;
    flag = 0;
    x0 = x1;
    y0 = y1;
    dx = x2 - x1;
    dy = y2 - y1;
    if (normalise) {
        internal::difference(x1, x2, &dx, y1, y2, &dy);
        internal::make_unit(&dx, &dy);
    }
    SetParameters();
    return 1;
}

int Cp_lin2::PlaneLine(const Cp_dbl2* a, const Cp_dbl2* b, int normalise)
{
    return PlaneLine(a->x, a->y, b->x, b->y, normalise);
}

int Cp_lin2::PlaneLine(const Cp_dbl3* a, const Cp_dbl3* b, int normalise)
{
    return PlaneLine(a->x, a->y, b->x, b->y, normalise);
}

void Cp_lin2::SetParameters() { slope = dx == 0.0 ? ZEL_UNSET : dy / dx; }

double Cp_lin2::GetY(double x) const
{
    if (dx == 0.0) return ZEL_UNSET;
    return y0 + (x - x0) * dy / dx;
}

double Cp_lin2::GetX(double y) const
{
    if (dy == 0.0) return ZEL_UNSET;
    return x0 + (y - y0) * dx / dy;
}

void Cp_lin2::OnePointAngleLine(const Cp_dbl2* p, double angle)
{
    id = 0;
    flag = 0;
    x0 = p->x;
    y0 = p->y;
    dx = std::cos(angle);
    dy = std::sin(angle);
    SetParameters();
}

// For (0, 0) to (6, 8) stored without normalising, t = 0.5 gives (3, 4); with a unit direction t
// is the distance from the start.
Cp_dbl2 Cp_lin2::PointFromLineStart(double t) const { return Cp_dbl2(0, x0 + t * dx, y0 + t * dy); }

int Cp_lin2::iSideOf(double px, double py) const
{
    if (dx != 0.0) {
        // Height of the point above the line: above is left (0) when the line runs towards +x,
        // right (1) when it runs towards -x.
        const double s = (py - y0) - (px - x0) * slope;
        if (s == 0.0) return 2;
        if (dx > 0.0) return s > 0.0 ? 0 : 1;
        return s > 0.0 ? 1 : 0;
    }
    if (px == x0) return 2;
    if (dy > 0.0) return px < x0 ? 0 : 1;
    return px < x0 ? 1 : 0;
}

int Cp_lin2::iWhichSideOfLine(const Cp_dbl2* p) const { return iSideOf(p->x, p->y); }
int Cp_lin2::iWhichSideOfLine(const Cp_dbl3* p) const { return iSideOf(p->x, p->y); }

Cp_lin2 Cp_lin2::ParallelLine(const Cp_dbl2* p) const
{
    Cp_lin2 l;
    l.x0 = p->x;
    l.y0 = p->y;
    l.dx = dx;
    l.dy = dy;
    l.SetParameters();
    return l;
}

void Cp_lin2::ParallelLine(const Cp_lin2* l, const Cp_dbl2* p)
{
    // Read before any field changes, so l may be this same line.
    double ldx = l->dx, ldy = l->dy;
    id = 0;
    flag = 0;
    x0 = p->x;
    y0 = p->y;
    // A line without a direction has none to lend; keep it zero rather than NaN.
    const bool unit = internal::make_unit(&ldx, &ldy);
    dx = unit ? ldx : 0.0;
    dy = unit ? ldy : 0.0;
    SetParameters();
}

Cp_lin2 Cp_lin2::PerpendicularLine(int ccw) const
{
    Cp_lin2 l;
    l.x0 = x0;
    l.y0 = y0;
    // Quarter turn: (1, 0) becomes (0, 1) with ccw set, (0, -1) without.
    l.dx = ccw ? -dy : dy;
    l.dy = ccw ? dx : -dx;
    l.SetParameters();
    return l;
}
