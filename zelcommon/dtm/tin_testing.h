#pragma once
// Tests only: TINs to query, built by the library's own construction.
#include <cstdlib>
#include <random>
#include <vector>

#include "zelcommon/dtm.h"
#include "zelcommon/tin_driver.h"

namespace dtm_test {

// Points in [0, 1000)^2 with heights; with `clustered`, half of them in a square of 1% of the area.
inline std::vector<Cp_dbl3> random_points(int n, unsigned seed, bool clustered = false)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1000), small(400, 500), z(0, 50);
    std::vector<Cp_dbl3> p;
    for (int i = 0; i < n; ++i) {
        const bool in_cluster = clustered && i % 2 == 0;
        const double x = in_cluster ? small(rng) : u(rng), y = in_cluster ? small(rng) : u(rng);
        p.emplace_back(i, x, y, z(rng));
    }
    return p;
}

// The Delaunay TIN of the points (convex-hull mode) in a list, with orientations and the box. Returns
// the index of the first triangle that closes a pocket along the hull (those need not be Delaunay).
inline int fill_list(const std::vector<Cp_dbl3>& nodes, Cp_tri_list* list, bool convex_hull = true)
{
    std::vector<Cp_dbl2> xy;
    for (const Cp_dbl3& p : nodes) xy.emplace_back(p.id, p.x, p.y);
    std::vector<Cp_dtri> tris;
    ZelTinOptions options;
    options.convex_hull = convex_hull;
    ZelTinReport report;
    bConstructTin_TRI(&xy, &tris, options, nullptr, &report);
    list->release();
    list->point_count = static_cast<int32_t>(nodes.size());
    list->points = static_cast<Cp_dbl3*>(std::malloc(nodes.size() * sizeof(Cp_dbl3)));
    for (size_t i = 0; i < nodes.size(); ++i) list->points[i] = nodes[i];
    list->triangle_count = static_cast<int32_t>(tris.size());
    list->triangles = static_cast<Cp_dtri*>(std::malloc((tris.size() + 1) * sizeof(Cp_dtri)));
    for (size_t t = 0; t < tris.size(); ++t) list->triangles[t] = tris[t];
    dtm_set_tri_orientations(list);
    list->extent();
    return report.pocket_start;
}

}  // namespace dtm_test
