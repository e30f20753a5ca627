/*
 * Converts between bitmap pixels and positions in an image area whose y grows upwards while bitmap
 * rows count downwards. Callers set the bitmap size and the area, then call get_bitmap_scale; the
 * setters leave the scale alone, so it must be recomputed after either changes. The conversions
 * measure columns from area_min.x and rows from area_max.y. A first area can be kept beside the
 * current one and plays no part in them.
 */
#include <algorithm>

#include "raster/pixel_rounding.h"
#include "zelwincommon/bitmap_geometry.h"

using zelwin::internal::floor_to_pixel;

Cpp_bm_image::Cpp_bm_image() : bitmap_size(0, 0, 0) {}

void Cpp_bm_image::pw_set_bitmap_size(int width, int height)
{
    bitmap_size.x = width - (width % 2 != 0 ? 1 : 0);
    bitmap_size.y = height;
}

void Cpp_bm_image::set_bitmap_range(const Cp_dbl2* minimum, const Cp_dbl2* maximum)
{
    area_min.x = minimum->x;
    area_min.y = minimum->y;
    area_max.x = maximum->x;
    area_max.y = maximum->y;
}

void Cpp_bm_image::set_orig_bitmap_range(const Cp_dbl2* minimum, const Cp_dbl2* maximum)
{
    // The id of 1 records that a first area exists; pw_get_orig_bitmap_range falls back to the
    // current area without it.
    orig_min.Set(1, minimum->x, minimum->y);
    orig_max.Set(1, maximum->x, maximum->y);
}

void Cpp_bm_image::pw_get_bitmap_range(Cp_dbl2* minimum, Cp_dbl2* maximum) const
{
    *minimum = area_min;
    *maximum = area_max;
}

void Cpp_bm_image::pw_get_bitmap_range(Cp_dbl2* minimum, Cp_dbl2* maximum, Cp_dbl2* scale_out) const
{
    pw_get_bitmap_range(minimum, maximum);
    *scale_out = scale;
}

void Cpp_bm_image::pw_get_orig_bitmap_range(Cp_dbl2* minimum, Cp_dbl2* maximum) const
{
    if (orig_min.id == 1) {
        *minimum = orig_min;
        *maximum = orig_max;
    } else {
        pw_get_bitmap_range(minimum, maximum);
    }
}

Cp_dbl2 Cpp_bm_image::pw_get_area_center() const
{
    return Cp_dbl2((area_min.x + area_max.x) / 2.0, (area_min.y + area_max.y) / 2.0);
}

Cp_dbl2 Cpp_bm_image::pw_get_area_dimension() const
{
    return Cp_dbl2(area_max.x - area_min.x, area_max.y - area_min.y);
}

int Cpp_bm_image::get_bitmap_scale()
{
    const double dx = area_max.x - area_min.x;
    const double dy = area_max.y - area_min.y;
    // An area without width or height would divide by zero, so both scales become ZEL_UNSET and
    // the caller gets 0.
    if (dx != 0.0 && dy != 0.0) {
        scale.x = bitmap_size.x / dx;
        scale.y = bitmap_size.y / dy;
        return 1;
    }
    scale.x = ZEL_UNSET;
    scale.y = ZEL_UNSET;
    return 0;
}

// Adding 0.5 gives the pixel's centre: with 40 columns over 10 to 30 the scale is 2, and column 3
// lies at 10 + 3.5 / 2 = 11.75.
double Cpp_bm_image::pw_bitmap_col_image_xdblloc(int column) const { return area_min.x + (column + 0.5) / scale.x; }

double Cpp_bm_image::pw_bitmap_row_image_ydblloc(int row) const { return area_max.y - (row + 0.5) / scale.y; }

Cp_dbl2 Cpp_bm_image::pw_bitmap_loc_image_dblloc(int column, int row) const
{
    return Cp_dbl2(pw_bitmap_col_image_xdblloc(column), pw_bitmap_row_image_ydblloc(row));
}

Cp_dbl2 Cpp_bm_image::pw_bitmap_loc_image_dblloc(const CPoint* point) const
{
    return pw_bitmap_loc_image_dblloc(point->x, point->y);
}

Cp_dbl2 Cpp_bm_image::pw_bitmap_loc_image_dblloc(const Cp_int2* location) const
{
    return pw_bitmap_loc_image_dblloc(location->x, location->y);
}

Cp_int2 Cpp_bm_image::pw_image_dblloc_bitmap_loc(const Cp_dbl2* position) const
{
    // Rounding down rather than towards zero keeps a position just left of the area in column -1
    // instead of column 0.
    return Cp_int2(floor_to_pixel((position->x - area_min.x) * scale.x),
                   floor_to_pixel((area_max.y - position->y) * scale.y));
}

int Cpp_bm_image::pw_is_point_on_zoomed(const Cp_dbl2* position) const
{
    return area_min.x <= position->x && position->x <= area_max.x && area_min.y <= position->y &&
                   position->y <= area_max.y
               ? 1
               : 0;
}

int Cpp_bm_image::modify_plot_area(Cp_dbl2* corner1, Cp_dbl2* corner2) const
{
    const int width = bitmap_size.x;
    const int height = bitmap_size.y;
    if (width <= 0 || height <= 0) return 0;
    double xa = std::min(corner1->x, corner2->x);
    double xb = std::max(corner1->x, corner2->x);
    double ya = std::min(corner1->y, corner2->y);
    double yb = std::max(corner1->y, corner2->y);
    if (xa == xb || ya == yb) return 0;
    const double dx = xb - xa;
    const double dy = yb - ya;
    const double aspect = static_cast<double>(height) / width;
    const double cx = (xa + xb) / 2.0;
    const double cy = (ya + yb) / 2.0;
    // Only the side that is too short grows, about its centre, so the requested box stays inside
    // the result. On a 400 x 200 bitmap, (0, 0) to (10, 20) becomes 40 wide around x = 5, from -15
    // to 25.
    if (dy / dx < aspect) {
        ya = cy - dx * aspect / 2.0;
        yb = cy + dx * aspect / 2.0;
    } else {
        xa = cx - dy / aspect / 2.0;
        xb = cx + dy / aspect / 2.0;
    }
    // The corners are written only on success, and come back as minimum and maximum whatever order
    // they had.
    corner1->x = xa;
    corner1->y = ya;
    corner2->x = xb;
    corner2->y = yb;
    return 1;
}
