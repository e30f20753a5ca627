#pragma once
// Plain records for parametric 2-D lines, 3-D lines, planes and circles, with free functions on
// them, and the triangle measures of terrain work (in-centre, circumcircle, slope and aspect).
// Side codes: 0 left of a directed line, 1 right, 2 on it. The functions that build a record set
// its flag byte to 0 and leave its leading integer alone; derived lines get 0 in both.

#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

class Cp_list_dbl2;

// P(t) = (x0 + t dx, y0 + t dy).
struct _orvane_two_d_line_ {
    int32_t id = 0;
    unsigned char flag = 0;
    double x0 = 0.0, y0 = 0.0;
    double dx = 0.0, dy = 0.0;
};

struct _orvane_three_d_line_ {
    int32_t id = 0;
    unsigned char flag = 0;
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;
    double dx = 0.0, dy = 0.0, dz = 0.0;
};

// A x + B y + C z + D = 0.
struct _orvane_double_plane_3_ {
    int32_t id = 0;
    unsigned char flag = 0;
    double A = 0.0, B = 0.0, C = 0.0, D = 0.0;
};

class ZELCOMMON_API CDT_Plane3D {
public:
    int32_t id = 0;
    double A = 0.0, B = 0.0, C = 0.0, D = 0.0;

    // The plane through three points (id 0); 1.
    int Set(const Cp_dbl3* p1, const Cp_dbl3* p2, const Cp_dbl3* p3);
    int Set(const Cp_dbl3* three);
};

struct _orvane_double_circle_ {
    int32_t id = 0;
    Cp_dbl2 centre;
    double radius = 0.0;
    Cp_dbl2 min;  // centre - radius
    Cp_dbl2 max;  // centre + radius
};

// ---- 2-D lines ----
// Origin a, direction b - a (unit length when unit is non-zero); 0 when a and b coincide.
ZELCOMMON_API unsigned char ParamPlaneLine(const Cp_dbl2* a, const Cp_dbl2* b, _orvane_two_d_line_* line, int unit);
// P(t), id 0.
ZELCOMMON_API Cp_dbl2 PointOnParamPlaneLine(const _orvane_two_d_line_* line, double t);
ZELCOMMON_API Cp_dbl2 point_from_line_start(const _orvane_two_d_line_* line, double t);
// Mode 101 sets p.y from p.x (0 when dx = 0); other modes set p.x from p.y (0 when dy = 0); 1.
ZELCOMMON_API int point_on_twod_line(const _orvane_two_d_line_* line, Cp_dbl2* p, int mode);
// The crossing of two lines into out (when given); 0 for parallel lines, else 1.
ZELCOMMON_API int cross_plane_line(const _orvane_two_d_line_* line1, const _orvane_two_d_line_* line2, Cp_dbl2* out);
// 0 outside the band between two parallel lines, 2 on line1, 3 on line2, 1 strictly between;
// 0 also when line1 is not vertical and line2 is.
ZELCOMMON_API int point_between_parallel(const _orvane_two_d_line_* line1, const _orvane_two_d_line_* line2,
                                         const Cp_dbl2* p);
// Through p with the direction (-dy, dx).
ZELCOMMON_API _orvane_two_d_line_ normal_plane_line(const _orvane_two_d_line_* line, const Cp_dbl2* p);
ZELCOMMON_API _orvane_two_d_line_ parallel_plane_line(const _orvane_two_d_line_* line, const Cp_dbl2* p);
// Through the line's origin, direction (-dy, dx) when left is non-zero, else (dy, -dx).
ZELCOMMON_API _orvane_two_d_line_ PerpendPlaneLine(const _orvane_two_d_line_* line, int left);
ZELCOMMON_API _orvane_two_d_line_ one_point_angle_line(const Cp_dbl2* p, double angle);
// The line moved by d times the normal (dy, -dx) when right is non-zero, else (-dy, dx).
ZELCOMMON_API _orvane_two_d_line_ pp_line_parallel_line(const _orvane_two_d_line_* line, double d, int right);
// atan(dy / dx), plus pi for dx < 0: -pi/2 .. 3pi/2.
ZELCOMMON_API double plane_angle0(const _orvane_two_d_line_* line);
ZELCOMMON_API double plane_angle1(const _orvane_two_d_line_* line1, const _orvane_two_d_line_* line2);
ZELCOMMON_API int pp_which_side_of_line(const _orvane_two_d_line_* line, const Cp_dbl2* p);
// 1 when p1 and p2 lie strictly on opposite sides, 3 when one or both lie on the line, 2 when
// both lie strictly on the same side.
ZELCOMMON_API int pp_line_segment_intersect(const _orvane_two_d_line_* line, const Cp_dbl2* p1, const Cp_dbl2* p2);
// The foot of the perpendicular from p on the segment a-b and its distance; 0 when a = b or the
// foot falls outside the segment, else 1.
ZELCOMMON_API unsigned char zel_point_segment_ashi(const Cp_dbl2* p, const Cp_dbl2* a, const Cp_dbl2* b,
                                                   double* distance, Cp_dbl2* foot);
// out = p3 + (p2 - p1), id 0; 0 when p1 = p2.
ZELCOMMON_API int pp_last_rectangle_pnt(const Cp_dbl2* p1, const Cp_dbl2* p2, const Cp_dbl2* p3, Cp_dbl2* out);
// The rectangle raised on a-b towards p, as high as p lies from the segment: out1 = b + h n,
// out2 = a + h n; 0 when a = b or p lies on the line a-b, else 1.
ZELCOMMON_API int zel_edge_side_rectangle(const Cp_dbl2* p, const Cp_dbl2* a, const Cp_dbl2* b, Cp_dbl2* out1,
                                          Cp_dbl2* out2);
// The two tangent lines of the polygon in the direction angle: line1 with the polygon on its
// left, line2 with it on its right; 1, or 0 when no such pair is found.
ZELCOMMON_API int pp_get_two_polygon_sessen(const Cp_list_dbl2* polygon, double angle, _orvane_two_d_line_* line1,
                                            _orvane_two_d_line_* line2);
// A point strictly inside the polygon: the first in-centre of a vertex's triangle with its two
// neighbours that lies inside; 1, or 0 (out untouched) when none does.
ZELCOMMON_API int pp_get_polygon_inside_point(const Cp_list_dbl2* polygon, Cp_dbl2* out);

// ---- 3-D lines and planes ----
ZELCOMMON_API unsigned char pp_space_line(const Cp_dbl3* a, const Cp_dbl3* b, _orvane_three_d_line_* line, int unit);
// Mode 101: y and z from p.x (needs dx != 0); 102: x and z from p.y (dy); 103: x and y from p.z
// (dz); 1, else 0.
ZELCOMMON_API unsigned char ZelPointOnSpaceLine(const _orvane_three_d_line_* line, Cp_dbl3* p, int mode);
// (A, B, C) = (p2 - p1) x (p3 - p1), D = -(A x1 + B y1 + C z1); 1.
ZELCOMMON_API int ThreePointPlane(const Cp_dbl3* p1, const Cp_dbl3* p2, const Cp_dbl3* p3,
                                  _orvane_double_plane_3_* plane);
// Mode 104: p.z from x and y (0 when |C| < 1e-8); 105: p.y (|B|); 106: p.x (|A|); other modes 0.
ZELCOMMON_API int ZelPointOnSpacePlane(const _orvane_double_plane_3_* plane, Cp_dbl3* p, int mode);
// 0 when the segment lies in the plane, 2 when it lies on one side, else 1 with the crossing in
// out (when given; coordinates only).
ZELCOMMON_API int ZelCrossSpaceSegmentSpacePlane(const _orvane_double_plane_3_* plane, const Cp_dbl3* p1,
                                                 const Cp_dbl3* p2, Cp_dbl3* out);
// The crossing of a line and a plane; 0 when they are parallel (|n . d| < 1e-8), else 1.
ZELCOMMON_API unsigned char ZelCrossSpaceLineSpacePlane(const _orvane_double_plane_3_* plane,
                                                        const _orvane_three_d_line_* line, Cp_dbl3* out);
// 1 when the segment s1-s2 crosses the triangle's plane inside the triangle, else 2.
ZELCOMMON_API int tri_segment_corss3(const Cp_dbl3* p1, const Cp_dbl3* p2, const Cp_dbl3* p3, const Cp_dbl3* s1,
                                     const Cp_dbl3* s2);

// ---- circles ----
ZELCOMMON_API _orvane_double_circle_ get_circle_end(const Cp_dbl2* a, const Cp_dbl2* b);
ZELCOMMON_API _orvane_double_circle_ get_circle_end(const Cp_dbl3* a, const Cp_dbl3* b);
// 1 when p lies in the circle or on it, else 0.
ZELCOMMON_API int point_in_circle(const Cp_dbl2* p, const _orvane_double_circle_* circle);
// n vertices (ids 0, 1, ...) at the angles k 2pi / n accumulated by addition; 0 for n < 3, else 1.
ZELCOMMON_API int pal_circle_to_polygon(const _orvane_double_circle_* circle, int n, Cp_dbl2* out);
// The circumcircle: its centre into centre (x and y) and the radius; -1 for collinear points.
ZELCOMMON_API double OuterCircle(const Cp_dbl2* a, const Cp_dbl2* b, const Cp_dbl2* c, Cp_dbl2* centre);

// ---- triangles ----
// (la a + lb b + lc c) / (la + lb + lc), l the lengths of the opposite sides; id 0. Three equal
// points give that point.
ZELCOMMON_API Cp_dbl2 TriInnerCenter2(const Cp_dbl2* a, const Cp_dbl2* b, const Cp_dbl2* c);
ZELCOMMON_API Cp_dbl3 TriInnerCenter3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c);
// Orientation of the planar projection: 0 clockwise, 1 counter-clockwise, 2 undetermined.
ZELCOMMON_API int TriangleRotationDirection3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c);
// Slope and aspect in degrees of the facet. mode 0 takes the vertices as given, 1 exchanges b and
// c, any other value makes the projection clockwise first (undetermined fails). Aspect: the
// direction of the normal's horizontal part (get_angle_atan), 0 for a level facet; slope: 90 for
// a vertical facet. Failures give ZEL_UNSET (the slope of a degenerate triangle 0); the combined
// form then sets both outputs to ZEL_UNSET and returns 0, else 1.
ZELCOMMON_API double dZelTriangleAspect3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, short mode);
ZELCOMMON_API double dZelTriangleSlope3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, short mode);
ZELCOMMON_API short sZelTriangleSlopeAspect3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, double* aspect,
                                             double* slope, short mode);
