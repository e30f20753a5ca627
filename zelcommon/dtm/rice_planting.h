#pragma once
// Internal: node positions of a lattice, one row at a time. Every user of node positions (the point
// matrix of a lattice, the lattice loader, the contour tracer, the gridder) plants them here, so the
// same node has the same coordinates, to the bit, wherever it is computed.
#include <cmath>

#include "zelcommon/dtm.h"

namespace internal {

class RicePlanting {
public:
    RicePlanting(const _zel_inclined_rectagle_* rect, double dx, double dy) : dx_(dx), dy_(dy)
    {
        zel_inclined_rectangle_to_corners(c_, rect);
    }
    // The rectangle of a lattice head: origin, the two direction points, columns * dx by rows * dy.
    explicit RicePlanting(const Cp_lattice_head& head) : dx_(head.dx), dy_(head.dy)
    {
        const Cp_dbl2 o(head.origin_x, head.origin_y), c(head.column_x, head.column_y), r(head.row_x, head.row_y);
        Cp_dbl2 corners[4];
        const _zel_inclined_rectagle_ rect =
            ppa_rectangle_corners(&o, &c, &r, head.columns * head.dx, head.rows * head.dy, corners);
        zel_inclined_rectangle_to_corners(c_, &rect);
    }

    // Node (i, j) at j * dx along the line from (i * dy along 0 -> 3) to (i * dy along 1 -> 2): the
    // arithmetic of Cp_dbl2::encho, with the row's direction taken once. put(j, x, y) for each node.
    template <typename Put>
    void each(int i, int columns, Put&& put) const
    {
        Cp_dbl2 first, second;
        first.encho(&c_[0], &c_[3], i * dy_);
        second.encho(&c_[1], &c_[2], i * dy_);
        const double ddx = second.x - first.x, ddy = second.y - first.y;
        const double len = std::hypot(ddx, ddy);
        for (int j = 0; j < columns; ++j) {
            const double t = j * dx_;
            if (len == 0.0)
                put(j, first.x, first.y);
            else
                put(j, first.x + t * ddx / len, first.y + t * ddy / len);
        }
    }
    void row(int i, int columns, Cp_dbl2* out) const
    {
        each(i, columns, [out](int j, double x, double y) { out[j] = Cp_dbl2(j, x, y); });
    }
    void row(int i, int columns, double* xs, double* ys) const
    {
        each(i, columns, [xs, ys](int j, double x, double y) { xs[j] = x, ys[j] = y; });
    }

private:
    Cp_dbl2 c_[4];
    double dx_, dy_;
};

}  // namespace internal
