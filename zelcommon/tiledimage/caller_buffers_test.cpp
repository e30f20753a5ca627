/*
 * Exercises the caller buffer helpers by round trips: interleaved pixels are split into bands or
 * rows, checked against the index formula, then joined again and compared with the input. The fill
 * helpers are then run over the same row pointers, so their order matters to the values expected
 * at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zelcommon/tiled_image.h"

namespace {

TEST(CallerBuffers, BandsSplitAndInterleaveAtEveryLength)
{
    // Zero, one and the lengths just around multiples of 16 are where a split that works in chunks
    // would go wrong at its tail.
    for (int64_t n : {0, 1, 15, 16, 17, 47, 48, 63, 64, 65, 127, 128, 143, 1000}) {
        std::vector<unsigned char> in(static_cast<size_t>(3 * n)), back(in.size(), 0);
        for (size_t k = 0; k < in.size(); ++k) in[k] = static_cast<unsigned char>(k * 37 + 11);
        // One extra element per band holds 0xEE, so a write past the count shows up.
        std::vector<unsigned char> b0(n + 1, 0xEE), b1(n + 1, 0xEE), b2(n + 1, 0xEE);
        pp_divide_color_buffer(in.data(), b0.data(), b1.data(), b2.data(), n, 0);
        for (int64_t i = 0; i < n; ++i) {
            ASSERT_EQ(b0[i], in[3 * i]) << n << " " << i;
            ASSERT_EQ(b1[i], in[3 * i + 1]) << n << " " << i;
            ASSERT_EQ(b2[i], in[3 * i + 2]) << n << " " << i;
        }
        EXPECT_EQ(b2[n], 0xEE) << "nothing past the count";
        pp_divide_color_buffer(back.data(), b0.data(), b1.data(), b2.data(), n, 1);
        EXPECT_EQ(back, in);
    }
}

TEST(CallerBuffers, RowsAndPlanesOfAFlatBuffer)
{
    const int width = 5, rows = 3;
    std::vector<unsigned char> flat(width * rows * 3);
    for (size_t k = 0; k < flat.size(); ++k) flat[k] = static_cast<unsigned char>(k);
    std::vector<unsigned char> planes(flat.size(), 0);
    unsigned char* r[3][rows];
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < rows; ++i) r[b][i] = planes.data() + (b * rows + i) * width;
    ppt_conv_1d_2d_img2(flat.data(), r[0], r[1], r[2], width, rows, 3, 1);
    // Band 1, row 2, column 4 is pixel 2 * 5 + 4 = 14, so its sample is byte 14 * 3 + 1 = 43.
    EXPECT_EQ(r[1][2][4], flat[(2 * width + 4) * 3 + 1]);
    std::vector<unsigned char> again(flat.size(), 0);
    ppt_conv_1d_2d_img2(again.data(), r[0], r[1], r[2], width, rows, 3, 2);
    EXPECT_EQ(again, flat);

    std::vector<unsigned char> copy(flat.size(), 0);
    // The rows start 15 bytes apart, which is 5 pixels of 3 bytes.
    unsigned char* rr[rows] = {copy.data(), copy.data() + 15, copy.data() + 30};
    ppt_conv_1d_2d_img(flat.data(), rr, width, rows, 3, 1);
    EXPECT_EQ(copy, flat);
    clear_out_buff(rows, 15, rr);
    // Byte 44 is the last of the 3 * 15 bytes; the overload without a value fills with 2.
    EXPECT_EQ(copy[44], 2);
    ppt_init_image_buffer2(rr, rows, 15);
    EXPECT_EQ(copy[0], 128);
}

}  // namespace
