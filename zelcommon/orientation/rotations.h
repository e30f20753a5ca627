#pragma once
// Internal: the rotation conventions of the orientation code, stated once, and the small 3 x 3
// algebra that the orientation sources share.
//
// Active axis rotations turn a vector by +angle about the axis (right-handed). The angle
// decomposition (pp_rotmtx_to_angles) and the tests speak in these:
//   Rx(w) = (1, 0, 0), (0, cos w, -sin w), (0, sin w, cos w)
//   Ry(p) = (cos p, 0, sin p), (0, 1, 0), (-sin p, 0, cos p)
//   Rz(k) = (cos k, -sin k, 0), (sin k, cos k, 0), (0, 0, 1)
//   pp_rotmtx_to_angles finds r = Rx(w) Ry(p) Rz(k) (case 1), Rz(k) Ry(p) Rx(w) (case 2) or
//   Ry(p) Rx(w) Rz(k) (case 3).
//
// Passive axis rotations turn the frame instead: Px(a) = Rx(a)^T = Rx(-a), and so on. Relative
// orientation is written in them. The left camera is turned by kappa1 about z, then phi1 about y;
// the right camera by kappa2, phi2, then omega2 about x:
//   R1 = Py(phi1) Pz(kappa1),  R2 = Px(omega2) Py(phi2) Pz(kappa2),
// and R1 v, R2 v take a camera ray v = (x, y, -f) into the base frame (x along the base from the
// left to the right projection centre, base length 1), which is also the frame of the rectified
// pair. The model frame is the left camera's own: a base-frame vector b is R1^T b there.
//
// Exterior orientation (absolute orientation) maps a camera ray into the ground frame: the model's
// rotation R times the camera's model rotation; its angles are those of pp_rotmtx_to_angles.
#include <array>
#include <cmath>

namespace orient {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // [row][column]

inline Mat3 identity3() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

inline Mat3 active_x(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
inline Mat3 active_y(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
inline Mat3 active_z(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
inline Mat3 passive_x(double a) { return active_x(-a); }
inline Mat3 passive_y(double a) { return active_y(-a); }
inline Mat3 passive_z(double a) { return active_z(-a); }

// Derivatives of the passive rotations by their angle.
inline Mat3 passive_x_d(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{0, 0, 0}, {0, -s, c}, {0, -c, -s}}};
}
inline Mat3 passive_y_d(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{-s, 0, -c}, {0, 0, 0}, {c, 0, -s}}};
}
inline Mat3 passive_z_d(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {{{-s, c, 0}, {-c, -s, 0}, {0, 0, 0}}};
}

inline Mat3 operator*(const Mat3& a, const Mat3& b)
{
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

inline Vec3 operator*(const Mat3& a, const Vec3& v)
{
    return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
            a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}

inline Mat3 transpose(const Mat3& a)
{
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
    return t;
}

// M^T v without forming the transpose.
inline Vec3 transposed_times(const Mat3& a, const Vec3& v)
{
    return {a[0][0] * v[0] + a[1][0] * v[1] + a[2][0] * v[2], a[0][1] * v[0] + a[1][1] * v[1] + a[2][1] * v[2],
            a[0][2] * v[0] + a[1][2] * v[1] + a[2][2] * v[2]};
}

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The 3 x 3 top-left of a row-pointer matrix, and back.
inline Mat3 from_rows(const double* const* m)
{
    return {{{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}}};
}
inline void to_rows(const Mat3& a, double** m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
}

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace orient
