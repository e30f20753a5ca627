// Windows of a TIFF image: any layout and codec through libtiff, clipped to the image, the
// pixels outside it 0.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mapfiles/tiff_pixels.h"
#include "mapfiles/tiff_stream.h"

namespace {

using internal::TiffLayout;

// What a caller accepts: strips refuses a tiled image, and tiles_one_byte takes only tiled images
// with one sample of one byte per pixel. A mismatch gives 44.
enum class Need { any, strips, tiles_one_byte };

struct Window {
    int64_t row0, column0;  // may lie outside the image
    uint64_t columns, rows;
};

// Samples a pixel holds in the output, and their bytes.
struct PixelForm {
    uint16_t samples;
    uint16_t sample_bytes;
};

// Opens the stream afresh on each call and returns 1, or the code of the first check that fails.
// out must hold columns * rows pixels of samples * sample_bytes each; it is left untouched until
// the layout has been accepted.
int read_window(const CDT_TifHead& head, FILE* stream, Need need, const Window& w, unsigned char* out)
{
    internal::TiffOverStream over(stream);
    if (over.status() != 1) return 40;
    TIFF* tif = over.tiff();
    TiffLayout layout;
    int rc = layout.read(tif, head);
    if (rc != 1) return rc;
    if ((rc = internal::check_decodable(tif, layout)) != 1) return rc;
    const PixelForm form{layout.samples, static_cast<uint16_t>(layout.bits == 16 ? 2 : 1)};
    if (need == Need::strips && layout.tiled) return 44;
    if (need == Need::tiles_one_byte && (!layout.tiled || form.samples != 1 || form.sample_bytes != 1)) return 44;

    const uint64_t pixel_bytes = uint64_t{form.samples} * form.sample_bytes;
    // Clearing first lets the rest write only what was decoded: pixels outside the image and rows
    // missing from a short unit simply stay 0.
    std::memset(out, 0, w.columns * w.rows * pixel_bytes);
    // The window is cut to the image: row0 = -10 with 50 rows in an image of 100 gives rows 0 to
    // 39. A window wholly outside succeeds with zeros.
    const int64_t r_lo = std::max<int64_t>(w.row0, 0), c_lo = std::max<int64_t>(w.column0, 0);
    const int64_t r_hi = std::min<int64_t>(w.row0 + static_cast<int64_t>(w.rows), layout.height);
    const int64_t c_hi = std::min<int64_t>(w.column0 + static_cast<int64_t>(w.columns), layout.width);
    if (r_lo >= r_hi || c_lo >= c_hi) return 1;

    const uint64_t row_bytes = layout.unit_row_bytes();
    // Only the rows down to the window's last are decoded.
    const uint64_t rows_needed =
        std::min<uint64_t>(layout.unit_length, r_hi - r_lo / layout.unit_length * layout.unit_length);
    // For units of 64 rows and a window of rows 70 to 99, the first unit starts at row 64, so 36
    // rows are enough. This keeps the buffer small when one strip holds the whole image.
    const uint64_t cap = row_bytes * rows_needed;
    if (cap > internal::kLargestUnitBuffer) return 51;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(cap ? cap : 1));
    if (!buffer) return 51;
    const uint16_t in_unit = layout.samples_in_unit();
    rc = 1;
    for (uint32_t plane = 0; plane < layout.planes() && rc == 1; ++plane) {
        // Starts at the unit boundary at or above the window's first row; with units of 64 rows,
        // row 70 starts at 64. The columns work the same way.
        for (int64_t ur = r_lo / layout.unit_length * layout.unit_length; ur < r_hi && rc == 1;
             ur += layout.unit_length) {
            for (int64_t uc = c_lo / layout.unit_width * layout.unit_width; uc < c_hi; uc += layout.unit_width) {
                const uint32_t u = layout.unit_of(static_cast<uint32_t>(ur), static_cast<uint32_t>(uc), plane);
                const int64_t got = internal::decode_unit(
                    tif, layout, u, buffer, row_bytes * std::min<uint64_t>(layout.unit_length, r_hi - ur));
                if (got < 0) {
                    // Leaves the column loop; the rc == 1 conditions then end the two outer loops,
                    // so the buffer is still freed below.
                    rc = 40;
                    break;
                }
                const int64_t top = std::max(ur, r_lo), bottom = std::min<int64_t>(ur + layout.unit_length, r_hi);
                const int64_t left = std::max(uc, c_lo), right = std::min<int64_t>(uc + layout.unit_width, c_hi);
                for (int64_t r = top; r < bottom; ++r) {
                    const uint64_t at = static_cast<uint64_t>(r - ur) * row_bytes;
                    // The decoder may deliver fewer bytes than asked for; rows past them keep
                    // their zeros, and avail limits the last partial row.
                    if (at >= static_cast<uint64_t>(got)) break;
                    const size_t avail = std::min<uint64_t>(row_bytes, got - at);
                    unsigned char* dst = out + (static_cast<uint64_t>(r - w.row0) * w.columns +
                                                static_cast<uint64_t>(left - w.column0)) *
                                                   pixel_bytes;
                    const uint64_t first = static_cast<uint64_t>(left - uc) * in_unit;
                    const size_t n = static_cast<size_t>(right - left);
                    // Separate planes are interleaved here: for three 8-bit samples, plane 1 fills
                    // bytes 1, 4, 7 and so on. Contiguous data already has its samples side by
                    // side and is unpacked as one run.
                    if (layout.planar == PLANARCONFIG_SEPARATE)
                        internal::unpack_samples(buffer + at, avail, layout.bits, first, n, form.samples,
                                                 dst + plane * form.sample_bytes);
                    else
                        internal::unpack_samples(buffer + at, avail, layout.bits, first, n * in_unit, 1, dst);
                }
            }
        }
    }
    std::free(buffer);
    return rc;
}

}  // namespace

int CDT_TifHead::read_block(FILE* stream, void* buffer, int first_row, int first_column, unsigned columns,
                            unsigned rows) const
{
    return read_window(*this, stream, Need::any, {first_row, first_column, columns, rows},
                       static_cast<unsigned char*>(buffer));
}

int CDT_TifHead::strip_read_block(FILE* stream, void* buffer, int first_row, int first_column, unsigned columns,
                                  unsigned rows) const
{
    return read_window(*this, stream, Need::strips, {first_row, first_column, columns, rows},
                       static_cast<unsigned char*>(buffer));
}

int CDT_TifHead::tile_read_block(FILE* stream, unsigned char* buffer, int first_row, int first_column, unsigned columns,
                                 unsigned rows) const
{
    return read_window(*this, stream, Need::tiles_one_byte, {first_row, first_column, columns, rows}, buffer);
}

// tile_rows must hold tile_length pointers to rows of tile_width bytes each. They are written only
// on success; 0 means a strip image or a tile index out of range.
int CDT_TifHead::read_tile2(FILE* stream, unsigned char** tile_rows, int tile_row, int tile_column) const
{
    if (strip_flag || tile_row < 0 || tile_column < 0 || tile_row >= tiles_down || tile_column >= tiles_across)
        return 0;
    const size_t bytes = static_cast<size_t>(tile_width) * tile_length;
    auto* tile = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (!tile) return 51;
    // Tile row 2 with a length of 256 starts at image row 512. A tile hanging over the image's
    // edge is filled up with zeros by read_window.
    const Window w{int64_t{tile_row} * tile_length, int64_t{tile_column} * tile_width, tile_width, tile_length};
    int rc = read_window(*this, stream, Need::tiles_one_byte, w, tile);
    if (rc == 1)
        for (uint32_t r = 0; r < tile_length; ++r) std::memcpy(tile_rows[r], tile + size_t{r} * tile_width, tile_width);
    std::free(tile);
    return rc;
}
