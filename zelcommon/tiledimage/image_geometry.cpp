// Pixels and map coordinates, the picture's extent, index pixels and the index file's name.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/paths.h"

namespace {

// Image pixels per index pixel of a header.
double head_index_scale(const PPT_IMAGE_Head& h)
{
    // The size is -1 for an unknown version, which turns into a scale of 0. The longer side sets
    // the scale for both directions: 3200 by 2000 pixels on an index of 320 give 10.
    int size = ppt_index_size(h.version);
    return size > 0 ? static_cast<double>(std::max(h.ncols, h.nrows)) / size : 0.0;
}

int truncated(double v) { return static_cast<int>(std::trunc(v)); }

// Halves go up for negative values too: 2.5 becomes 3 and -0.5 becomes 0.
int rounded(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// ulmap_x is the centre of column 0, not its left edge, so no half pixel is added.
float pp_image_col_to_xcoo(int column, const PPT_IMAGE_Head* h)
{
    return h->ulmap_x + h->dim_x * static_cast<float>(column);
}

// Rows count downwards while y grows upwards, hence the minus sign.
float pp_image_row_to_ycoo(int row, const PPT_IMAGE_Head* h) { return h->ulmap_y - h->dim_y * static_cast<float>(row); }

// Picks the column whose centre is nearest. With ulmap_x 100 and dim_x 2, x = 103 gives 1.5 and so
// column 2. The result is not limited to the image: x left of the picture gives a negative column.
int pp_image_xcoo_to_col(double x, const PPT_IMAGE_Head* h)
{
    return static_cast<int>(std::floor((static_cast<float>(x) - h->ulmap_x) / h->dim_x + 0.5f));
}

int pp_image_ycoo_to_row(double y, const PPT_IMAGE_Head* h)
{
    return static_cast<int>(std::floor((h->ulmap_y - static_cast<float>(y)) / h->dim_y + 0.5f));
}

Cp_dbl2 pp_image_loc_image_coo(const Cp_int2* p, const PPT_IMAGE_Head* h)
{
    return Cp_dbl2(p->id, pp_image_col_to_xcoo(p->x, h), pp_image_row_to_ycoo(p->y, h));
}

Cp_int2 pp_image_coo_image_loc(const Cp_dbl2* p, const PPT_IMAGE_Head* h)
{
    return Cp_int2(p->id, pp_image_xcoo_to_col(p->x, h), pp_image_ycoo_to_row(p->y, h));
}

// Keeps the fraction of a pixel, but works in float, so large coordinates lose digits before the
// result becomes double.
Cp_dbl2 pp_image_coo_image_dblloc(const Cp_dbl2* p, const PPT_IMAGE_Head* h)
{
    float col = (static_cast<float>(p->x) - h->ulmap_x) / h->dim_x;
    float row = (h->ulmap_y - static_cast<float>(p->y)) / h->dim_y;
    return Cp_dbl2(p->id, col, row);
}

Cp_dbl2 pp_ac_image_loc_image_coo(const Cp_int2* p, const Cp_blk_access* a)
{
    return Cp_dbl2(p->id, a->ulmap_x + a->dim_x * p->x, a->ulmap_y - a->dim_y * p->y);
}

Cp_dbl2 pp_ac_image_dblloc_image_coo(const Cp_dbl2* p, const Cp_blk_access* a)
{
    return Cp_dbl2(p->id, a->ulmap_x + a->dim_x * p->x, a->ulmap_y - a->dim_y * p->y);
}

// Rounds to the nearest pixel centre, as the header version does, but without first narrowing the
// point to float.
Cp_int2 pp_ac_image_coo_image_loc(const Cp_dbl2* p, const Cp_blk_access* a)
{
    return Cp_int2(p->id, rounded((p->x - a->ulmap_x) / a->dim_x), rounded((a->ulmap_y - p->y) / a->dim_y));
}

Cp_dbl2 pp_ac_image_coo_image_dblloc(const Cp_dbl2* p, const Cp_blk_access* a)
{
    return Cp_dbl2(p->id, (p->x - a->ulmap_x) / a->dim_x, (a->ulmap_y - p->y) / a->dim_y);
}

// The corners are the outer edges of the corner pixels, half a pixel beyond their centres, and the
// original size is used rather than ncols and nrows. With ulmap_x 100, dim_x 2 and 10 original
// columns, x runs from 99 to 119.
void pp_image_extent(const PPT_IMAGE_Head* h, Cp_dbl2* lower_left, Cp_dbl2* upper_right)
{
    lower_left->Set(h->ulmap_x - h->dim_x / 2.0, h->ulmap_y - (h->original_nrows - 0.5) * h->dim_y);
    upper_right->Set(h->ulmap_x + (h->original_ncols - 0.5) * h->dim_x, h->ulmap_y + h->dim_y / 2.0);
}

// The corners are set only when the header could be read; otherwise the read's status is returned
// and they stay as they were.
int pp_image_extent(const char* path, Cp_dbl2* lower_left, Cp_dbl2* upper_right)
{
    Cp_ppt_head h;
    int rc = h.read(path);
    if (rc == ZEL_OK) pp_image_extent(&h, lower_left, upper_right);
    h.release();
    return rc;
}

// Gives the first image pixel that an index pixel stands for: at scale 10, index 3 becomes 30.
// With an unknown version the scale is 0 and the result is (0, 0).
Cp_int2 ppt_index_image_loc(const Cp_int2* p, const PPT_IMAGE_Head* h)
{
    double s = head_index_scale(*h);
    return Cp_int2(p->id, truncated(p->x * s), truncated(p->y * s));
}

Cp_int2 ppt_image_index_loc(const Cp_int2* p, const PPT_IMAGE_Head* h)
{
    double s = head_index_scale(*h);
    // Keeps the division below from a zero scale.
    if (s <= 0) return Cp_int2(p->id, 0, 0);
    return Cp_int2(p->id, truncated(p->x / s), truncated(p->y / s));
}

Cp_int2 pp_index_loc_image_loc(const Cp_int2* p, const Cp_blk_access* a)
{
    return Cp_int2(p->id, truncated(p->x * a->index_scale), truncated(p->y * a->index_scale));
}

Cp_int2 pp_image_loc_index_loc(const Cp_int2* p, const Cp_blk_access* a)
{
    if (a->index_scale <= 0) return Cp_int2(p->id, 0, 0);
    // Truncation sends a whole group of image pixels to one index pixel: at scale 10, both 30 and
    // 39 give 3.
    return Cp_int2(p->id, truncated(p->x / a->index_scale), truncated(p->y / a->index_scale));
}

Cp_int2 pp_index_pnt_image_loc(const CPoint* p, const Cp_blk_access* a)
{
    Cp_int2 index(p->x, p->y);
    return pp_index_loc_image_loc(&index, a);
}

// The result is the centre of the first image pixel under the index pixel, not the centre of the
// whole area it covers.
Cp_dbl2 pp_index_loc_image_coo(const Cp_int2* p, const Cp_blk_access* a)
{
    Cp_int2 image = pp_index_loc_image_loc(p, a);
    return pp_ac_image_loc_image_coo(&image, a);
}

// The point is rounded to an image pixel first and only then scaled down, so it gets the same
// index pixel as that image pixel does.
Cp_int2 pp_image_coo_index_loc(const Cp_dbl2* p, const Cp_blk_access* a)
{
    Cp_int2 image = pp_ac_image_coo_image_loc(p, a);
    return pp_image_loc_index_loc(&image, a);
}

// index_path must have room for PPT_NAME_SIZE characters. Returns 0 when the extension is neither
// of the two known ones or the new name cannot be composed in that space.
int pp_index_image_name(const char* image_path, char* index_path)
{
    std::string_view path = zelsupport::field_text(image_path);
    zelsupport::PathParts parts = zelsupport::split_path(path, zelsupport::PathSyntax::native);
    const char* extension = nullptr;
    if (parts.extension == ".pp2")
        extension = ".in2";
    else if (parts.extension == ".ppt")
        extension = ".inf";
    if (!extension) return 0;
    std::string_view stem = path.substr(0, path.size() - parts.extension.size());
    return zelsupport::compose_field(index_path, PPT_NAME_SIZE, {stem, extension}) ? 1 : 0;
}
