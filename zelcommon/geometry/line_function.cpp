/*
 * Fits y = a * x + b through two points or to n samples by least squares, and evaluates it. A fit
 * that returns 0 leaves a and b as they were.
 */
#include "zelcommon/line_fit.h"

unsigned char Cp_flin2::func_line(double x1, double y1, double x2, double y2)
{
    if (x1 == x2) return 0;
    if (y1 == y2) {
        a = 0.0;
        b = y1;
        return 1;
    }
    a = (y2 - y1) / (x2 - x1);
    b = y1 - a * x1;
    return 1;
}

unsigned char Cp_flin2::func_line(const Cp_dbl2* p, const Cp_dbl2* q) { return func_line(p->x, p->y, q->x, q->y); }
unsigned char Cp_flin2::func_line(Cp_dbl2 p, Cp_dbl2 q) { return func_line(p.x, p.y, q.x, q.y); }

double Cp_flin2::value(double x) const { return a * x + b; }

// Sums about the means, so that large coordinates (map eastings) lose nothing to cancellation.
unsigned char Cp_flin2::least_square(int n, const double* x, const double* y)
{
    if (n <= 1 || !x || !y) return 0;
    double mx = 0.0, my = 0.0;
    for (int i = 0; i < n; ++i) mx += x[i], my += y[i];
    mx /= n;
    my /= n;
    double sxx = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // Written as a negated test so that a NaN sum is refused along with a zero spread of x.
    if (!(sxx > 0.0)) return 0;
    // The points (0, 1), (1, 3), (2, 5) have means 1 and 3, sxx = 2 and sxy = 4, hence a = 2 and b
    // = 1.
    a = sxy / sxx;
    b = my - a * mx;
    return 1;
}
