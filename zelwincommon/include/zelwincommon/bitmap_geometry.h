#pragma once
// How a window bitmap (row 0 at the top) shows part of an image: Cpp_bm_image maps bitmap
// pixels to continuous image coordinates (y up), Cpp_image_bm_geometry maps them to integer
// image locations (rows down). Conversions to integer pixels round down (the pixel a position
// falls into) and saturate at +-2^30, so a position far outside never wraps around.

#include <cstdint>

#include "zelcommon/platform_types.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/export.h"

class ZELWINCOMMON_API Cpp_bm_image {
public:
    Cp_dbl2 area_min;     // lower-left corner of the shown area (x left, y bottom)
    Cp_dbl2 area_max;     // upper-right corner (x right, y top)
    Cp_dbl2 orig_min;     // the first area ever shown; id 1 once set
    Cp_dbl2 orig_max;     // likewise
    Cp_int2 bitmap_size;  // x width, y height
    Cp_dbl2 scale;        // bitmap pixels per image unit, x and y

    Cpp_bm_image();
    Cpp_bm_image(const Cpp_bm_image&) = default;
    Cpp_bm_image& operator=(const Cpp_bm_image&) = default;

    // An odd width loses its last column: the bitmap width is always even.
    void pw_set_bitmap_size(int width, int height);
    int pw_get_bitmap_xsize() const { return bitmap_size.x; }
    int pw_get_bitmap_ysize() const { return bitmap_size.y; }

    void set_bitmap_range(const Cp_dbl2* minimum, const Cp_dbl2* maximum);
    void set_orig_bitmap_range(const Cp_dbl2* minimum, const Cp_dbl2* maximum);
    void pw_get_bitmap_range(Cp_dbl2* minimum, Cp_dbl2* maximum) const;
    void pw_get_bitmap_range(Cp_dbl2* minimum, Cp_dbl2* maximum, Cp_dbl2* scale_out) const;
    // The first area when it was set, otherwise the current one.
    void pw_get_orig_bitmap_range(Cp_dbl2* minimum, Cp_dbl2* maximum) const;
    Cp_dbl2 pw_get_area_pmin() const { return area_min; }
    Cp_dbl2 pw_get_area_pmax() const { return area_max; }
    Cp_dbl2 pw_get_area_center() const;
    Cp_dbl2 pw_get_area_dimension() const;

    // 1, or 0 (both scales unset) when the area is empty in x or y.
    int get_bitmap_scale();
    Cp_dbl2 pw_get_scale() const { return scale; }
    double pw_get_xscale() const { return scale.x; }
    double pw_get_yscale() const { return scale.y; }

    // Image coordinates of the centre of a bitmap column, row or pixel.
    double pw_bitmap_col_image_xdblloc(int column) const;
    double pw_bitmap_row_image_ydblloc(int row) const;
    Cp_dbl2 pw_bitmap_loc_image_dblloc(int column, int row) const;
    Cp_dbl2 pw_bitmap_loc_image_dblloc(const CPoint* point) const;
    Cp_dbl2 pw_bitmap_loc_image_dblloc(const Cp_int2* location) const;
    // The bitmap pixel an image position falls into.
    Cp_int2 pw_image_dblloc_bitmap_loc(const Cp_dbl2* position) const;
    // 1 when the position lies inside the area, borders included.
    int pw_is_point_on_zoomed(const Cp_dbl2* position) const;
    // Widens the rectangle of the two corners to the bitmap's aspect ratio and writes it back
    // as (lower left, upper right); 0 for an empty bitmap or rectangle.
    int modify_plot_area(Cp_dbl2* corner1, Cp_dbl2* corner2) const;
};

class ZELWINCOMMON_API Cpp_image_bm_geometry {
public:
    int32_t scale_set;    // 1 after a successful pp_get_scale
    Cp_int2 min_loc;      // upper-left image location shown (smallest column and row)
    Cp_int2 max_loc;      // lower-right image location
    Cp_dbl2 scale;        // bitmap pixels per image pixel, x and y
    Cp_int2 bitmap_size;  // x width, y height

    Cpp_image_bm_geometry();
    Cpp_image_bm_geometry(const Cpp_image_bm_geometry&) = default;
    Cpp_image_bm_geometry& operator=(const Cpp_image_bm_geometry&) = default;

    // Takes the bitmap's width and height; 0 (size unchanged) when it holds no bitmap.
    int pp_get_bitmap_size(const CBitmap* bitmap);
    // The shown rectangle from two corners in either order, and the scale; 0 when empty.
    int pp_get_scale(const Cp_int2* corner_a, const Cp_int2* corner_b);
    Cp_int2 pp_image_loc_zoomed_loc(const Cp_int2* location) const;
    Cp_int2 pp_image_loc_zoomed_loc(const Cp_dbl2* position) const;
    Cp_int2 pp_zoomed_loc_image_loc(const Cp_int2* bitmap_pixel) const;
};
