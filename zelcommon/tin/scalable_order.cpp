// The frame of pseudo points and the box-sort processing order, as the staged
// construction computes them (same floating-point formulas, so the same points and order).
#include <algorithm>
#include <cmath>

#include "tin/scalable_internal.h"

namespace zel_scalable {
namespace {

void Box(const std::vector<Xy>& pts, size_t n, double* x0, double* y0, double* x1, double* y1)
{
    *x0 = *x1 = pts[0].x;
    *y0 = *y1 = pts[0].y;
    for (size_t i = 1; i < n; ++i) {
        *x0 = std::min(*x0, pts[i].x);
        *x1 = std::max(*x1, pts[i].x);
        *y0 = std::min(*y0, pts[i].y);
        *y1 = std::max(*y1, pts[i].y);
    }
}

}  // namespace

std::vector<Xy> FramePoints(const std::vector<Xy>& pts, size_t n)
{
    double xmin, ymin, xmax, ymax;
    Box(pts, n, &xmin, &ymin, &xmax, &ymax);
    const double w0 = xmax - xmin, h0 = ymax - ymin;
    const double X0 = xmin - w0 / 2, X1 = xmax + w0 / 2;
    const double Y0 = ymin - h0 / 2, Y1 = ymax + h0 / 2;
    const double W = X1 - X0, H = Y1 - Y0;
    return {{X0, Y0},           {X0, Y0 + H / 3},     {X0, Y0 + 2 * H / 3}, {X0, Y1},
            {X0 + W / 3, Y1},   {X0 + 2 * W / 3, Y1}, {X1, Y1},             {X1, Y0 + 2 * H / 3},
            {X1, Y0 + H / 3},   {X1, Y0},             {X0 + 2 * W / 3, Y0}, {X0 + W / 3, Y0}};
}

std::vector<int32_t> BoxOrder(const std::vector<Xy>& pts, size_t n)
{
    std::vector<int32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i);
    if (n == 0) return order;
    double xmin, ymin, xmax, ymax;
    Box(pts, n, &xmin, &ymin, &xmax, &ymax);
    const double W = xmax - xmin, H = ymax - ymin;
    const double s = 0.1 * std::min(W, H);
    if (!(s > 0)) return order;  // one line: a single cell, index order
    const double cols = std::floor(W / s) + 1, rows = std::floor(H / s) + 1;
    auto col = [&](size_t i) { return std::floor((pts[i].x - xmin) / s); };
    auto row = [&](size_t i) { return std::floor((pts[i].y - ymin) / s); };
    if (cols * rows <= static_cast<double>(std::max<size_t>(4 * n, size_t(1) << 20))) {
        // Counting sort by cell: stable, so index order within a cell.
        const auto ncols = static_cast<size_t>(cols);
        const auto ncells = static_cast<size_t>(cols * rows);
        std::vector<uint32_t> cell(n);
        std::vector<uint32_t> start(ncells + 1, 0u);
        for (size_t i = 0; i < n; ++i) {
            const auto c = std::min(static_cast<size_t>(row(i)) * ncols + static_cast<size_t>(col(i)), ncells - 1);
            cell[i] = static_cast<uint32_t>(c);
            ++start[c + 1];
        }
        for (size_t c = 1; c <= ncells; ++c) start[c] += start[c - 1];
        for (size_t i = 0; i < n; ++i) order[start[cell[i]]++] = static_cast<int32_t>(i);
        return order;
    }
    // A very elongated box: too many cells to count, sort by (row, column, index).
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const double ra = row(a), rb = row(b);
        if (ra != rb) return ra < rb;
        const double ca = col(a), cb = col(b);
        if (ca != cb) return ca < cb;
        return a < b;
    });
    return order;
}

}  // namespace zel_scalable
