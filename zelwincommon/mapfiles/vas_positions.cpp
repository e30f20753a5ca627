// Vector coordinates to image coordinates through the affine transform.
#include <cmath>

#include "zelwincommon/vector_annotations.h"

namespace {

// Uses two rows of three, with the shift in the third column. With rows {2, 0.5, 10} and {-0.5, 3,
// -20}, the point (4, -2) gives 8 - 1 + 10 = 17 and -2 - 6 - 20 = -28.
Cp_dbl2 affine_of(double x, double y, double** a)
{
    return Cp_dbl2(a[0][0] * x + a[0][1] * y + a[0][2], a[1][0] * x + a[1][1] * y + a[1][2]);
}

// The casts drop the fraction toward zero rather than rounding: -12.15 becomes -12.
Cp_int2 truncated(int32_t id, Cp_dbl2 p) { return Cp_int2(id, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)); }

}  // namespace

int zel_vas_mode_offset(int mode) { return mode == 3 ? 1 : mode == 4 || mode == 5 ? 2 : 0; }

Cp_dbl2 zel_vas_to_img_dblloc(const _orvane_VECTOR_II_POINT_* point, double** affine)
{
    return affine_of(point->x, point->y, affine);
}

Cp_dbl2 zel_coo_to_img_dblloc(const Cp_dbl2* point, double** affine)
{
    Cp_dbl2 p = affine_of(point->x, point->y, affine);
    // affine_of knows nothing of the id, so it is carried over by hand.
    p.id = point->id;
    return p;
}

Cp_int2 zel_vas_to_img_loc(const _orvane_VECTOR_II_POINT_* point, double** affine)
{
    return truncated(0, affine_of(point->x, point->y, affine));
}

Cp_int2 zel_coo_to_img_loc(const Cp_dbl2* point, double** affine)
{
    return truncated(point->id, affine_of(point->x, point->y, affine));
}

Cp_int2 zel_loc_to_img_loc(const Cp_int2* point, double** affine)
{
    return truncated(point->id, affine_of(point->x, point->y, affine));
}

// A size is scaled by the lengths of the matrix columns, so rotation does not distort it and the
// shift in the third column plays no part.
Cp_dbl2 zel_vas_to_img_size(const Cp_dbl2* size, double** affine)
{
    return Cp_dbl2(std::sqrt(affine[0][0] * affine[0][0] + affine[1][0] * affine[1][0]) * size->x,
                   std::sqrt(affine[0][1] * affine[0][1] + affine[1][1] * affine[1][1]) * size->y);
}
