#include <cmath>

#include "zelcommon/point_set.h"

Cp_dbl3 ZelTriNormalVector3(const Cp_dbl3* p0, const Cp_dbl3* p1, const Cp_dbl3* p2)
{
    const double ax = p0->x - p1->x, ay = p0->y - p1->y, az = p0->z - p1->z;
    const double bx = p1->x - p2->x, by = p1->y - p2->y, bz = p1->z - p2->z;
    const double nx = ay * bz - az * by;
    const double ny = az * bx - ax * bz;
    const double nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0.0) return Cp_dbl3();
    return Cp_dbl3(nx / len, ny / len, nz / len);
}
