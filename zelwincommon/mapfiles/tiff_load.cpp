// The whole image of a one-sample TIFF as one byte per pixel.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mapfiles/tiff_pixels.h"
#include "mapfiles/tiff_stream.h"

namespace {

using internal::TiffLayout;

// The bytes of unit u as stored (uncompressed), or PackBits decoded by us so that a -128 header
// ends the unit as the files of this family expect; every other codec through libtiff. The bytes
// obtained, or -1.
int64_t unit_bytes(TIFF* tif, const TiffLayout& layout, uint32_t u, int64_t file_size, std::vector<unsigned char>& raw,
                   unsigned char* out, uint64_t cap)
{
    // Here out receives decoded bytes directly and raw is not used.
    if (layout.compression != COMPRESSION_NONE && layout.compression != COMPRESSION_PACKBITS)
        return internal::decode_unit(tif, layout, u, out, cap);
    const uint64_t stored = TIFFGetStrileByteCount(tif, u);
    const bool packed = layout.compression == COMPRESSION_PACKBITS;
    // A unit cannot be larger than its file, so a corrupt count is refused before raw is resized
    // to it. A negative file_size skips the test.
    if (file_size >= 0 && stored > static_cast<uint64_t>(file_size)) return -1;
    // Uncompressed data beyond the unit's decoded size is never used.
    const uint64_t want = packed ? stored : std::min(stored, cap);
    unsigned char* into = out;
    if (packed) {
        // raw only grows, so one buffer serves successive units.
        if (raw.size() < want) raw.resize(want);
        into = raw.data();
    }
    if (want == 0) return 0;
    const tmsize_t got = layout.tiled ? TIFFReadRawTile(tif, u, into, static_cast<tmsize_t>(want))
                                      : TIFFReadRawStrip(tif, u, into, static_cast<tmsize_t>(want));
    if (got < 0) return -1;
    // Raw reads do not undo the bit order as libtiff's decoding does. It must happen before
    // PackBits is decoded, because the run headers are stored reversed too.
    if (layout.fill_order == FILLORDER_LSB2MSB) TIFFReverseBits(into, got);
    if (!packed) return got;
    return static_cast<int64_t>(internal::packbits_decode(raw.data(), static_cast<size_t>(got), out, cap));
}

// The value of every pixel that is not decoded, in row r from column c0 to column c1.
void prefill(CDT_Matrix<unsigned char>& image, uint32_t r, uint32_t c0, uint32_t c1)
{
    // Does nothing for a row beyond the matrix, a null row or an empty span, so callers need not
    // test for these.
    if (r < static_cast<uint32_t>(image.rows) && image.data[r] && c0 < c1) std::memset(image.data[r] + c0, 2, c1 - c0);
}

// Decodes unit by unit, a unit being a strip or a tile, into one reused buffer and unpacks each
// row into the matrix. Returns 1, 51 for a missing matrix or lack of memory, 40 for an unreadable
// TIFF or unit, 44 for more than one sample or over 8 bits, or the code of a failed layout check.
int load(const CDT_TifHead& head, FILE* stream, CDT_Matrix<unsigned char>& image, CProgressCtrl* progress)
{
    const uint32_t matrix_rows = static_cast<uint32_t>(std::max(image.rows, 0));
    const uint32_t matrix_columns = static_cast<uint32_t>(std::max(image.cols, 0));
    if (!image.data) return 51;
    // Even a refused image leaves the whole matrix filled, so the caller finds no uninitialised
    // pixels.
    auto refuse = [&](int code) {
        for (uint32_t r = 0; r < matrix_rows; ++r) prefill(image, r, 0, matrix_columns);
        return code;
    };
    internal::TiffOverStream over(stream);
    if (over.status() != 1) return refuse(40);
    TIFF* tif = over.tiff();
    TiffLayout layout;
    int rc = layout.read(tif, head);
    if (rc != 1) return refuse(rc);
    if (layout.samples != 1 || layout.bits > 8) return refuse(44);
    if ((rc = internal::check_decodable(tif, layout)) != 1) return refuse(rc);

    const uint64_t row_bytes = layout.unit_row_bytes();
    const uint64_t cap = row_bytes * layout.unit_length;
    // Tested before the allocation, as the size comes from the file's own tags.
    if (cap > internal::kLargestUnitBuffer) return refuse(51);
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(cap ? cap : 1));
    if (!buffer) return refuse(51);
    // Each pixel is written once: decoded, or given the prefill value 2 where the decode does not
    // reach (outside the image, past a strip's data, after a failure).
    const uint32_t rows_out = std::min(layout.height, matrix_rows);
    const uint32_t columns_out = std::min(layout.width, matrix_columns);
    // Covers the cells no unit will reach. For a 67 by 45 image in a matrix of 70 columns and 50
    // rows, rows 0 to 44 get columns 67 to 69, and rows 45 to 49 are filled completely.
    for (uint32_t r = 0; r < matrix_rows; ++r) prefill(image, r, r < rows_out ? columns_out : 0, matrix_columns);
    // Calls row for each line of unit u that falls in the output, with the columns clipped. A
    // 16-wide tile starting at column 64 of a 67-wide image covers columns 64 to 66.
    auto rectangle = [&](uint32_t u, auto&& row) {
        const uint32_t top = layout.unit_row(u), left = layout.unit_column(u);
        if (left >= columns_out) return;
        const uint32_t right = std::min<uint32_t>(left + layout.unit_width, columns_out);
        for (uint32_t i = 0; i < layout.unit_length && top + i < rows_out; ++i) row(i, top + i, left, right);
    };
    std::vector<unsigned char> raw;
    internal::ProgressThrottle throttle(progress);
    // Progress counts bytes within each unit for uncompressed data, and whole units for the other
    // codecs.
    const bool per_byte = layout.compression == COMPRESSION_NONE;
    if (!per_byte) throttle.start(static_cast<int64_t>(layout.units) - 1);
    uint32_t u = 0;
    for (rc = 1; u < layout.units; ++u) {
        if (per_byte) throttle.start(static_cast<int64_t>(TIFFGetStrileByteCount(tif, u)) - 1);
        int64_t got = -1;
        // Growing raw can throw; caught here so that buffer is still freed and the remaining
        // pixels get filled.
        try {
            got = unit_bytes(tif, layout, u, over.file_size(), raw, buffer, cap);
        } catch (const std::bad_alloc&) {
            rc = 51;
            break;
        }
        if (got < 0) {
            rc = 40;
            break;
        }
        rectangle(u, [&](uint32_t i, uint32_t r, uint32_t left, uint32_t right) {
            const uint64_t at = i * row_bytes;
            size_t written = 0;
            // A unit may hold less than its full size. With rows of 67 bytes and 100 obtained, row
            // 0 is complete, row 1 gets 33 pixels and 34 fill values, and later rows only fill
            // values.
            if (at < static_cast<uint64_t>(got)) {
                const size_t avail = std::min<uint64_t>(row_bytes, got - at);
                if (layout.bits == 8) {  // most map images: a plain copy, here rather than a call away
                    written = std::min<size_t>(right - left, avail);
                    std::memcpy(image.data[r] + left, buffer + at, written);
                } else {
                    written = internal::unpack_samples(buffer + at, avail, layout.bits, 0, right - left, 1,
                                                       image.data[r] + left);
                }
            }
            prefill(image, r, left + static_cast<uint32_t>(written), right);
            if (per_byte && at < static_cast<uint64_t>(got))
                throttle.at(static_cast<int64_t>(std::min<uint64_t>(at + row_bytes, got)) - 1);
        });
        if (per_byte)
            throttle.finish();
        else
            throttle.at(u);
    }
    // After a failure u still names the failed unit, so it and the units behind it are filled;
    // after success the loop has nothing to do.
    for (; u < layout.units; ++u)
        rectangle(u, [&](uint32_t, uint32_t r, uint32_t left, uint32_t right) { prefill(image, r, left, right); });
    std::free(buffer);
    return rc;
}

}  // namespace

int CDT_TifHead::LoadInputBuff(FILE* stream, CDT_Matrix<unsigned char> image, CProgressCtrl* progress) const
{
    return load(*this, stream, image, progress);
}

// Decodes into a temporary matrix and copies from there. rows must hold height pointers to at
// least width bytes each. If the matrix cannot be allocated, the result is 51 and rows are
// untouched.
int CDT_TifHead::LoadInputBuff(FILE* stream, unsigned char** rows, CProgressCtrl* progress) const
{
    CDT_Matrix<unsigned char> image;
    if (!image.Alloc(height, width)) {
        image.Release();
        return 51;
    }
    int rc = load(*this, stream, image, progress);
    // Copied whatever rc says, so after a failure the caller gets the pixels decoded so far and
    // the fill value elsewhere.
    for (int32_t r = 0; r < image.rows; ++r) std::memcpy(rows[r], image.data[r], width);
    image.Release();
    return rc;
}

// 42 means a null path or a file that cannot be opened; the matrix is then not written, unlike
// after a failed decode.
int CDT_TifHead::LoadInputBuff(const char* path, CDT_Matrix<unsigned char> image, CProgressCtrl* progress) const
{
    FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return 42;
    int rc = LoadInputBuff(stream, image, progress);
    std::fclose(stream);
    return rc;
}

// Opens and closes the file around the row-pointer form, with the same 42 when it cannot be
// opened.
int CDT_TifHead::LoadInputBuff(const char* path, unsigned char** rows, CProgressCtrl* progress) const
{
    FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return 42;
    int rc = LoadInputBuff(stream, rows, progress);
    std::fclose(stream);
    return rc;
}
