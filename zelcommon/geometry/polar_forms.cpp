/*
 * Converts between point pairs and polar forms, and caches the sines and cosines of a direction.
 * Both forward conversions take the first point relative to the second and share one direction
 * helper. The way back uses the stored ratios, not the angles, so changing only an angle in a
 * result does not move the point.
 */
#include <cmath>

#include "zelcommon/angles.h"
#include "zelcommon/vectors_matrices.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kReference = 201.0;  // the fixed reference distance of the viewing form

// atan(dy / dx) brought into 0 .. 2pi.
double DirectionAngle(double dx, double dy)
{
    // Handled apart to avoid dividing by zero; two equal points also land here and get 3pi/2.
    if (dx == 0.0) return dy > 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    // The arctangent spans only -pi/2 to pi/2, so the signs select the turn to add. (1, -1) gives
    // -pi/4 + 2pi = 7pi/4, and (1, 0) gives 2pi rather than 0.
    double a = std::atan(dy / dx);
    if (dx < 0.0)
        a += kPi;
    else if (dy <= 0.0)
        a += 2.0 * kPi;
    return GoodRadian(a);
}

}  // namespace

Cp_Plr3::Cp_Plr3()
    : id(0),
      azimuth(0.0),
      elevation(0.0),
      distance(0.0),
      cos_azimuth(1.0),
      sin_azimuth(0.0),
      cos_elevation(1.0),
      sin_elevation(0.0)
{
}

// The cached values match the angles only if these are changed through this call.
void Cp_Plr3::Set(double azimuth_, double elevation_, double distance_)
{
    id = 0;
    azimuth = azimuth_;
    elevation = elevation_;
    distance = distance_;
    cos_azimuth = std::cos(azimuth);
    sin_azimuth = std::sin(azimuth);
    cos_elevation = std::cos(elevation);
    sin_elevation = std::sin(elevation);
}

_double_polar_2_ PointToPolar2(const Cp_dbl2* a, const Cp_dbl2* b)
{
    _double_polar_2_ p;
    const double dx = a->x - b->x, dy = a->y - b->y;
    const double d = std::hypot(dx, dy);
    // Coincident points have no direction; a fixed downward one avoids dividing by zero.
    if (d == 0.0) {
        p.angle = -kPi / 2.0;
        p.cosine = std::cos(-kPi / 2.0);
        p.sine = -1.0;
        p.distance = 0.0;
        return p;
    }
    p.angle = DirectionAngle(dx, dy);
    p.cosine = dx / d;
    p.sine = dy / d;
    p.distance = d;
    return p;
}

Cp_dbl2 PolarToPoint2(const Cp_dbl2* origin, const _double_polar_2_* polar)
{
    return Cp_dbl2(0, origin->x + polar->cosine * polar->distance, origin->y + polar->sine * polar->distance);
}

_double_polar_3_ ViewPointToPolar(const Cp_dbl3* a, const Cp_dbl3* b)
{
    _double_polar_3_ p;
    const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    // Slant length over the fixed reference distance; the planar offset plays no part.
    const double l = std::sqrt(dz * dz + kReference * kReference);
    p.azimuth = DirectionAngle(dx, dy);
    p.dx_201 = dx / kReference;
    p.dy_201 = dy / kReference;
    p.elevation = GoodRadian(std::atan(dz / kReference));
    p.ratio_201_l = kReference / l;
    p.dz_201 = dz / kReference;
    p.l = l;
    return p;
}

// dz / 201 times 201 gives dz back, as dx and dy come back from their ratios.
Cp_dbl3 ViewPolarToPoint(const Cp_dbl3* origin, const _double_polar_3_* polar)
{
    const double along = polar->ratio_201_l * polar->l;  // 201
    return Cp_dbl3(origin->x + along * polar->dx_201, origin->y + along * polar->dy_201,
                   origin->z + polar->dz_201 * kReference);
}
