#include "dtm/triangle_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "zelcommon/language.h"

namespace {

constexpr uint32_t kSplit = 32;       // a cell with more triangles than this gets a grid of its own
constexpr int kMaxDepth = 4;          // grids within grids, at most
constexpr int64_t kWideCells = 4096;  // a triangle whose box meets more top cells is tested everywhere

// The cell of coordinate v along an axis of n cells: non-decreasing in v, whatever v is.
int32_t cell_index(double v, double origin, double scale, int32_t n)
{
    const double f = (v - origin) * scale;
    if (!(f >= 0.0)) return 0;
    if (f >= static_cast<double>(n)) return n - 1;
    return static_cast<int32_t>(f);
}

struct Box {
    double x0, y0, x1, y1;
};

// A float not above (down) or not below (up) v; beyond the float range, the largest float or infinity.
float down(double v)
{
    if (v > FLT_MAX) return FLT_MAX;
    if (!(v >= -FLT_MAX)) return -INFINITY;
    const float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}
float up(double v)
{
    if (v < -FLT_MAX) return -FLT_MAX;
    if (!(v <= FLT_MAX)) return INFINITY;
    const float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

class Builder {
public:
    Builder(const Cp_tri_list& list, ZelTriangleGrid* g) : list_(list), g_(g) {}

    void run()
    {
        std::vector<int32_t> top;
        boxes_.resize(static_cast<size_t>(list_.triangle_count));
        // Triangles left out (nodes outside the list) never pass: their box holds nothing.
        g_->boxes.assign(static_cast<size_t>(list_.triangle_count) * 4, 0.0f);
        for (size_t t = 0; t < static_cast<size_t>(list_.triangle_count); ++t)
            g_->boxes[4 * t] = g_->boxes[4 * t + 1] = INFINITY, g_->boxes[4 * t + 2] = g_->boxes[4 * t + 3] = -INFINITY;
        Box extent{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (int32_t t = 0; t < list_.triangle_count; ++t) {
            if (!internal::triangle_nodes_valid(list_, t)) continue;
            const Cp_dtri& d = list_.triangles[t];
            const Cp_dbl3 &a = list_.points[d.node1], &b = list_.points[d.node2], &c = list_.points[d.node3];
            const Box box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                          std::max({a.y, b.y, c.y})};
            if (std::isnan(a.x + b.x + c.x + a.y + b.y + c.y)) {
                // Unordered: no cell can be said to hold it, and no box rejects a point for it.
                float* nb = &g_->boxes[static_cast<size_t>(t) * 4];
                nb[0] = nb[1] = -INFINITY, nb[2] = nb[3] = INFINITY;
                g_->everywhere.push_back(t);
                continue;
            }
            float* fb = &g_->boxes[static_cast<size_t>(t) * 4];
            fb[0] = down(box.x0), fb[1] = down(box.y0), fb[2] = up(box.x1), fb[3] = up(box.y1);
            boxes_[static_cast<size_t>(t)] = box;
            top.push_back(t);
            for (const double x : {box.x0, box.x1})
                if (std::isfinite(x)) extent.x0 = std::min(extent.x0, x), extent.x1 = std::max(extent.x1, x);
            for (const double y : {box.y0, box.y1})
                if (std::isfinite(y)) extent.y0 = std::min(extent.y0, y), extent.y1 = std::max(extent.y1, y);
        }
        if (!(extent.x0 <= extent.x1)) extent.x0 = extent.x1 = 0;
        if (!(extent.y0 <= extent.y1)) extent.y0 = extent.y1 = 0;
        if (!top.empty() || !g_->everywhere.empty()) build(top, extent, 0);
        std::vector<int32_t>& e = g_->everywhere;
        std::sort(e.begin(), e.end());
    }

private:
    // A node over the triangles of `tris` (ascending) in `extent`; returns its index.
    int32_t build(const std::vector<int32_t>& tris, const Box& extent, int depth)
    {
        ZelTriangleGrid::Node node;
        node.x0 = extent.x0;
        node.y0 = extent.y0;
        const double w = extent.x1 - extent.x0, h = extent.y1 - extent.y0;
        const double n = std::max<double>(1.0, static_cast<double>(tris.size()));
        double nx = 1, ny = 1;
        if (w > 0 && h > 0 && std::isfinite(w / h)) {
            nx = std::clamp(std::round(std::sqrt(n * w / h)), 1.0, n);
            ny = std::clamp(std::ceil(n / nx), 1.0, n);
        } else if (w > 0) {
            nx = n;
        } else if (h > 0) {
            ny = n;
        }
        node.nx = static_cast<int32_t>(std::min(nx, 65536.0));
        node.ny = static_cast<int32_t>(std::min(ny, 65536.0));
        node.sx = w > 0 && std::isfinite(w) ? node.nx / w : 0.0;
        node.sy = h > 0 && std::isfinite(h) ? node.ny / h : 0.0;
        const size_t ncells = static_cast<size_t>(node.nx) * static_cast<size_t>(node.ny);
        if (g_->cells.size() + ncells > UINT32_MAX) throw std::bad_alloc();
        node.first_cell = static_cast<uint32_t>(g_->cells.size());
        const int32_t id = static_cast<int32_t>(g_->nodes.size());
        g_->nodes.push_back(node);
        g_->cells.resize(g_->cells.size() + ncells, ZelTriangleGrid::Cell{0, 0, -1});

        // Count, then fill in list order, so that every cell's run is ascending.
        std::vector<int32_t> kept;
        kept.reserve(tris.size());
        std::vector<uint64_t> start(ncells + 1, 0);
        for (const int32_t t : tris) {
            int32_t x0, x1, y0, y1;
            range(node, t, &x0, &x1, &y0, &y1);
            const int64_t covered = int64_t{x1 - x0 + 1} * (y1 - y0 + 1);
            if (depth == 0 && covered > kWideCells) {
                g_->everywhere.push_back(t);
                continue;
            }
            kept.push_back(t);
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) ++start[static_cast<size_t>(y) * node.nx + x + 1];
        }
        for (size_t i = 0; i < ncells; ++i) start[i + 1] += start[i];
        const uint64_t base = g_->entries.size();
        if (base + start[ncells] > UINT32_MAX) throw std::bad_alloc();
        g_->entries.resize(base + start[ncells]);
        std::vector<uint64_t> fill(start.begin(), start.end() - 1);
        for (const int32_t t : kept) {
            int32_t x0, x1, y0, y1;
            range(node, t, &x0, &x1, &y0, &y1);
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) g_->entries[base + fill[static_cast<size_t>(y) * node.nx + x]++] = t;
        }
        for (size_t i = 0; i < ncells; ++i) {
            ZelTriangleGrid::Cell& c = g_->cells[node.first_cell + i];
            c.start = static_cast<uint32_t>(base + start[i]);
            c.count = static_cast<uint32_t>(start[i + 1] - start[i]);
        }
        if (depth >= kMaxDepth) return id;

        // A crowded cell gets a grid of its own over the cell.
        for (size_t i = 0; i < ncells; ++i) {
            const ZelTriangleGrid::Cell c = g_->cells[node.first_cell + i];
            if (c.count <= kSplit || g_->entries.size() > entry_budget()) continue;
            const std::vector<int32_t> inside(g_->entries.begin() + c.start, g_->entries.begin() + c.start + c.count);
            const int32_t cx = static_cast<int32_t>(i % static_cast<size_t>(node.nx));
            const int32_t cy = static_cast<int32_t>(i / static_cast<size_t>(node.nx));
            Box sub = extent;
            if (node.sx > 0) sub.x0 = extent.x0 + cx / node.sx, sub.x1 = extent.x0 + (cx + 1) / node.sx;
            if (node.sy > 0) sub.y0 = extent.y0 + cy / node.sy, sub.y1 = extent.y0 + (cy + 1) / node.sy;
            if (!separable(inside, sub)) continue;
            const int32_t child = build(inside, sub, depth + 1);
            g_->cells[node.first_cell + i].child = child;
        }
        return id;
    }

    // Triangles whose boxes span the whole cell would sit in every cell of its grid: a grid pays only
    // when most of them do not (overlapping triangles, which no TIN has, would multiply otherwise).
    bool separable(const std::vector<int32_t>& tris, const Box& cell) const
    {
        size_t spanning = 0;
        for (const int32_t t : tris) {
            const Box& b = boxes_[static_cast<size_t>(t)];
            spanning += b.x0 <= cell.x0 && b.x1 >= cell.x1 && b.y0 <= cell.y0 && b.y1 >= cell.y1;
        }
        return spanning * 2 < tris.size();
    }
    // Beyond this many entries no cell gets a grid of its own (the cells stay exact, only longer).
    size_t entry_budget() const { return 32 * static_cast<size_t>(list_.triangle_count) + 65536; }

    void range(const ZelTriangleGrid::Node& node, int32_t t, int32_t* x0, int32_t* x1, int32_t* y0, int32_t* y1) const
    {
        const Box& b = boxes_[static_cast<size_t>(t)];
        *x0 = cell_index(b.x0, node.x0, node.sx, node.nx);
        *x1 = cell_index(b.x1, node.x0, node.sx, node.nx);
        *y0 = cell_index(b.y0, node.y0, node.sy, node.ny);
        *y1 = cell_index(b.y1, node.y0, node.sy, node.ny);
    }

    const Cp_tri_list& list_;
    ZelTriangleGrid* g_;
    std::vector<Box> boxes_;
};

}  // namespace

const ZelTriangleGrid::Cell* ZelTriangleGrid::locate(double x, double y) const
{
    if (nodes.empty()) return nullptr;
    const Node* n = &nodes[0];
    for (;;) {
        const int32_t cx = cell_index(x, n->x0, n->sx, n->nx);
        const int32_t cy = cell_index(y, n->y0, n->sy, n->ny);
        const Cell* c = &cells[n->first_cell + static_cast<size_t>(cy) * static_cast<size_t>(n->nx) + cx];
        if (c->child < 0) return c;
        n = &nodes[static_cast<size_t>(c->child)];
    }
}

namespace internal {

bool build_locator(Cp_tri_list* list)
{
    release_locator(list);
    if (list->triangle_count <= 0) return true;  // nothing to find: the scan is instant
    if (!list->triangles || !list->points) return false;
    ZelTriangleGrid* g = new (std::nothrow) ZelTriangleGrid;
    if (!g) return false;
    try {
        Builder(*list, g).run();
    } catch (const std::bad_alloc&) {
        delete g;
        return false;
    }
    g->points = list->points;
    g->triangles = list->triangles;
    g->point_count = list->point_count;
    g->triangle_count = list->triangle_count;
    list->locator = g;
    return true;
}

const ZelTriangleGrid* locator_for(const Cp_tri_list* list)
{
    return list->locator && list->locator->built_for(*list) ? list->locator : nullptr;
}

void release_locator(Cp_tri_list* list)
{
    delete list->locator;
    list->locator = nullptr;
}

}  // namespace internal

int dtm_create_triangle_grid(Cp_tri_list* list) { return internal::build_locator(list) ? 1 : ZEL_NO_MEMORY; }
