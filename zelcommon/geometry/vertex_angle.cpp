#include <cmath>

#include "zelcommon/angles.h"
#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// atan(y / x), plus pi for x < 0: the direction in -pi/2 .. 3pi/2.
double Direction(double x, double y) { return std::atan(y / x) + (x < 0.0 ? kPi : 0.0); }

}  // namespace

double plane_angle(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r)
{
    const double px = p->x - q->x, py = p->y - q->y;
    const double rx = r->x - q->x, ry = r->y - q->y;
    if ((px == 0.0 && py == 0.0) || (rx == 0.0 && ry == 0.0)) return kPi;
    return GoodRadian(Direction(px, py) - Direction(rx, ry));
}
