#pragma once
// Image pixels into window bitmaps: transfers of interleaved buffers and row planes (grey, RGB or
// indices through a colour table), reads of tiled images into bitmaps, one-colour fills, shifts of
// a mosaic by one display block and printing a bitmap on one page.
//
// Every transfer builds the whole picture in the bitmap's own format (16 bits 5-5-5, 24 bits
// blue-green-red, 32 bits blue-green-red-unused) and hands it over with one SetBitmapBits. A source
// of another size than the bitmap fills the overlap from the top left; the rest keeps its pixels.
// Results: 1; 0 for a band count other than 1 and 3 (or nothing to draw into); 51 out of memory.

#include <cstdint>
#include <cstdio>

#include "zelcommon/platform_types.h"
#include "zelcommon/tiled_image.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/export.h"
#include "zelwincommon/gdi.h"
#include "zelwincommon/progress.h"

// The colour-table flag of an indexed-colour image: its pixel bytes are indices.
inline constexpr int PW_COLOR_TABLE_FLAG = 8208;
// Pixels a side of a display block.
inline constexpr int PW_DISPLAY_BLOCK = 320;

// ---- pixel transfer -------------------------------------------------------------------------------

// An interleaved buffer of width x height pixels (1 byte, or red, green, blue); with the flag 8208
// the bytes are indices into the three 256-entry tables.
ZELWINCOMMON_API int pw_plot_pixles(CDC* dc, CBitmap* bitmap, int bands, int color_flag, unsigned char* red,
                                    unsigned char* green, unsigned char* blue, int width, int height,
                                    unsigned char* buffer);
// The same with bands, flag and tables from the image header.
ZELWINCOMMON_API int pw_plot_pixles(CDC* dc, CBitmap* bitmap, Cp_ppt_head* head, int width, int height,
                                    unsigned char* buffer);
// Rows of indices through the colour table.
ZELWINCOMMON_API int pw_plot_mapped_pixles(CDC* dc, CBitmap* bitmap, unsigned char* red, unsigned char* green,
                                           unsigned char* blue, int width, int height, unsigned char** rows);
// Row planes: with the flag 8208 plane 1 holds indices; otherwise plane 1 is grey (1 band) or the
// planes are red, green and blue (3 bands).
ZELWINCOMMON_API int plot_mapped_buffer(CDC* dc, CBitmap* bitmap, int bands, int color_flag, unsigned char* red,
                                        unsigned char* green, unsigned char* blue, int width, int height,
                                        unsigned char** plane1, unsigned char** plane2, unsigned char** plane3);
// Row planes into a 16-bit bitmap (5-5-5, as every 16-bit picture here). byte_size is the caller's
// idea of the bitmap's size; the bitmap's own size bounds what is written.
ZELWINCOMMON_API int pw_plot_16_mapped_buffer(int64_t byte_size, CBitmap* bitmap, int bands, int width, int height,
                                              unsigned char** red, unsigned char** green, unsigned char** blue);

// ---- tiled images ---------------------------------------------------------------------------------

// Reads a block and sets each of its pixels at (column, row) of the device: the read's result.
ZELWINCOMMON_API int ppt_plot_block(FILE* stream, Cp_blk_access* access, int block_row, int block_col,
                                    unsigned char* block_buffer, CDC* dc);
// The image's index picture (the index file of an image path, or an index path) at the index size of
// its version: 1; 40 unreadable; 42 cannot open; 51.
ZELWINCOMMON_API int pw_plot_index_bitmap(const char* path, CDC* dc, CBitmap* bitmap);
// The image-location rectangle between two corners (either order) stretched over the bitmap:
// 1; 40 unreadable; 51.
ZELWINCOMMON_API int pw_plot_zoomed_loc_image(Cp_blk_access* access, Cp_int2* corner_a, Cp_int2* corner_b, FILE* stream,
                                              CDC* dc, CBitmap* bitmap, int progress_flag, CProgressCtrl* progress);
// A map rectangle sampled nearest-pixel into the bitmap; outside the image 128: 1; 40; 51.
ZELWINCOMMON_API int plot_zoomed_coo_image(Cp_blk_access* access, Cp_dbl2* minimum, Cp_dbl2* maximum, FILE* stream,
                                           CDC* dc, CBitmap* bitmap, int progress_flag, CProgressCtrl* progress);

// ---- zoom codes and the compressed pyramid ---------------------------------------------------------

// down x across display blocks from the given one (stepped right, then down, at the zoom code) side by
// side into one interleaved buffer: 1; 51; the first failing read's code once the rest are read (a
// block outside the grid is no failure).
ZELWINCOMMON_API int ppt_read_zoom_blocks(FILE* stream, Cp_blk_access* access, int block_row, int block_col,
                                          int sub_row, int sub_col, int code, int kind, int down, int across,
                                          unsigned char* mosaic);
// One display block of the pyramid into the bitmap: 1; 0 no such block; 51; the read's code (the
// bitmap kept).
ZELWINCOMMON_API int pw_pyramid_plot_buffers_95(CDC* dc, CBitmap* bitmap, C_img_pyramid* pyramid, int block_row,
                                                int block_col, int sub_row, int sub_col, int code, int kind);
// A map rectangle from the pyramid level that suits the bitmap (1/8 from a ratio of 8 image pixels a
// bitmap pixel, 1/4 from 4, 1/2 from 2, else the image), as plot_zoomed_coo_image.
ZELWINCOMMON_API int pyramid_plot_zoomed_coo_image(C_img_pyramid* pyramid, Cp_dbl2* minimum, Cp_dbl2* maximum, CDC* dc,
                                                   CBitmap* bitmap, int progress_flag, CProgressCtrl* progress);
// ---- fills and shifts -----------------------------------------------------------------------------

// The 320 x 320 square of display block (block_row, block_col) in colour (1, 1, 1): 1.
ZELWINCOMMON_API int pw_white_out_nm_buffer(CDC* dc, CBitmap* bitmap, int unused1, int unused2, int block_row,
                                            int block_col);
// The bitmap's content 320 pixels right (direction 1) or left (0): 1; 2 for another direction.
ZELWINCOMMON_API int pw_plot_nm_shift_horizontal(CDC* dc, CBitmap* bitmap, int direction);
// 320 pixels up (direction 2) or down (3): 1; 2 for another direction.
ZELWINCOMMON_API int pw_plot_nm_shift_vertical(CDC* dc, CBitmap* bitmap, int direction);

// ---- printing -------------------------------------------------------------------------------------

// The bitmap on one page, as large as the margins allow, centred, with a black frame: 1; 0 when the
// document or the page cannot be started or ended.
ZELWINCOMMON_API short sPrintGamenBitmap_PW(CDC* printer, CDC* source, CBitmap* bitmap, int margin_mm);
