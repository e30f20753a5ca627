// zel ppf: the tiled image header, one table for its four generations, and its rewrite (the header
// and the blocks or the index raster that follow it).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "ppf_kinds.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/replacing_file.h"

using namespace zelppf;

namespace {

// All four kinds registered at the end use this one table, so a record added or retyped here
// changes for both generations and for images and indexes alike. Each entry gives the record's
// number, the label a dump prints and the layout of its fields. The numbers do not ascend: rows
// come before columns.
std::vector<RecordDescription> header_records()
{
    return {{20001, "nrows", {i32()}},           {20000, "ncols", {i32()}},
            {20014, "original_nrows", {i32()}},  {20013, "original_ncols", {i32()}},
            {20002, "ulmap_x", {f32()}},         {20003, "ulmap_y", {f32()}},
            {20004, "dim_x", {f32()}},           {20005, "dim_y", {f32()}},
            {20006, "nbands", {i32()}},          {20022, "nbits", {i32()}},
            {20007, "affin", {times(6, f64())}}, {20008, "camera", {name(16)}},
            {20009, "exposure", {name(8)}},      {20010, "digitized", {name(8)}},
            {20011, "rectified", {i32()}},       {20012, "dropped", {i32()}},
            {20020, "color_table", {i32()}},     {20021, "colors", {text(256), text(256), text(256)}},
            {20040, "input_path", {name(256)}},  {20041, "input_mtime", {i32()}},
            {20042, "input_size", {i32()}}};
}

bool all_zero(const unsigned char* p, size_t n)
{
    return std::all_of(p, p + n, [](unsigned char v) { return v == 0; });
}

// The blocks of an image into a new one of the same layout; blocks of zeros stay holes.
int copy_blocks(FILE* in, const Cp_blk_access& from, FILE* out, const Cp_blk_access& to)
{
    // A 1994 block is copied together with its margins, so its buffer takes the stored size
    // instead of the size of the picture part.
    const bool old = from.version == PPT_IMAGE_1994;
    const size_t samples = old ? static_cast<size_t>(from.stored_block_bytes) : from.block_bytes;
    std::vector<uint16_t> wide;
    std::vector<unsigned char> narrow;
    // Just one of the two buffers gets a size. Running out of memory becomes a return code, so
    // rewrite_image still reaches its release of the new header.
    try {
        (from.sample_bytes == 2 ? wide.resize(samples) : narrow.resize(samples));
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    for (int r = 0; r < from.block_rows; ++r)
        for (int c = 0; c < from.block_cols; ++c) {
            int rc;
            if (from.sample_bytes == 2) {
                if ((rc = ppt_read_block(in, &from, r, c, wide.data(), 0)) != ZEL_OK) return rc;
                // Skipping works because rewrite_image has already set the file to its full
                // length: a block never written reads back as zeros.
                if (all_zero(reinterpret_cast<unsigned char*>(wide.data()), 2 * samples)) continue;
                rc = ppt_write_block(out, &to, r, c, wide.data(), 0);
            } else {
                // 1994 tiles go as stored, margins and all.
                if ((rc = ppt_read_block(in, &from, r, c, narrow.data(), old ? 1 : 0)) != ZEL_OK) return rc;
                if (all_zero(narrow.data(), samples)) continue;
                rc = ppt_write_block(out, &to, r, c, narrow.data(), old ? 1 : 0);
            }
            if (rc != ZEL_OK) return rc;
        }
    return ZEL_OK;
}

int rewrite_image(FILE* in, Cp_ppt_head& head, const char* out)
{
    Cp_ppt_head written;
    // The new file gets its own copy of the header, so that writing it cannot disturb head, from
    // which the source's block offsets are taken.
    int rc = written.copy(&head);
    Cp_blk_access from, to;
    if (rc == ZEL_OK) rc = from.set(&head);
    zelsupport::ReplacingFile file(out);
    if (rc == ZEL_OK && !file.stream()) rc = ZEL_CANNOT_CREATE;
    if (rc == ZEL_OK) rc = written.write(file.stream());
    // The new layout is taken from the header after it has been written, as is index_loc below,
    // since the new header need not have the source's length.
    if (rc == ZEL_OK) rc = to.set(&written);
    // For 30 x 30 blocks of 307200 bytes after a header of 297 this gives 276480297. The widening
    // comes first because large images pass 32 bits. The value is used only while rc is ZEL_OK.
    const int64_t end = written.index_loc + int64_t{to.block_rows} * to.block_cols * to.stored_block_bytes;
    if (rc == ZEL_OK && ::ftruncate(fileno(file.stream()), end) != 0) rc = ZEL_WRITE_FAILED;
    if (rc == ZEL_OK) rc = copy_blocks(in, from, file.stream(), to);
    if (rc == ZEL_OK && !file.commit()) rc = ZEL_WRITE_FAILED;
    written.release();
    return rc;
}

int rewrite_index(FILE* in, Cp_ppt_head& head, const char* out)
{
    unsigned char* raster = ppt_index_alloc(&head);
    if (!raster) return ZEL_NO_MEMORY;
    const int size = ppt_index_size(head.version);
    // One byte per sample: size * size pixels of nbands each.
    int rc = ppt_read_index(in, raster, int64_t{size} * size * head.nbands);
    if (rc == ZEL_OK) rc = ppt_write_index(out, &head, raster, size);
    std::free(raster);
    return rc;
}

int rewrite_tiled(const char* in, const char* out, const Decoded&)
{
    FILE* stream = std::fopen(in, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    Cp_ppt_head head;
    int rc = head.read(stream);
    // A result of 0 from read is not an error code of its own, so it is turned into one before the
    // comparison with ZEL_OK.
    if (rc == 0) rc = ZEL_WRONG_FILE;
    if (rc == ZEL_OK)
        rc = head.version == PPT_INDEX_1994 || head.version == PPT_INDEX_1995 ? rewrite_index(stream, head, out)
                                                                              : rewrite_image(stream, head, out);
    head.release();
    std::fclose(stream);
    return rc;
}

}  // namespace

// The four entries differ only in number and title. They can share rewrite_tiled because it
// chooses between index and image by the version in the file it reads.
ZEL_PPF_KIND(ppt_index_1994, {2020, "tiled image index (1994)", header_records(), rewrite_tiled});
ZEL_PPF_KIND(ppt_image_1994, {2021, "tiled image (1994)", header_records(), rewrite_tiled});
ZEL_PPF_KIND(ppt_index_1995, {2022, "tiled image index (1995)", header_records(), rewrite_tiled});
ZEL_PPF_KIND(ppt_image_1995, {2023, "tiled image (1995)", header_records(), rewrite_tiled});
