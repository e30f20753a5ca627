/*
 * Works with plane lines given as a start point (x0, y0) and a direction (dx, dy), a point on the
 * line being start + t * direction. Some functions build or derive such lines, others evaluate,
 * cross or compare them, and the last few work on segments given by their end points. The
 * direction need not have length 1, so t and offsets count in direction lengths. Zero tests are
 * exact, and functions that can fail return 0 before writing any output.
 */
#include <cmath>

#include "zelcommon/angles.h"
#include "zelcommon/lines_planes.h"
#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sets the position and direction only; the other fields stay as default construction leaves them.
_orvane_two_d_line_ Line(double x0, double y0, double dx, double dy)
{
    _orvane_two_d_line_ l;
    l.x0 = x0, l.y0 = y0, l.dx = dx, l.dy = dy;
    return l;
}

// Where p lies between the values a (line1) and b (line2) on one axis.
int Band(double v, double a, double b)
{
    // v is outside only when it lies strictly beyond both values on the same side, so a and b may
    // come in either order.
    if ((a < v && b < v) || (a > v && b > v)) return 0;
    // This test comes first, so 2 is the answer when the two lines coincide.
    if (v == a) return 2;
    if (v == b) return 3;
    return 1;
}

}  // namespace

unsigned char ParamPlaneLine(const Cp_dbl2* a, const Cp_dbl2* b, _orvane_two_d_line_* line, int unit)
{
    if (a->x == b->x && a->y == b->y) return 0;
    double dx = b->x - a->x, dy = b->y - a->y;
    // With unit set, t measures distance from a; without it, t = 1 lands on b. The length cannot
    // be 0 here, since equal points were refused above.
    if (unit) {
        const double len = std::hypot(dx, dy);
        dx /= len;
        dy /= len;
    }
    // The id is left as the caller set it.
    line->flag = 0;
    line->x0 = a->x, line->y0 = a->y, line->dx = dx, line->dy = dy;
    return 1;
}

Cp_dbl2 PointOnParamPlaneLine(const _orvane_two_d_line_* line, double t)
{
    return Cp_dbl2(0, line->x0 + t * line->dx, line->y0 + t * line->dy);
}

Cp_dbl2 point_from_line_start(const _orvane_two_d_line_* line, double t) { return PointOnParamPlaneLine(line, t); }

int point_on_twod_line(const _orvane_two_d_line_* line, Cp_dbl2* p, int mode)
{
    // Mode 101 takes x from p and fills in y; other modes take y and fill in x. A line that runs
    // along the wanted axis has no single answer, so p stays unchanged.
    if (mode == 101) {
        if (line->dx == 0.0) return 0;
        p->y = line->y0 + (p->x - line->x0) * line->dy / line->dx;
    } else {
        if (line->dy == 0.0) return 0;
        p->x = line->x0 + (p->y - line->y0) * line->dx / line->dy;
    }
    return 1;
}

int cross_plane_line(const _orvane_two_d_line_* l1, const _orvane_two_d_line_* l2, Cp_dbl2* out)
{
    // The cross product of the directions, zero when they are parallel, whether or not the lines
    // coincide.
    const double det = l1->dx * l2->dy - l1->dy * l2->dx;
    if (det == 0.0) return 0;
    // For (0, 1) + t(1, 1) and (4, 0) + s(-1, 1), det = 2 and t = (-1 * 1 - 1 * -4) / 2 = 1.5, so
    // they meet at (1.5, 2.5).
    const double t = (l2->dx * (l1->y0 - l2->y0) - l2->dy * (l1->x0 - l2->x0)) / det;
    if (out) *out = PointOnParamPlaneLine(l1, t);
    return 1;
}

int point_between_parallel(const _orvane_two_d_line_* l1, const _orvane_two_d_line_* l2, const Cp_dbl2* p)
{
    // Vertical lines have no y at a given x and are compared by x instead. Otherwise both lines
    // are evaluated at the x of p, and the answer means a band only if they are parallel.
    if (l1->dx == 0.0) return Band(p->x, l1->x0, l2->x0);
    if (l2->dx == 0.0) return 0;
    const double y1 = l1->y0 + (p->x - l1->x0) * l1->dy / l1->dx;
    const double y2 = l2->y0 + (p->x - l2->x0) * l2->dy / l2->dx;
    return Band(p->y, y1, y2);
}

_orvane_two_d_line_ normal_plane_line(const _orvane_two_d_line_* line, const Cp_dbl2* p)
{
    // The direction is turned a quarter turn to the left and keeps its length.
    return Line(p->x, p->y, -line->dy, line->dx);
}

_orvane_two_d_line_ parallel_plane_line(const _orvane_two_d_line_* line, const Cp_dbl2* p)
{
    return Line(p->x, p->y, line->dx, line->dy);
}

_orvane_two_d_line_ PerpendPlaneLine(const _orvane_two_d_line_* line, int left)
{
    return left ? Line(line->x0, line->y0, -line->dy, line->dx) : Line(line->x0, line->y0, line->dy, -line->dx);
}

_orvane_two_d_line_ one_point_angle_line(const Cp_dbl2* p, double angle)
{
    return Line(p->x, p->y, std::cos(angle), std::sin(angle));
}

_orvane_two_d_line_ pp_line_parallel_line(const _orvane_two_d_line_* line, double d, int right)
{
    // The normal is as long as the direction, so d is a true distance only for a unit direction:
    // (0.6, 0.8) with d = 5 to the right shifts the start by (4, -3).
    const double nx = right ? line->dy : -line->dy;
    const double ny = right ? -line->dx : line->dx;
    return Line(line->x0 + d * nx, line->y0 + d * ny, line->dx, line->dy);
}

double plane_angle0(const _orvane_two_d_line_* line)
{
    if (line->dx == 0.0 && line->dy == 0.0) return 0.0;
    // atan covers only the half plane with dx > 0, so pi is added on the other side: (-1, 1) gives
    // -pi/4 + pi = 3pi/4. Results run from -pi/2 to 3pi/2, unlike those of atan2.
    return std::atan(line->dy / line->dx) + (line->dx < 0.0 ? kPi : 0.0);
}

double plane_angle1(const _orvane_two_d_line_* line1, const _orvane_two_d_line_* line2)
{
    // A plain difference, not brought back into one turn.
    return plane_angle0(line2) - plane_angle0(line1);
}

// The same exact side test as the directed line class.
int pp_which_side_of_line(const _orvane_two_d_line_* line, const Cp_dbl2* p)
{
    Cp_lin2 l;
    l.x0 = line->x0, l.y0 = line->y0, l.dx = line->dx, l.dy = line->dy;
    // The fields are filled in before SetParameters, which in turn comes before the side query.
    l.SetParameters();
    return l.iWhichSideOfLine(p);
}

int pp_line_segment_intersect(const _orvane_two_d_line_* line, const Cp_dbl2* p1, const Cp_dbl2* p2)
{
    const int s1 = pp_which_side_of_line(line, p1), s2 = pp_which_side_of_line(line, p2);
    // An end on the line takes precedence over crossing, even if the other end is off it.
    if (s1 == 2 || s2 == 2) return 3;
    return s1 != s2 ? 1 : 2;
}

unsigned char zel_point_segment_ashi(const Cp_dbl2* p, const Cp_dbl2* a, const Cp_dbl2* b, double* distance,
                                     Cp_dbl2* foot)
{
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0) return 0;
    // t is the place of the foot along a -> b, 0 at a and 1 at b. For p = (1, 3) and the segment
    // (0, 0)-(4, 0) it is 4 / 16 = 0.25, so the foot is (1, 0) at distance 3.
    const double t = ((p->x - a->x) * dx + (p->y - a->y) * dy) / len2;
    if (t < 0.0 || t > 1.0) return 0;
    *foot = Cp_dbl2(0, a->x + t * dx, a->y + t * dy);
    *distance = std::hypot(p->x - foot->x, p->y - foot->y);
    return 1;
}

int pp_last_rectangle_pnt(const Cp_dbl2* p1, const Cp_dbl2* p2, const Cp_dbl2* p3, Cp_dbl2* out)
{
    // The fourth corner is p3 moved by p1 -> p2, which closes a parallelogram; it is a rectangle
    // only if the given corners are square.
    if (p1->x == p2->x && p1->y == p2->y) return 0;
    *out = Cp_dbl2(0, p3->x + (p2->x - p1->x), p3->y + (p2->y - p1->y));
    return 1;
}

int zel_edge_side_rectangle(const Cp_dbl2* p, const Cp_dbl2* a, const Cp_dbl2* b, Cp_dbl2* out1, Cp_dbl2* out2)
{
    const double dx = b->x - a->x, dy = b->y - a->y;
    if (dx == 0.0 && dy == 0.0) return 0;
    // Positive when p is left of a -> b. Zero means p is on the line through a and b, even beyond
    // the ends, and then no side can be chosen.
    const double cross = dx * (p->y - a->y) - dy * (p->x - a->x);
    if (cross == 0.0) return 0;
    const double len = std::hypot(dx, dy);
    // The left normal (-dy, dx) when p lies left of a -> b, the right one otherwise.
    const double side = cross > 0.0 ? 1.0 : -1.0;
    const double nx = -dy / len * side, ny = dx / len * side;
    const double h = zel_point_segment_distance(p, a, b);
    *out1 = Cp_dbl2(0, b->x + h * nx, b->y + h * ny);
    *out2 = Cp_dbl2(0, a->x + h * nx, a->y + h * ny);
    return 1;
}
