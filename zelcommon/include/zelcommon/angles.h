#pragma once
// Angles, directed lines and circles in the plane. All angles are radians.

#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// Brings a into [0, 2pi] (both ends can occur). Infinite or NaN input gives NaN.
ZELCOMMON_API double GoodRadian(double a);
// GoodRadian(b - a + pi).
ZELCOMMON_API double get_anglex_diff(double a, double b);

// Direction angle of the vector (x1, y1) -> (x2, y2). +x gives 2pi (not 0), -x gives pi,
// a zero vector gives 0.
ZELCOMMON_API double get_angle_atan(double x1, double y1, double x2, double y2);
ZELCOMMON_API double get_angle_atan(const Cp_dbl2* a, const Cp_dbl2* b);
ZELCOMMON_API double get_angle_atan(const Cp_dbl3* a, const Cp_dbl3* b);

// Counter-clockwise angle at q from the direction q->p to the direction q->r, in [0, 2pi];
// a straight continuation gives pi. Planar coordinates only.
ZELCOMMON_API double get_3angle(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r);
ZELCOMMON_API double get_3angle(const Cp_dbl3* p, const Cp_dbl3* q, const Cp_dbl3* r);

// A directed line through an origin. Every operation that sets the direction sets slope.
class ZELCOMMON_API Cp_lin2 {
public:
    int32_t id;
    unsigned char flag;
    double x0;
    double y0;
    double dx;
    double dy;
    double slope;  // dy / dx, or ZEL_UNSET when dx = 0

    Cp_lin2();
    Cp_lin2(double x1, double y1, double x2, double y2);
    Cp_lin2(Cp_dbl2 a, Cp_dbl2 b);
    Cp_lin2(const Cp_lin2&) = default;
    Cp_lin2& operator=(const Cp_lin2&) = default;

    // 0 (line unchanged) when a and b coincide exactly; else origin a, direction b - a
    // (unit length when normalise is non-zero); 1.
    int PlaneLine(const Cp_dbl2* a, const Cp_dbl2* b, int normalise);
    int PlaneLine(const Cp_dbl3* a, const Cp_dbl3* b, int normalise);
    int PlaneLine(double x1, double y1, double x2, double y2, int normalise);

    void SetParameters();
    double GetY(double x) const;  // ZEL_UNSET when dx = 0
    double GetX(double y) const;  // ZEL_UNSET when dy = 0

    // The line through p with the unit direction (cos angle, sin angle).
    void OnePointAngleLine(const Cp_dbl2* p, double angle);
    // origin + t * direction, id 0.
    Cp_dbl2 PointFromLineStart(double t) const;

    // 0 left of the directed line, 1 right, 2 on it (exact, no tolerance).
    int iWhichSideOfLine(const Cp_dbl2* p) const;
    int iWhichSideOfLine(const Cp_dbl3* p) const;

    // The line through p with this line's direction.
    Cp_lin2 ParallelLine(const Cp_dbl2* p) const;
    // This line becomes the line through p with l's direction, normalised.
    void ParallelLine(const Cp_lin2* l, const Cp_dbl2* p);
    // Same origin, direction turned by 90 degrees: (-dy, dx) when ccw is non-zero, else (dy, -dx).
    Cp_lin2 PerpendicularLine(int ccw) const;

private:
    int iSideOf(double px, double py) const;
};

// A circle with its bounding box and squared radius kept alongside.
class ZELCOMMON_API Cp_Circle2 {
public:
    int32_t id;
    Cp_dbl2 centre;
    double radius;
    Cp_dbl2 box_min;
    Cp_dbl2 box_max;
    double radius2;

    Cp_Circle2();
    Cp_Circle2(const Cp_Circle2&) = default;
    Cp_Circle2& operator=(const Cp_Circle2&) = default;

    // The circle with the segment a-b as diameter; the centre's id is kept.
    void GetCircleEnd(const Cp_dbl2* a, const Cp_dbl2* b);
    void GetCircleEnd(const Cp_dbl3* a, const Cp_dbl3* b);
    // Centre (id included) and radius.
    void Set(Cp_dbl2 point, double r);

    // Inclusive test: the circle line and the box edges count as inside.
    bool bPointInCircle(const Cp_dbl2* p) const;
    bool bPointInCircle(const Cp_dbl3* p) const;

private:
    void UpdateDerived();
    bool bInside(double px, double py) const;
};
