/*
 * Finds the window around a data box that has the height-to-width ratio of a display rectangle.
 * The window keeps the centre of the box and extends one side, so the box stays covered. The other
 * overloads convert their corners and end in the planar one.
 */
#include "zelcommon/platform_types.h"
#include "zelcommon/point_set.h"

int DeformSrcRect_PPA(const Cp_dbl2* r0, const Cp_dbl2* r1, const Cp_dbl2* d0, const Cp_dbl2* d1, Cp_dbl2* out0,
                      Cp_dbl2* out1)
{
    const double w = d1->x - d0->x;
    const double h = d1->y - d0->y;
    // Written as negated comparisons so that NaN is refused along with flat and inverted boxes.
    if (!(w > 0.0) || !(h > 0.0)) return 0;
    const double rw = r1->x - r0->x;
    const double rh = r1->y - r0->y;
    if (!(rw > 0.0) || !(rh > 0.0)) return 0;
    const double a = rh / rw;
    const double mx = (d0->x + d1->x) / 2.0;
    const double my = (d0->y + d1->y) / 2.0;
    double width;
    double height;
    // A 100 by 50 box on a square display has 0.5 against 1, so the width stays and the height
    // becomes 100.
    if (h / w > a) {
        height = h;
        width = h / a;
    } else {
        width = w;
        height = w * a;
    }
    out0->x = mx - width / 2.0;
    out0->y = my - height / 2.0;
    out1->x = mx + width / 2.0;
    out1->y = my + height / 2.0;
    return 1;
}

int DeformSrcRect_PPA(const CRect* rect, const Cp_dbl2* d0, const Cp_dbl2* d1, Cp_dbl2* out0, Cp_dbl2* out1)
{
    const Cp_dbl2 r0(static_cast<double>(rect->left), static_cast<double>(rect->top));
    const Cp_dbl2 r1(static_cast<double>(rect->right), static_cast<double>(rect->bottom));
    return DeformSrcRect_PPA(&r0, &r1, d0, d1, out0, out1);
}

int DeformSrcRect_PPA(const CRect* rect, const Cp_dbl3* d0, const Cp_dbl3* d1, Cp_dbl2* out0, Cp_dbl2* out1)
{
    const Cp_dbl2 p0(d0);
    const Cp_dbl2 p1(d1);
    return DeformSrcRect_PPA(rect, &p0, &p1, out0, out1);
}
