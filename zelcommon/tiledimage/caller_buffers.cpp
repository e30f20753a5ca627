// Caller buffers: filling, and moving pixels between interleaved buffers, planes and rows.
#include <cstring>

#include "tiledimage/rgb_planes.h"

#include "zelcommon/tiled_image.h"

void ppt_init_image_buffer(unsigned char* buffer, int64_t length)
{
    // The guard matters because a negative length cast to size_t would become an enormous count;
    // zero and negative lengths leave the buffer alone.
    if (length > 0) std::memset(buffer, PPT_FILL, static_cast<size_t>(length));
}

void ppt_init_image_buffer2(unsigned char** rows, int nrows, int row_length)
{
    clear_out_buff(nrows, row_length, rows, PPT_FILL);
}

void clear_out_buff(int nrows, int ncols, unsigned char** rows, unsigned char value)
{
    // Checked before the cast for the same reason. A zero or negative nrows simply never enters
    // the loop.
    if (ncols <= 0) return;
    for (int r = 0; r < nrows; ++r) std::memset(rows[r], value, static_cast<size_t>(ncols));
}

void clear_out_buff(int nrows, int ncols, unsigned char** rows) { clear_out_buff(nrows, ncols, rows, 2); }

// A nonzero direction gathers the three bands into the interleaved buffer, and zero splits the
// buffer into the bands. Sample i of band b sits at 3 * i + b, so band1[1] pairs with
// interleaved[4].
void pp_divide_color_buffer(unsigned char* interleaved, unsigned char* band0, unsigned char* band1,
                            unsigned char* band2, int64_t count, int direction)
{
    if (direction) {
        for (int64_t i = 0; i < count; ++i) {
            interleaved[3 * i] = band0[i];
            interleaved[3 * i + 1] = band1[i];
            interleaved[3 * i + 2] = band2[i];
        }
    } else if (count > 0) {
        internal::ppt::split_rgb(interleaved, band0, band1, band2, static_cast<size_t>(count));
    }
}

void ppt_conv_1d_2d_img(unsigned char* buffer, unsigned char** rows, int row_length, int nrows, int bytes_per_pixel,
                        int direction)
{
    // Without this test a negative product would wrap when it is converted to size_t.
    if (row_length <= 0 || bytes_per_pixel <= 0) return;
    const size_t row_bytes = static_cast<size_t>(row_length) * static_cast<size_t>(bytes_per_pixel);
    for (int r = 0; r < nrows; ++r) {
        unsigned char* flat = buffer + r * row_bytes;
        // Direction 1 copies the flat buffer to the rows, 2 copies the rows back, and any other
        // value copies nothing.
        if (direction == 1)
            std::memcpy(rows[r], flat, row_bytes);
        else if (direction == 2)
            std::memcpy(flat, rows[r], row_bytes);
    }
}

void ppt_conv_1d_2d_img2(unsigned char* buffer, unsigned char** band0, unsigned char** band1, unsigned char** band2,
                         int row_length, int nrows, int bands, int direction)
{
    // With one band only band0 is used; band1 and band2 are not touched.
    if (bands == 1) {
        ppt_conv_1d_2d_img(buffer, band0, row_length, nrows, 1, direction);
        return;
    }
    // Band counts other than 1 and 3 leave both sides unchanged.
    if (bands != 3 || row_length <= 0) return;
    const size_t row_bytes = static_cast<size_t>(row_length) * 3;
    for (int r = 0; r < nrows; ++r) {
        unsigned char* flat = buffer + r * row_bytes;
        // Directions 1 and 2 here become 0 and 1 in pp_divide_color_buffer.
        if (direction == 1)
            pp_divide_color_buffer(flat, band0[r], band1[r], band2[r], row_length, 0);
        else if (direction == 2)
            pp_divide_color_buffer(flat, band0[r], band1[r], band2[r], row_length, 1);
    }
}
