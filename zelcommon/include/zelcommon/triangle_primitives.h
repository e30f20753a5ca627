#pragma once
// Small triangle primitives of the TIN queries: point in triangle, height on a facet, facing
// towards a viewpoint, the node indices of a triangle and the box of three vertices.

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// 1 when p lies inside the triangle a, b, c or on its boundary (planar), else 0: outside the
// vertices' box gives 0; otherwise p is accepted when no two of the three edge functions have
// opposite signs (a zero one lies on that edge's line).
ZELCOMMON_API int point_in_tri3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, const Cp_dbl3* p);
// Sets p.z on the plane through a, b and c; 1, or 0 (p unchanged) for a vertical plane
// (|C| < 1e-8).
ZELCOMMON_API int value_in_triangle(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, Cp_dbl3* p);
// The side of the triangle the viewpoint is on: 1 where its normal points, -1 the other side,
// 0 edge-on or for a degenerate triangle; -1 when two of a, b, c are the same object. normal,
// when given, receives the unit normal (ZelTriNormalVector3, unset when degenerate).
ZELCOMMON_API int ZelFacetDirection(const Cp_dbl3* viewpoint, const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c,
                                    Cp_dbl3* normal = nullptr);
// The three node indices; 1 when each lies in 0 .. node_count - 1, else 0.
ZELCOMMON_API int tri_vertices(const Cp_dtri* tri, int node_count, int* i, int* j, int* k);
ZELCOMMON_API int tri_vertices(const Cp_dtri* tri, int node_count);
ZELCOMMON_API void pp_tri_minimax3(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, double* xmin, double* ymin,
                                   double* zmin, double* xmax, double* ymax, double* zmax);
