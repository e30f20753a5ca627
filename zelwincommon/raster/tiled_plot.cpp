/*
 * Draws tiled images into bitmaps: a single block, the stored index picture, a pixel rectangle or
 * a map window. The two zoom functions share one path: work out the source rectangle, read it into
 * a Planes buffer, resample it into a second one of bitmap size, then plot that through the
 * image's colour data. Plotting comes last, so a failed read or allocation leaves the bitmap as it
 * was. Results are 1 for success, 0 for unusable arguments and ZEL_ codes for failures, and the
 * block and stretch routines' own codes are passed on.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "raster/pixel_rounding.h"
#include "zelcommon/runtime.h"
#include "zelcommon/strings_matrix.h"
#include "zelwincommon/core_progress.h"
#include "zelwincommon/raster_plot.h"

using zelwin::internal::floor_to_pixel;

namespace {

// Needs both the flag and a control; with either missing, nothing is shown and the control stays
// as it is.
void show_progress(int progress_flag, CProgressCtrl* progress)
{
    if (!progress_flag || !progress) return;
    progress->ShowWindow(SW_SHOW);
    progress->SetStep(1);
    progress->SetRange(0, 999);
}

// One to three byte planes of rows x columns pixels with their row pointers.
class Planes {
public:
    // Returns 1 on success, 2 for an empty size and ZEL_NO_MEMORY when allocation fails. A band
    // count other than 3 is treated as one band.
    int alloc(int bands, int rows, int columns, unsigned char fill)
    {
        if (rows <= 0 || columns <= 0) return 2;
        try {
            const size_t count = static_cast<size_t>(bands == 3 ? 3 : 1);
            // The sizes are multiplied as size_t, because three planes of a large clip can exceed
            // the int range.
            data_.assign(count * static_cast<size_t>(rows) * static_cast<size_t>(columns), fill);
            for (size_t b = 0; b < count; ++b) {
                rows_[b].resize(static_cast<size_t>(rows));
                // Planes lie one after another. With 2 rows of 4 columns, row 1 of plane 2 starts
                // at byte (2 * 2 + 1) * 4 = 20.
                for (int r = 0; r < rows; ++r)
                    rows_[b][r] = data_.data() + (b * static_cast<size_t>(rows) + r) * static_cast<size_t>(columns);
            }
        } catch (const std::bad_alloc&) {
            return ZEL_NO_MEMORY;
        }
        return 1;
    }
    // A plane that was not allocated gives null, which is how a single-band picture passes its
    // second and third planes.
    unsigned char** plane(int band) { return rows_[band].empty() ? nullptr : rows_[band].data(); }

private:
    std::vector<unsigned char> data_;
    std::vector<unsigned char*> rows_[3];
};

// Resampling works on the stored values and colours are looked up only here, so palette indices
// are never blended or remapped beforehand.
int plot_planes(CDC* dc, CBitmap* bitmap, const Cp_blk_access* access, Planes& planes, int width, int height)
{
    return plot_mapped_buffer(dc, bitmap, access->nbands, access->color_table, access->red, access->green, access->blue,
                              width, height, planes.plane(0), planes.plane(1), planes.plane(2));
}

// After a true result both sizes are at least 1, so callers may divide by them and take the first
// element of arrays sized by them.
bool bitmap_size(const CBitmap* bitmap, int* width, int* height)
{
    if (!bitmap || !bitmap->Bits()) return false;
    *width = bitmap->Width();
    *height = bitmap->Height();
    return *width > 0 && *height > 0;
}

}  // namespace

// The buffer must hold a whole block, with the bands of each pixel side by side. When the read
// does not return 1, its code is handed back and no pixel is set.
int ppt_plot_block(FILE* stream, Cp_blk_access* access, int block_row, int block_col, unsigned char* block_buffer,
                   CDC* dc)
{
    if (!access || !block_buffer || !dc) return 0;
    const int rc = ppt_read_block95(stream, access, block_row, block_col, block_buffer);
    if (rc != 1) return rc;
    const int bands = access->nbands;
    const unsigned char* p = block_buffer;
    for (int y = 0; y < access->block_height; ++y)
        for (int x = 0; x < access->block_width; ++x, p += bands)
            dc->SetPixelV(x, y, bands == 3 ? RGB(p[0], p[1], p[2]) : RGB(p[0], p[0], p[0]));
    // Three bands become red, green and blue; otherwise the first byte of each pixel is drawn as
    // grey, without a colour table.
    return rc;
}

int pw_plot_index_bitmap(const char* path, CDC* dc, CBitmap* bitmap)
{
    if (!path) return ZEL_CANNOT_OPEN;
    char index_path[PPT_NAME_SIZE] = {};
    // An image path names its index; an index path is taken as it is.
    const char* name = pp_index_image_name(path, index_path) == 1 ? index_path : path;
    FILE* stream = std::fopen(name, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    PPT_IMAGE_Head head;
    int rc = ppt_read_image_head(stream, &head) == 1 ? 1 : ZEL_READ_FAILED;
    // The picture is square and its side follows from the header's version. The -1 keeps a failed
    // header from being taken for a size.
    const int size = rc == 1 ? ppt_index_size(head.version) : -1;
    if (rc == 1 && size <= 0) rc = ZEL_READ_FAILED;
    std::vector<unsigned char> raster;
    if (rc == 1) {
        try {
            // The cast comes first so that the whole product is computed as size_t.
            raster.resize(static_cast<size_t>(head.nbands == 3 ? 3 : 1) * size * size);
        } catch (const std::bad_alloc&) {
            rc = ZEL_NO_MEMORY;
        }
    }
    // Reading the header moved the stream, and ppt_read_index expects to start at the beginning of
    // the file.
    if (rc == 1 && (std::fseek(stream, 0, SEEK_SET) != 0 ||
                    ppt_read_index(stream, raster.data(), static_cast<int64_t>(raster.size())) != 1))
        rc = ZEL_READ_FAILED;
    std::fclose(stream);
    if (rc == 1) {
        rc = pw_plot_pixles(dc, bitmap, head.nbands, head.color_table, head.red, head.green, head.blue, size, size,
                            raster.data());
        if (rc == 0) rc = ZEL_READ_FAILED;  // a band count no index may have
    }
    // The header is released on success and failure alike, after its colour data has been used for
    // plotting.
    ppt_relse_img_head(&head);
    return rc;
}

// The corners may come in either order, and the larger row and column are excluded. Corners (340,
// 330) and (300, 310) give 40 columns from 300 and 20 rows from 310.
int pw_plot_zoomed_loc_image(Cp_blk_access* access, Cp_int2* corner_a, Cp_int2* corner_b, FILE* stream, CDC* dc,
                             CBitmap* bitmap, int progress_flag, CProgressCtrl* progress)
{
    int width = 0;
    int height = 0;
    if (!access || !corner_a || !corner_b || !bitmap_size(bitmap, &width, &height)) return 0;
    // The subtraction is done in 64 bits, since corners far apart on both sides of zero would
    // overflow an int.
    const int64_t rows = std::abs(int64_t{corner_b->y} - corner_a->y);
    const int64_t columns = std::abs(int64_t{corner_b->x} - corner_a->x);
    if (rows > std::numeric_limits<int>::max() || columns > std::numeric_limits<int>::max()) return ZEL_NO_MEMORY;
    const int first_row = std::min(corner_a->y, corner_b->y);
    const int first_col = std::min(corner_a->x, corner_b->x);
    show_progress(progress_flag, progress);
    Planes source;
    int rc = source.alloc(access->nbands, static_cast<int>(rows), static_cast<int>(columns), PPT_FILL);
    if (rc == ZEL_NO_MEMORY) return rc;
    if (rc != 1) return ZEL_READ_FAILED;  // an empty rectangle shows nothing
    ZelCtrlProgress core_progress(progress);
    int unreadable = 0;
    // Only a result of 1 is accepted, so a rectangle wholly outside the image fails here, unlike
    // in plot_zoomed_coo_image. The wrapper is passed on only if there is a control behind it.
    if (ppt_read_clip_buffer(stream, access, first_row, first_col, static_cast<int>(rows), static_cast<int>(columns),
                             source.plane(0), source.plane(1), source.plane(2), progress_flag,
                             progress ? &core_progress : nullptr, &unreadable) != 1 ||
        unreadable > 0)
        return ZEL_READ_FAILED;
    Planes target;
    if ((rc = target.alloc(access->nbands, height, width, 0)) != 1) return rc;
    rc = zel_stretch_image_buffer2(access->nbands, static_cast<int>(columns), static_cast<int>(rows), source.plane(0),
                                   source.plane(1), source.plane(2), width, height, target.plane(0), target.plane(1),
                                   target.plane(2));
    if (rc != 1) return rc;
    return plot_planes(dc, bitmap, access, target, width, height);
}

int plot_zoomed_coo_image(Cp_blk_access* access, Cp_dbl2* minimum, Cp_dbl2* maximum, FILE* stream, CDC* dc,
                          CBitmap* bitmap, int progress_flag, CProgressCtrl* progress)
{
    int width = 0;
    int height = 0;
    if (!access || !minimum || !maximum || !bitmap_size(bitmap, &width, &height)) return 0;
    // Both pixel sizes are divisors below.
    if (access->dim_x == 0 || access->dim_y == 0) return ZEL_READ_FAILED;
    // The image pixel nearest to each bitmap column's and row's centre.
    std::vector<int> columns(static_cast<size_t>(width));
    std::vector<int> rows(static_cast<size_t>(height));
    const double dx = (maximum->x - minimum->x) / width;
    const double dy = (maximum->y - minimum->y) / height;
    // ulmap_x is the centre of the first pixel, so adding 0.5 before rounding down picks the pixel
    // containing the point. With ulmap_x 1000.5, pixel size 0.5 and a window from 1000.25 at 0.5
    // per column, column 0 gives 0.5 and so pixel 0.
    for (int i = 0; i < width; ++i)
        columns[i] = floor_to_pixel(((i + 0.5) * dx + minimum->x - access->ulmap_x) / access->dim_x + 0.5);
    // Bitmap rows run downwards while map y grows upwards, so rows are measured from the maximum
    // y.
    for (int j = 0; j < height; ++j)
        rows[j] = floor_to_pixel((access->ulmap_y - (maximum->y - (j + 0.5) * dy)) / access->dim_y + 0.5);
    // The clip covers exactly the sampled columns and rows; outside the image it reads 128.
    const auto [min_col, max_col] = std::minmax_element(columns.begin(), columns.end());
    const auto [min_row, max_row] = std::minmax_element(rows.begin(), rows.end());
    // Both ends are included: columns 5 to 24 make 20. The 64-bit sum keeps a very wide window
    // from overflowing before the range check.
    const int64_t clip_cols = int64_t{*max_col} - *min_col + 1;
    const int64_t clip_rows = int64_t{*max_row} - *min_row + 1;
    if (clip_cols > std::numeric_limits<int>::max() || clip_rows > std::numeric_limits<int>::max())
        return ZEL_NO_MEMORY;
    show_progress(progress_flag, progress);
    Planes clip;
    int rc = clip.alloc(access->nbands, static_cast<int>(clip_rows), static_cast<int>(clip_cols), PPT_FILL);
    if (rc != 1) return rc;
    ZelCtrlProgress core_progress(progress);
    int unreadable = 0;
    rc = ppt_read_clip_buffer(stream, access, *min_row, *min_col, static_cast<int>(clip_rows),
                              static_cast<int>(clip_cols), clip.plane(0), clip.plane(1), clip.plane(2), progress_flag,
                              progress ? &core_progress : nullptr, &unreadable);
    // Wholly outside the image (2) shows the fill value everywhere; a block that cannot be read
    // fails the picture.
    if ((rc != 1 && rc != 2) || unreadable > 0) return ZEL_READ_FAILED;
    Planes target;
    if ((rc = target.alloc(access->nbands, height, width, 0)) != 1) return rc;
    const int bands = access->nbands == 3 ? 3 : 1;
    for (int b = 0; b < bands; ++b) {
        unsigned char** from = clip.plane(b);
        unsigned char** to = target.plane(b);
        for (int j = 0; j < height; ++j) {
            // The blocks' padding beyond the picture is no image either.
            if (rows[j] < 0 || rows[j] >= access->original_nrows) {
                std::fill(to[j], to[j] + width, PPT_FILL);
                continue;
            }
            // The clip starts at *min_row and *min_col, so image indices are made relative to
            // these before they are used.
            const unsigned char* src = from[rows[j] - *min_row];
            for (int i = 0; i < width; ++i)
                to[j][i] =
                    columns[i] >= 0 && columns[i] < access->original_ncols ? src[columns[i] - *min_col] : PPT_FILL;
        }
    }
    return plot_planes(dc, bitmap, access, target, width, height);
}
