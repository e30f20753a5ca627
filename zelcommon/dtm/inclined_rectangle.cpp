// The inclined rectangle (a rectangle in general position) and the node positions planted in it.
#include <cmath>

#include "dtm/rice_planting.h"
#include "zelcommon/angles.h"
#include "zelcommon/dtm.h"

namespace {

// The angle is in radians, counter-clockwise from the x axis.
Cp_dbl2 along(const Cp_dbl2& from, double angle, double length, int id)
{
    return Cp_dbl2(id, from.x + length * std::cos(angle), from.y + length * std::sin(angle));
}

}  // namespace

// p0 is the corner itself; p1 and p2 give only the directions of the two sides, whose lengths come
// from width and height.
_zel_inclined_rectagle_ ppa_rectangle_corners(const Cp_dbl2* p0, const Cp_dbl2* p1, const Cp_dbl2* p2, double width,
                                              double height, Cp_dbl2 corners[4])
{
    corners[0] = Cp_dbl2(0, p0->x, p0->y);
    corners[1].encho(p0, p1, width);
    corners[3].encho(p0, p2, height);
    // Corner 2 is corner 1 moved by the height along the unit vector p0 -> p2.
    const double hx = p2->x - p0->x, hy = p2->y - p0->y;
    const double hlen = std::hypot(hx, hy);
    // Stays the answer when p2 coincides with p0 and there is no direction to move along.
    corners[2] = corners[1];
    if (hlen != 0.0) {
        corners[2].x = corners[1].x + height * hx / hlen;
        corners[2].y = corners[1].y + height * hy / hlen;
    }
    // Numbered last, so the ids are 0 to 3 whatever the steps above left in them.
    for (int i = 0; i < 4; ++i) corners[i].id = i;

    _zel_inclined_rectagle_ rect;
    zel_corners_to_inclined_rectangle(corners, &rect);
    const bool degenerate = (p1->x == p0->x && p1->y == p0->y) || (p2->x == p0->x && p2->y == p0->y);
    // Done after the conversion, whose numbers it overwrites: without two directions the sides and
    // angles mean nothing. The corner point is kept.
    if (degenerate) rect.width = rect.height = rect.width_angle = rect.height_angle = ZEL_UNSET;
    return rect;
}

// Reads corners 0, 1 and 3 only; corner 2 follows from them.
int zel_corners_to_inclined_rectangle(const Cp_dbl2 corners[4], _zel_inclined_rectagle_* rect)
{
    rect->id = corners[0].id;
    rect->corner = corners[0];
    rect->width_angle = get_angle_atan(&corners[0], &corners[1]);
    rect->height_angle = get_angle_atan(&corners[0], &corners[3]);
    rect->width = corners[0].distance(&corners[1]);
    rect->height = corners[0].distance(&corners[3]);
    return 1;
}

int zel_inclined_rectangle_to_corners(Cp_dbl2 corners[4], const _zel_inclined_rectagle_* rect)
{
    corners[0] = Cp_dbl2(0, rect->corner.x, rect->corner.y);
    corners[1] = along(corners[0], rect->width_angle, rect->width, 1);
    corners[3] = along(corners[0], rect->height_angle, rect->height, 3);
    const Cp_dbl2 a = along(corners[3], rect->width_angle, rect->width, 0);
    const Cp_dbl2 b = along(corners[1], rect->height_angle, rect->height, 0);
    // Corner 2 is reached both ways round, and the mean evens out the rounding. For a 10 by 5
    // rectangle at (0, 0) with angles 0 and a quarter turn, both ways give (10, 5).
    corners[2] = Cp_dbl2(2, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    return 1;
}

Cp_dbl2 zel_inclined_rectangle_center(const _zel_inclined_rectagle_* rect)
{
    Cp_dbl2 c[4];
    zel_inclined_rectangle_to_corners(c, rect);
    // The middle of the diagonal between corners 1 and 3.
    return Cp_dbl2(1, (c[1].x + c[3].x) / 2.0, (c[1].y + c[3].y) / 2.0);
}

// Scales about the centre, with the angles unchanged. A 10 by 4 rectangle at (0, 0) along the axes
// has its centre at (5, 2); factor 2 moves the corner to (-5, -2) and makes it 20 by 8 around the
// same centre.
int zel_expand_inclined_rectangle(const _zel_inclined_rectagle_* in, _zel_inclined_rectagle_* out, double factor)
{
    const Cp_dbl2 centre = zel_inclined_rectangle_center(in);
    // Working on a copy lets in and out be the same rectangle.
    _zel_inclined_rectagle_ r = *in;
    r.corner = Cp_dbl2(in->corner.id, centre.x + (in->corner.x - centre.x) * factor,
                       centre.y + (in->corner.y - centre.y) * factor);
    r.width = in->width * factor;
    r.height = in->height * factor;
    *out = r;
    return 1;
}

// The caller owns the memory: out needs one pointer per row, each with room for the given number
// of columns. No rows means nothing is written, and the result is still 1.
int zel_rice_planting(const _zel_inclined_rectagle_* rect, double dx, double dy, int rows, int columns, Cp_dbl2** out)
{
    if (!out) return 48;
    const internal::RicePlanting planting(rect, dx, dy);
    for (int i = 0; i < rows; ++i) planting.row(i, columns, out[i]);
    return 1;
}
