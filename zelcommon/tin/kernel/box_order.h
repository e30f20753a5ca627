#pragma once
// The order in which the real points are listed: cells of a tenth of the smaller extent,
// row by row from the bottom, left to right, by index within a cell (successive centres lie
// close together).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "tin/kernel/extent.h"

namespace zel_tin_kernel {

// order[0 .. n-1] = the processing order of the first n points of pts, whose box is box.
// scratch: int32 storage for the counting sort (grown as needed; the caller may reuse it).
template <class Pts, class Scratch>
void BoxOrder(const Pts& pts, size_t n, const Extent& box, Scratch* scratch, int32_t* order)
{
    std::iota(order, order + n, 0);
    if (n == 0) return;
    const double xmin = box.x0, ymin = box.y0;
    const double W = box.x1 - xmin, H = box.y1 - ymin;
    const double s = 0.1 * std::min(W, H);
    if (!(s > 0)) return;  // one line: a single cell, index order
    const double cols = std::floor(W / s) + 1, rows = std::floor(H / s) + 1;
    auto col = [&](size_t i) { return std::floor((pts[i].x - xmin) / s); };
    auto row = [&](size_t i) { return std::floor((pts[i].y - ymin) / s); };
    if (cols * rows <= static_cast<double>(std::max<size_t>(4 * n, size_t(1) << 20))) {
        // Counting sort by cell: stable, so index order within a cell.
        const auto ncols = static_cast<size_t>(cols);
        const auto ncells = static_cast<size_t>(cols * rows);
        if (scratch->size() < n) scratch->resize(n);
        int32_t* cell = scratch->data();
        std::vector<uint32_t> start(ncells + 1, 0u);
        for (size_t i = 0; i < n; ++i) {
            const double r = row(i), k = col(i);
            // A coordinate that is not a number (which the box passes over) goes to the last cell.
            const auto c = r >= 0 && k >= 0
                               ? std::min(static_cast<size_t>(r) * ncols + static_cast<size_t>(k), ncells - 1)
                               : ncells - 1;
            cell[i] = static_cast<int32_t>(c);
            ++start[c + 1];
        }
        for (size_t c = 1; c <= ncells; ++c) start[c] += start[c - 1];
        for (size_t i = 0; i < n; ++i) order[start[cell[i]]++] = static_cast<int32_t>(i);
        return;
    }
    // A very elongated box: too many cells to count, sort by (row, column, index).
    std::sort(order, order + n, [&](int32_t a, int32_t b) {
        const double ra = row(a), rb = row(b);
        if (ra != rb) return ra < rb;
        const double ca = col(a), cb = col(b);
        if (ca != cb) return ca < cb;
        return a < b;
    });
}

}  // namespace zel_tin_kernel
