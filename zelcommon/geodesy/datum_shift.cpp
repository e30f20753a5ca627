// The three-parameter (Molodensky) datum shift between a datum row and WGS 84.
#include <cmath>

#include "geodesy/geodesy_internal.h"
#include "zelcommon/geodesy.h"

namespace internal {

bool molodensky(double lat, double lon, double h, const MolodenskyParams& m, double* lat_out, double* lon_out,
                double* h_out)
{
    // Written as a negated comparison so that a NaN latitude fails as well as one beyond 90
    // degrees.
    if (!(std::fabs(lat) <= 90.0) || !std::isfinite(lon) || !std::isfinite(h)) return false;
    double phi = lat * kDegToRad;
    double lam = lon * kDegToRad;
    double sp = std::sin(phi), cp = std::cos(phi);
    double sl = std::sin(lam), cl = std::cos(lam);
    double e2 = 2.0 * m.f - m.f * m.f;
    double w2 = 1.0 - e2 * sp * sp;
    // n is the radius of curvature in the prime vertical and mm the one in the meridian. They turn
    // the shifts from metres into angles.
    double n = m.a / std::sqrt(w2);
    double mm = m.a * (1.0 - e2) / (w2 * std::sqrt(w2));
    double b_over_a = 1.0 - m.f;
    double dphi = (-m.dx * sp * cl - m.dy * sp * sl + m.dz * cp + m.da * (n * e2 * sp * cp) / m.a +
                   m.df * (mm / b_over_a + n * b_over_a) * sp * cp) /
                  (mm + h);
    // (n + h) * cp is the radius of the parallel, which shrinks towards zero at the poles. The
    // quotient can grow without bound there, and the limit below then rejects it.
    double dlam = (-m.dx * sl + m.dy * cl) / ((n + h) * cp);
    double dh = m.dx * cp * cl + m.dy * cp * sl + m.dz * sp - m.da * m.a / n + m.df * b_over_a * n * sp * sp;
    // The shifts are first order, so small angles; near a pole the longitude's is not (at the
    // pole itself a point has no longitude).
    if (!(std::fabs(dlam) <= kMaxShiftRad) || !(std::fabs(dphi) <= kMaxShiftRad)) return false;
    *lat_out = (phi + dphi) * kRadToDeg;
    *lon_out = (lam + dlam) * kRadToDeg;
    *h_out = h + dh;
    // The outputs are written only once every check has passed, so a failure leaves them alone.
    // The inputs come by value, so the outputs may point at the caller's own coordinates.
    return true;
}

// The ellipsoid in m is the source's, and da and df are target minus source. The reverse direction
// therefore swaps the ellipsoid and negates all five differences.
bool datum_params(int datum, bool to_wgs84, MolodenskyParams* m)
{
    // Must stay first: the row and its ellipsoid are dereferenced below without a check.
    if (!zel_datum_usable(datum)) return false;
    const ZelDatum* d = zel_datum(datum);
    const double a_row = zel_ellipsoid(d->ellipsoid)->a;
    const double f_row = zel_ellipsoid_flattening(d->ellipsoid);
    const double f_wgs = 1.0 / kWgs84InvF;
    if (to_wgs84) {
        *m = {a_row, f_row, kWgs84A - a_row, f_wgs - f_row, d->dx, d->dy, d->dz};
    } else {
        *m = {kWgs84A, f_wgs, a_row - kWgs84A, f_row - f_wgs, -d->dx, -d->dy, -d->dz};
    }
    return true;
}

}  // namespace internal

int zel_datum_to_wgs84(double lat, double lon, double h, int datum, double* lat_out, double* lon_out, double* h_out)
{
    internal::MolodenskyParams m;
    if (!internal::datum_params(datum, true, &m)) return 0;
    return internal::molodensky(lat, lon, h, m, lat_out, lon_out, h_out) ? 1 : 0;
}

// Applies the negated shift at the WGS 84 position, so going there and back returns close to the
// start but not exactly to it.
int zel_wgs84_to_datum(double lat, double lon, double h, int datum, double* lat_out, double* lon_out, double* h_out)
{
    internal::MolodenskyParams m;
    if (!internal::datum_params(datum, false, &m)) return 0;
    return internal::molodensky(lat, lon, h, m, lat_out, lon_out, h_out) ? 1 : 0;
}
