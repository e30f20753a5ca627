#pragma once
// Utilities over whole point lists: bounding boxes, box scaling and aspect fitting, the convex
// hull, polygon orientation, facet normals, 1-D interpolation and the double quicksort that
// carries an index array along.

#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

class CRect;  // zelcommon/platform_types.h

// ---- bounding boxes ----
// Only the coordinates of min and max are written; their ids stay as they were.
// Planar: the first n points (n <= 1: the first point only); 1. An empty list, or n greater
// than the list size, raises std::out_of_range.
ZELCOMMON_API int ZelMiniMax(int n, const std::vector<Cp_dbl2>* pts, Cp_dbl2* min, Cp_dbl2* max);
ZELCOMMON_API int ZelMiniMax(const std::vector<Cp_dbl2>* pts, Cp_dbl2* min, Cp_dbl2* max);
ZELCOMMON_API int ZelMiniMax(int n, const Cp_dbl2* pts, Cp_dbl2* min, Cp_dbl2* max);
// Spatial: x, y and z independently over those of the first n points whose elevation is set;
// 1, or 0 with min and max untouched when no point has one.
ZELCOMMON_API int ZelMiniMax(int n, const std::vector<Cp_dbl3>* pts, Cp_dbl3* min, Cp_dbl3* max);
ZELCOMMON_API int ZelMiniMax(const std::vector<Cp_dbl3>* pts, Cp_dbl3* min, Cp_dbl3* max);
ZELCOMMON_API int ZelMiniMax(int n, const Cp_dbl3* pts, Cp_dbl3* min, Cp_dbl3* max);

// Scales the box about its centre by f on all three axes; 1.
ZELCOMMON_API int ExpandCube(Cp_dbl3* min, Cp_dbl3* max, double f);

// Fits the data box d0-d1 to the aspect of the display rectangle r0-r1, about the box's centre,
// never cutting the box. Writes only x and y of out0 and out1; 1. A box or rectangle without
// positive width and height leaves them unchanged and gives 0.
ZELCOMMON_API int DeformSrcRect_PPA(const Cp_dbl2* r0, const Cp_dbl2* r1, const Cp_dbl2* d0, const Cp_dbl2* d1,
                                    Cp_dbl2* out0, Cp_dbl2* out1);
// The same with a window rectangle: (left, top) and (right, bottom) are its corners.
ZELCOMMON_API int DeformSrcRect_PPA(const CRect* rect, const Cp_dbl2* d0, const Cp_dbl2* d1, Cp_dbl2* out0,
                                    Cp_dbl2* out1);
ZELCOMMON_API int DeformSrcRect_PPA(const CRect* rect, const Cp_dbl3* d0, const Cp_dbl3* d1, Cp_dbl2* out0,
                                    Cp_dbl2* out1);

// Unit normal of (p0 - p1) x (p1 - p2): up for counter-clockwise nodes seen from above.
// A degenerate triangle gives the point with all coordinates ZEL_UNSET.
ZELCOMMON_API Cp_dbl3 ZelTriNormalVector3(const Cp_dbl3* p0, const Cp_dbl3* p1, const Cp_dbl3* p2);

// Piecewise-linear value at x in the table (knots ascending); ZEL_UNSET outside the knots,
// for tables of different sizes and for an empty table.
ZELCOMMON_API double Interpolate1D_PPA(const std::vector<double>* knots, const std::vector<double>* values, double x);

// ---- sorting ----
// Hoare quicksort ascending over values[lo..hi]; every exchange is applied to order as well.
// Not stable: the order of equal keys is the one this partition leaves, and callers rely on it.
ZELCOMMON_API void DoubleQsx(double* values, int lo, int hi, int* order);
// order[i] = i, then DoubleQsx over 0..n-1.
ZELCOMMON_API void DoubleArrayQsort(double* values, int n, int* order);
// The same sort without an order array.
ZELCOMMON_API void QsortDouble(double* values, int lo, int hi);
ZELCOMMON_API void QsortDoubleStart(double* values, int n);

// ---- convex hull ----
// Index of the lexicographic minimum (smallest x, then smallest y; the first one wins).
ZELCOMMON_API int MinDicrionaryDbl2(int n, const std::vector<Cp_dbl2>* pts);
ZELCOMMON_API int MinDicrionaryDbl2(const std::vector<Cp_dbl2>* pts);
ZELCOMMON_API int MinDicrionaryDbl2(int n, const Cp_dbl2* pts);

// Graham scan from the lexicographic minimum, counter-clockwise. The vector forms keep
// collinear boundary points on the hull; the array forms drop them (the arrays must hold n
// entries). Result: the number of hull vertices, -1 for a null output, n < 3 or no memory
// (the output is then left alone).
ZELCOMMON_API int CreateConvexHull(int n, const std::vector<Cp_dbl2>* pts, std::vector<int>* hull);
ZELCOMMON_API int CreateConvexHull(const std::vector<Cp_dbl2>* pts, std::vector<int>* hull);
ZELCOMMON_API int CreateConvexHull(int n, const std::vector<Cp_dbl2>* pts, std::vector<Cp_dbl2>* hull);
ZELCOMMON_API int CreateConvexHull(const std::vector<Cp_dbl2>* pts, std::vector<Cp_dbl2>* hull);
ZELCOMMON_API int CreateConvexHull(int n, const Cp_dbl2* pts, int* hull);
ZELCOMMON_API int CreateConvexHull(int n, const Cp_dbl2* pts, Cp_dbl2* hull);

// ---- polygon orientation ----
// 0 clockwise, 1 counter-clockwise, 2 undetermined; fewer than three vertices give 0.
ZELCOMMON_API int iPolygonRotDirection(const std::vector<Cp_dbl2>* poly);
ZELCOMMON_API int iPolygonRotDirection(int n, const Cp_dbl2* poly);
ZELCOMMON_API int iPolygonRotDirection(int n, const Cp_dbl3* poly);

// Reverses the vertex order; with keep_first the first vertex stays in place
// (first, second, ..., last becomes first, last, ..., second).
ZELCOMMON_API bool bPolygonSwapRotation(std::vector<Cp_dbl2>* poly, bool keep_first);
ZELCOMMON_API bool bPolygonSwapRotation(int n, Cp_dbl2* poly, bool keep_first);
ZELCOMMON_API bool bPolygonSwapRotation3(std::vector<Cp_dbl3>* poly, bool keep_first);
ZELCOMMON_API bool bPolygonSwapRotation3(int n, Cp_dbl3* poly, bool keep_first);
