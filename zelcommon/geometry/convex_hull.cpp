#include <algorithm>
#include <new>

#include "zelcommon/angles.h"
#include "zelcommon/point_set.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurnTolerance = 1e-8;

// Touches the last point asked for through the range-checked access first, so a bad n
// raises std::out_of_range before any output changes.
void CheckRange(const auto* pts, int n) { static_cast<void>(pts->at(n > 1 ? n - 1 : 0)); }

// Sorts the entries of order[s..e] (all with the same key) by their distance from the pivot,
// nearest first, with the same quicksort as the keys.
void SortRunByDistance(const Cp_dbl2* pts, const Cp_dbl2& pivot, int* order, int s, int e)
{
    const int len = e - s + 1;
    std::vector<double> dist(static_cast<std::size_t>(len));
    for (int k = 0; k < len; ++k) dist[k] = pivot.distance(&pts[order[s + k]]);
    DoubleQsx(dist.data(), 0, len - 1, order + s);
}

// Indices of the hull vertices, counter-clockwise from the lexicographic minimum. With
// keep_collinear, points on the hull's edges stay on it. Angles and a turn tolerance, not the
// TIN kernel's exact hull (tin/kernel/hull.h): the staged triangle files are closed to this hull.
std::vector<int> HullIndices(int n, const Cp_dbl2* pts, bool keep_collinear)
{
    const int piv = MinDicrionaryDbl2(n, pts);
    const Cp_dbl2 pivot = pts[piv];
    const Cp_dbl2 below(pivot.x, -1000000000.0);

    // Key: counter-clockwise angle at the pivot from straight down; in (0, pi] for the others.
    std::vector<double> key(static_cast<std::size_t>(n));
    std::vector<int> order(static_cast<std::size_t>(n));
    // get_3angle(below, pivot, p) with its first direction, the same for every p, taken once.
    const double dir_up = get_angle_atan(&below, &pivot);
    for (int i = 0; i < n; ++i) key[i] = i == piv ? 0.0 : get_anglex_diff(dir_up, get_angle_atan(&pivot, &pts[i]));
    DoubleArrayQsort(key.data(), n, order.data());

    // Points on one ray come nearest first, so the scan removes the inner ones. On the last ray
    // the hull runs back towards the pivot, so there its points must come farthest first, or the
    // scan would drop the middle points of the closing edge. When every other point lies on that
    // one ray, it is also the first ray and keeps the nearest-first order.
    for (int s = 1; s < n;) {
        int e = s;
        while (e + 1 < n && key[e + 1] == key[s]) ++e;
        if (e > s) {
            SortRunByDistance(pts, pivot, order.data(), s, e);
            if (keep_collinear && e == n - 1 && s != 1) std::reverse(order.begin() + s, order.end());
        }
        s = e + 1;
    }

    // Graham scan. The list is split into the kept prefix (a stack) and the input still to come;
    // each step tests the turn at the top of the stack towards the next input point, which is the
    // same sequence of tests as removing from one list and stepping back. The turn is
    // get_3angle(u, v, w) - pi; the direction u -> v is kept with v so that each test needs only
    // one new direction (the same values, computed once).
    struct Kept {
        int index;
        double dir_in;  // direction from the previous kept point to this one
    };
    std::vector<Kept> stack;
    stack.reserve(static_cast<std::size_t>(n));
    stack.push_back({order[0], 0.0});
    for (int k = 1; k < 3; ++k) stack.push_back({order[k], get_angle_atan(&pts[order[k - 1]], &pts[order[k]])});
    for (int next = 3; next < n;) {
        const Kept& v = stack.back();
        const int w = order[next];
        const double dir_out = get_angle_atan(&pts[v.index], &pts[w]);
        const double turn = get_anglex_diff(v.dir_in, dir_out) - kPi;
        const bool drop = keep_collinear ? turn < -kTurnTolerance : !(turn >= kTurnTolerance);
        if (!drop) {
            stack.push_back({w, dir_out});
            ++next;
            continue;
        }
        stack.pop_back();
        if (stack.size() < 2) {  // back at the pivot: w follows it directly
            stack.push_back({w, get_angle_atan(&pts[stack.back().index], &pts[w])});
            ++next;
        }
    }
    std::vector<int> hull;
    hull.reserve(stack.size());
    for (const Kept& k : stack) hull.push_back(k.index);
    return hull;
}

template <typename Out>
int HullInto(int n, const Cp_dbl2* pts, bool keep_collinear, Out write)
{
    try {
        const std::vector<int> hull = HullIndices(n, pts, keep_collinear);
        write(hull);
        return static_cast<int>(hull.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace

int MinDicrionaryDbl2(int n, const Cp_dbl2* pts)
{
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (pts[i].x < pts[best].x || (pts[i].x == pts[best].x && pts[i].y < pts[best].y)) best = i;
    }
    return best;
}

int MinDicrionaryDbl2(int n, const std::vector<Cp_dbl2>* pts)
{
    CheckRange(pts, n);
    return MinDicrionaryDbl2(n, pts->data());
}

int MinDicrionaryDbl2(const std::vector<Cp_dbl2>* pts) { return MinDicrionaryDbl2(static_cast<int>(pts->size()), pts); }

int CreateConvexHull(int n, const std::vector<Cp_dbl2>* pts, std::vector<int>* hull)
{
    if (!hull || n < 3) return -1;
    CheckRange(pts, n);
    return HullInto(n, pts->data(), true, [&](const std::vector<int>& h) { hull->assign(h.begin(), h.end()); });
}

int CreateConvexHull(const std::vector<Cp_dbl2>* pts, std::vector<int>* hull)
{
    return CreateConvexHull(static_cast<int>(pts->size()), pts, hull);
}

int CreateConvexHull(int n, const std::vector<Cp_dbl2>* pts, std::vector<Cp_dbl2>* hull)
{
    if (!hull || n < 3) return -1;
    CheckRange(pts, n);
    const Cp_dbl2* p = pts->data();
    return HullInto(n, p, true, [&](const std::vector<int>& h) {
        hull->clear();
        hull->reserve(h.size());
        for (int i : h) hull->push_back(p[i]);
    });
}

int CreateConvexHull(const std::vector<Cp_dbl2>* pts, std::vector<Cp_dbl2>* hull)
{
    return CreateConvexHull(static_cast<int>(pts->size()), pts, hull);
}

int CreateConvexHull(int n, const Cp_dbl2* pts, int* hull)
{
    if (!hull || !pts || n < 3) return -1;
    return HullInto(n, pts, false, [&](const std::vector<int>& h) { std::copy(h.begin(), h.end(), hull); });
}

int CreateConvexHull(int n, const Cp_dbl2* pts, Cp_dbl2* hull)
{
    if (!hull || !pts || n < 3) return -1;
    return HullInto(n, pts, false, [&](const std::vector<int>& h) {
        for (std::size_t k = 0; k < h.size(); ++k) hull[k] = pts[h[k]];
    });
}
