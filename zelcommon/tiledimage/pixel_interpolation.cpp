// A pixel at a map point: the nearest one, or the quadratic interpolation of the 3 x 3 around it.
#include <algorithm>
#include <cmath>

#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

// Any method other than the two known ones returns 2 and writes nothing.
int ppt_get_single_pixel(FILE* stream, const Cp_dbl2* point, const Cp_blk_access* a, unsigned char* band0,
                         unsigned char* band1, unsigned char* band2, int method)
{
    if (method == PPT_PIXEL_NEAREST) {
        const Cp_int2 at = pp_ac_image_coo_image_loc(point, a);
        return ppt_read_single_pixel(stream, at.x, at.y, a, band0, band1, band2);
    }
    if (method == PPT_PIXEL_QUADRATIC) return ppt_get_single_pix_quadratic(stream, point, a, band0, band1, band2);
    return 2;
}

int ppt_get_single_pix_quadratic(FILE* stream, const Cp_dbl2* point, const Cp_blk_access* a, unsigned char* band0,
                                 unsigned char* band1, unsigned char* band2)
{
    const Cp_dbl2 at = pp_ac_image_coo_image_dblloc(point, a);
    const double fc = std::floor(at.x + 0.5), fr = std::floor(at.y + 0.5);
    // The nearest pixel needs a neighbour on every side: with 100 columns fc must be 1 to 98.
    // Testing the doubles before the cast, in this negated form, also turns away NaN and values
    // too large for int.
    if (!(fc >= 1 && fc <= a->ncols - 2 && fr >= 1 && fr <= a->nrows - 2)) return 0;
    const int c = static_cast<int>(fc), r = static_cast<int>(fr);
    const double u = at.x - c, v = at.y - r;
    // The quadratic Lagrange polynomials through -1, 0, +1.
    const double wu[3] = {u * (u - 1) / 2, 1 - u * u, u * (u + 1) / 2};
    // The three weights add up to 1. An offset of 0.25 gives -0.09375, 0.9375 and 0.15625.
    const double wv[3] = {v * (v - 1) / 2, 1 - v * v, v * (v + 1) / 2};
    double sum[3] = {0, 0, 0};
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            unsigned char p[3] = {0, 0, 0};
            const int rc = ppt_read_single_pixel(stream, c + j, r + i, a, &p[0], &p[1], &p[2]);
            // Any failed neighbour ends the call before an output is written.
            if (rc != ZEL_OK) return rc;
            for (int b = 0; b < 3; ++b) sum[b] += wv[i + 1] * wu[j + 1] * p[b];
        }
    unsigned char* out[3] = {band0, band1, band2};
    for (int b = 0; b < (a->nbands == 3 ? 3 : 1); ++b)
        if (out[b]) *out[b] = static_cast<unsigned char>(std::clamp(std::trunc(sum[b] + 0.5), 0.0, 255.0));
    return ZEL_OK;
}
