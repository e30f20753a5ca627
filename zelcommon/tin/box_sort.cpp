// The order in which the real points are listed (successive centres close together) and
// the order of all points by distance from one centre.
#include <algorithm>
#include <cmath>
#include <new>

#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

namespace {

struct CellKey {
    double row;  // exact integers held as doubles: extreme aspect ratios cannot overflow
    double col;
    int index;
};

}  // namespace

bool bBoxSortPoint_TRI(int n, std::vector<Cp_dbl2>* points, int* order)
{
    if (n <= 0) return true;
    Cp_dbl2 lo, hi;
    ZelMiniMax(n, points, &lo, &hi);
    const double w = hi.x - lo.x;
    const double h = hi.y - lo.y;
    const double s = 0.1 * std::min(w, h);
    std::vector<CellKey> keys;
    try {
        keys.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const Cp_dbl2& p = points->at(static_cast<size_t>(i));
        if (s > 0.0)
            keys[static_cast<size_t>(i)] = {std::floor((p.y - lo.y) / s), std::floor((p.x - lo.x) / s), i};
        else
            keys[static_cast<size_t>(i)] = {0.0, 0.0, i};  // one line: a single cell, index order
    }
    std::sort(keys.begin(), keys.end(), [](const CellKey& a, const CellKey& b) {
        if (a.row != b.row) return a.row < b.row;
        if (a.col != b.col) return a.col < b.col;
        return a.index < b.index;
    });
    for (int i = 0; i < n; ++i) order[i] = keys[static_cast<size_t>(i)].index;
    return true;
}

bool bBoxSortPoint_TRI(std::vector<Cp_dbl2>* points, int* order)
{
    return bBoxSortPoint_TRI(static_cast<int>(points->size()), points, order);
}

bool bSortByDistance(int m, std::vector<Cp_dbl2>* points, int* order)
{
    const int count = static_cast<int>(points->size());
    if (m < 0 || m >= count) return false;
    double* d = new (std::nothrow) double[static_cast<size_t>(count)];
    if (!d) return false;
    const Cp_dbl2& c = (*points)[static_cast<size_t>(m)];
    for (int i = 0; i < count; ++i) {
        const Cp_dbl2& p = (*points)[static_cast<size_t>(i)];
        const double dx = p.x - c.x, dy = p.y - c.y;
        // sqrt of the sum of squares: correctly rounded everywhere, so ties are the same.
        d[i] = std::sqrt(dx * dx + dy * dy);
    }
    DoubleArrayQsort(d, count, order);
    delete[] d;
    return true;
}
