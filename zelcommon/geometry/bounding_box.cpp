/*
 * Computes axis-aligned bounding boxes of planar and spatial points and scales a spatial box about
 * its centre. The vector overloads check the requested count and then join the pointer overloads
 * in PlanarBox or SpatialBox. Planar calls return 1 when they return at all, whereas spatial calls
 * return 0 if no point has an elevation. Only coordinates are written, so the ids of the output
 * points survive.
 */
#include <algorithm>

#include "tin/kernel/extent.h"
#include "zelcommon/point_set.h"

namespace {

// Touches the last point asked for through the range-checked access first, so a bad n
// raises std::out_of_range before any output changes.
void CheckRange(const auto* pts, int n) { static_cast<void>(pts->at(n > 1 ? n - 1 : 0)); }

void PlanarBox(int n, const Cp_dbl2* pts, Cp_dbl2* min, Cp_dbl2* max)
{
    const zel_tin_kernel::Extent e = zel_tin_kernel::BoundingBox(pts, static_cast<size_t>(n));
    min->x = e.x0;
    min->y = e.y0;
    max->x = e.x1;
    max->y = e.y1;
}

// A point without an elevation is skipped altogether, so its x and y do not widen the box either.
int SpatialBox(int n, const Cp_dbl3* pts, Cp_dbl3* min, Cp_dbl3* max)
{
    bool found = false;
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const Cp_dbl3& p = pts[i];
        if (!zel_is_present(p.z)) continue;
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            // The first point found seeds both corners; otherwise the initial zeros would pull the
            // box to the origin.
            lo[k] = found ? std::min(lo[k], c[k]) : c[k];
            hi[k] = found ? std::max(hi[k], c[k]) : c[k];
        }
        found = true;
    }
    if (!found) return 0;
    min->x = lo[0];
    min->y = lo[1];
    min->z = lo[2];
    max->x = hi[0];
    max->y = hi[1];
    max->z = hi[2];
    return 1;
}

}  // namespace

int ZelMiniMax(int n, const std::vector<Cp_dbl2>* pts, Cp_dbl2* min, Cp_dbl2* max)
{
    CheckRange(pts, n);
    PlanarBox(n, pts->data(), min, max);
    return 1;
}

int ZelMiniMax(const std::vector<Cp_dbl2>* pts, Cp_dbl2* min, Cp_dbl2* max)
{
    return ZelMiniMax(static_cast<int>(pts->size()), pts, min, max);
}

// A bare pointer carries no size, so the caller must guarantee n points.
int ZelMiniMax(int n, const Cp_dbl2* pts, Cp_dbl2* min, Cp_dbl2* max)
{
    PlanarBox(n, pts, min, max);
    return 1;
}

int ZelMiniMax(int n, const std::vector<Cp_dbl3>* pts, Cp_dbl3* min, Cp_dbl3* max)
{
    // Without this guard an empty vector would throw instead of returning 0.
    if (n > 0) CheckRange(pts, n);
    return SpatialBox(n, pts->data(), min, max);
}

int ZelMiniMax(const std::vector<Cp_dbl3>* pts, Cp_dbl3* min, Cp_dbl3* max)
{
    return ZelMiniMax(static_cast<int>(pts->size()), pts, min, max);
}

int ZelMiniMax(int n, const Cp_dbl3* pts, Cp_dbl3* min, Cp_dbl3* max) { return SpatialBox(n, pts, min, max); }

int ExpandCube(Cp_dbl3* min, Cp_dbl3* max, double f)
{
    // Copies are needed because max is computed from lo after min has been overwritten.
    const Cp_dbl3 lo(min), hi(max);
    const double cx = (lo.x + hi.x) / 2.0;
    const double cy = (lo.y + hi.y) / 2.0;
    const double cz = (lo.z + hi.z) / 2.0;
    min->x = cx - f * (hi.x - lo.x) / 2.0;
    min->y = cy - f * (hi.y - lo.y) / 2.0;
    min->z = cz - f * (hi.z - lo.z) / 2.0;
    max->x = cx + f * (hi.x - lo.x) / 2.0;
    max->y = cy + f * (hi.y - lo.y) / 2.0;
    max->z = cz + f * (hi.z - lo.z) / 2.0;
    return 1;
}
