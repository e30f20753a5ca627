// The header as a tagged file: reading with its checks, writing, and the path-level helpers.
#include <cstdlib>
#include <cstring>

#include "projectfiles/tagged_file_io.h"
#include "tiledimage/positioned_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/replacing_file.h"

using internal::TaggedFile;

namespace {

// These numbers are written into files, so changing one would make headers already stored
// unreadable.
enum Tag : int32_t {
    kNcols = 20000,
    kNrows = 20001,
    kUlmapX = 20002,
    kUlmapY = 20003,
    kDimX = 20004,
    kDimY = 20005,
    kNbands = 20006,
    kAffin = 20007,
    kCamera = 20008,
    kExposure = 20009,
    kDigitized = 20010,
    kRectified = 20011,
    kDropped = 20012,
    kOriginalNcols = 20013,
    kOriginalNrows = 20014,
    kColorTable = 20020,
    kColors = 20021,
    kNbits = 20022,
    kInputPath = 20040,
    kInputMtime = 20041,
    kInputSize = 20042,
};

// Tables that h already has are reused. If one allocation fails, those that succeeded stay in h,
// to be freed by its release. The order red, green, blue must match the one in Cp_ppt_head::write.
bool read_colour_table(TaggedFile& f, Cp_ppt_head& h)
{
    for (unsigned char** table : {&h.red, &h.green, &h.blue})
        if (!*table) *table = static_cast<unsigned char*>(std::calloc(256, 1));
    if (!h.red || !h.green || !h.blue) {
        std::fputs("メモリー・アロケーションに失敗.\n", stderr);
        return f.fail(ZEL_NO_MEMORY);
    }
    return f.read_bytes(h.red, 256) && f.read_bytes(h.green, 256) && f.read_bytes(h.blue, 256);
}

bool read_affin(TaggedFile& f, Cp_ppt_head& h)
{
    // Reading into a local array first keeps h.affin unchanged when the record is cut short.
    double values[6];
    if (!f.read_array(values, 6)) return false;
    if (!h.affin) h.affin = dmatrix(1, 2);
    if (!h.affin) return f.fail(ZEL_NO_MEMORY);
    // The six values are stored row by row: k = 4 goes to affin[1][1]. The matrix therefore needs
    // two rows of three.
    for (int k = 0; k < 6; ++k) h.affin[k / 3][k % 3] = values[k];
    return true;
}

// Stores the value of one record in h. The tag has already been read, so each case must consume
// exactly its own value for the next tag to be found; a false result signals failure to the record
// loop.
bool read_head_record(TaggedFile& f, int32_t tag, Cp_ppt_head& h)
{
    int32_t dropped;
    switch (tag) {
        case kNrows:
            return f.read(h.nrows);
        case kNcols:
            return f.read(h.ncols);
        case kOriginalNrows:
            return f.read(h.original_nrows);
        case kOriginalNcols:
            return f.read(h.original_ncols);
        case kUlmapX:
            return f.read(h.ulmap_x);
        case kUlmapY:
            return f.read(h.ulmap_y);
        case kDimX:
            return f.read(h.dim_x);
        case kDimY:
            return f.read(h.dim_y);
        case kNbands:
            return f.read(h.nbands);
        case kNbits:
            return f.read(h.nbits);
        case kAffin:
            return read_affin(f, h);
        case kCamera:
            return f.read_name(h.camera);
        case kExposure:
            return f.read_name(h.exposure);
        case kDigitized:
            return f.read_name(h.digitized);
        case kRectified:
            return f.read(h.rectified);
        case kDropped:
            // The value is read only to move past it and is then discarded; write does not produce
            // this record.
            return f.read(dropped);
        case kColorTable:
            return f.read(h.color_table);
        case kColors:
            return read_colour_table(f, h);
        case kInputPath:
            return f.read_name(h.input_path);
        case kInputMtime:
            return f.read(h.input_mtime);
        case kInputSize:
            return f.read(h.input_size);
        default:
            std::fprintf(stderr, "UNRECOGNIZED TAG DETECTED IN IMG HEADER %d........\n", tag);
            return false;
    }
}

// The reader on a stream that it may position at will.
int read_head_from(FILE* stream, Cp_ppt_head& h)
{
    TaggedFile f(stream, zelsupport::ByteOrder::little);
    int32_t id = 0;
    int rc = f.read_header(PPT_INDEX_1994, &id);
    // read_header is asked for one version only, so the other known versions come back as
    // ZEL_WRONG_FILE with their id set; those are accepted here.
    if (rc != ZEL_OK && !(rc == ZEL_WRONG_FILE && internal::ppt::is_known_version(id))) return 0;
    h.version = id;
    h.byte_order = f.order() == zelsupport::ByteOrder::big ? 17 : 16;
    // A record that is missing leaves nothing of an earlier header behind.
    h.color_table = 0;
    // -1 marks the original size as not yet seen, so that after the records it can fall back to
    // nrows and ncols.
    h.original_nrows = h.original_ncols = -1;
    h.nbits = 8;
    h.nrows = h.ncols = h.nbands = 0;
    h.input_path[0] = '\0';
    h.input_mtime = h.input_size = -1;
    rc = internal::read_records(f, {id}, [&](TaggedFile& file, int32_t tag) { return read_head_record(file, tag, h); });
    if (rc != ZEL_OK) return rc;
    h.input_path[sizeof h.input_path - 1] = '\0';  // a stored path is a text, whatever the file held
    if (h.original_nrows < 0) h.original_nrows = h.nrows;
    if (h.original_ncols < 0) h.original_ncols = h.ncols;
    // Taken straight after the last record, so index_loc is the position where the header ends.
    h.index_loc = ftello(stream);
    if (h.index_loc < 0) return ZEL_READ_FAILED;
    return internal::ppt::check_head(h);
}

}  // namespace

// Leaves the caller's stream where it stood: a stream with a descriptor is not read directly but
// through a separate reader, which is closed on success and failure alike.
int Cp_ppt_head::read(FILE* stream)
{
    if (!stream) return ZEL_READ_FAILED;
    if (fileno(stream) < 0) {
        // A memory stream: read through it, then put it back where it stood.
        off_t here = ftello(stream);
        int rc = read_head_from(stream, *this);
        // When the starting position could not be obtained there is nothing to go back to.
        if (here >= 0) fseeko(stream, here, SEEK_SET);
        return rc;
    }
    FILE* reader = internal::ppt::open_private_reader(stream);
    if (!reader) return ZEL_NO_MEMORY;
    int rc = read_head_from(reader, *this);
    std::fclose(reader);
    return rc;
}

int Cp_ppt_head::read(const char* path)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    int rc = read(stream);
    std::fclose(stream);
    return rc;
}

// Writes in little-endian order. Results of the single records are not tested as they go; the
// f.ok() check near the end covers them, so it must stay after the last write. Only index_loc and
// byte_order of the object are changed.
int Cp_ppt_head::write(FILE* stream)
{
    if (!stream) return ZEL_WRITE_FAILED;
    TaggedFile f(stream, zelsupport::ByteOrder::little);
    if (f.write_header(version) != ZEL_OK) return ZEL_WRITE_FAILED;
    f.record(kNrows, nrows);
    f.record(kNcols, ncols);
    f.record(kOriginalNrows, original_nrows);
    f.record(kOriginalNcols, original_ncols);
    f.record(kUlmapX, ulmap_x);
    f.record(kUlmapY, ulmap_y);
    f.record(kDimX, dim_x);
    f.record(kDimY, dim_y);
    f.record(kNbands, nbands);
    f.record(kNbits, nbits);
    f.write_tag(kAffin);
    // Without a matrix six ZEL_UNSET values are written, because read_affin expects six numbers
    // after the tag.
    for (int k = 0; k < 6; ++k) f.write(affin ? affin[k / 3][k % 3] : ZEL_UNSET);
    // The && keeps a name from being written when its tag was not.
    f.write_tag(kCamera) && f.write_name(camera);
    f.write_tag(kExposure) && f.write_name(exposure);
    f.write_tag(kDigitized) && f.write_name(digitized);
    f.record(kRectified, rectified);
    f.record(kColorTable, color_table);
    if (color_table == PPT_COLOR_TABLE) {
        // A header that announces a colour table has to carry all three tables, so a missing one
        // makes the write fail.
        if (!red || !green || !blue) return ZEL_WRITE_FAILED;
        f.write_tag(kColors) && f.write_bytes(red, 256) && f.write_bytes(green, 256) && f.write_bytes(blue, 256);
    }
    // The time and size describe the input file and are stored only together with its path. When
    // they are absent, reading leaves both at -1.
    if (input_path[0]) {
        f.write_tag(kInputPath) && f.write_name(input_path);
        f.record(kInputMtime, input_mtime);
        f.record(kInputSize, input_size);
    }
    f.write_tag(internal::kEndTag);
    // The flush brings out errors that buffering would still hide, before the header is reported
    // as written.
    if (!f.ok() || std::fflush(stream) != 0) return ZEL_WRITE_FAILED;
    off_t end = ftello(stream);
    if (end < 0) return ZEL_WRITE_FAILED;
    index_loc = end;
    // The same value that reading gives for a little-endian file.
    byte_order = 16;
    return ZEL_OK;
}

// Works on a temporary Cp_ppt_head: the caller's fields go in, the stream is read, and the result
// is copied back only if the read succeeded. The temporary is released on both outcomes.
int ppt_read_image_head(FILE* stream, PPT_IMAGE_Head* head)
{
    Cp_ppt_head h;
    int rc = h.from_head(head);
    if (rc == ZEL_OK) rc = h.read(stream);
    if (rc == ZEL_OK) rc = h.to_head(head);
    h.release();
    return rc;
}

int ppt_write_image_head(FILE* stream, PPT_IMAGE_Head* head)
{
    Cp_ppt_head h;
    int rc = h.from_head(head);
    if (rc == ZEL_OK) rc = h.write(stream);
    if (rc == ZEL_OK) {
        // These two fields are the only ones that write changes, so nothing else needs copying
        // back.
        head->index_loc = h.index_loc;
        head->byte_order = h.byte_order;
    }
    h.release();
    return rc;
}

// If the read fails after the allocation, head keeps its memory and the caller has to release it;
// ppt_alloc_read_image_head does that itself.
int ppt_open_read_head(const char* path, PPT_IMAGE_Head* head)
{
    int access = file_check(path);
    // A read-only file is good enough, since the header is only read.
    if (access != ZEL_OK && access != ZEL_FILE_READ_ONLY) {
        std::fprintf(stderr, "%s does not exist or permission problem.\n", path);
        return PPT_HEAD_OPEN_FAILED;
    }
    FILE* stream = std::fopen(path, "rb");
    if (!stream) {
        std::fprintf(stderr, "failed in opening %s.\n", path);
        return PPT_HEAD_OPEN_FAILED;
    }
    int rc = ppt_alloc_img_head(head);
    if (rc != ZEL_OK)
        std::fputs("failed malloc for head.\a\n", stderr);
    else
        rc = ppt_read_image_head(stream, head);
    std::fclose(stream);
    return rc;
}

int ppt_alloc_read_image_head(const char* path, PPT_IMAGE_Head* head)
{
    int rc = ppt_open_read_head(path, head);
    // Runs for each kind of failure, even when the file could not be opened and nothing was
    // allocated, so head must not arrive with unset pointers.
    if (rc != ZEL_OK) ppt_relse_img_head(head);
    return rc;
}

int ppt_open_write_head(const char* path, PPT_IMAGE_Head* head)
{
    zelsupport::ReplacingFile out(path);
    if (!out.stream()) {
        std::fprintf(stderr, "failed in opening %s.\n", path);
        return PPT_HEAD_OPEN_FAILED;
    }
    int rc = ppt_write_image_head(out.stream(), head);
    // Returning before commit means that a header which failed to write is not put in place.
    if (rc != ZEL_OK) return rc;
    return out.commit() ? ZEL_OK : ZEL_WRITE_FAILED;
}

int ppt_image_nbands(const char* path)
{
    Cp_ppt_head h;
    int rc = h.read(path);
    h.release();
    // nbands is looked at after release, which therefore has to leave the plain fields as they
    // are; ppt_image_version relies on the same. -1 stands for a header that could not be read.
    return rc == ZEL_OK ? h.nbands : -1;
}

int ppt_image_version(const char* path)
{
    Cp_ppt_head h;
    int rc = h.read(path);
    h.release();
    return rc == ZEL_OK ? h.version : -1;
}

void ppt_display_img_head(const PPT_IMAGE_Head* h)
{
    const char dashes[] = "-------------------------------------------\n";
    // Lets a header without a matrix be printed, showing ZEL_UNSET for each coefficient.
    auto a = [h](int r, int c) { return h->affin ? h->affin[r][c] : ZEL_UNSET; };
    std::fputs(dashes, stderr);
    std::fputs("--------- PPT IMAGE_HEAD ------------------\n", stderr);
    std::fputs(dashes, stderr);
    std::fprintf(stderr, "NCOLS:          %5d\n", h->ncols);
    std::fprintf(stderr, "NROWS:          %5d\n", h->nrows);
    std::fprintf(stderr, "ORIGINAL NCOLS: %5d\n", h->original_ncols);
    std::fprintf(stderr, "ORIGINAL NROWS: %5d\n", h->original_nrows);
    std::fprintf(stderr, "nbands:         %5d\n", h->nbands);
    std::fprintf(stderr, "nbits:          %5d\n", h->nbits);
    std::fprintf(stderr, "ULMAP:          %f, %f\n", h->ulmap_x, h->ulmap_y);
    std::fprintf(stderr, "DIM:            %f, %f\n", h->dim_x, h->dim_y);
    std::fprintf(stderr, "AFFIN:          %f, %f, %f\n", a(0, 0), a(0, 1), a(0, 2));
    std::fprintf(stderr, "      \t\t  %f, %f, %f\n", a(1, 0), a(1, 1), a(1, 2));
    // The precisions limit how many characters are printed, so a name that fills its field without
    // a terminator does not run on into the next.
    std::fprintf(stderr, "CAMERA:     %.16s\n", h->camera);
    std::fprintf(stderr, "EXPOSURE:   %.8s\n", h->exposure);
    std::fprintf(stderr, "DIGITIZED:  %.8s\n", h->digitized);
    std::fprintf(stderr, "RECT'D:     %d\n", h->rectified);
    std::fputs(dashes, stderr);
}
