/*
 * Keeps a circle together with its bounding box and squared radius, which the inside test reads.
 * The methods that set the circle store centre and radius first and then refresh the derived
 * values.
 */
#include <cmath>

#include "zelcommon/angles.h"

Cp_Circle2::Cp_Circle2() : id(0), centre(), radius(0.0), box_min(), box_max(), radius2(0.0) {}

// Must run after each change of centre or radius, or bInside() would answer for the old circle.
void Cp_Circle2::UpdateDerived()
{
    box_min.x = centre.x - radius;
    box_min.y = centre.y - radius;
    box_max.x = centre.x + radius;
    box_max.y = centre.y + radius;
    radius2 = radius * radius;
}

void Cp_Circle2::GetCircleEnd(const Cp_dbl2* a, const Cp_dbl2* b)
{
    centre.x = (a->x + b->x) / 2.0;
    centre.y = (a->y + b->y) / 2.0;
    const double ex = b->x - a->x;
    const double ey = b->y - a->y;
    radius = std::sqrt(ex * ex + ey * ey) / 2.0;
    UpdateDerived();
}

void Cp_Circle2::GetCircleEnd(const Cp_dbl3* a, const Cp_dbl3* b)
{
    const Cp_dbl2 a2(a);
    const Cp_dbl2 b2(b);
    GetCircleEnd(&a2, &b2);
}

void Cp_Circle2::Set(Cp_dbl2 point, double r)
{
    centre = point;
    radius = r;
    UpdateDerived();
}

// The box rejects distant points cheaply; the rest compare squared distances, which needs no root.
// The rim counts as inside, and a NaN coordinate gives false.
bool Cp_Circle2::bInside(double px, double py) const
{
    if (px < box_min.x || px > box_max.x || py < box_min.y || py > box_max.y) return false;
    const double ex = px - centre.x;
    const double ey = py - centre.y;
    return ex * ex + ey * ey <= radius2;
}

bool Cp_Circle2::bPointInCircle(const Cp_dbl2* p) const { return bInside(p->x, p->y); }
bool Cp_Circle2::bPointInCircle(const Cp_dbl3* p) const { return bInside(p->x, p->y); }
