/*
 * Grows, cleans, measures and moves a list of planar points that serves as an open line or, when
 * type is not 0, as a closed polygon. A shared array helper manages points, count and capacity,
 * and much of the geometry goes to free functions. Here only Set and minimax refresh the stored
 * extent; after add, copy, Remove, Compress, Rotate or Shift a caller must run minimax before
 * point_in_polygon or sPolygonIntersect, which rely on it. Lists don't free their array on
 * destruction, so release has to be called.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "point_array.h"
#include "zelcommon/angles.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/point_set.h"
#include "zelcommon/segments_polygons.h"

namespace {

using Array = zel_internal::PointArray<Cp_dbl2>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

bool Near(const Cp_dbl2& a, const Cp_dbl2& b) { return std::fabs(a.x - b.x) <= 1e-7 && std::fabs(a.y - b.y) <= 1e-7; }

// Sum of (y_prev + y_i)(x_prev - x_i): twice the signed area, positive counter-clockwise.
double SignedTwiceArea(int n, const Cp_dbl2* v)
{
    // For the unit square (0, 0), (1, 0), (1, 1), (0, 1) only the top edge adds anything: (1 +
    // 1)(1 - 0) = 2, twice the area of 1.
    double sum = 0.0;
    for (int i = 0, prev = n - 1; i < n; prev = i++) sum += (v[prev].y + v[i].y) * (v[prev].x - v[i].x);
    return sum;
}

// A closed list has one more edge, from the last point back to the first: four points give 4 edges
// closed and 3 open.
int EdgeCount(const Cp_list_dbl2& l) { return l.count < 2 ? 0 : l.type != 0 ? l.count : l.count - 1; }

}  // namespace

Cp_list_dbl2::Cp_list_dbl2() : type(0), count(0), points(nullptr), min(), max(), capacity(0) {}

int Cp_list_dbl2::add(Cp_dbl2 p) { return Array::Append(points, count, capacity, p); }
int Cp_list_dbl2::add(int32_t id, double x, double y) { return add(Cp_dbl2(id, x, y)); }
int Cp_list_dbl2::add(double x, double y) { return add(Cp_dbl2(0, x, y)); }

int Cp_list_dbl2::alloc() { return Array::Replace(points, count, capacity, count); }

int Cp_list_dbl2::alloc(int n)
{
    if (n <= 0) return 0;
    return Array::Replace(points, count, capacity, n);
}

int Cp_list_dbl2::Set(int n, const Cp_dbl2* pts, int type_)
{
    // Type and extent change only once the points are in, so a failure leaves both as they were.
    const int rc = Array::Assign(points, count, capacity, n, pts);
    if (rc != 1) return rc;
    type = type_;
    minimax();
    return 1;
}

int Cp_list_dbl2::Set(int n, const double* x, const double* y, int type_)
{
    if (n < 0 || (n > 0 && (!x || !y))) return 0;
    const int rc = Array::Replace(points, count, capacity, n);
    if (rc != 1) return rc;
    for (int i = 0; i < n; ++i) points[i] = Cp_dbl2(i, x[i], y[i]);
    type = type_;
    minimax();
    return 1;
}

int Cp_list_dbl2::copy(const Cp_list_dbl2* other)
{
    const int n = other->count;  // before growing: the other list may be this one
    if (n <= 0) return 1;
    // Summed in 64 bits so that two large counts can't overflow int.
    if (!Array::Reserve(points, capacity, static_cast<int64_t>(count) + n)) return zel_internal::kListMemory;
    // Read other->points only now: if both are the same list, growing it may have moved the array.
    std::memmove(points + count, other->points, sizeof(Cp_dbl2) * static_cast<std::size_t>(n));
    count += n;
    return 1;
}

void Cp_list_dbl2::Remove(int i)
{
    if (i < 0 || i >= count) return;
    std::memmove(points + i, points + i + 1, sizeof(Cp_dbl2) * static_cast<std::size_t>(count - i - 1));
    --count;
}

void Cp_list_dbl2::release() { Array::Free(points, count, capacity); }

// The points form a ring of links, so that each removal costs O(1): only the point after a
// removed one has a new predecessor, and only point 0 when the last point goes. The scan
// therefore continues after each removal, and after the last point goes it looks at point 0 again.
int Cp_list_dbl2::Compress()
{
    if (count < 2) return 0;
    std::vector<int> next, prev;
    try {
        next.resize(static_cast<std::size_t>(count));
        prev.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        next[i] = (i + 1) % count;
        prev[i] = (i + count - 1) % count;
    }
    // Take (5, 5), (1, 1), (5, 5), (5, 5). Point 0 goes because it equals point 3, then point 3
    // because it equals point 2. Now (1, 1) is the head; it is compared with point 2, differs, and
    // the scan ends with 2 removed.
    int head = 0, alive = count, removed = 0, cur = 0;
    bool after_last = false;
    while (alive > 1) {
        if (!Near(points[cur], points[prev[cur]])) {
            // Once the last point has gone, the points after cur have already been compared with
            // their present predecessors, so the first difference ends the scan.
            if (after_last || cur == prev[head]) break;
            cur = next[cur];
            continue;
        }
        const bool was_last = cur == prev[head];
        const int after = next[cur];
        next[prev[cur]] = after;
        prev[after] = prev[cur];
        if (cur == head) head = after;
        --alive;
        ++removed;
        after_last = after_last || was_last;
        cur = was_last ? head : after;
    }
    int kept = 0;
    // The links run upwards in index from head, so kept never passes i and no point is overwritten
    // before it is read.
    for (int i = head, k = 0; k < alive; i = next[i], ++k) points[kept++] = points[i];
    count = kept;
    return removed;
}

int Cp_list_dbl2::minimax()
{
    if (count <= 0 || !points) return 0;
    ZelMiniMax(count, points, &min, &max);
    return 1;
}

int Cp_list_dbl2::minimax(Cp_dbl2* out_min, Cp_dbl2* out_max)
{
    if (!minimax()) return 0;
    *out_min = min;
    *out_max = max;
    return 1;
}

int Cp_list_dbl2::min_dictionary() const
{
    int best = 0;
    for (int i = 1; i < count; ++i) {
        const Cp_dbl2& p = points[i];
        const Cp_dbl2& b = points[best];
        if (p.x < b.x || (p.x == b.x && p.y == b.y)) best = i;
    }
    return best;
}

double Cp_list_dbl2::InnerAngle(int i, int flag) const
{
    if (i < 0 || i >= count) return ZEL_UNSET;
    const double a = get_3angle(&points[(i + count - 1) % count], &points[i], &points[(i + 1) % count]);
    // In a counter-clockwise ring a is the angle on the outside, so flag 0 returns the inside: at
    // a square's corner a is 3pi/2 and the result pi/2. In a clockwise ring the two change places.
    return flag ? a : GoodRadian(kTwoPi - a);
}

double Cp_list_dbl2::Area() const { return polygon_area(count, points); }
double Cp_list_dbl2::area() const { return Area(); }

int Cp_list_dbl2::Direction() const
{
    if (count <= 2) return 2;
    return SignedTwiceArea(count, points) > 0.0 ? 1 : 0;
}

int Cp_list_dbl2::CounterClockwise()
{
    const int d = Direction();
    if (d == 2) return 0;
    if (d == 0) bPolygonSwapRotation(count, points, type != 0);
    return 1;
}

bool Cp_list_dbl2::bSwapRotation() { return bPolygonSwapRotation(count, points, type != 0); }

int Cp_list_dbl2::IsConvex() const
{
    const int d = Direction();
    if (d == 2) return 0;
    // The flag picks the interior angle for either direction. An angle of exactly pi fails the
    // test below, so a vertex in the middle of a straight side makes the answer 0.
    const int flag = d == 1 ? 0 : 1;
    for (int i = 0; i < count; ++i)
        if (!(InnerAngle(i, flag) < kPi)) return 0;
    return 1;
}

double Cp_list_dbl2::perimeter() const { return polygon_perimeter(count, points, type != 0); }
double Cp_list_dbl2::perimeter(int closed) const { return polygon_perimeter(count, points, closed); }

int Cp_list_dbl2::point_in_polygon(const Cp_dbl2* p) const
{
    if (count <= 0 || !points) return 0;
    return ZelPointInPolygon2(count, points, p, &min, &max);
}

short Cp_list_dbl2::sPolygonIntersect(const Cp_list_dbl2* other) const
{
    // Strict comparisons let extents that only touch go on to the edge tests.
    if (max.x < other->min.x || other->max.x < min.x || max.y < other->min.y || other->max.y < min.y) return 0;
    const int ne = EdgeCount(*this), no = EdgeCount(*other);
    for (int i = 0; i < ne; ++i) {
        const Cp_dbl2& a = points[i];
        const Cp_dbl2& b = points[(i + 1) % count];
        for (int j = 0; j < no; ++j)
            if (SegmentsIntersect(a, b, other->points[j], other->points[(j + 1) % other->count], nullptr) == 1)
                return 1;
    }
    // No edges cross, which is also the answer when one polygon lies wholly within the other.
    return 0;
}

void Cp_list_dbl2::Rotate(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < count; ++i) {
        // Copied first, because both new coordinates need the old x and y. The turned point gets
        // id 0.
        const Cp_dbl2 p = points[i];
        points[i] = Cp_dbl2(0, p.x * c - p.y * s, p.x * s + p.y * c);
    }
}

void Cp_list_dbl2::Shift(double dx, double dy)
{
    for (int i = 0; i < count; ++i) points[i] = Cp_dbl2(0, points[i].x + dx, points[i].y + dy);
}
