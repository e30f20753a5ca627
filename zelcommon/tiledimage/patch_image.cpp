// Patch images: their tagged header, whole-buffer, plane and row I/O, and cutting one out of a
// tiled image.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/language.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/replacing_file.h"

using internal::TaggedFile;

namespace {

// Tag numbers as stored in the file. The writer puts kNrows before kNcols, but the reader switches
// on the tag, so it does not depend on that order.
enum Tag : int32_t {
    kNcols = 10000,
    kNrows = 10001,
    kUlmapX = 10002,
    kUlmapY = 10003,
    kDimX = 10004,
    kDimY = 10005,
    kNbands = 10006,
    kDropped = 10007,
};

// Pixels a patch of this header holds, or -1 when its sizes or bands are impossible.
int64_t patch_samples(const PPT_PATCH_Head& h)
{
    // Every later size calculation relies on this test: both sizes at least 1 and one or three
    // bands. A header with nbands 2 gives -1, which callers turn into ZEL_MALFORMED.
    if (h.nrows <= 0 || h.ncols <= 0 || (h.nbands != 1 && h.nbands != 3)) return -1;
    return int64_t{h.nrows} * h.ncols * h.nbands;
}

// Bytes of one band, at one byte a sample. The sizes are cast without a test, so patch_samples
// must have accepted the header first.
size_t plane_bytes(const PPT_PATCH_Head& h) { return static_cast<size_t>(h.nrows) * static_cast<size_t>(h.ncols); }

// Seeks before each transfer, so calls may come in any order, and reads and writes may alternate
// on one stream, which C allows only with a positioning call or flush between them. A short write
// counts as failure.
bool write_at(FILE* stream, int64_t offset, const void* bytes, size_t n)
{
    return fseeko(stream, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, stream) == n;
}

bool read_at(FILE* stream, int64_t offset, void* bytes, size_t n)
{
    return fseeko(stream, offset, SEEK_SET) == 0 && std::fread(bytes, 1, n, stream) == n;
}

// Bands lie whole, one after another, each row by row. In a patch of 2 rows, 3 columns and 3
// bands, band 2 row 1 starts (2 * 2 + 1) * 3 = 15 bytes after data_offset.
int64_t band_offset(const PPT_PATCH_Head& h, int band, int row)
{
    return h.data_offset + (int64_t{band} * h.nrows + row) * h.ncols;
}

}  // namespace

// Must run before any pixel is written to a new file: it sets data_offset, on which the buffer and
// row writers base their positions. An impossible header is refused before a byte goes out.
int ppt_write_patch_head(FILE* stream, PPT_PATCH_Head* h)
{
    if (patch_samples(*h) < 0) return ZEL_MALFORMED;
    TaggedFile f(stream, zelsupport::ByteOrder::little);
    if (f.write_header(ZEL_FILEID_PATCH_IMAGE) != ZEL_OK) return ZEL_WRITE_FAILED;
    f.record(kNrows, int32_t{h->nrows});
    f.record(kNcols, int32_t{h->ncols});
    f.record(kUlmapX, h->ulmap_x);
    f.record(kUlmapY, h->ulmap_y);
    f.record(kDimX, h->dim_x);
    f.record(kDimY, h->dim_y);
    f.record(kNbands, int32_t{h->nbands});
    f.write_tag(internal::kEndTag);
    if (!f.ok()) return ZEL_WRITE_FAILED;
    const off_t end = ftello(stream);
    if (end < 0) return ZEL_WRITE_FAILED;
    // The stream now stands just past the end tag, which is where the first pixel goes.
    h->data_offset = static_cast<int>(end);
    return ZEL_OK;
}

int PptReadPatchHead(FILE* stream, PPT_PATCH_Head* h)
{
    // Clearing first means that a record absent from the file leaves the cleared value, not one
    // from an earlier use of h.
    PptClearPatchHead(h);
    TaggedFile f(stream, zelsupport::ByteOrder::little);
    int rc = f.read_header(ZEL_FILEID_PATCH_IMAGE);
    if (rc != ZEL_OK) return rc;
    rc = internal::read_records(f, {ZEL_FILEID_PATCH_IMAGE}, [&](TaggedFile& file, int32_t tag) {
        // The value of a kDropped record is read only to get past it; nothing keeps it.
        int32_t dropped;
        switch (tag) {
            case kNrows:
                return file.read(h->nrows);
            case kNcols:
                return file.read(h->ncols);
            case kUlmapX:
                return file.read(h->ulmap_x);
            case kUlmapY:
                return file.read(h->ulmap_y);
            case kDimX:
                return file.read(h->dim_x);
            case kDimY:
                return file.read(h->dim_y);
            case kNbands:
                return file.read(h->nbands);
            case kDropped:
                return file.read(dropped);
            default:
                // A tag not listed here makes the whole header read fail instead of being skipped.
                return false;
        }
    });
    if (rc != ZEL_OK) return rc;
    const off_t end = ftello(stream);
    if (end < 0) return ZEL_READ_FAILED;
    h->data_offset = static_cast<int>(end);
    // Sizes are checked against the file before anyone allocates for them.
    const int64_t samples = patch_samples(*h);
    struct stat st;
    // The size test applies only to regular files; for a pipe, or when fstat fails, a short file
    // shows up later as a failed pixel read. A 4 x 4 one-band header with 12 bytes after it fails,
    // since 16 are needed, while extra bytes after the pixels are accepted.
    if (samples < 0 || (::fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode) && end + samples > st.st_size))
        return ZEL_MALFORMED;
    return ZEL_OK;
}

int PptClearPatchHead(PPT_PATCH_Head* h)
{
    *h = PPT_PATCH_Head{};
    return ZEL_OK;
}

int PptDispPatchHead(const PPT_PATCH_Head* h)
{
    std::fprintf(stderr, "--------- PATCH IMAGE_HEAD ----------------------\n");
    std::fprintf(stderr, "NCOLS,NROWS ( %d %d ) nbands %d\n", h->ncols, h->nrows, h->nbands);
    std::fprintf(stderr, "ulmap( %f %f ) dim( %f,%f ) \n", h->ulmap_x, h->ulmap_y, h->dim_x, h->dim_y);
    std::fprintf(stderr, "--------- PATCH IMAGE_HEAD END--------------------\n");
    return ZEL_OK;
}

// Makes a patch header covering the whole image. It always has one band, whatever the image has,
// so a caller wanting three must set nbands afterwards. data_offset is not taken from the image;
// ppt_write_patch_head sets it.
int PptTrancePatchHead(const PPT_IMAGE_Head* image, PPT_PATCH_Head* patch)
{
    PptClearPatchHead(patch);
    patch->nrows = image->nrows;
    patch->ncols = image->ncols;
    patch->nbands = 1;
    patch->ulmap_x = image->ulmap_x;
    patch->ulmap_y = image->ulmap_y;
    patch->dim_x = image->dim_x;
    patch->dim_y = image->dim_y;
    return ZEL_OK;
}

// The other direction: sizes, bands and map position come from the patch, and what a patch does
// not carry is reset so that nothing of the image's former contents remains.
int PptTrancePatchHeadPpt(PPT_IMAGE_Head* image, const PPT_PATCH_Head* patch)
{
    image->nrows = patch->nrows;
    image->ncols = patch->ncols;
    image->nbands = patch->nbands;
    image->ulmap_x = patch->ulmap_x;
    image->ulmap_y = patch->ulmap_y;
    image->dim_x = patch->dim_x;
    image->dim_y = patch->dim_y;
    // affin may be null. Otherwise its two rows of three are unset; k = 4, for example, is
    // affin[1][1].
    if (image->affin)
        for (int k = 0; k < 6; ++k) image->affin[k / 3][k % 3] = ZEL_UNSET;
    std::memset(image->camera, 0, sizeof image->camera);
    std::memset(image->exposure, 0, sizeof image->exposure);
    std::memset(image->digitized, 0, sizeof image->digitized);
    image->rectified = 0;
    image->index_loc = 0;
    return ZEL_OK;
}

// Takes pixels interleaved (three bytes a pixel when there are three bands) and stores them band
// by band. h must already have its data_offset from ppt_write_patch_head or a header read.
int ppt_write_patch_buff(FILE* stream, const unsigned char* buffer, const PPT_PATCH_Head* h)
{
    if (patch_samples(*h) < 0) return ZEL_MALFORMED;
    const size_t n = plane_bytes(*h);
    if (h->nbands == 1) {
        if (!write_at(stream, h->data_offset, buffer, n)) {
            std::fputs("パッチ画像 書き込み失敗\n", stderr);
            return ZEL_WRITE_FAILED;
        }
        // Buffered bytes may not have reached the file yet, so a full disk can first show here.
        return std::fflush(stream) == 0 ? ZEL_OK : ZEL_WRITE_FAILED;
    }
    std::vector<unsigned char> plane;
    try {
        // Scratch for a single band, reused for all three.
        plane.resize(n);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    for (int b = 0; b < 3; ++b) {
        // Picks one band out of the interleaved pixels: pixel 4 of band 2 comes from buffer[14].
        for (size_t i = 0; i < n; ++i) plane[i] = buffer[i * 3 + b];
        if (!write_at(stream, band_offset(*h, b, 0), plane.data(), n)) return ZEL_WRITE_FAILED;
    }
    return std::fflush(stream) == 0 ? ZEL_OK : ZEL_WRITE_FAILED;
}

// Reads the header itself and fills h, then gives the pixels interleaved, the reverse of
// ppt_write_patch_buff. When a later band fails to read, the bands before it are already in the
// buffer.
int ppt_read_patch_buff(FILE* stream, unsigned char* buffer, size_t capacity, PPT_PATCH_Head* h)
{
    int rc = PptReadPatchHead(stream, h);
    if (rc != ZEL_OK) return rc;
    const size_t n = plane_bytes(*h);
    // Capacity counts the samples of all bands: a 2 x 3 patch with three bands needs 18. The cast
    // is sound because the header read has already refused negative counts.
    if (static_cast<uint64_t>(patch_samples(*h)) > capacity) return ZEL_MALFORMED;
    if (h->nbands == 1) return read_at(stream, h->data_offset, buffer, n) ? ZEL_OK : ZEL_READ_FAILED;
    std::vector<unsigned char> plane;
    try {
        plane.resize(n);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    for (int b = 0; b < 3; ++b) {
        if (!read_at(stream, band_offset(*h, b, 0), plane.data(), n)) return ZEL_READ_FAILED;
        for (size_t i = 0; i < n; ++i) buffer[i * 3 + b] = plane[i];
    }
    return ZEL_OK;
}

// Takes each band as an array of row pointers. band1 and band2 are dereferenced only for three
// bands, so they may be null for one.
int ppt_write_patch_buff2(FILE* stream, const PPT_PATCH_Head* h, unsigned char** band0, unsigned char** band1,
                          unsigned char** band2)
{
    if (patch_samples(*h) < 0) return ZEL_MALFORMED;
    unsigned char** bands[3] = {band0, band1, band2};
    for (int r = 0; r < h->nrows; ++r) {
        int rc = ppt_write_patch_row(stream, h, r, band0[r], h->nbands == 3 ? bands[1][r] : nullptr,
                                     h->nbands == 3 ? bands[2][r] : nullptr);
        if (rc != ZEL_OK) return rc;
    }
    return std::fflush(stream) == 0 ? ZEL_OK : ZEL_WRITE_FAILED;
}

// On entry h states the room behind the row pointers; on return it holds the file's header.
int ppt_read_patch_buff2(FILE* stream, PPT_PATCH_Head* h, unsigned char** band0, unsigned char** band1,
                         unsigned char** band2)
{
    // Kept aside because the header read overwrites h.
    const PPT_PATCH_Head room = *h;
    int rc = PptReadPatchHead(stream, h);
    if (rc != ZEL_OK) return rc;
    // A smaller patch fits into larger room, and a one-band file into three-band room, where band1
    // and band2 stay untouched. Nothing is written to the rows before this test passes.
    if (h->nrows > room.nrows || h->ncols > room.ncols || (h->nbands == 3 && (room.nbands != 3 || !band1 || !band2)))
        return ZEL_MALFORMED;
    for (int r = 0; r < h->nrows; ++r) {
        rc = ppt_read_patch_row(stream, h, r, band0[r], h->nbands == 3 ? band1[r] : nullptr,
                                h->nbands == 3 ? band2[r] : nullptr);
        if (rc != ZEL_OK) return rc;
    }
    return ZEL_OK;
}

// Writes one row of each band at its own place, so rows may come in any order. It does not flush;
// ppt_write_patch_buff2 does that once after its last row.
int ppt_write_patch_row(FILE* stream, const PPT_PATCH_Head* h, int row, const unsigned char* band0,
                        const unsigned char* band1, const unsigned char* band2)
{
    if (patch_samples(*h) < 0 || row < 0 || row >= h->nrows) return ZEL_MALFORMED;
    const unsigned char* bands[3] = {band0, band1, band2};
    for (int b = 0; b < h->nbands; ++b)
        if (!write_at(stream, band_offset(*h, b, row), bands[b], static_cast<size_t>(h->ncols)))
            return ZEL_WRITE_FAILED;
    return ZEL_OK;
}

// Needs a header already filled by a header read, for data_offset and the sizes. Only the first
// nbands pointers are used.
int ppt_read_patch_row(FILE* stream, const PPT_PATCH_Head* h, int row, unsigned char* band0, unsigned char* band1,
                       unsigned char* band2)
{
    if (patch_samples(*h) < 0 || row < 0 || row >= h->nrows) return ZEL_MALFORMED;
    unsigned char* bands[3] = {band0, band1, band2};
    for (int b = 0; b < h->nbands; ++b)
        if (!read_at(stream, band_offset(*h, b, row), bands[b], static_cast<size_t>(h->ncols))) return ZEL_READ_FAILED;
    return ZEL_OK;
}

int ppt_clip_make_patch(const char* patch_path, const char* image_path, int first_col, int first_row, int cols,
                        int rows)
{
    if (cols <= 0 || rows <= 0) return ZEL_MALFORMED;
    std::unique_ptr<FILE, int (*)(FILE*)> image(std::fopen(image_path, "rb"), std::fclose);
    if (!image) return PPT_HEAD_OPEN_FAILED;
    Cp_ppt_head head;
    Cp_blk_access access;
    int rc = head.read(image.get());
    if (rc == ZEL_OK) rc = access.set(&head);
    // Copied out before the header is released; if the read failed, the return below comes before
    // any use of these values.
    const int nbands = head.nbands;
    PPT_PATCH_Head patch{};
    patch.nrows = rows;
    patch.ncols = cols;
    patch.nbands = nbands;
    patch.dim_x = head.dim_x;
    patch.dim_y = head.dim_y;
    // The centre of the patch's first pixel.
    patch.ulmap_x = static_cast<float>(double{head.ulmap_x} + static_cast<double>(first_col) * head.dim_x);
    // Map y falls as rows go down, hence the minus: row 250 at dim_y 0.5 lies 125 below the
    // image's first row.
    patch.ulmap_y = static_cast<float>(double{head.ulmap_y} - static_cast<double>(first_row) * head.dim_y);
    // Released ahead of the rc test so that the failing path frees it too.
    head.release();
    if (rc != ZEL_OK) return rc;

    std::vector<unsigned char> planes;
    std::vector<unsigned char*> row_ptrs;
    try {
        planes.resize(plane_bytes(patch) * static_cast<size_t>(nbands));
        // Always room for three bands of row pointers; with one band only the first third is
        // filled and handed on.
        row_ptrs.resize(static_cast<size_t>(rows) * 3);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    for (int b = 0; b < nbands; ++b)
        for (int r = 0; r < rows; ++r)
            row_ptrs[static_cast<size_t>(b) * rows + r] = planes.data() + band_offset(patch, b, r) - patch.data_offset;
    unsigned char** band[3] = {row_ptrs.data(), nbands == 3 ? row_ptrs.data() + rows : nullptr,
                               nbands == 3 ? row_ptrs.data() + 2 * static_cast<size_t>(rows) : nullptr};
    // Row comes before column here, the reverse of this function's own parameters.
    rc = ppt_read_clip_buffer(image.get(), &access, first_row, first_col, rows, cols, band[0], band[1], band[2], 0,
                              nullptr);
    if (rc != ZEL_OK) {
        std::fprintf(stderr, "ppt_read_clip_image FAILED.\a\n");
        return rc;
    }
    zelsupport::ReplacingFile out(patch_path);
    if (!out.stream()) return PPT_HEAD_OPEN_FAILED;
    // Sets patch.data_offset, which the write of the planes needs.
    rc = ppt_write_patch_head(out.stream(), &patch);
    // The planes are the file's layout already.
    if (rc == ZEL_OK && !write_at(out.stream(), patch.data_offset, planes.data(), planes.size())) rc = ZEL_WRITE_FAILED;
    // Reached only when header and planes were both written, so a failed write is never committed.
    if (rc == ZEL_OK && !out.commit()) rc = ZEL_WRITE_FAILED;
    if (rc != ZEL_OK) std::fprintf(stderr, "ppt_write_patch_buff FAILED.\a\n");
    return rc;
}
