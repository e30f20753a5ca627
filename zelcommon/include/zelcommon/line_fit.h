#pragma once
// A straight line y = a x + b through two points or fitted by least squares, and the rubber
// sheet: the bilinear map between a quadrilateral of measured coordinates and the unit square.

#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

class ZELCOMMON_API Cp_flin2 {
public:
    int32_t id;  // not used here
    double a;    // slope
    double b;    // intercept

    Cp_flin2() : id(0), a(0.0), b(0.0) {}

    // The line through p and q; 0 (line unchanged) when they share x.
    unsigned char func_line(const Cp_dbl2* p, const Cp_dbl2* q);
    unsigned char func_line(Cp_dbl2 p, Cp_dbl2 q);
    unsigned char func_line(double x1, double y1, double x2, double y2);
    double value(double x) const;
    // The least-squares line of the n points: a = Sxy / Sxx about the means, b = mean y - a mean x;
    // 0 (line unchanged) when n <= 1 or all x are equal.
    unsigned char least_square(int n, const double* x, const double* y);
};

// P(s, t) = P0 + s E1 + t E3 + s t G with E1 = P1 - P0, E3 = P3 - P0, G = P0 - P1 + P2 - P3:
// (s, t) = (0, 0), (1, 0), (1, 1), (0, 1) give P0, P1, P2, P3. t runs along P0 -> P3, s along
// P0 -> P1.
class ZELCOMMON_API Cp_rubber_sheet {
public:
    double x[4];  // corners P0 .. P3
    double y[4];
    double e1x, e1y;  // E1
    double e3x, e3y;  // E3
    double gx, gy;    // G
    double e1_e3;     // cross(E1, E3)
    double e3_g;      // cross(E3, G), the quadratic term of t
    double e1_g;      // cross(E1, G), the quadratic term of s

    Cp_rubber_sheet();

    void init(const double* xs, const double* ys);
    void init(const Cp_dbl2* corners);
    // The corners of a secondary mesh (south-west, north-west, north-east, south-east, UTM
    // kilometres in the zone of the longitude), so that t runs east and s north; 1, or 0 (sheet
    // unchanged) for a code that does not exist.
    int init(int mesh_code, int longitude);

    // Measured (x, y) to normalised (t, s): each parameter is the root of a quadratic inside
    // [-0.2, 1.2] (any root when the quadratic is linear). 1, or 0 with both outputs ZEL_UNSET.
    int keisoku_to_seikika(const double* px, const double* py, double* t, double* s) const;
    // Normalised (t, s) to measured (x, y): P(s, t); 1.
    int seikika_to_keisoku(double* px, double* py, const double* t, const double* s) const;
    // Point forms, q.x = t and q.y = s: id 1 on success, 0 with unset coordinates on failure.
    Cp_dbl2 keisoku_to_seikika(const Cp_dbl2* p) const;
    Cp_dbl2 seikika_to_keisoku(const Cp_dbl2* q) const;
    Cp_dbl2 seikika_to_keisoku(const double* t, const double* s) const;
};
