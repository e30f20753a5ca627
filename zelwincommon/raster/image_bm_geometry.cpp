/*
 * Converts between image locations and the pixels of a bitmap that shows a rectangle of the image
 * at some zoom. The bitmap size has to be taken first, because the scale is that size divided by
 * the extent between the two corners. Conversions in both directions work from the stored min_loc
 * and scale, so they need a successful pp_get_scale before them.
 */
#include <algorithm>

#include "raster/pixel_rounding.h"
#include "zelwincommon/bitmap_geometry.h"
#include "zelwincommon/symbols.h"

using zelwin::internal::floor_to_pixel;

Cpp_image_bm_geometry::Cpp_image_bm_geometry() : scale_set(0) {}

int Cpp_image_bm_geometry::pp_get_bitmap_size(const CBitmap* bitmap)
{
    int width = 0;
    int height = 0;
    if (pw_get_bitmap_size(bitmap, &width, &height) != 1) return 0;
    bitmap_size.x = width;
    bitmap_size.y = height;
    return 1;
}

int Cpp_image_bm_geometry::pp_get_scale(const Cp_int2* corner_a, const Cp_int2* corner_b)
{
    min_loc.x = std::min(corner_a->x, corner_b->x);
    min_loc.y = std::min(corner_a->y, corner_b->y);
    max_loc.x = std::max(corner_a->x, corner_b->x);
    max_loc.y = std::max(corner_a->y, corner_b->y);
    // In 64 bits: corners at opposite ends of the int range must not overflow the difference.
    const int64_t columns = int64_t{max_loc.x} - min_loc.x;
    const int64_t rows = int64_t{max_loc.y} - min_loc.y;
    // Corners that share a row or column leave nothing to divide by; scale and scale_set then keep
    // their earlier values.
    if (columns <= 0 || rows <= 0) return 0;
    scale_set = 1;
    scale.x = bitmap_size.x / static_cast<double>(columns);
    scale.y = bitmap_size.y / static_cast<double>(rows);
    return 1;
}

Cp_int2 Cpp_image_bm_geometry::pp_image_loc_zoomed_loc(const Cp_int2* location) const
{
    return Cp_int2(floor_to_pixel((static_cast<double>(location->x) - min_loc.x) * scale.x),
                   floor_to_pixel((static_cast<double>(location->y) - min_loc.y) * scale.y));
}

Cp_int2 Cpp_image_bm_geometry::pp_image_loc_zoomed_loc(const Cp_dbl2* position) const
{
    return Cp_int2(floor_to_pixel((position->x - min_loc.x) * scale.x),
                   floor_to_pixel((position->y - min_loc.y) * scale.y));
}

Cp_int2 Cpp_image_bm_geometry::pp_zoomed_loc_image_loc(const Cp_int2* bitmap_pixel) const
{
    // With scale.x 2.0 and min_loc.x 100, pixels 20 and 21 give 110.0 and 110.5, and both floor to
    // column 110.
    return Cp_int2(floor_to_pixel(bitmap_pixel->x * (1.0 / scale.x) + min_loc.x),
                   floor_to_pixel(bitmap_pixel->y * (1.0 / scale.y) + min_loc.y));
}
