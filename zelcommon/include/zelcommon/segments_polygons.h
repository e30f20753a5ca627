#pragma once
// Segments, polylines and polygons in the plane: segment relations, point in polygon, polyline
// generalisation and smoothing, and areas, lengths and ranges. A polygon is an array of n
// vertices closed implicitly from the last back to the first.

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// ---- segments ----
// Relation of p1-p2 to p3-p4: 1 they cross (out, when given, receives the crossing point, its id
// untouched), 2 they do not meet, 0 they are parallel, 3 they touch (an end point of one lies on
// the other).
ZELCOMMON_API int segments_intersect(const Cp_dbl2* p1, const Cp_dbl2* p2, const Cp_dbl2* p3, const Cp_dbl2* p4,
                                     Cp_dbl2* out);
// The same on copies of the points; when out is given it always receives x and y: the crossing
// for 1, ZEL_UNSET otherwise (its id stays).
ZELCOMMON_API int SegmentsIntersect(Cp_dbl2 p1, Cp_dbl2 p2, Cp_dbl2 p3, Cp_dbl2 p4, Cp_dbl2* out);
// 1 when the segments cross at a point strictly inside both, else 2 (also when parallel).
ZELCOMMON_API int segments_crossing(const Cp_dbl2* p1, const Cp_dbl2* p2, const Cp_dbl2* p3, const Cp_dbl2* p4,
                                    Cp_dbl2* out);

// Distance from p to the segment a-b (to a when a = b).
ZELCOMMON_API double zel_point_segment_distance(const Cp_dbl2* p, const Cp_dbl2* a, const Cp_dbl2* b);
// Counter-clockwise angle at q from the direction q->r to the direction q->p, in [0, 2pi].
// When q coincides with p or r there is no direction: the result is pi (no turn).
ZELCOMMON_API double plane_angle(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r);

// ---- point in polygon ----
// 1 when p lies inside the polygon or on its boundary, else 0. min and max are the polygon's
// extent; when either is null the extent is computed. n <= 0 gives 0.
ZELCOMMON_API int ZelPointInPolygon2(int n, const Cp_dbl2* polygon, const Cp_dbl2* p, const Cp_dbl2* min,
                                     const Cp_dbl2* max);
// The same on the x and y of spatial points.
ZELCOMMON_API int ZelPlanePointInPolygon3(int n, const Cp_dbl3* polygon, const Cp_dbl3* p, const Cp_dbl3* min,
                                          const Cp_dbl3* max);

// ---- polylines ----
// Vertex reduction by distance: the first and last vertex stay; between two kept vertices the
// one farthest from their segment (the first of equals, distances above 0 only) is kept when its
// distance exceeds the tolerance, and both halves are treated alike. The kept vertices go to out
// (room for n) in order with their ids; returns their number, -1 for n <= 0 or no memory.
ZELCOMMON_API int zel_generalize_polyline(int n, const Cp_dbl2* in, Cp_dbl2* out, double tolerance);
// The same in x and y, each kept vertex with its id and z; prints the counts and the kept vertices.
ZELCOMMON_API int zel_generalize_polyline3(int n, const Cp_dbl3* in, Cp_dbl3* out, double tolerance);
// Copies in to out (room for n) and removes spikes, the polyline taken as closed: every pass
// drops the vertices whose plane_angle is below angle or above 2pi - angle, unless fewer than 4
// would remain. angle outside [0, pi] leaves the copy as it is. Returns the number left, -1 for
// n <= 0 or no memory.
ZELCOMMON_API int zel_smooth_polyline(int n, const Cp_dbl2* in, Cp_dbl2* out, double angle);
// The same in x and y, each vertex with its id and z; prints the counts.
ZELCOMMON_API int zel_smooth_polyline3(int n, const Cp_dbl3* in, Cp_dbl3* out, double angle);

// ---- measures ----
// Twice the enclosed area (not the area); 0 for n <= 2.
ZELCOMMON_API double polygon_area(int n, const Cp_dbl2* polygon);
ZELCOMMON_API double polygon_area3(int n, const Cp_dbl3* polygon);
// Sum of the edge lengths, the closing edge only when closed is non-zero.
ZELCOMMON_API double polygon_perimeter(int n, const Cp_dbl2* polygon, int closed);
ZELCOMMON_API double PassLengthDbl2(int n, const Cp_dbl2* polyline, int closed);
// With 3-D edge lengths.
ZELCOMMON_API double PassLengthDbl3(int n, const Cp_dbl3* polyline, int closed);
// Largest z - smallest z; 0 for n <= 0.
ZELCOMMON_API double polygon_zrange(int n, const Cp_dbl3* polyline);
ZELCOMMON_API double triangle_area2(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r);
ZELCOMMON_API double triangle_area3(const Cp_dbl3* p, const Cp_dbl3* q, const Cp_dbl3* r);
// Signed: det(p - r, q - r, w - r) / 6.
ZELCOMMON_API double tetrahedron_volume(const Cp_dbl3* p, const Cp_dbl3* q, const Cp_dbl3* r, const Cp_dbl3* w);
// 1 when every coordinate lies within [min, max].
ZELCOMMON_API int PointInRectangle(const Cp_dbl2* p, const Cp_dbl2* min, const Cp_dbl2* max);
ZELCOMMON_API int PointInCube(const Cp_dbl3* p, const Cp_dbl3* min, const Cp_dbl3* max);
ZELCOMMON_API double Cp_dbl3_distance(const Cp_dbl3* a, const Cp_dbl3* b);
// Distance in one coordinate plane: 201 x-y, 202 y-z, 203 x-z; any other code -1.
ZELCOMMON_API double Cp_dbl3_pln_distance(const Cp_dbl3* a, const Cp_dbl3* b, int plane);
// Slope from a to b in radians; +-pi/2 when they share x and y (-pi/2 also for equal z).
ZELCOMMON_API double AngleDoubleCoordinate3(const Cp_dbl3* a, const Cp_dbl3* b);
