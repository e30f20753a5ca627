#pragma once
// The bounding box of a point set, as the frame, the box order and the planar ZelMiniMax take it.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zel_tin_kernel {

// The bounding box of the first n points (n > 0), and whether all their coordinates are
// finite (a NaN is passed over by the minimum and maximum).
struct Extent {
    double x0, y0, x1, y1;
    bool finite;
};

template <class Pts>
Extent BoundingBox(const Pts& pts, size_t n)
{
    Extent e{pts[0].x, pts[0].y, pts[0].x, pts[0].y, true};
    for (size_t i = 0; i < n; ++i) {
        e.x0 = std::min(e.x0, pts[i].x);
        e.x1 = std::max(e.x1, pts[i].x);
        e.y0 = std::min(e.y0, pts[i].y);
        e.y1 = std::max(e.y1, pts[i].y);
        e.finite &= std::isfinite(pts[i].x) & std::isfinite(pts[i].y);
    }
    return e;
}

}  // namespace zel_tin_kernel
