#pragma once
// The growable point lists of the core library: planar and spatial lists with their extent, and
// a set of 3-D lines.
//
// A list owns a heap array of points. Copying a list copies its members as they are, so the copy
// shares the array (lists are passed by value): the destructor frees nothing, and exactly one of
// the copies may grow, replace or release the points. release() frees, nulls and zeroes, and is
// safe to call twice. Appending keeps spare room (capacity), so n appends cost O(n) in all.
// Memory results: 1 success, 51 out of memory.

#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

class ZELCOMMON_API Cp_list_dbl2 {
public:
    int32_t type;   // 0 an open polyline, non-zero a closed polygon
    int32_t count;  // points in use
    Cp_dbl2* points;
    Cp_dbl2 min;  // the extent, valid after minimax, Set or divide
    Cp_dbl2 max;
    int32_t capacity;  // points allocated

    Cp_list_dbl2();

    int add(Cp_dbl2 p);
    int add(int32_t id, double x, double y);
    int add(double x, double y);  // id 0
    // count default points (id 0, coordinates unset) in place of the current ones; 0 when count < 0.
    // On failure count is 0 and the result 51.
    int alloc();
    // The same for n points; 0 for n <= 0.
    int alloc(int n);
    // Copies of the n points (ids kept), the type, and the extent; 0 for n < 0.
    int Set(int n, const Cp_dbl2* pts, int type);
    // The same from coordinate arrays, ids 0 .. n-1.
    int Set(int n, const double* x, const double* y, int type);
    // Appends the other list's points (the list itself may be given).
    int copy(const Cp_list_dbl2* other);
    // Deletes point i (nothing for i outside the list); later points move down.
    void Remove(int i);
    void release();
    // Repeatedly removes the first point, in order, lying within 1e-7 in x and y of its
    // predecessor (point 0's is the last point), never the last one left; the number removed.
    int Compress();

    // The extent of the points into min and max (ids untouched); the second form also copies it
    // out. 1, or 0 for an empty list (nothing written).
    int minimax();
    int minimax(Cp_dbl2* out_min, Cp_dbl2* out_max);
    // The point with the smallest x; of equal x the first stays, unless a later point is
    // exactly equal to the one chosen.
    int min_dictionary() const;
    // ZEL_UNSET for i outside the list; else a = get_3angle(point i-1, i, i+1) around the list,
    // a when flag is non-zero, GoodRadian(2pi - a) otherwise (the interior angle of a
    // counter-clockwise polygon for flag 0, of a clockwise one for flag 1).
    double InnerAngle(int i, int flag) const;
    // Twice the enclosed area; 0 for 2 points or fewer.
    double Area() const;
    double area() const;
    // 1 counter-clockwise (y up), 0 otherwise, 2 for 2 points or fewer.
    int Direction() const;
    // Makes the order counter-clockwise (a closed list keeps its first point); 0 when the
    // direction is undetermined, else 1.
    int CounterClockwise();
    bool bSwapRotation();
    // 1 when every interior angle is below pi; 0 otherwise and for 2 points or fewer.
    int IsConvex() const;
    double perimeter() const;  // the closing edge when type != 0
    double perimeter(int closed) const;
    // ZelPointInPolygon2 with the stored extent (compute it first); 0 for an empty list.
    int point_in_polygon(const Cp_dbl2* p) const;
    // 1 when the stored extents overlap and an edge of each list crosses one of the other
    // properly (touching does not count), else 0. The closing edges count for a closed list.
    short sPolygonIntersect(const Cp_list_dbl2* other) const;
    // About the origin; every id becomes 0; the extent is not updated.
    void Rotate(double angle);
    void Shift(double dx, double dy);
    // Points every step along the list (the closing edge for a closed list), the end vertices
    // too when keep is non-zero; count -1 and no points for fewer than 2 points, a step <= 0 or
    // no memory.
    Cp_list_dbl2 divide(double step, int keep) const;
    // The convex hull from the lowest point of smallest x, counter-clockwise, farthest point of
    // each ray from it, collinear points elsewhere kept; count -1 for fewer than 3 points or no
    // memory. The list is not changed.
    Cp_list_dbl2 convex_hul() const;

    // The image coordinate list file (id 2007; control_points.h): 5002 count, 5003 points, 5004
    // type. Reading replaces the points: 1; 42, 40, 44, 47, 48 (counts), 40 without memory.
    short sWrite(const char* path) const;
    short sRead(const char* path);
};

class ZELCOMMON_API Cp_list_dbl3 {
public:
    int32_t type;
    int32_t count;
    Cp_dbl3* points;
    Cp_dbl3 min;
    Cp_dbl3 max;
    char name[32];  // zero-filled by the constructor
    int32_t capacity;

    Cp_list_dbl3();

    int add(Cp_dbl3 p);
    int add(int32_t id, double x, double y, double z);
    int add(double x, double y, double z);  // id 0
    int alloc();                            // as the planar list
    int alloc(int n);                       // 0 for n < 0
    int set(int n, const Cp_dbl3* pts, int type);
    int set(int n, const double* x, const double* y, const double* z, int type);
    void release();

    // The extent in x, y and z; 1, or 0 for an empty list (nothing written).
    int minimax();
    int minimax(Cp_dbl3* out_min, Cp_dbl3* out_max);
    int func_get_extent();
    // The sum of the 3-D distances between consecutive points, the closing one when type != 0.
    double length() const;
    // Twice the planar area.
    double plane_area() const;
    // Computes the extent, then returns the mean z; ZEL_UNSET for an empty list.
    double plane_zstat();
    // ZelPlanePointInPolygon3 with the stored extent.
    int plane_point_in_polygon3(const Cp_dbl3* p) const;
    // Inverse-distance height at (x, y) from the points within radius; a point at (x, y) gives
    // its z. ZEL_UNSET for radius <= 0, an empty list or no point within the radius.
    double interpolate(double x, double y, double radius) const;
    double interpolate(Cp_dbl2 p, double radius) const;
    // Appends to out the points every step along a natural cubic spline through the points
    // (chord-length parameters; a closed list returns to its first point). 1; 0 for fewer than
    // 3 points, a step <= 0 or no length; 51 when memory runs out.
    int spline(double step, Cp_list_dbl3* out) const;

    // The 3-D point list file (id 2003): pp_read_dbl3_list (control_points.h).
    int read(const char* path);
};

class ZELCOMMON_API Cpp_3d_plines {
public:
    int32_t count;
    Cp_list_dbl3* lines;
    Cp_dbl3 min;
    Cp_dbl3 max;

    Cpp_3d_plines();

    // n empty lines in place of the current ones (which are released); 0 for n < 0, 51.
    int alloc(int n);
    // Releases every line, then the line array.
    void release();
    // The extent over every point of every line into min and max; 1, or 0 when there is no
    // point (nothing written).
    int func_get_range();
};

// Natural cubic spline coefficients (second derivatives / 6, zero at both ends) of the x, y and z
// of values over the ascending knots t[0..n-1]; sigma receives n entries. 1; 0 for n < 2 or
// knots that do not ascend; 51 when memory runs out.
ZELCOMMON_API int ZelMakeSplineTableDouble3(int n, const double* t, const Cp_dbl3* values, Cp_dbl3* sigma);
