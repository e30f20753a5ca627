#pragma once
// The staged TIN construction: pseudo frame, processing and distance orders, the
// neighbour listing that walks each Delaunay star, convex closure of the pockets along
// the hull, the ear-clipping polygon triangulation it uses, and the random sample.
#include <cstdint>
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// ---- Pseudo points and point orders -------------------------------------------------

// Number of pseudo points that frame the data (always 12).
ZELCOMMON_API int iPsuedoPointCount_TRI();
// Appends the 12 pseudo points (ids n .. n+11) on a box twice the size of the first n points'.
ZELCOMMON_API bool bSetPseudoPoints_TRI(int n, std::vector<Cp_dbl2>* points);
// Processing order of the first n points: cells of a tenth of the smaller extent, row by
// row from the bottom, left to right, by index within a cell. false without working memory.
ZELCOMMON_API bool bBoxSortPoint_TRI(int n, std::vector<Cp_dbl2>* points, int* order);
ZELCOMMON_API bool bBoxSortPoint_TRI(std::vector<Cp_dbl2>* points, int* order);
// order (one entry per point) = all points by distance from point m, with the quicksort's
// order of equal distances. false when m is no index of the list (order untouched).
ZELCOMMON_API bool bSortByDistance(int m, std::vector<Cp_dbl2>* points, int* order);

// ---- Working tables --------------------------------------------------------------------

// Clear the first N x N entries of the neighbour / membership table to 0.
ZELCOMMON_API bool bInitNeighbourList(int N, CDT_Matrix<int>* table);
ZELCOMMON_API bool bInitBelongList_TRI(int N, CDT_Matrix<int>* table);
// true when table[row][column] == value.
ZELCOMMON_API bool bCmpNbrList(int row, int column, int value, CDT_Matrix<int>* table);

// ---- Neighbour listing -----------------------------------------------------------------

// Lists the Delaunay star of real point a clockwise into row a of the neighbour table,
// reusing triangles of earlier centres and appending new ones (a, h, j) clockwise.
// Returns the entries written (1 + neighbours), or -1 without working memory, when the
// distance order fails, or when the star does not close within its row.
ZELCOMMON_API int iListNeighbour_TRI(int a, int n, std::vector<Cp_dbl2>* points, int* belong_counts,
                                     CDT_Matrix<int>* neighbours, CDT_Matrix<int>* belongs,
                                     std::vector<Cp_dtri>* triangles);

// ---- Convex closure and the final list -------------------------------------------------

// Fills the pocket between hull edge e (hull[e] -> hull[e+1]) and the TIN boundary. Always 0.
ZELCOMMON_API int iListConvex_TRI(int e, int n, std::vector<Cp_dbl2>* points, std::vector<int>* hull,
                                  int* neighbour_counts, CDT_Matrix<int>* neighbours, int* belong_counts,
                                  CDT_Matrix<int>* belongs, std::vector<Cp_dtri>* triangles);
// final = triangles with nodes mapped through index_map, those touching a pseudo point
// (mapped index >= m) dropped; ids kept.
ZELCOMMON_API bool bResetTriangleList_TRI(int m, std::vector<int>* index_map, std::vector<Cp_dtri>* triangles,
                                          std::vector<Cp_dtri>* final_list);
// dst = the first k triangles of src.
ZELCOMMON_API bool bCreateTriangleVector_TRI(int k, std::vector<Cp_dtri>* src, std::vector<Cp_dtri>* dst);

// ---- Polygon triangulation (ear clipping) ----------------------------------------------

// 1: r left of p->q, 2: right, 0: collinear (sign of the doubled area, no tolerance).
ZELCOMMON_API int iPointsRelation_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r);
ZELCOMMON_API bool bCheckPropIntersection_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r, const Cp_dbl2* s);
ZELCOMMON_API bool bBetweenSegments_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r);
ZELCOMMON_API bool bCheckIntersection_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r, const Cp_dbl2* s);
// Polygon forms by vertex position: -1 / false for a position outside the polygon.
ZELCOMMON_API int iPointsRelation_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j, int k);
// Proper crossing of the segments i-j and k-l only.
ZELCOMMON_API bool bCheckIntersection_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j, int k, int l);
ZELCOMMON_API bool bCheckDiagonalie_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j);
ZELCOMMON_API bool bCheckCone_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j);
ZELCOMMON_API bool bCheckDiagonal_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j);
// Cuts ears off a counter-clockwise polygon (consumed), appending triangles of vertex ids.
// Returns the vertex count on entry.
ZELCOMMON_API int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles);
// Empties triangles and triangulates a copy of the polygon. Returns the vertex count.
ZELCOMMON_API int StartPolygonTri_TRI(const std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles);

// ---- Random sample ------------------------------------------------------------------------

// 1350 jittered grid points over a surface with one peak, shuffled, written as a node file.
// Seeded from the current time in seconds.
ZELCOMMON_API void GenerateRandomSample_TRI(const char* path);
// The same with an explicit seed, so that a run can be reproduced.
ZELCOMMON_API void GenerateRandomSampleSeeded_TRI(const char* path, uint32_t seed);
// The sample's points in memory (ids 0), for callers that need no file.
ZELCOMMON_API void RandomSamplePoints_TRI(uint32_t seed, std::vector<Cp_dbl3>* points);
// The sample's height surface at row coordinate f (0 .. 29) and column coordinate i (0 .. 44).
ZELCOMMON_API double RandomSampleSurface_TRI(double f, double i);
