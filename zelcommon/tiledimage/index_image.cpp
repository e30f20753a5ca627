// Index images: the overview raster beside an image, its files and its creation.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "tiledimage/positioned_io.h"
#include "tiledimage/sample_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/replacing_file.h"

namespace {

// Closes without testing for null, so it may only be set up once the open has succeeded.
struct StreamCloser {
    FILE* stream;
    ~StreamCloser() { std::fclose(stream); }
};

// Holds a reference: it must be declared after its header, so that it is destroyed first.
struct HeadReleaser {
    Cp_ppt_head& head;
    ~HeadReleaser() { head.release(); }
};

// A version without an index size gives -1, which callers must test for before allocating or
// reading. Three bands of 320 x 320 need 307200 bytes.
int64_t index_raster_bytes(const PPT_IMAGE_Head& h)
{
    int64_t size = ppt_index_size(h.version);
    return size > 0 ? size * size * h.nbands : -1;
}

// Reads the header of an open index file and its raster into buffer (capacity bytes); the raster's
// side and bands go to *size and *nbands.
int read_index_raster(FILE* stream, unsigned char* buffer, int64_t capacity, int* size, int* nbands)
{
    Cp_ppt_head h;
    int rc = h.alloc(0);
    if (rc != ZEL_OK) return ZEL_NO_MEMORY;
    rc = h.read(stream);
    // Released before the result is checked, so that the returns below need no cleanup. The
    // version, band count and index position are still read afterwards.
    h.release();
    if (rc != ZEL_OK) return rc == ZEL_NO_MEMORY ? rc : PPT_HEAD_UNREADABLE;
    const int64_t bytes = index_raster_bytes(h);
    // The size is checked before the raster is read, so a buffer that is too small is not written
    // to.
    if (bytes < 0 || capacity < bytes) return ZEL_MALFORMED;
    if (!internal::ppt::read_exact_at(stream, buffer, static_cast<size_t>(bytes), h.index_loc)) {
        std::fputs("インデックス画像 読み込み失敗 \n", stderr);
        return ZEL_READ_FAILED;
    }
    *size = ppt_index_size(h.version);
    *nbands = h.nbands;
    return ZEL_OK;
}

// The index raster of an image from the image rows it samples, one read per sampled row and block.
int sample_index(FILE* stream, const Cp_blk_access& a, Cp_index_sampler& sampler, ZelProgress* progress,
                 int* unreadable)
{
    const size_t piece = static_cast<size_t>(a.block_row_bytes);
    unsigned char* row_samples = internal::ppt::scratch(piece, 1);
    if (!row_samples) return ZEL_NO_MEMORY;
    int failures = 0;
    // Positions count blocks, although they advance one block row at a time: with 4 x 2 blocks the
    // range is 0 to 7 and the positions reported are 3 and 7.
    if (progress) progress->SetRange(0, a.block_cols * a.block_rows - 1);
    for (int br = 0; br < a.block_rows; ++br) {
        // Remembers which blocks of this block row have already failed, so that a block with
        // several unreadable rows is reported and counted once.
        std::vector<char> failed(static_cast<size_t>(a.block_cols), 0);
        for (int in_row = 0; in_row < a.block_height; ++in_row) {
            if (!sampler.samples_row(br * a.block_height + in_row)) continue;
            for (int bc = 0; bc < a.block_cols; ++bc) {
                if (!sampler.samples_block(br, bc)) continue;
                // The row's start within the block is held in pixels and has to be scaled by the
                // sample size, as 16-bit samples take two bytes in the file.
                const int64_t offset = a.block_offset[br][bc] + int64_t{a.pixel_offset[in_row][0]} * a.sample_bytes;
                // A row that fails is not passed to the sampler, so its index pixels keep the fill
                // value that set() gave them.
                if (internal::ppt::read_samples(stream, a, offset, piece, row_samples, PPT_FILL)) {
                    sampler.add_row(br, bc, in_row, row_samples);
                } else if (!failed[bc]) {
                    failed[bc] = 1;
                    ++failures;
                    std::printf("\aブロック読み込み失敗 %d %d.\n", br, bc);
                }
            }
        }
        if (progress) progress->SetPos((br + 1) * a.block_cols - 1);
    }
    // Unreadable blocks do not fail the call; the count is the caller's sign that the index is
    // incomplete.
    if (unreadable) *unreadable = failures;
    return ZEL_OK;
}

}  // namespace

// The caller owns the buffer and frees it with std::free. Its contents are uninitialised, and null
// means either an unknown version or no memory.
unsigned char* ppt_index_alloc(const PPT_IMAGE_Head* head)
{
    int64_t bytes = index_raster_bytes(*head);
    if (bytes <= 0) return nullptr;
    return static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
}

int ppt_read_index(FILE* stream, unsigned char* buffer, int64_t capacity)
{
    int size, nbands;
    return read_index_raster(stream, buffer, capacity, &size, &nbands);
}

// Splits the index into separate band planes given as row pointers. Only the overlap of the
// caller's area and the raster is copied: 200 rows of width 400 from a 320-pixel index receive 200
// rows of 320 pixels, and the rest is left as it was.
int ppt_read_index2(FILE* stream, unsigned char** band0, unsigned char** band1, unsigned char** band2, int bands,
                    int width, int rows)
{
    const int64_t largest = int64_t{PPT_INDEX_SIZE_1995} * PPT_INDEX_SIZE_1995 * 3;
    std::vector<unsigned char> raster;
    try {
        raster.resize(static_cast<size_t>(largest));
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    int size = 0, nbands = 0;
    int rc = read_index_raster(stream, raster.data(), largest, &size, &nbands);
    if (rc != ZEL_OK) return rc;
    // The band count must match the file's, because with three bands the second and third planes
    // are written to as well.
    if (bands != nbands) return ZEL_MALFORMED;
    const int copy_rows = std::min(rows, size), copy_cols = std::min(width, size);
    for (int r = 0; r < copy_rows; ++r) {
        // The source stride is the full index width, even when fewer columns are copied.
        unsigned char* src = raster.data() + static_cast<size_t>(r) * size * nbands;
        if (nbands == 1)
            std::memcpy(band0[r], src, static_cast<size_t>(std::max(copy_cols, 0)));
        else
            pp_divide_color_buffer(src, band0[r], band1[r], band2[r], copy_cols, 0);
    }
    return ZEL_OK;
}

// Writes the header as given, so the caller must already have set the version and bit depth of an
// index; Cp_index_sampler::write sets them itself. The size is the side of the square raster, and
// a negative one counts as 0.
int ppt_write_index(const char* path, PPT_IMAGE_Head* head, const unsigned char* raster, int size)
{
    zelsupport::ReplacingFile out(path);
    if (!out.stream()) return ZEL_CANNOT_OPEN;
    int rc = ppt_write_image_head(out.stream(), head);
    if (rc != ZEL_OK) return rc;
    const size_t bytes = static_cast<size_t>(std::max(size, 0)) * std::max(size, 0) * head->nbands;
    if (std::fwrite(raster, 1, bytes, out.stream()) != bytes) return ZEL_WRITE_FAILED;
    // Reached only after header and raster were written in full; the earlier returns leave without
    // committing.
    return out.commit() ? ZEL_OK : ZEL_WRITE_FAILED;
}

int ppt_create_index(const char* index_path, const char* image_path, ZelProgress* progress, int* unreadable)
{
    // Cleared first, so the count is defined even when the call ends before any block is read.
    if (unreadable) *unreadable = 0;
    FILE* image = std::fopen(image_path, "rb");
    if (!image) {
        std::printf("IMAGE OPEN ERROR %s.\n", image_path);
        return ZEL_CANNOT_OPEN;
    }
    StreamCloser closer{image};
    Cp_ppt_head head;
    if (head.alloc(0) != ZEL_OK) {
        std::printf("MEMORY ALLOCATION ERROR %s.\n", image_path);
        return ZEL_NO_MEMORY;
    }
    HeadReleaser releaser{head};
    if (head.read(image) != ZEL_OK) {
        std::printf("HEADER READ ERROR %s.\n", image_path);
        return PPT_HEAD_UNREADABLE;
    }
    // Other versions are refused with 0, which is neither ZEL_OK nor one of the error codes used
    // above.
    if (head.version != PPT_IMAGE_1995) {
        std::printf("WRONG OR UNKNOWN IMAGE TYPE %s.\a\n", image_path);
        std::printf("EXITING........\n");
        return 0;
    }
    // The index's header is the image's as the file holds it (before the access record pads it).
    Cp_ppt_head stored_head;
    if (stored_head.copy(&head) != ZEL_OK) {
        stored_head.release();
        return ZEL_NO_MEMORY;
    }
    // Set up only after the copy succeeded; the failing path above releases the header by hand.
    HeadReleaser stored_releaser{stored_head};

    std::printf("---> 読み込みバッファーにメモリーを確保.\n");
    Cp_blk_access access;
    Cp_index_sampler sampler;
    // The order matters: the sampler takes its dimensions from the access record, and the short
    // circuit skips it when that record could not be set.
    if (access.set(&head) != ZEL_OK || sampler.set(&access) != ZEL_OK) {
        std::printf("MEMORY ALLOCATION ERROR %s.\n", image_path);
        return ZEL_NO_MEMORY;
    }
    std::printf("---> 読み込みバッファーにメモリーを確保 OK.\n");
    int rc = sample_index(image, access, sampler, progress, unreadable);
    if (rc != ZEL_OK) return rc;
    std::printf("Done!\n");
    return sampler.write(index_path, &stored_head);
}

int ppt_create_index(const char* image_path, ZelProgress* progress, int* unreadable)
{
    char index_path[PPT_NAME_SIZE];
    if (!pp_index_image_name(image_path, index_path)) return 0;
    return ppt_create_index(index_path, image_path, progress, unreadable);
}

// Returns 2 when an index already exists and force is 0. Only the existence of the path is tested,
// not its contents or its age against the image. A name without an image ending gives 0.
int ppt_set_index(const char* image_path, int force, ZelProgress* progress, int* unreadable)
{
    if (unreadable) *unreadable = 0;
    char index_path[PPT_NAME_SIZE];
    if (!pp_index_image_name(image_path, index_path)) return 0;
    struct stat st;
    if (!force && ::stat(index_path, &st) == 0) return 2;
    return ppt_create_index(index_path, image_path, progress, unreadable);
}
