// The block access record: the tables built once from a header, shared by its copies.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "tiledimage/sample_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

// The vectors own the storage, and the two row vectors hold pointers into offsets and pixels. Once
// filled, none of them may be resized, because the access record keeps raw pointers into them. The
// colours stay zero unless the header brings a colour table.
struct ZelBlockTables {
    std::vector<int64_t> offsets;
    std::vector<int64_t*> offset_rows;
    std::vector<int32_t> pixels;
    std::vector<int32_t*> pixel_rows;
    std::vector<int32_t> col_block, col_in_block, row_block, row_in_block;
    std::vector<int32_t> block_row_start, block_col_start;
    unsigned char colours[3][256] = {};
};

namespace {

// Gives for each image position its block and its place inside it: with blocks of 320, position
// 641 falls in block 2 at place 1.
void split_positions(int count, int size, std::vector<int32_t>& block, std::vector<int32_t>& inside)
{
    block.resize(static_cast<size_t>(count));
    inside.resize(static_cast<size_t>(count));
    PptImageColsToBlockCols(count, block.data(), inside.data(), size);
}

// Reads the grid and block sizes from the record, so these must be set before the call.
void fill_tables(ZelBlockTables& t, const Cp_ppt_head& h, const Cp_blk_access& a)
{
    t.offsets.resize(static_cast<size_t>(a.block_rows) * a.block_cols);
    t.offset_rows.resize(static_cast<size_t>(a.block_rows));
    // Row pointers are taken only after the resize, which may move the storage. The size_t cast
    // keeps the product from overflowing an int.
    for (int r = 0; r < a.block_rows; ++r) t.offset_rows[r] = t.offsets.data() + static_cast<size_t>(r) * a.block_cols;
    h.block_head_matrix(a.block_cols, a.block_rows, t.offset_rows.data());

    t.pixels.resize(static_cast<size_t>(a.block_height) * a.block_width);
    t.pixel_rows.resize(static_cast<size_t>(a.block_height));
    for (int i = 0; i < a.block_height; ++i) t.pixel_rows[i] = t.pixels.data() + static_cast<size_t>(i) * a.block_width;
    h.block_pixel_matrix(a.block_width, a.block_height, t.pixel_rows.data());

    split_positions(a.ncols, a.block_width, t.col_block, t.col_in_block);
    split_positions(a.nrows, a.block_height, t.row_block, t.row_in_block);
    t.block_row_start.resize(static_cast<size_t>(a.block_rows));
    for (int r = 0; r < a.block_rows; ++r) t.block_row_start[r] = r * a.block_height;
    t.block_col_start.resize(static_cast<size_t>(a.block_cols));
    for (int c = 0; c < a.block_cols; ++c) t.block_col_start[c] = c * a.block_width;

    if (h.color_table == PPT_COLOR_TABLE && h.red && h.green && h.blue) {
        std::memcpy(t.colours[0], h.red, 256);
        std::memcpy(t.colours[1], h.green, 256);
        std::memcpy(t.colours[2], h.blue, 256);
    }
}

}  // namespace

// Checks the header, takes over its sizes, builds the tables and finally pads the header to whole
// blocks. A header refused by the checks leaves the record as it was; running out of memory leaves
// it empty. In both cases the header keeps its size.
int Cp_blk_access::set(Cp_ppt_head* h)
{
    if (!internal::ppt::is_known_version(h->version)) {
        std::fprintf(stderr, "\aWRONG PPT VERSION %d!\n", h->version);
        return PPT_WRONG_VERSION;
    }
    if (internal::ppt::check_head(*h) != ZEL_OK) return ZEL_MALFORMED;
    // Has to come after the checks and before the first assignment, because it resets the whole
    // record.
    release();

    version = h->version;
    nbands = h->nbands;
    nbits = h->nbits;
    nrows = h->nrows;
    ncols = h->ncols;
    original_nrows = h->original_nrows;
    original_ncols = h->original_ncols;
    block_width = ppt_block_width(version);
    block_height = ppt_block_height(version);

    ulmap_x = h->ulmap_x;
    ulmap_y = h->ulmap_y;
    dim_x = h->dim_x;
    dim_y = h->dim_y;
    block_map_width = dim_x * block_width;
    block_map_height = dim_y * block_height;
    // Moves half a pixel outwards from the upper left position: with dim_x 0.5, ulmap_x 1000.5
    // gives 1000.25. Y grows upwards, hence the plus sign.
    corner_x = ulmap_x - dim_x / 2;
    corner_y = ulmap_y + dim_y / 2;
    h->image_size_to_block_size(&block_cols, &block_rows);

    sample_bytes = internal::ppt::sample_bytes_of(*h);
    // Whatever is not 17 is treated as 16.
    byte_order = h->byte_order == 17 ? 17 : 16;
    block_pixels = block_width * block_height;
    // Counts samples, not bytes on disk: a block of 320 x 320 with three bands has 307200, for 8
    // and 16 bits alike. Buffers are sized by this number in elements of their own type.
    block_bytes = static_cast<uint32_t>(block_pixels) * static_cast<uint32_t>(nbands);
    double_block_bytes = 2 * static_cast<int32_t>(block_bytes);
    block_row_bytes = block_width * nbands;
    // The stored tile of a 1994 image is larger than its pixels: 512 x 512 around 500 x 500. In
    // the other generation the two agree, and only the sample width makes the stored size differ.
    if (internal::ppt::is_1994(version)) {
        stored_block_pixels = PPT_TILE_SIZE_1994 * PPT_TILE_SIZE_1994;
        stored_block_bytes = nbands * stored_block_pixels;
    } else {
        stored_block_pixels = block_pixels;
        stored_block_bytes = static_cast<int32_t>(block_bytes) * sample_bytes;
    }
    // The longer side decides, so the index picture holds the whole image: 641 columns on an index
    // of 320 give a scale of about 2.003.
    index_scale = static_cast<double>(std::max(ncols, nrows)) / ppt_index_size(version);
    index_dim_x = dim_x * index_scale;
    index_dim_y = dim_y * index_scale;
    color_table = h->color_table;

    // Only a failed allocation is caught. The record is emptied then, so no half-built table stays
    // behind.
    try {
        tables_ = std::make_shared<ZelBlockTables>();
        fill_tables(*tables_, *h, *this);
    } catch (const std::bad_alloc&) {
        std::fputs("Failed in Memory Allocation.\n", stderr);
        std::fputs("Exiting........\n", stderr);
        release();
        return ZEL_NO_MEMORY;
    }
    // The raw pointers below lead into the shared tables. A plain copy of the record may use them
    // too, since it copies tables_ as well and so keeps the storage alive.
    ZelBlockTables& t = *tables_;
    block_offset = t.offset_rows.data();
    pixel_offset = t.pixel_rows.data();
    col_block = t.col_block.data();
    col_in_block = t.col_in_block.data();
    row_block = t.row_block.data();
    row_in_block = t.row_in_block.data();
    block_row_start = t.block_row_start.data();
    block_col_start = t.block_col_start.data();
    red = t.colours[0];
    green = t.colours[1];
    blue = t.colours[2];

    // The header now describes whole blocks.
    h->nrows = block_rows * block_height;
    // Comes last because the record and its tables need the picture's real size: 641 columns
    // become 960 here. Setting a second record from the same header would see the padded size.
    h->ncols = block_cols * block_width;
    return ZEL_OK;
}

// Works on a copy, so the padding of the other form does not reach the caller's header. The copy
// is released on failure too; the tables do not depend on it.
int Cp_blk_access::set(const PPT_IMAGE_Head* head)
{
    Cp_ppt_head copy;
    int rc = copy.from_head(head);
    if (rc == ZEL_OK) rc = set(&copy);
    copy.release();
    return rc;
}

void Cp_blk_access::release()
{
    // The tables go when the last record that shares them lets go.
    tables_.reset();
    *this = Cp_blk_access();
}

unsigned char Cp_blk_access::good_block(int r, int c) const
{
    return r >= 0 && r < block_rows && c >= 0 && c < block_cols;
}

void Cp_blk_access::init_buffer(unsigned char* buffer) const
{
    // An 8-bit image starts from 0 here, whereas the ppt_read_block functions fill with PPT_FILL.
    std::memset(buffer, nbits == 16 ? 0x80 : 0, block_bytes);
}

void Cp_blk_access::init_buffer(uint16_t* buffer) const
{
    // The buffer must hold block_bytes elements, which is twice as many bytes.
    std::fill(buffer, buffer + block_bytes, static_cast<uint16_t>(nbits == 16 ? 0x8000 : 0));
}

Cp_int2 Cp_blk_access::image_coo_image_loc(const Cp_dbl2* point) const
{
    return pp_ac_image_coo_image_loc(point, this);
}

// Reads block_bytes samples from the start of the stored block. For a 1994 image these include
// margin samples; ppt_read_block with a mode other than 1 picks out the pixels. Outside the grid
// the result is 0 and the buffer holds just the fill.
int Cp_blk_access::read_block(FILE* stream, int r, int c, unsigned char* buffer) const
{
    init_buffer(buffer);
    if (!good_block(r, c)) return 0;
    unsigned char fill = nbits == 16 ? 0x80 : 0;
    return internal::ppt::read_samples(stream, *this, block_offset[r][c], block_bytes, buffer, fill) ? ZEL_OK
                                                                                                     : ZEL_READ_FAILED;
}

int Cp_blk_access::read_block(FILE* stream, int r, int c, uint16_t* buffer) const
{
    init_buffer(buffer);
    if (!good_block(r, c)) return 0;
    uint16_t fill = nbits == 16 ? 0x8000 : 0;
    return internal::ppt::read_samples(stream, *this, block_offset[r][c], block_bytes, buffer, fill) ? ZEL_OK
                                                                                                     : ZEL_READ_FAILED;
}

int Cp_blk_access::write_block(FILE* stream, int r, int c, const unsigned char* buffer) const
{
    if (!good_block(r, c)) return 0;
    // The buffer's sample width must suit the image, so 8-bit data is not written into a 16-bit
    // file.
    if (!internal::ppt::writable_width(*this, 1)) return ZEL_WRONG_FILE;
    return internal::ppt::write_samples(stream, *this, block_offset[r][c], block_bytes, buffer) ? ZEL_OK
                                                                                                : ZEL_WRITE_FAILED;
}

int Cp_blk_access::write_block(FILE* stream, int r, int c, const uint16_t* buffer) const
{
    if (!good_block(r, c)) return 0;
    if (!internal::ppt::writable_width(*this, 2)) return ZEL_WRONG_FILE;
    return internal::ppt::write_samples(stream, *this, block_offset[r][c], block_bytes, buffer) ? ZEL_OK
                                                                                                : ZEL_WRITE_FAILED;
}

int ppt_set_block_access(Cp_ppt_head* head, Cp_blk_access* access) { return access->set(head); }

int ppt_set_block_access(const PPT_IMAGE_Head* head, Cp_blk_access* access) { return access->set(head); }

void ppt_release_block_access(Cp_blk_access* access) { access->release(); }

// Opens, reads and sets in one go, for images of PPT_IMAGE_1995 only; another version that reads
// well gives 0. Memory, tag and malformed errors keep their codes, and other read errors become
// ZEL_READ_FAILED.
int ppt_load_block_access(const char* path, Cp_blk_access* access)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    Cp_ppt_head h;
    int rc = h.alloc(0);
    if (rc == ZEL_OK) {
        rc = h.read(stream);
        if (rc == ZEL_NO_MEMORY || rc == ZEL_UNKNOWN_TAG || rc == ZEL_MALFORMED)
            ;  // said as it is
        else if (rc != ZEL_OK)
            rc = ZEL_READ_FAILED;
        else if (h.version != PPT_IMAGE_1995)
            rc = 0;
        else
            rc = access->set(&h);
    }
    // Reached on success and failure alike once the file is open. The record has its own tables,
    // so the header can go.
    h.release();
    std::fclose(stream);
    return rc;
}

unsigned char ppt_good_block(const Cp_blk_access* access, int r, int c) { return access->good_block(r, c); }

// Both arrays need room for count entries, and block_size must not be zero.
void PptImageColsToBlockCols(int count, int* block_index, int* inside_index, int block_size)
{
    for (int i = 0; i < count; ++i) {
        block_index[i] = i / block_size;
        inside_index[i] = i % block_size;
    }
}

void PptImageRowsToBlockRows(int count, int* block_index, int* inside_index, int block_size)
{
    PptImageColsToBlockCols(count, block_index, inside_index, block_size);
}
