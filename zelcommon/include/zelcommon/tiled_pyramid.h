#pragma once
// The compressed pyramid of a 1995 image: three reduced copies beside it, the levels 1/2 (".pps"),
// 1/4 (".ppt") and 1/8 (".ppu"), each a 1995 image of 8-bit samples whose block (r, c) is the
// reduced display block of the image from block (r k, c k). (Included by tiled_image.h.)
//
// Level k's header is the image's with original sizes floor(original / k) (at least 1), stored
// sizes in whole blocks, dim times k and ulmap at the centre of the first k x k cell
// (ulmap_x + (k/2 - 0.5) dim_x, ulmap_y - (k/2 - 0.5) dim_y), 8 bits, no source record.
//
// A file at a level path is used or replaced only when it is a 1995 image whose sizes, dim and
// ulmap are those of this image's level; anything else there (a 1994 image of the same name, for
// one) is left as it is and the pyramid is not made. A level older than the image, or whose bands,
// bits or colour table differ, or that does not hold all its blocks, is made anew. Levels are
// written to temporary files beside them and renamed into place.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/progress.h"
#include "zelcommon/tiled_image.h"
#include "zelcommon/value_types.h"

// The image (level 0) and its three levels, open for reading while set. Not copyable: it owns its
// streams. Reads keep no state, so threads may read from one pyramid at once.
class ZELCOMMON_API C_img_pyramid {
public:
    char level_paths[4][256];
    FILE* level_files[4];
    PPT_IMAGE_Head level_heads[4];
    Cp_blk_access level_access[4];

    C_img_pyramid();
    ~C_img_pyramid();
    C_img_pyramid(const C_img_pyramid&) = delete;
    C_img_pyramid& operator=(const C_img_pyramid&) = delete;

    // Opens the pyramid of a 1995 image, making the levels first when rebuild is set or a level is
    // missing or stale (and the index when rebuild is set or it is missing, from the same pass).
    // 1; 42 the image is missing; 3 its version cannot be read or is unknown; 0 a 1994 image, a
    // foreign file at a level path, levels that could not be made or opened; the codes of
    // Cpp_img_files::set_image_file_names. A set pyramid is released first.
    int set_compressed(const char* image_path, ZelProgress* progress, int rebuild);
    // Closes the files and frees the headers and access records; any number of times. 1.
    int release();
    // Whether the pyramid is set.
    bool is_set() const { return level_files[0] != nullptr; }
};

// Writes the three levels of a 1995 image from one pass over it, its block rows shared out to
// threads (ZEL_PPT_THREADS). Progress runs over the rows of 8 x 8 blocks. 1; 42; 40; 51; 3 for a
// 1994 image or another version; 0 when a level cannot be made (a foreign file at its path among
// the reasons), an image block cannot be read or a write fails.
ZELCOMMON_API int ppt_create_compressed(const char* image_path, ZelProgress* progress);
ZELCOMMON_API int ppt_set_compressed_pyramid(const char* image_path, C_img_pyramid* pyramid, ZelProgress* progress,
                                             int rebuild);
ZELCOMMON_API int ppt_release_compressed_pyramid(C_img_pyramid* pyramid);

// A display block from the pyramid (filled with 128 first): 44 unless level 0 is a 1995 image; code 0
// the image's block; 11 ... 13 enlarged from the image; 21 ... 23 block (block_row, block_col) of
// level 1, 2, 3 at 1:1; another code 0.
ZELCOMMON_API int ppt_read_zoom_cmpd_block(C_img_pyramid* pyramid, int block_row, int block_col, int sub_block_row,
                                           int sub_block_col, int code, int kind, unsigned char* buffer);

// Geometry on a pyramid: codes 0 and 11 ... 13 on the image, 21 ... 23 on their level at 1:1 in its
// own block grid.
ZELCOMMON_API int ppt_pyramid_image_coo_zoomed_block(int code, const Cp_dbl2* point, Cp_int2* block, Cp_int2* sub_block,
                                                     Cp_int2* pixel, C_img_pyramid* pyramid);
// 0 for another code.
ZELCOMMON_API int ppt_pyramid_zoomed_block_image_coo(int code, Cp_dbl2* point, const Cp_int2* block,
                                                     const Cp_int2* sub_block, const Cp_int2* pixel,
                                                     C_img_pyramid* pyramid);
// Codes 0 and 21 ... 23: the first pixel of the block in the access record's grid plus the display
// pixel; 11 ... 13 as ppt_zoomed_block_image_loc; 0 for another code.
ZELCOMMON_API int ppt_pyramid_zoomed_block_image_loc(int code, Cp_dbl2* location, const Cp_int2* block,
                                                     const Cp_int2* sub_block, const Cp_int2* pixel,
                                                     const Cp_blk_access* access);
// Codes 0 and 21 ... 23: the block's map rectangle in its level (1 when it lies in the level's grid);
// 11 ... 13: the sub-block's rectangle in the image.
ZELCOMMON_API int ppt_pyramid_zoomed_block_img_extent(int code, const Cp_int2* block, const Cp_int2* sub_block,
                                                      Cp_dbl2* lower_left, Cp_dbl2* upper_right,
                                                      C_img_pyramid* pyramid);
// The index pixels of the corner pixels of that extent (through the image's access record).
ZELCOMMON_API int ppt_pyramid_zoomed_block_idx_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block,
                                                         Cp_int2* first, Cp_int2* last, C_img_pyramid* pyramid);
// An image location in the level of the code (divided by k for 21 ... 23).
ZELCOMMON_API Cp_int2 ppt_pyramid_image_loc(int code, const Cp_int2* location);
// The map point of a pixel of the code's level.
ZELCOMMON_API Cp_dbl2 pp_pyramid_image_loc_image_coo(const Cp_int2* location, int code, C_img_pyramid* pyramid);
// Code 0: the block lies in the image's grid; 11 ... 13: and both sub-block indices in 0 ... k - 1;
// 21 ... 23: the block lies in the level's grid; another code 1.
ZELCOMMON_API unsigned char ppt_pyramid_good_block(int code, int block_row, int block_col, int sub_block_row,
                                                   int sub_block_col, C_img_pyramid* pyramid);
// Codes 0 and 11 ... 13 as ppt_nbr_block; 21 ... 23 one block of the level (sub-block 0, 0); 0 when
// both steps are 0.
ZELCOMMON_API int ppt_pyramid_nbr_block(int code, int row_step, int col_step, int* block_row, int* block_col,
                                        int* sub_block_row, int* sub_block_col);
// |steps_x| single steps right (left when negative), then |steps_y| down (up): the last step's result,
// 0 when there is none.
ZELCOMMON_API int ppt_pyramid_distant_blkloc(int code, int steps_x, int steps_y, int* block_row, int* block_col,
                                             int* sub_block_row, int* sub_block_col);
ZELCOMMON_API int ppt_pyramid_distant_block(int code, int steps_x, int steps_y, Cp_int2* block, Cp_int2* sub_block);
