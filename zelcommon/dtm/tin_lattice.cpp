// The lattice of a TIN: each node's height as dtm_find_including_tri gives it, found by sweeping the
// triangles over the nodes near them (in list order, so that the first triangle containing a node is
// the one that sets it) instead of searching for each node.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#include "dtm/lattice_frame.h"
#include "dtm/tin_arrays.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

constexpr int kBandRows = 32;

struct NodeRange {
    int32_t r0, r1, c0, c1;  // inclusive; r0 > r1 when the triangle is near no node
};

// Nodes whose planted position may lie in the box: the box's corners in the lattice frame, one node
// beyond each side for the rounding of the frame and of the planting (far less than a spacing while
// coordinates stay below 1e12 spacings, which the caller checks). A box that is not a number covers
// the lattice.
NodeRange range_of(const Cp_lattice_head& h, double x0, double y0, double x1, double y1)
{
    double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
    bool unordered = false;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1}) {
            const Cp_dbl2 uv = h.xy_coo(x, y);
            if (std::isnan(uv.x) || std::isnan(uv.y)) unordered = true;
            umin = std::min(umin, uv.x), umax = std::max(umax, uv.x);
            vmin = std::min(vmin, uv.y), vmax = std::max(vmax, uv.y);
        }
    if (unordered) return {0, h.rows - 1, 0, h.columns - 1};
    auto index = [](double g, int n) { return static_cast<int32_t>(std::clamp(g, -1.0, static_cast<double>(n))); };
    return {index(std::floor(vmin / h.dy) - 1, h.rows), index(std::ceil(vmax / h.dy) + 1, h.rows),
            index(std::floor(umin / h.dx) - 1, h.columns), index(std::ceil(umax / h.dx) + 1, h.columns)};
}

// The heights of one band of rows from its triangles, in list order.
void sweep_band(const Cp_tri_list& tin, Cp_lattice_head* h, const std::vector<NodeRange>& ranges, const int32_t* tris,
                size_t count, int r0, int r1)
{
    const int columns = h->columns;
    std::vector<Cp_dbl2> at(static_cast<size_t>(r1 - r0) * columns);
    for (int r = r0; r < r1; ++r) h->row_coo(r, &at[static_cast<size_t>(r - r0) * columns]);
    std::vector<unsigned char> taken(at.size(), 0);
    _ortho_triangle_properties_ o;
    for (size_t i = 0; i < count; ++i) {
        const int32_t t = tris[i];
        internal::triangle_properties(tin, t, nullptr, &o);
        if (!o.valid) continue;
        const NodeRange& n = ranges[static_cast<size_t>(t)];
        const Cp_dtri& d = tin.triangles[t];
        const Cp_dbl3 &a = tin.points[d.node1], &b = tin.points[d.node2], &c = tin.points[d.node3];
        const int lo = std::max(n.r0, r0), hi = std::min(n.r1, r1 - 1);
        const int c0 = std::max(n.c0, 0), c1 = std::min(n.c1, columns - 1);
        for (int r = lo; r <= hi; ++r)
            for (int col = c0; col <= c1; ++col) {
                const size_t k = static_cast<size_t>(r - r0) * columns + col;
                if (taken[k]) continue;
                Cp_dbl3 p(at[k].x, at[k].y, ZEL_UNSET);
                if (!point_in_tri3p(&a, &b, &c, &p, &o)) continue;
                taken[k] = 1;
                internal::height_on_triangle(a, b, c, &p);
                h->values[r][col] = p.z;
            }
    }
}

// Where the frame's rounding could reach a spacing: each node is searched for.
void search_each_node(const Cp_tri_list& tin, Cp_lattice_head* h)
{
    std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(tin.triangle_count));
    dtm_get_tri_properties(&tin, props.data());
    internal::parallel_ranges(h->rows, [&](int32_t lo, int32_t hi) {
        std::vector<Cp_dbl2> at(static_cast<size_t>(h->columns));
        for (int r = lo; r < hi; ++r) {
            h->row_coo(r, at.data());
            for (int c = 0; c < h->columns; ++c) {
                Cp_dbl3 p(at[static_cast<size_t>(c)].x, at[static_cast<size_t>(c)].y, ZEL_UNSET);
                h->values[r][c] = dtm_find_including_tri(&tin, props.data(), &p) >= 0 ? p.z : ZEL_UNSET;
            }
        }
    });
}

}  // namespace

int dtm_lattice_from_tin(const Cp_tri_list* tin, Cp_lattice_head* h)
{
    if (!internal::valid_grid(*h)) return ZEL_MALFORMED;
    if (!h->alloc()) return ZEL_NO_MEMORY;
    const int32_t n = tin->triangle_count > 0 && tin->triangles && tin->points ? tin->triangle_count : 0;
    try {
        Cp_dbl2 lo, hi;
        double reach = std::max(std::fabs(h->origin_x), std::fabs(h->origin_y));
        if (h->data_extent(&lo, &hi))
            reach = std::max({reach, std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
        for (const Cp_dbl3& c : {tin->min_corner, tin->max_corner})
            if (std::isfinite(c.x) && std::isfinite(c.y)) reach = std::max({reach, std::fabs(c.x), std::fabs(c.y)});
        if (!(reach * 1e-12 < std::min(h->dx, h->dy))) {
            search_each_node(*tin, h);
            return ZEL_OK;
        }
        // Each triangle's nodes, then the triangles of each band of rows in list order.
        std::vector<NodeRange> ranges(static_cast<size_t>(n));
        internal::parallel_ranges(n, [&](int32_t first, int32_t last) {
            for (int32_t t = first; t < last; ++t) {
                if (!internal::triangle_nodes_valid(*tin, t)) {
                    ranges[static_cast<size_t>(t)] = {1, 0, 1, 0};
                    continue;
                }
                const Cp_dtri& d = tin->triangles[t];
                const Cp_dbl3 &a = tin->points[d.node1], &b = tin->points[d.node2], &c = tin->points[d.node3];
                ranges[static_cast<size_t>(t)] = range_of(*h, std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                                                          std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}));
            }
        });
        const int bands = (h->rows + kBandRows - 1) / kBandRows;
        std::vector<size_t> start(static_cast<size_t>(bands) + 1, 0);
        auto band_span = [&](const NodeRange& r, int* b0, int* b1) {
            const int lo = std::max(r.r0, 0), hi = std::min(r.r1, h->rows - 1);
            *b0 = lo / kBandRows, *b1 = lo > hi ? *b0 - 1 : hi / kBandRows;
        };
        for (const NodeRange& r : ranges) {
            int b0, b1;
            band_span(r, &b0, &b1);
            for (int b = b0; b <= b1; ++b) ++start[static_cast<size_t>(b) + 1];
        }
        for (int b = 0; b < bands; ++b) start[static_cast<size_t>(b) + 1] += start[static_cast<size_t>(b)];
        std::vector<int32_t> members(start.back());
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (int32_t t = 0; t < n; ++t) {
            int b0, b1;
            band_span(ranges[static_cast<size_t>(t)], &b0, &b1);
            for (int b = b0; b <= b1; ++b) members[fill[static_cast<size_t>(b)]++] = t;
        }
        std::atomic<int> next{0};
        std::atomic<bool> short_of_memory{false};
        auto work = [&] {
            try {
                for (int b; (b = next++) < bands;) {
                    const size_t s = start[static_cast<size_t>(b)], e = start[static_cast<size_t>(b) + 1];
                    sweep_band(*tin, h, ranges, members.data() + s, e - s, b * kBandRows,
                               std::min(h->rows, (b + 1) * kBandRows));
                }
            } catch (const std::bad_alloc&) {
                short_of_memory = true;
            }
        };
        const unsigned threads =
            std::max(1u, std::min({16u, std::thread::hardware_concurrency(), static_cast<unsigned>(bands)}));
        std::vector<std::thread> pool;
        for (unsigned i = 1; i < threads; ++i) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        work();
        for (std::thread& t : pool) t.join();
        if (short_of_memory) return ZEL_NO_MEMORY;
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    return ZEL_OK;
}
