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

// The cells of the order for n points in box.
class BoxCells {
public:
    BoxCells(const Extent& box, size_t n)
        : xmin_(box.x0), ymin_(box.y0), s_(0.1 * std::min(box.x1 - box.x0, box.y1 - box.y0))
    {
        if (!(s_ > 0)) return;
        const double cols = std::floor((box.x1 - xmin_) / s_) + 1, rows = std::floor((box.y1 - ymin_) / s_) + 1;
        countable_ = cols * rows <= static_cast<double>(std::max<size_t>(4 * n, size_t{1} << 20));
        if (!countable_) return;
        ncols_ = static_cast<size_t>(cols);
        count_ = static_cast<size_t>(cols * rows);
    }
    // One line (the smaller extent is zero): a single cell, so the order is the index order.
    bool single() const { return !(s_ > 0); }
    // Few enough cells to count the points into (else a very elongated box).
    bool countable() const { return countable_; }
    size_t count() const { return count_; }

    double Row(double y) const { return std::floor((y - ymin_) / s_); }
    double Col(double x) const { return std::floor((x - xmin_) / s_); }
    // The cell of (x, y), row by row (countable boxes).
    size_t Of(double x, double y) const { return Cell(Row(y), Col(x)); }
    // The same, and where in the cell the point lies: *fx, *fy in [0, 1) from its lower left.
    size_t Of(double x, double y, double* fx, double* fy) const
    {
        const double u = (x - xmin_) / s_, v = (y - ymin_) / s_;
        const double k = std::floor(u), r = std::floor(v);
        *fx = u - k;
        *fy = v - r;
        return Cell(r, k);
    }

private:
    size_t Cell(double r, double k) const
    {
        // A coordinate that is not a number (which the box passes over) goes to the last cell.
        return r >= 0 && k >= 0 ? std::min(static_cast<size_t>(r) * ncols_ + static_cast<size_t>(k), count_ - 1)
                                : count_ - 1;
    }

    double xmin_, ymin_, s_;
    bool countable_ = false;
    size_t ncols_ = 0, count_ = 0;
};

// order[0 .. n-1] = the processing order of the first n points of pts, whose box is box.
// scratch: int32 storage for the counting sort (grown as needed; the caller may reuse it).
template <class Pts, class Scratch>
void BoxOrder(const Pts& pts, size_t n, const Extent& box, Scratch* scratch, int32_t* order)
{
    std::iota(order, order + n, 0);
    if (n == 0) return;
    const BoxCells cells(box, n);
    if (cells.single()) return;
    if (cells.countable()) {
        // Counting sort by cell: stable, so index order within a cell.
        const size_t ncells = cells.count();
        if (scratch->size() < n) scratch->resize(n);
        int32_t* cell = scratch->data();
        std::vector<uint32_t> start(ncells + 1, 0u);
        for (size_t i = 0; i < n; ++i) {
            const size_t c = cells.Of(pts[i].x, pts[i].y);
            cell[i] = static_cast<int32_t>(c);
            ++start[c + 1];
        }
        for (size_t c = 1; c <= ncells; ++c) start[c] += start[c - 1];
        for (size_t i = 0; i < n; ++i) order[start[cell[i]]++] = static_cast<int32_t>(i);
        return;
    }
    // A very elongated box: too many cells to count, sort by (row, column, index).
    std::sort(order, order + n, [&](int32_t a, int32_t b) {
        const double ra = cells.Row(pts[a].y), rb = cells.Row(pts[b].y);
        if (ra != rb) return ra < rb;
        const double ca = cells.Col(pts[a].x), cb = cells.Col(pts[b].x);
        if (ca != cb) return ca < cb;
        return a < b;
    });
}

}  // namespace zel_tin_kernel
