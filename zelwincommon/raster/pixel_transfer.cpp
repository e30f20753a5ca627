/*
 * Draws picture buffers of several layouts into a bitmap: grey, interleaved RGB, separate planes,
 * and indices into colour tables. Each entry point picks a small row function that turns one
 * source row into RGB triples, and write_picture does the clipping, encoding and storing. The
 * results of write_picture are passed on as they are; a layout that is not supported, or tables
 * that are missing, give 0 before the bitmap is touched.
 */
#include <cstring>

#include "raster/picture_writer.h"
#include "zelwincommon/raster_plot.h"

using zelwin::internal::RgbRowSource;
using zelwin::internal::write_picture;

namespace {

void grey_row(const uint8_t* src, int count, uint8_t* rgb)
{
    for (int i = 0; i < count; ++i, rgb += 3) rgb[0] = rgb[1] = rgb[2] = src[i];
}

// A source byte can have any value, so each table needs 256 entries.
void indexed_row(const uint8_t* src, int count, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                 uint8_t* rgb)
{
    for (int i = 0; i < count; ++i, rgb += 3) {
        const uint8_t v = src[i];
        rgb[0] = red[v];
        rgb[1] = green[v];
        rgb[2] = blue[v];
    }
}

void planes_row(const uint8_t* r, const uint8_t* g, const uint8_t* b, int count, uint8_t* rgb)
{
    for (int i = 0; i < count; ++i, rgb += 3) {
        rgb[0] = r[i];
        rgb[1] = g[i];
        rgb[2] = b[i];
    }
}

bool has_tables(const unsigned char* red, const unsigned char* green, const unsigned char* blue)
{
    return red && green && blue;
}

}  // namespace

int pw_plot_pixles(CDC* /*dc*/, CBitmap* bitmap, int bands, int color_flag, unsigned char* red, unsigned char* green,
                   unsigned char* blue, int width, int height, unsigned char* buffer)
{
    // The bits go straight into the bitmap's buffer, so the device needs no selection.
    if (!buffer || width <= 0) return 0;
    const size_t w = static_cast<size_t>(width);
    // The table flag is tested before bands, so an indexed buffer is read as one byte a pixel
    // whatever bands says.
    if (color_flag == PW_COLOR_TABLE_FLAG) {
        if (!has_tables(red, green, blue)) return 0;
        return write_picture(bitmap, width, height, false, [&](int y, int n, uint8_t* rgb) {
            indexed_row(buffer + w * y, n, red, green, blue, rgb);
        });
    }
    // Rows lie width bytes apart even when the bitmap is narrower and n is smaller: with width 20,
    // row 2 starts at byte 40. The true argument makes a 32-bit bitmap carry the grey value in its
    // fourth byte as well.
    if (bands == 1)
        return write_picture(bitmap, width, height, true,
                             [&](int y, int n, uint8_t* rgb) { grey_row(buffer + w * y, n, rgb); });
    if (bands == 3)
        return write_picture(bitmap, width, height, false, [&](int y, int n, uint8_t* rgb) {
            // The buffer already holds red, green, blue in the order the writer expects, so the
            // row needs no conversion.
            std::memcpy(rgb, buffer + w * 3 * y, static_cast<size_t>(n) * 3);
        });
    return 0;
}

int pw_plot_pixles(CDC* dc, CBitmap* bitmap, Cp_ppt_head* head, int width, int height, unsigned char* buffer)
{
    if (!head) return 0;
    return pw_plot_pixles(dc, bitmap, head->nbands, head->color_table, head->red, head->green, head->blue, width,
                          height, buffer);
}

// rows needs a valid pointer for each row that falls inside the bitmap; the rows themselves may
// lie anywhere in memory.
int pw_plot_mapped_pixles(CDC* /*dc*/, CBitmap* bitmap, unsigned char* red, unsigned char* green, unsigned char* blue,
                          int width, int height, unsigned char** rows)
{
    if (!rows || !has_tables(red, green, blue)) return 0;
    return write_picture(bitmap, width, height, false,
                         [&](int y, int n, uint8_t* rgb) { indexed_row(rows[y], n, red, green, blue, rgb); });
}

int pw_plot_16_mapped_buffer(int64_t /*byte_size*/, CBitmap* bitmap, int bands, int width, int height,
                             unsigned char** red, unsigned char** green, unsigned char** blue)
{
    // With one band, red holds the grey rows, and green and blue may be null.
    if (!red) return 0;
    if (bands == 1)
        return write_picture(bitmap, width, height, true,
                             [&](int y, int n, uint8_t* rgb) { grey_row(red[y], n, rgb); });
    if (bands == 3 && green && blue)
        return write_picture(bitmap, width, height, false,
                             [&](int y, int n, uint8_t* rgb) { planes_row(red[y], green[y], blue[y], n, rgb); });
    return 0;
}

int plot_mapped_buffer(CDC* dc, CBitmap* bitmap, int bands, int color_flag, unsigned char* red, unsigned char* green,
                       unsigned char* blue, int width, int height, unsigned char** plane1, unsigned char** plane2,
                       unsigned char** plane3)
{
    // For indexed pictures plane1 holds the indices, and bands and the other two planes are
    // ignored.
    if (color_flag == PW_COLOR_TABLE_FLAG)
        return pw_plot_mapped_pixles(dc, bitmap, red, green, blue, width, height, plane1);
    // Every format takes the one writer, so the 16-bit picture is the 5-5-5 of the other paths.
    const int64_t size = bitmap ? bitmap->ByteSize() : 0;
    return pw_plot_16_mapped_buffer(size, bitmap, bands, width, height, plane1, plane2, plane3);
}
