#pragma once
// Constants and helpers shared by the geodesy sources; not exported.

namespace internal {

// Degrees to radians and back for the datum shift and UTM, from pi taken as 3.141592653589.
inline constexpr double kDegToRad = 0.01745329251993889;
inline constexpr double kRadToDeg = 57.29577951309679;

inline constexpr double kWgs84A = 6378137.0;
inline constexpr double kWgs84InvF = 298.257223563;

// Molodensky shift from ellipsoid (a, f) to (a + da, f + df) with the shifts dx, dy, dz.
struct MolodenskyParams {
    double a, f, da, df, dx, dy, dz;
};

// False (outputs unchanged) outside the shift's domain: a latitude beyond +-90, a value that is not
// finite, or a shift of more than kMaxShiftRad (within a fraction of a degree of a pole).
inline constexpr double kMaxShiftRad = kDegToRad;
bool molodensky(double lat, double lon, double h, const MolodenskyParams& m, double* lat_out, double* lon_out,
                double* h_out);
bool datum_params(int datum, bool to_wgs84, MolodenskyParams* m);

// The plane rectangular projection (arc-seconds, metres): false, outputs unchanged, outside its
// domain (a latitude beyond +-90 degrees, more than 35 degrees from the central meridian, a plane
// point that is not the image of such a point, or a value that is not finite). Null convergence
// and scale: positions only.
bool plane_forward(double* x, double* y, double B, double L, double* convergence, double* scale, double B0, double L0);
bool plane_inverse(double x, double y, double* B, double* L, double* convergence, double* scale, double B0, double L0);

// Newton iterations stop after this many steps whatever the input (NaN included).
inline constexpr int kMaxIterations = 100;

}  // namespace internal
