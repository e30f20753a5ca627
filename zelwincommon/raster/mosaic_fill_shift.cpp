/*
 * Blanks one display block of a mosaic bitmap, or slides the picture by one block sideways or up
 * and down. The bitmap is selected into the device for the length of the call, and 0 comes back
 * when that fails. The strip that a shift moves away from keeps its old pixels until something
 * draws over it.
 */
#include "raster/bitmap_selection.h"
#include "raster/pixel_copy.h"
#include "zelwincommon/raster_plot.h"

using zelwin::internal::BitmapSelection;
using zelwin::internal::blit_copy;

int pw_white_out_nm_buffer(CDC* dc, CBitmap* bitmap, int /*unused1*/, int /*unused2*/, int block_row, int block_col)
{
    // The whole square, outline included, in (1, 1, 1): a missing block reads as one colour
    // whatever pen the device holds.
    BitmapSelection selection(dc, bitmap);
    if (!selection.ok()) return 0;
    dc->FillSolidRect(PW_DISPLAY_BLOCK * block_col, PW_DISPLAY_BLOCK * block_row, PW_DISPLAY_BLOCK, PW_DISPLAY_BLOCK,
                      RGB(1, 1, 1));
    return 1;
}

int pw_plot_nm_shift_horizontal(CDC* dc, CBitmap* bitmap, int direction)
{
    if (direction != 0 && direction != 1) return 2;
    BitmapSelection selection(dc, bitmap);
    if (!selection.ok()) return 0;
    const int width = bitmap->Width() - PW_DISPLAY_BLOCK;
    // A bitmap no wider than one block has nothing to move, which counts as success.
    if (width <= 0) return 1;
    // With 320 pixel blocks and a width of 960, direction 1 copies columns 0 to 639 onto 320 to
    // 959.
    const int src = direction == 1 ? 0 : PW_DISPLAY_BLOCK;
    const int dst = direction == 1 ? PW_DISPLAY_BLOCK : 0;
    blit_copy(dc, dst, 0, width, bitmap->Height(), dc, src, 0);
    return 1;
}

int pw_plot_nm_shift_vertical(CDC* dc, CBitmap* bitmap, int direction)
{
    if (direction != 2 && direction != 3) return 2;
    BitmapSelection selection(dc, bitmap);
    if (!selection.ok()) return 0;
    const int height = bitmap->Height() - PW_DISPLAY_BLOCK;
    if (height <= 0) return 1;
    // Direction 2 moves the picture up, 3 moves it down.
    const int src = direction == 2 ? PW_DISPLAY_BLOCK : 0;
    const int dst = direction == 2 ? 0 : PW_DISPLAY_BLOCK;
    blit_copy(dc, 0, dst, bitmap->Width(), height, dc, 0, src);
    return 1;
}
