// A tiled image header from a TIFF map image's header.
#include "zelwincommon/tiff.h"

void CDT_TifHead::ppt_head(Cp_ppt_head* head) const
{
    if (!head) return;
    const bool mapped = color_map_flag != 0;
    // Arrays from an earlier use are kept, unless a colour map needs palette arrays that head
    // lacks.
    if (!head->affin || (mapped && !head->red)) head->alloc(mapped ? PPT_COLOR_TABLE : 0);
    head->nrows = head->original_nrows = height;
    head->ncols = head->original_ncols = width;
    const Cp_dbl2 pitch = ppt_resolution();
    head->dim_x = static_cast<float>(pitch.x);
    head->dim_y = static_cast<float>(pitch.y);
    head->ulmap_x = head->ulmap_y = 0;
    // A reused head would otherwise keep the affine values of its previous image.
    if (head->affin)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) head->affin[r][c] = ZEL_UNSET;
    if (mapped && head->red && head->green && head->blue) {
        head->nbands = 1;
        head->color_table = PPT_COLOR_TABLE;
        for (int k = 0; k < 256; ++k) {
            // The high byte of the 16-bit colour: 65535 becomes 255 and 257 becomes 1.
            head->red[k] = static_cast<unsigned char>(color_table[k].red >> 8);
            head->green[k] = static_cast<unsigned char>(color_table[k].green >> 8);
            head->blue[k] = static_cast<unsigned char>(color_table[k].blue >> 8);
        }
    } else {
        // Also taken for a mapped image when one of the palette arrays is still null.
        head->nbands = samples_per_pixel;
        head->color_table = 0;
    }
    // For other depths, such as 1 or 4 bits, nbits keeps the value it had.
    if (bits_per_sample[0] == 8 || bits_per_sample[0] == 16) head->nbits = bits_per_sample[0];
}
