#pragma once
// Internal: the lattice frame. Columns advance along the unit vector (cos theta, sin theta); rows
// advance perpendicular to it, on the side of the row-direction point, so a lattice whose rows run
// south reads its own positions as inside.
#include <cmath>

#include "zelcommon/dtm.h"

namespace internal {

// +1 when the row-direction point lies left of the column direction (or on its line), -1 right of it.
inline double row_sign(const Cp_lattice_head& h)
{
    const double cross = h.cos_theta * (h.row_y - h.origin_y) - h.sin_theta * (h.row_x - h.origin_x);
    return cross < 0.0 ? -1.0 : 1.0;
}

// A grid is usable when its sizes and spacings are positive and finite.
inline bool valid_grid(const Cp_lattice_head& h)
{
    return h.rows > 0 && h.columns > 0 && h.dx > 0.0 && h.dy > 0.0 && std::isfinite(h.dx) && std::isfinite(h.dy);
}

}  // namespace internal
