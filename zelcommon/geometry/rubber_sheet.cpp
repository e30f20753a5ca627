/*
 * Converts between plane coordinates and the parameters (t, s) of a four-cornered sheet by
 * bilinear interpolation. init must come first: it stores the corners, the edges from corner 0,
 * the departure g from a parallelogram and their cross products. One direction evaluates the
 * formula directly, the other solves a quadratic each for t and s.
 */
#include <cmath>

#include "zelcommon/geodesy.h"
#include "zelcommon/line_fit.h"

namespace {

double Cross(double ux, double uy, double wx, double wy) { return ux * wy - uy * wx; }

// The margin of 0.2 lets points a little outside the sheet convert as well.
bool InWindow(double h) { return h >= -0.2 && h <= 1.2; }

// The root of alpha h^2 + beta h + gamma = 0 that lies in [-0.2, 1.2], the "+" root
// (sqrt(disc) - beta) / (2 alpha) preferred; any root when alpha = 0. Both roots come from
// q = -(beta + sign(beta) sqrt(disc)) / 2 as q / alpha and gamma / q, which loses nothing to
// cancellation when alpha is tiny (a sheet a rounding error off a parallelogram).
bool Root(double alpha, double beta, double gamma, double* h)
{
    if (alpha == 0.0) {
        if (beta == 0.0) return false;
        *h = -gamma / beta;
        return true;
    }
    const double disc = beta * beta - 4.0 * alpha * gamma;
    if (disc < 0.0) return false;
    const double root = std::sqrt(disc);
    const double q = -(beta + (beta < 0.0 ? -root : root)) / 2.0;
    double plus, minus;
    if (q == 0.0) {  // beta = 0 and disc = 0: the double root 0
        plus = minus = 0.0;
    } else if (beta < 0.0) {  // q = (sqrt(disc) - beta) / 2
        plus = q / alpha;
        minus = gamma / q;
    } else {
        minus = q / alpha;
        plus = gamma / q;
    }
    if (InWindow(plus)) {
        *h = plus;
        return true;
    }
    if (InWindow(minus)) {
        *h = minus;
        return true;
    }
    return false;
}

}  // namespace

// With all terms zero Root finds neither a quadratic nor a linear equation, so keisoku_to_seikika
// returns 0 until init has run.
Cp_rubber_sheet::Cp_rubber_sheet()
    : x{0, 0, 0, 0}, y{0, 0, 0, 0}, e1x(0), e1y(0), e3x(0), e3y(0), gx(0), gy(0), e1_e3(0), e3_g(0), e1_g(0)
{
}

void Cp_rubber_sheet::init(const double* xs, const double* ys)
{
    for (int i = 0; i < 4; ++i) x[i] = xs[i], y[i] = ys[i];
    e1x = x[1] - x[0], e1y = y[1] - y[0];
    e3x = x[3] - x[0], e3y = y[3] - y[0];
    // Zero for a parallelogram. At s = t = 1 the sum corner 0 + e1 + e3 + g gives exactly corner
    // 2.
    gx = x[0] - x[1] + x[2] - x[3], gy = y[0] - y[1] + y[2] - y[3];
    e1_e3 = Cross(e1x, e1y, e3x, e3y);
    e3_g = Cross(e3x, e3y, gx, gy);
    e1_g = Cross(e1x, e1y, gx, gy);
}

void Cp_rubber_sheet::init(const Cp_dbl2* corners)
{
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) xs[i] = corners[i].x, ys[i] = corners[i].y;
    init(xs, ys);
}

int Cp_rubber_sheet::init(int mesh_code, int longitude)
{
    double xs[4], ys[4];
    // On failure the sheet keeps its earlier corners.
    if (!niji_mesh_yosumi(mesh_code, longitude, xs, ys)) return 0;
    init(xs, ys);
    return 1;
}

int Cp_rubber_sheet::keisoku_to_seikika(const double* px, const double* py, double* t, double* s) const
{
    const double dx = *px - x[0], dy = *py - y[0];
    const double g_d = Cross(gx, gy, dx, dy);
    double tt, ss;
    // Crossing d = s e1 + t e3 + s t g with e1 + t g removes s, and likewise t for the second
    // equation. On the unit square d = (0.25, 0.5) gives -t + 0.5 = 0 and s - 0.25 = 0.
    if (!Root(e3_g, g_d - e1_e3, Cross(e1x, e1y, dx, dy), &tt) ||
        !Root(e1_g, g_d + e1_e3, Cross(e3x, e3y, dx, dy), &ss)) {
        *t = *s = ZEL_UNSET;
        return 0;
    }
    *t = tt;
    *s = ss;
    return 1;
}

int Cp_rubber_sheet::seikika_to_keisoku(double* px, double* py, const double* t, const double* s) const
{
    const double tt = *t, ss = *s;
    *px = x[0] + ss * e1x + tt * e3x + ss * tt * gx;
    *py = y[0] + ss * e1y + tt * e3y + ss * tt * gy;
    return 1;
}

Cp_dbl2 Cp_rubber_sheet::keisoku_to_seikika(const Cp_dbl2* p) const
{
    double t, s;
    const int ok = keisoku_to_seikika(&p->x, &p->y, &t, &s);
    // The id carries the success flag; t is in x and s in y, the layout seikika_to_keisoku reads
    // back.
    return Cp_dbl2(ok, t, s);
}

Cp_dbl2 Cp_rubber_sheet::seikika_to_keisoku(const Cp_dbl2* q) const { return seikika_to_keisoku(&q->x, &q->y); }

Cp_dbl2 Cp_rubber_sheet::seikika_to_keisoku(const double* t, const double* s) const
{
    double px, py;
    seikika_to_keisoku(&px, &py, t, s);
    return Cp_dbl2(1, px, py);
}
