/*
 * Computes the unit normal of a triangle from the cross product of two consecutive legs, pointing
 * to the side from which the corners turn counter-clockwise. When the squared length of that
 * product fails normal_magnitude, the legs are scaled and the product is formed again. Triangles
 * without area return a default point.
 */
#include <algorithm>
#include <cmath>

#include "geometry/scaled_length.h"
#include "zelcommon/point_set.h"

namespace {

double largest(double x, double y, double z) { return std::max({std::fabs(x), std::fabs(y), std::fabs(z)}); }

}  // namespace

Cp_dbl3 ZelTriNormalVector3(const Cp_dbl3* p0, const Cp_dbl3* p1, const Cp_dbl3* p2)
{
    double ax = p0->x - p1->x, ay = p0->y - p1->y, az = p0->z - p1->z;
    double bx = p1->x - p2->x, by = p1->y - p2->y, bz = p1->z - p2->z;
    double nx = ay * bz - az * by;
    double ny = az * bx - ax * bz;
    double nz = ax * by - ay * bx;
    double len2 = nx * nx + ny * ny + nz * nz;
    if (!internal::normal_magnitude(len2)) {
        // Legs of 1e-81 or 1e155 (or points whose differences overflow): the same normal from legs
        // scaled to about one, as the direction does not depend on their sizes.
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(az) || !std::isfinite(bx) ||
            !std::isfinite(by) || !std::isfinite(bz)) {
            // Halving before subtracting keeps the difference finite: 1.5e308 and -1.5e308 give
            // 1.5e308 instead of infinity.
            ax = p0->x * 0.5 - p1->x * 0.5, ay = p0->y * 0.5 - p1->y * 0.5, az = p0->z * 0.5 - p1->z * 0.5;
            bx = p1->x * 0.5 - p2->x * 0.5, by = p1->y * 0.5 - p2->y * 0.5, bz = p1->z * 0.5 - p2->z * 0.5;
        }
        const double sa = largest(ax, ay, az), sb = largest(bx, by, bz);
        // Two consecutive corners coincide, and dividing by the zero would give NaN.
        if (sa == 0.0 || sb == 0.0) return Cp_dbl3();
        ax /= sa, ay /= sa, az /= sa, bx /= sb, by /= sb, bz /= sb;
        nx = ay * bz - az * by;
        ny = az * bx - ax * bz;
        nz = ax * by - ay * bx;
        // Nearly parallel legs can still have a tiny product: (1, 1e-200, 0) and (1, 0, 0) give
        // 1e-200, whose square underflows. Hence a second scaling.
        const double sn = largest(nx, ny, nz);
        if (sn == 0.0) return Cp_dbl3();
        nx /= sn, ny /= sn, nz /= sn;
        len2 = nx * nx + ny * ny + nz * nz;
    }
    if (len2 == 0.0) return Cp_dbl3();
    const double len = std::sqrt(len2);
    return Cp_dbl3(nx / len, ny / len, nz / len);
}
