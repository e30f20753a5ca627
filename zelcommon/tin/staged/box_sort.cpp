// The order in which the real points are listed (successive centres close together) and
// the order of all points by distance from one centre.
#include <cmath>
#include <new>

#include "tin/kernel/box_order.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

bool bBoxSortPoint_TRI(int n, std::vector<Cp_dbl2>* points, int* order)
{
    if (n <= 0) return true;
    Cp_dbl2 lo, hi;
    ZelMiniMax(n, points, &lo, &hi);
    try {
        std::vector<int32_t> scratch;
        zel_tin_kernel::BoxOrder(*points, static_cast<size_t>(n), {lo.x, lo.y, hi.x, hi.y, true}, &scratch, order);
    } catch (const std::bad_alloc&) {
        return false;
    }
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
