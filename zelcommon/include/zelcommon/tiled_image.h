#pragma once
// Tiled pyramid images: a tagged header followed by square blocks of pixels, and the index image
// (an overview) beside each image.
//
// Generations (the header's file id, its "version"):
//   2020 index of a 1994 image (".inf"), 2021 1994 image (".ppt"): blocks of 500 x 500 pixels stored
//        in 512 x 512 tiles with a 6-pixel margin, 8-bit samples; index 300 x 300.
//   2022 index of a 1995 image (".in2"), 2023 1995 image (".pp2"): blocks of 320 x 320 pixels without
//        margin, 8- or 16-bit samples; index 320 x 320.
// Bands (1 or 3) are interleaved per pixel. Block (r, c) starts at index_loc + (r * block_cols + c) *
// stored block bytes. 16-bit samples are in the byte order of the header's marker (written 'I').
//
// I/O: offsets are 64-bit. Every pixel read is a positioned read on the stream's descriptor that
// leaves the stream's position alone, so several threads may read one open image through one access
// record. Writes flush the stream first and write by position too. Header reads use a private
// position over the same descriptor as well. (Streams without a descriptor, such as memory
// streams, are served through the stream itself under its lock.)
//
// Codes: 1 success; 0 outside the block grid (block reads) or no PPT file (header reads); 2 nothing to
// read; 3 wrong version; 40 read failed; 41 write failed; 42 cannot open; 43 cannot create or no
// disk space; 44 wrong kind (an 8-bit write into a 16-bit image, a generation a function does not
// serve); 47 unknown header tag; 48 malformed header; 51 out of memory; 63 header file cannot be
// opened by path; 85 header unreadable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/platform_types.h"
#include "zelcommon/progress.h"
#include "zelcommon/value_types.h"

inline constexpr int PPT_INDEX_1994 = 2020;
inline constexpr int PPT_IMAGE_1994 = 2021;
inline constexpr int PPT_INDEX_1995 = 2022;
inline constexpr int PPT_IMAGE_1995 = 2023;

inline constexpr int PPT_BLOCK_SIZE_1994 = 500;
inline constexpr int PPT_TILE_SIZE_1994 = 512;
inline constexpr int PPT_MARGIN_1994 = 6;
inline constexpr int PPT_BLOCK_SIZE_1995 = 320;
inline constexpr int PPT_INDEX_SIZE_1994 = 300;
inline constexpr int PPT_INDEX_SIZE_1995 = 320;

inline constexpr int PPT_COLOR_TABLE = 8208;    // color_table of an 8-bit single-band image with a palette
inline constexpr unsigned char PPT_FILL = 128;  // what a pixel that could not be read shows
inline constexpr int PPT_NAME_SIZE = 256;       // input_path, and the paths these functions compose

// Largest accepted header: pixels a side, and blocks in all.
inline constexpr int PPT_MAX_SIDE = 1 << 24;
inline constexpr int64_t PPT_MAX_BLOCKS = 1 << 24;

inline constexpr int PPT_WRONG_VERSION = 3;
inline constexpr int PPT_HEAD_OPEN_FAILED = 63;
inline constexpr int PPT_HEAD_UNREADABLE = 85;

// 500 or 320 for the versions 2020 to 2023, else -1.
ZELCOMMON_API int ppt_block_height(int version);
ZELCOMMON_API int ppt_block_width(int version);
// 300 or 320, else -1.
ZELCOMMON_API int ppt_index_size(int version);

// ---- the header ---------------------------------------------------------------------------------

// Heap members: affin (2 x 3 doubles, row pointers; released with ppt_relse_img_head) and, with a
// colour table, red, green and blue (256 entries each). Assignment shares them.
struct PPT_IMAGE_Head {
    int32_t version = PPT_IMAGE_1994;
    int32_t nrows = 0;  // stored raster, whole blocks once a block access record has padded it
    int32_t ncols = 0;
    int32_t original_nrows = 0;  // the picture
    int32_t original_ncols = 0;
    int32_t nbands = 1;  // 1 or 3
    int32_t nbits = 8;   // 8 or 16
    float ulmap_x = 0;   // map position of the centre of the upper-left pixel
    float ulmap_y = 0;
    float dim_x = 0;  // pixel size on the map
    float dim_y = 0;
    double** affin = nullptr;  // every coefficient -99999999.0 when the image has none
    char camera[16] = {};
    char exposure[8] = {};
    char digitized[8] = {};
    int32_t rectified = 0;
    int64_t index_loc = 0;  // offset of block (0, 0): the byte after the header's end tag
    int32_t color_table = 0;
    unsigned char* red = nullptr;
    unsigned char* green = nullptr;
    unsigned char* blue = nullptr;
    // The byte order of the file's samples: 16 little-endian (marker I), 17 big-endian (M).
    int32_t byte_order = 16;
};

// The header record of earlier files (112 bytes, kept as its memory image).
struct _old_brenn_image_header_ {
    int32_t nrows;
    int32_t ncols;
    int32_t unused;
    float ulmap_x;
    float ulmap_y;
    float dim_x;
    float dim_y;
    char reserved[20];
    char camera[16];
    double affin[6];
};
static_assert(offsetof(_old_brenn_image_header_, camera) == 48);
static_assert(offsetof(_old_brenn_image_header_, affin) == 64);

class Cp_blk_access;

// Allocates the matrix and the colour arrays, clears the record, version 2021: 1, or 51.
ZELCOMMON_API int ppt_alloc_img_head(PPT_IMAGE_Head* head);
// Zeroes nrows to dim_y, the matrix, the texts, rectified and index_loc (and the colour table when
// color_table is 8208).
ZELCOMMON_API void ppt_clear_img_head(PPT_IMAGE_Head* head);
// Frees what the allocation made (and nulls the pointers): safe to call twice.
ZELCOMMON_API void ppt_relse_img_head(PPT_IMAGE_Head* head);
// Every field; nbands 3 when the source's is 3, else 1; the colour table duplicated: 1, or 51.
ZELCOMMON_API int ppt_copy_image_head(PPT_IMAGE_Head* dest, const PPT_IMAGE_Head* source);
// The header of an open image (the stream's position stays); head receives index_loc. Codes of
// Cp_ppt_head::read.
ZELCOMMON_API int ppt_read_image_head(FILE* stream, PPT_IMAGE_Head* head);
// Writes the header at offset 0 and sets head->index_loc: 1, or 41.
ZELCOMMON_API int ppt_write_image_head(FILE* stream, PPT_IMAGE_Head* head);
// Allocates head and reads the header of the file at path (read permission is enough): 1; 63 when it
// is missing, a directory or unreadable, or cannot be opened; 51; the reader's code. On failure the
// allocations stay for ppt_relse_img_head.
ZELCOMMON_API int ppt_open_read_head(const char* path, PPT_IMAGE_Head* head);
// The same, freeing the allocations when it fails.
ZELCOMMON_API int ppt_alloc_read_image_head(const char* path, PPT_IMAGE_Head* head);
// Creates (or replaces whole) the file at path holding just the header: 1; 63; 41.
ZELCOMMON_API int ppt_open_write_head(const char* path, PPT_IMAGE_Head* head);
// The header's fields on standard error.
ZELCOMMON_API void ppt_display_img_head(const PPT_IMAGE_Head* head);
// nbands or version of an image file; -1 when its header cannot be read.
ZELCOMMON_API int ppt_image_nbands(const char* path);
ZELCOMMON_API int ppt_image_version(const char* path);
// Replaces the header of an image with head, keeping its pixels. A header that changes the block
// layout (version, nbands, nbits, sizes) is refused with 48. When the header's size changes, the image
// is written anew beside itself and renamed over the old one (43, the image untouched, without the
// disk space); else the header is rewritten in place. 1, 42, 40, 41, 43, 48.
ZELCOMMON_API int ppt_modify_ppt_head(const char* path, const PPT_IMAGE_Head* head);
// The same for an index file: the file is written anew as head and the raster it held. 1, 42, 40, 41,
// 43, 48, 51.
ZELCOMMON_API int ppt_modify_inf_head(const char* path, const PPT_IMAGE_Head* head);
// A header from the earlier record: sizes, map values, camera and affine coefficients taken over,
// one band of 8 bits, exposure, digitized, rectified and index_loc cleared. head->affin must be
// allocated (it is allocated when null).
ZELCOMMON_API void ppt_trans_head_from_old(PPT_IMAGE_Head* head, const _old_brenn_image_header_* old);
// 1 when all six affine coefficients are present.
ZELCOMMON_API unsigned char pp_affin_given(const PPT_IMAGE_Head* head);
// 1 when 0 <= x < ncols and 0 <= y < nrows.
ZELCOMMON_API unsigned char pixel_in_image(const Cp_int2* location, const PPT_IMAGE_Head* head);
// The index file's path (a buffer of PPT_NAME_SIZE bytes): ".pp2" -> ".in2", ".ppt" -> ".inf": 1;
// 0 for any other extension or a path that does not fit.
ZELCOMMON_API int pp_index_image_name(const char* image_path, char* index_path);

// Map x to the right, y upwards; columns to the right, rows downwards. These forms compute in float
// as the header stores its values; the pp_ac_ forms on an access record compute in double.
ZELCOMMON_API float pp_image_col_to_xcoo(int column, const PPT_IMAGE_Head* head);
ZELCOMMON_API float pp_image_row_to_ycoo(int row, const PPT_IMAGE_Head* head);
ZELCOMMON_API int pp_image_xcoo_to_col(double x, const PPT_IMAGE_Head* head);
ZELCOMMON_API int pp_image_ycoo_to_row(double y, const PPT_IMAGE_Head* head);
ZELCOMMON_API Cp_dbl2 pp_image_loc_image_coo(const Cp_int2* location, const PPT_IMAGE_Head* head);
ZELCOMMON_API Cp_int2 pp_image_coo_image_loc(const Cp_dbl2* point, const PPT_IMAGE_Head* head);
ZELCOMMON_API Cp_dbl2 pp_image_coo_image_dblloc(const Cp_dbl2* point, const PPT_IMAGE_Head* head);
ZELCOMMON_API Cp_dbl2 pp_ac_image_loc_image_coo(const Cp_int2* location, const Cp_blk_access* access);
ZELCOMMON_API Cp_dbl2 pp_ac_image_dblloc_image_coo(const Cp_dbl2* location, const Cp_blk_access* access);
ZELCOMMON_API Cp_int2 pp_ac_image_coo_image_loc(const Cp_dbl2* point, const Cp_blk_access* access);
ZELCOMMON_API Cp_dbl2 pp_ac_image_coo_image_dblloc(const Cp_dbl2* point, const Cp_blk_access* access);
// The picture's map rectangle (outer corners of its corner pixels).
ZELCOMMON_API void pp_image_extent(const PPT_IMAGE_Head* head, Cp_dbl2* lower_left, Cp_dbl2* upper_right);
// The same for an image file: 1, or the header reader's code.
ZELCOMMON_API int pp_image_extent(const char* path, Cp_dbl2* lower_left, Cp_dbl2* upper_right);
// Index pixels: one covers max(ncols, nrows) / index size image pixels; conversions truncate.
ZELCOMMON_API Cp_int2 ppt_index_image_loc(const Cp_int2* index_location, const PPT_IMAGE_Head* head);
ZELCOMMON_API Cp_int2 ppt_image_index_loc(const Cp_int2* image_location, const PPT_IMAGE_Head* head);
ZELCOMMON_API Cp_int2 pp_index_loc_image_loc(const Cp_int2* index_location, const Cp_blk_access* access);
ZELCOMMON_API Cp_int2 pp_image_loc_index_loc(const Cp_int2* image_location, const Cp_blk_access* access);
ZELCOMMON_API Cp_int2 pp_index_pnt_image_loc(const CPoint* index_point, const Cp_blk_access* access);
ZELCOMMON_API Cp_dbl2 pp_index_loc_image_coo(const Cp_int2* index_location, const Cp_blk_access* access);
ZELCOMMON_API Cp_int2 pp_image_coo_index_loc(const Cp_dbl2* point, const Cp_blk_access* access);

// The header with the record of the file the image was converted from. Assignment shares the heap
// members; copy() duplicates them.
class ZELCOMMON_API Cp_ppt_head : public PPT_IMAGE_Head {
public:
    char input_path[PPT_NAME_SIZE] = {};  // full path of the source; empty when unknown
    int32_t input_mtime = -1;             // low 32 bits of its modification time (seconds); -1 unknown
    int32_t input_size = -1;              // low 32 bits of its size; -1 unknown

    Cp_ppt_head() = default;
    // Allocates and copies (the input record stays empty).
    explicit Cp_ppt_head(const PPT_IMAGE_Head* head);

    // Allocates the matrix (and the colour table when color_flag is 8208, else color_table is 0),
    // clears, version 2021: 1, or 51.
    int alloc(int color_flag);
    // As ppt_clear_img_head, and empties the input record.
    void clear();
    void release();
    // Every field including the input record: 1, or 51.
    int copy(const Cp_ppt_head* source);
    // From and to the plain record (from_head empties the input record): 1, or 51.
    int from_head(const PPT_IMAGE_Head* head);
    int to_head(PPT_IMAGE_Head* head) const;

    // Reads and checks the header (the stream's position stays): 1; 0 no PPT file; 40 cut short;
    // 47 unknown tag; 48 impossible values (sizes, bands, bits, a colour flag without its table);
    // 51. The record's heap members are allocated where missing.
    int read(FILE* stream);
    // The same from a file: 42 when it cannot be opened.
    int read(const char* path);
    // Writes the header from offset 0 and sets index_loc: 1, or 41. The samples of an image written
    // after it are little-endian (byte_order becomes 16).
    int write(FILE* stream);

    // ceil(original size / block size) for the version.
    void image_size_to_block_size(int* block_cols, int* block_rows) const;
    // The file offset of each block into matrix[block_rows][block_cols] (warns when index_loc <= 0).
    void block_head_matrix(int block_cols, int block_rows, int64_t** matrix) const;
    // The offset in samples of each pixel inside a stored block into matrix[height][width].
    void block_pixel_matrix(int block_width, int block_height, int32_t** matrix) const;
    // 0 when the file system of path has room for the image, -1 when its free space is unknown,
    // else the shortfall in kilobytes (after a message on standard error).
    int64_t chk_disk_space(const char* path) const;
    // Records the full path, modification time and size of an existing source: 1, or 0.
    short sSetInputInfo(const char* source_path);
    // 1 when the image's header records exactly this source as it is now.
    static short sCheckInputInfo(const char* image_path, const char* source_path);
};

// ---- block access -------------------------------------------------------------------------------

struct ZelBlockTables;

// Built once from an image's header; used for any number of reads and writes on streams of that
// image, from any number of threads. Copies share the tables; the last release (or destruction)
// frees them.
class ZELCOMMON_API Cp_blk_access {
public:
    int32_t version = 0;
    int32_t nbands = 0;
    int32_t nbits = 0;
    int32_t nrows = 0;  // as the header had them before padding
    int32_t ncols = 0;
    int32_t original_nrows = 0;
    int32_t original_ncols = 0;
    int32_t block_width = 0;
    int32_t block_height = 0;
    double block_map_width = 0;
    double block_map_height = 0;
    int32_t block_cols = 0;
    int32_t block_rows = 0;
    int64_t** block_offset = nullptr;  // [block_rows][block_cols] file offsets
    int32_t** pixel_offset = nullptr;  // [block_height][block_width] samples into a stored block
    int32_t* col_block = nullptr;      // [ncols]
    int32_t* col_in_block = nullptr;
    int32_t* row_block = nullptr;  // [nrows]
    int32_t* row_in_block = nullptr;
    int32_t block_pixels = 0;
    uint32_t block_bytes = 0;  // samples of a block of pixels: the bytes of an 8-bit caller buffer
    int32_t double_block_bytes = 0;
    int32_t block_row_bytes = 0;  // samples of one row of a block
    int32_t stored_block_pixels = 0;
    int32_t stored_block_bytes = 0;      // bytes of a block in the file (margins and 16-bit samples whole)
    int32_t* block_row_start = nullptr;  // [block_rows]
    int32_t* block_col_start = nullptr;  // [block_cols]
    double ulmap_x = 0;
    double ulmap_y = 0;
    double dim_x = 0;
    double dim_y = 0;
    double corner_x = 0;  // outer corner of the upper-left pixel
    double corner_y = 0;
    double index_scale = 0;  // image pixels per index pixel
    double index_dim_x = 0;
    double index_dim_y = 0;
    int32_t color_table = 0;
    unsigned char* red = nullptr;  // copies of the colour table, 256 entries each
    unsigned char* green = nullptr;
    unsigned char* blue = nullptr;
    int32_t sample_bytes = 0;  // 1 or 2
    int32_t byte_order = 16;   // of 16-bit samples: 16 little-endian, 17 big-endian

    // Builds the record and pads head's nrows and ncols to whole blocks: 1; 3 for another version
    // (message on standard error); 48 for impossible sizes; 51.
    int set(Cp_ppt_head* head);
    // The same on a copy: head stays as it was.
    int set(const PPT_IMAGE_Head* head);
    void release();

    // 1 when the block lies in the grid.
    unsigned char good_block(int block_row, int block_col) const;
    // block_bytes samples of 0, or of 0x80 (8-bit buffer) / 0x8000 (16-bit buffer) for a 16-bit image.
    void init_buffer(unsigned char* buffer) const;
    void init_buffer(uint16_t* buffer) const;
    // The rounded image location of a map point.
    Cp_int2 image_coo_image_loc(const Cp_dbl2* point) const;
    // The first block_bytes samples of the stored block, the buffer first set as by init_buffer:
    // 1; 0 outside the grid; 40 short. An 8-bit buffer shows 16-bit samples by their upper byte.
    int read_block(FILE* stream, int block_row, int block_col, unsigned char* buffer) const;
    int read_block(FILE* stream, int block_row, int block_col, uint16_t* buffer) const;
    // block_bytes samples to the block: 1; 0 outside; 41 short; 44 when the buffer's width is not the
    // image's.
    int write_block(FILE* stream, int block_row, int block_col, const unsigned char* buffer) const;
    int write_block(FILE* stream, int block_row, int block_col, const uint16_t* buffer) const;

private:
    std::shared_ptr<ZelBlockTables> tables_;
};

ZELCOMMON_API int ppt_set_block_access(Cp_ppt_head* head, Cp_blk_access* access);
ZELCOMMON_API int ppt_set_block_access(const PPT_IMAGE_Head* head, Cp_blk_access* access);
ZELCOMMON_API void ppt_release_block_access(Cp_blk_access* access);
// Reads the header of the image at path and builds the record: 1; 42 cannot open; 51; 40 (or 47, 48)
// unreadable header; 0 when the image is no 1995 image.
ZELCOMMON_API int ppt_load_block_access(const char* path, Cp_blk_access* access);
ZELCOMMON_API unsigned char ppt_good_block(const Cp_blk_access* access, int block_row, int block_col);

// ---- blocks, rows and pixels --------------------------------------------------------------------
// Buffers of pixels hold a block's block_height x block_width pixels, nbands samples each; stored
// buffers hold a block as the file does (the 1994 tile with its margins). Fill value 128 (0x8000 for
// 16-bit buffers of 16-bit images). 8-bit buffers show 16-bit images by the upper byte of each sample;
// 16-bit buffers take 8-bit samples as they are. Writing an 8-bit buffer into a 16-bit image, or a
// 16-bit buffer into an 8-bit image, is 44.

// By generation: 1994 (mode 0 pixels, 1 the stored tile) or 1995 (mode unused); 44 for another version.
ZELCOMMON_API int ppt_read_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                 unsigned char* buffer, int mode);
ZELCOMMON_API int ppt_read_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                 uint16_t* buffer, int mode);
ZELCOMMON_API int ppt_write_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                  const unsigned char* buffer, int mode);
ZELCOMMON_API int ppt_write_block(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                  const uint16_t* buffer, int mode);
// 1; 0 outside the grid (buffer at the fill value); 40 short read ("LOAD FAILED R%d C%d.").
ZELCOMMON_API int ppt_read_block95(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                   unsigned char* buffer);
ZELCOMMON_API int ppt_read_block95(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                   uint16_t* buffer);
// 1; 0 outside; 41 short write ("WRITE FAILED R%d C%d."); 44.
ZELCOMMON_API int ppt_write_block95(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                    const unsigned char* buffer);
ZELCOMMON_API int ppt_write_block95(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                    const uint16_t* buffer);
// mode 0: 500 x 500 pixels; mode 1: the stored 512 x 512 tile. 1, 0, 40 or 41, 51.
ZELCOMMON_API int ppt_read_block94(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                   unsigned char* buffer, int mode);
ZELCOMMON_API int ppt_write_block94(FILE* stream, const Cp_blk_access* access, int block_row, int block_col,
                                    const unsigned char* buffer, int mode);
// One row of a block (block_row_bytes samples): 1; 0 outside; 40.
ZELCOMMON_API int ppt_read_block_row(FILE* stream, const Cp_blk_access* access, int block_row, int block_col, int row,
                                     unsigned char* buffer);
// A whole stored row, block_cols * block_row_bytes samples: 1; 0 outside; 40 after a short piece
// (the rest read, the short piece at 128).
ZELCOMMON_API int ppt_read_image_row(FILE* stream, const Cp_blk_access* access, int image_row, unsigned char* buffer);

// The file offset of a pixel.
ZELCOMMON_API int64_t ppt_skip_to_pixel(int column, int row, const Cp_blk_access* access);
// A pixel's samples (band 0 only for one band): 1; 2 outside 0 <= column < ncols, 0 <= row < nrows; 40.
ZELCOMMON_API int ppt_read_single_pixel(FILE* stream, int column, int row, const Cp_blk_access* access,
                                        unsigned char* band0, unsigned char* band1, unsigned char* band2);
ZELCOMMON_API int ppt_read_single_pixel(FILE* stream, int column, int row, const Cp_blk_access* access, uint16_t* band0,
                                        uint16_t* band1, uint16_t* band2);
// The same, opening the file for the one read: 0 when it cannot be opened.
ZELCOMMON_API int ppt_load_single_pixel(const char* path, int column, int row, const Cp_blk_access* access,
                                        unsigned char* band0, unsigned char* band1, unsigned char* band2);

// ---- block geometry (Cp_int2: x column, y row) --------------------------------------------------

// 1 with the block and the place inside it; 0 outside ncols x nrows.
ZELCOMMON_API int ppt_image_loc_block(const Cp_int2* location, Cp_int2* block, Cp_int2* inside,
                                      const Cp_blk_access* access);
ZELCOMMON_API Cp_int2 ppt_image_loc_block2(const Cp_int2* location, const Cp_blk_access* access);
// The block's map rectangle; 1 when the block lies in the grid, else 0 (filled anyway).
ZELCOMMON_API int ppt_block_image_area(const Cp_blk_access* access, const Cp_int2* block, Cp_dbl2* lower_left,
                                       Cp_dbl2* upper_right);
// First and last pixel of the block; 1.
ZELCOMMON_API int ppt_block_image_rectangle(const Cp_blk_access* access, const Cp_int2* block, Cp_int2* first,
                                            Cp_int2* last);
ZELCOMMON_API void PptImageSizeToBlockSize(const PPT_IMAGE_Head* head, int* block_cols, int* block_rows);
ZELCOMMON_API void PptImageLocToBlockLoc(int column, int row, int* block_col, int* block_row, int* col_in_block,
                                         int* row_in_block, int version);
ZELCOMMON_API void PptImageColsToBlockCols(int count, int* block_index, int* inside_index, int block_size);
ZELCOMMON_API void PptImageRowsToBlockRows(int count, int* block_index, int* inside_index, int block_size);

// ---- caller buffers -----------------------------------------------------------------------------

ZELCOMMON_API void ppt_init_image_buffer(unsigned char* buffer, int64_t length);
ZELCOMMON_API void ppt_init_image_buffer2(unsigned char** rows, int nrows, int row_length);
ZELCOMMON_API void clear_out_buff(int nrows, int ncols, unsigned char** rows, unsigned char value);
ZELCOMMON_API void clear_out_buff(int nrows, int ncols, unsigned char** rows);  // value 2
// direction nonzero: interleave the bands into the buffer; zero: split the buffer into the bands.
ZELCOMMON_API void pp_divide_color_buffer(unsigned char* interleaved, unsigned char* band0, unsigned char* band1,
                                          unsigned char* band2, int64_t count, int direction);
// direction 1: consecutive rows of the buffer (row_length pixels of bytes_per_pixel) into the rows;
// 2: the reverse.
ZELCOMMON_API void ppt_conv_1d_2d_img(unsigned char* buffer, unsigned char** rows, int row_length, int nrows,
                                      int bytes_per_pixel, int direction);
// One band as above; three bands: direction 1 splits the interleaved buffer into the planes, 2
// interleaves them.
ZELCOMMON_API void ppt_conv_1d_2d_img2(unsigned char* buffer, unsigned char** band0, unsigned char** band1,
                                       unsigned char** band2, int row_length, int nrows, int bands, int direction);

// ---- rectangles and whole images ----------------------------------------------------------------
// Planes are row pointers (band 0, and bands 1 and 2 for a 3-band image). Blocks that cannot be read
// leave their pixels at the fill value; their count goes to *unreadable when it is given.

// The rectangle of rows x cols pixels from (first_row, first_col): pixels outside the image stay 128.
// 1; 2 when it lies wholly outside or has no size; 51. With progress_flag, progress runs over the
// blocks read.
ZELCOMMON_API int ppt_read_clip_buffer(FILE* stream, const Cp_blk_access* access, int first_row, int first_col,
                                       int rows, int cols, unsigned char** band0, unsigned char** band1,
                                       unsigned char** band2, int progress_flag, ZelProgress* progress,
                                       int* unreadable = nullptr);
ZELCOMMON_API int ppt_read_clip_buffer(FILE* stream, const Cp_blk_access* access, int first_row, int first_col,
                                       int rows, int cols, uint16_t** band0, uint16_t** band1, uint16_t** band2,
                                       int progress_flag, ZelProgress* progress, int* unreadable = nullptr);
// The picture (original_nrows x original_ncols) into the planes (one band: band 0 only): 1, 51.
ZELCOMMON_API int ppt_read_total_image(FILE* stream, const Cp_blk_access* access, unsigned char** band0,
                                       unsigned char** band1, unsigned char** band2, int progress_flag,
                                       ZelProgress* progress, int* unreadable = nullptr);
// block_rows x block_cols blocks side by side into one interleaved buffer of (block_cols * block_width)
// x (block_rows * block_height) pixels; blocks outside the grid stay 128. 1, 51.
ZELCOMMON_API int ppt_read_clip_block_image(FILE* stream, const Cp_blk_access* access, int first_block_row,
                                            int first_block_col, int block_rows, int block_cols, unsigned char* buffer,
                                            int* unreadable = nullptr);

// ---- index images -------------------------------------------------------------------------------

// index size^2 * nbands bytes (free with std::free); null when out of memory or the version is unknown.
ZELCOMMON_API unsigned char* ppt_index_alloc(const PPT_IMAGE_Head* head);
// The raster of an open index file into a buffer of capacity bytes: 1; 48 when it does not fit;
// 51; 85 when the header cannot be read; 40 short.
ZELCOMMON_API int ppt_read_index(FILE* stream, unsigned char* buffer, int64_t capacity);
// The raster into planes of rows x width (bands must be the file's nbands): 1; 48; 51; 85; 40.
ZELCOMMON_API int ppt_read_index2(FILE* stream, unsigned char** band0, unsigned char** band1, unsigned char** band2,
                                  int bands, int width, int rows);
// Writes (or replaces whole) an index file: the header as given and size * size * nbands bytes:
// 1; 42; 41.
ZELCOMMON_API int ppt_write_index(const char* path, PPT_IMAGE_Head* head, const unsigned char* raster, int size);
// Makes the index of a 1995 image: 1; 0 not a 1995 image (or, with only the image path, an extension
// other than ".pp2"/".ppt"); 42; 43; 41; 51; 85. Unreadable blocks leave their index pixels at 128
// and are counted in *unreadable.
ZELCOMMON_API int ppt_create_index(const char* index_path, const char* image_path, ZelProgress* progress,
                                   int* unreadable = nullptr);
ZELCOMMON_API int ppt_create_index(const char* image_path, ZelProgress* progress, int* unreadable = nullptr);
// 0 for another extension; 2 when the index exists and force is 0; else ppt_create_index.
ZELCOMMON_API int ppt_set_index(const char* image_path, int force, ZelProgress* progress, int* unreadable = nullptr);

// The index raster of a 1995 image filled from its pixels as they pass, so that work which reads
// or writes every block (an import, the pyramid) need not read the image again: the raster and the
// file ppt_create_index makes.
class ZELCOMMON_API Cp_index_sampler {
public:
    // For the image of this access record: 1; 44 for another version; 51.
    int set(const Cp_blk_access* access);
    // The index pixels that sample row row_in_block of block (block_row, block_col), from that
    // row's block_width pixels (nbands bytes each, as ppt_read_block shows them). Rows of distinct
    // blocks may be added from several threads at once.
    void add_row(int block_row, int block_col, int row_in_block, const unsigned char* row_pixels);
    // The same for each row of a block of pixels as ppt_read_block gives it.
    void add_block(int block_row, int block_col, const unsigned char* block);
    // Whether a row of the picture gives index pixels; whether any pixel of a block does.
    bool samples_row(int image_row) const;
    bool samples_block(int block_row, int block_col) const;
    // The index file of the image with this header (version 2022, 8 bits) holding the raster
    // (replaced whole): 1; 43; 41.
    int write(const char* index_path, const Cp_ppt_head* image_head) const;
    const unsigned char* raster() const { return raster_.data(); }

private:
    // The first index position that samples a block along a side, or size_ when none does.
    int64_t first_sample(int64_t first, int64_t block_size, int64_t original) const;

    std::vector<unsigned char> raster_;  // size x size pixels of nbands bytes, 128 where nothing samples
    int64_t scale_ = 1;                  // image pixels per index pixel
    int size_ = 0, nbands_ = 1, block_width_ = 0, block_height_ = 0, original_ncols_ = 0, original_nrows_ = 0;
};

// ---- disk space ---------------------------------------------------------------------------------

// As Cp_ppt_head::chk_disk_space with an allowance of 4 bytes in place of 368.
ZELCOMMON_API int64_t ppt_chk_disk_space(const PPT_IMAGE_Head* head, const char* path);

// Zoomed reads, the compressed pyramid, patch images and statistics.
#include "zelcommon/tiled_patch.h"
#include "zelcommon/tiled_pyramid.h"
#include "zelcommon/tiled_zoom.h"
