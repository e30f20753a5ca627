#pragma once
// Zoomed reads of 1995 tiled images: display blocks of 320 x 320 pixels at seven zoom codes, the
// geometry between display pixels, image pixels and map coordinates, the enlarging and reducing
// block readers, arbitrary resampling and single interpolated pixels. (Included by tiled_image.h.)
//
// Zoom codes: 0 1:1; 11, 12, 13 enlarge 2, 4, 8 times (a display block shows one sub-block of 160,
// 80 or 40 image pixels of a block); 21, 22, 23 reduce to 1/2, 1/4, 1/8 (a display block shows
// k x k blocks from the one that names it). A display block is named by its block (x column, y row),
// its sub-block (x, y: 0 ... k - 1 when enlarging by k, else 0) and a display pixel (0 ... 319).
//
// Reduced views: each display pixel is the mean of its k x k cell of image pixels, per band, rounded
// half up; a colour-table image takes the cell's most frequent index (a tie to the index whose count
// reaches the maximum first, the cell scanned row by row). 16-bit images are shown by the more
// significant byte of each sample. Display buffers hold 320 x 320 pixels of nbands interleaved bytes;
// what no block gives stays 128. Readers keep no state: threads may share a stream and an access
// record.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/platform_types.h"
#include "zelcommon/value_types.h"

class Cp_blk_access;

inline constexpr int PPT_ZOOM_1_1 = 0;
inline constexpr int PPT_ZOOM_IN_2 = 11;
inline constexpr int PPT_ZOOM_IN_4 = 12;
inline constexpr int PPT_ZOOM_IN_8 = 13;
inline constexpr int PPT_ZOOM_OUT_2 = 21;
inline constexpr int PPT_ZOOM_OUT_4 = 22;
inline constexpr int PPT_ZOOM_OUT_8 = 23;
inline constexpr int PPT_DISPLAY_BLOCK = 320;  // display pixels a side

// Interpolation kinds of the enlarging reader; any other kind replicates pixels.
inline constexpr int PPT_KIND_BILINEAR = 20;
inline constexpr int PPT_KIND_INVERSE_SQUARE = 21;
// Methods of ppt_get_single_pixel.
inline constexpr int PPT_PIXEL_NEAREST = 11;
inline constexpr int PPT_PIXEL_QUADRATIC = 22;

// ---- zoom codes ---------------------------------------------------------------------------------

// Image pixels per display pixel (1, 0.5, 0.25, 0.125, 2, 4, 8); -99999999.0 for another code.
ZELCOMMON_API double ppt_zoom_pixel_pitch(int code);
// Sub-blocks per block side (k when enlarging by k, else 1); -1 for another code.
ZELCOMMON_API int ppt_zoom_sub_block_cnt(int code);
// Image pixels a side of the part of a block one display block shows (320 / k enlarging, else 320).
ZELCOMMON_API int ppt_zoom_sub_block_size(int code);
// Image blocks per display block side (k reducing, else 1); -1 for another code.
ZELCOMMON_API int ppt_zoom_block_count(int code);
// 1 for every code.
ZELCOMMON_API int ppt_check_zoom_rate_value(int code);
// One step along 23, 22, 21, 0, 11, 12, 13: a positive direction zooms in, a negative one out, 0 keeps
// the code; the ends stay. For a code outside the table, the direction itself.
ZELCOMMON_API int ppt_next_zoom_rate(int code, int direction);

// ---- display-block geometry (1 on success) --------------------------------------------------------

// The display block, sub-block and display pixel of a fractional image location (column
// floor(x + 0.5), row floor(y + 0.5)); 0 after a message on standard output when that pixel lies
// outside the image.
ZELCOMMON_API int ppt_image_loc_zoomed_block(int code, const Cp_dbl2* location, Cp_int2* block, Cp_int2* sub_block,
                                             Cp_int2* pixel, const Cp_blk_access* access);
// The same for a map point.
ZELCOMMON_API int ppt_image_coo_zoomed_block(int code, const Cp_dbl2* point, Cp_int2* block, Cp_int2* sub_block,
                                             Cp_int2* pixel, const Cp_blk_access* access);
// The fractional image location a display pixel shows (the centre of its cell when reducing); 0 when
// the block lies outside the grid or the sub-block outside 0 ... k - 1.
ZELCOMMON_API int ppt_zoomed_block_image_loc(int code, Cp_dbl2* location, const Cp_int2* block,
                                             const Cp_int2* sub_block, const Cp_int2* pixel,
                                             const Cp_blk_access* access);
ZELCOMMON_API int ppt_zoomed_block_image_coo(int code, Cp_dbl2* point, const Cp_int2* block, const Cp_int2* sub_block,
                                             const Cp_int2* pixel, const Cp_blk_access* access);
// The map rectangle a display block shows. Code 0: as ppt_block_image_area; enlarging: the
// sub-block's rectangle, 1; reducing: k blocks right and down from the block's upper-left corner,
// and 0 (as it always has); another code 0.
ZELCOMMON_API int ppt_zoomed_block_img_extent(int code, const Cp_int2* block, const Cp_int2* sub_block,
                                              Cp_dbl2* lower_left, Cp_dbl2* upper_right, const Cp_blk_access* access);
// The first and last image pixel a display block shows (reducing: through the block k - 1 further
// right and down); 0 for another code.
ZELCOMMON_API int ppt_zoomed_block_img_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block,
                                                 Cp_int2* first, Cp_int2* last, const Cp_blk_access* access);
// The same in index pixels.
ZELCOMMON_API int ppt_zoomed_block_idx_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block,
                                                 Cp_int2* first, Cp_int2* last, const Cp_blk_access* access);
// Moves to the neighbouring display block: steps -1, 0 or 1 (a row step of 1 moves down, a column
// step of 1 right). 0 when both steps are 0 or the code is unknown, else 1.
ZELCOMMON_API int ppt_nbr_block(int code, int row_step, int col_step, int* block_row, int* block_col,
                                int* sub_block_row, int* sub_block_col);
// The index rectangle from the first index pixel of the display block given to the last index pixel
// of the one `down` steps below and then `across` steps right of it.
ZELCOMMON_API int ppt_zoomed_blocks_idx_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block, int across,
                                                  int down, Cp_int2* first, Cp_int2* last, const Cp_blk_access* access);
// The image location (truncated) of a pixel of a mosaic of display blocks whose upper-left one is
// given: each 320 of the pixel's column or row steps one display block right or down. 0 when the
// pixel or a count is negative, else as ppt_zoomed_block_image_loc.
ZELCOMMON_API int ppt_zoomed_blocks_image_coo(int code, const Cp_int2* block, const Cp_int2* sub_block, int across,
                                              int down, const Cp_int2* mosaic_pixel, Cp_int2* location,
                                              const Cp_blk_access* access);

// The overlap of a 320 x 320 window with one of 3 x 3 display blocks.
struct PPT_ACTIVE_AREA {
    int32_t flag = 0;     // 1 when the window overlaps the block
    int32_t block_x = 0;  // the overlap from the block's origin
    int32_t block_y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t window_x = 0;  // the overlap from the window's origin
    int32_t window_y = 0;
};
// For a window whose origin is given in the frame of 3 x 3 display blocks with origins x -320, 0,
// 320 and y 320, 0, -320 (y upwards; entries 0 ... 8 row by row from the top left, each block
// [x, x + 320) x [y, y + 320)): one entry per block. 1.
ZELCOMMON_API int ppt_active_area2(const CPoint* window_origin, PPT_ACTIVE_AREA area[9]);

// ---- reads ----------------------------------------------------------------------------------------
// Blocks that cannot be read leave their part at 128 and are counted in *unreadable when given.

// A display block: 44 unless the image is a 1995 image; code 0 ppt_read_block; 11 ... 13
// ppt_read_expand_block; 21 ... 23 ppt_read_shrink_block; another code 0.
ZELCOMMON_API int ppt_read_zoom_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                      int sub_block_row, int sub_block_col, int code, int kind, unsigned char* buffer,
                                      int* unreadable = nullptr);
// Enlarges one sub-block of one block: kind 20 bilinear, 21 inverse square distance, any other
// replication; samples outside the block are left out. 1; 0 outside the grid (or a sub-block outside
// 0 ... k - 1, or another code); 40 when the block cannot be read (the buffer stays 128); 51.
ZELCOMMON_API int ppt_read_expand_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                        int sub_block_row, int sub_block_col, int code, int kind,
                                        unsigned char* buffer);
// Reduces the k x k blocks from (block_row, block_col): 1; 0 for another code; 44 for another
// version; 51.
ZELCOMMON_API int ppt_read_shrink_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                        int code, unsigned char* buffer, int* unreadable = nullptr);
// Resamples the window of width x height pixels from (first_col, first_row) to out_width x
// out_height pixels (nbands interleaved bytes each): output column i shows image column first_col +
// floor(width (2i + 1) / (2 out_width)), rows alike; each block that holds a sampled pixel is read
// once; samples outside the picture stay 128. 1; 0 when a size is not positive or the two shapes are
// not similar (|out_height * width - height * out_width| >= width), or the access record cannot be
// built; 2 when the window starts outside the picture (the output all 0); 42, 40, 44, 51.
ZELCOMMON_API int ppt95_display_block(const char* path, unsigned char* buffer, int first_col, int first_row, int width,
                                      int height, int out_width, int out_height, int unused);

// A pixel at a map point: method 11 the nearest pixel (ppt_read_single_pixel), 22 quadratic
// interpolation; another method 2.
ZELCOMMON_API int ppt_get_single_pixel(FILE* stream, const Cp_dbl2* point, const Cp_blk_access* access,
                                       unsigned char* band0, unsigned char* band1, unsigned char* band2, int method);
// The 3 x 3 pixels around the nearest one weighed by the quadratic Lagrange polynomials of the
// offset, plus 0.5, truncated and clamped to 0 ... 255. 0 when the nearest pixel lies on the border
// of the image or outside (1 <= column <= ncols - 2, rows alike); the failing read's code; 1.
ZELCOMMON_API int ppt_get_single_pix_quadratic(FILE* stream, const Cp_dbl2* point, const Cp_blk_access* access,
                                               unsigned char* band0, unsigned char* band1, unsigned char* band2);

// The bilinear tables of the enlarging reader for 2, 4 and 8 times on standard output: for each
// sub-pixel (i row, j column) and each of its four samples k (own, row neighbour, column neighbour,
// both), the row offset "blrow", the column offset "blcol" and the weight "blwgt".
ZELCOMMON_API void get_bilinear_wgt_2X2();
ZELCOMMON_API void get_bilinear_wgt_4X4();
ZELCOMMON_API void get_bilinear_wgt_8X8();
