// Whole-point copies, point conversions and the two small matrix helpers.
#include "zelcommon/strings_matrix.h"

// Here rows and cols are counts from index 0, unlike the inclusive high indices that dmatrix
// takes.
int copy_double_mtx(double** dst, double** src, int rows, int cols)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) dst[r][c] = src[r][c];
    return 1;
}

// Returns how many present values were seen. With none, both limits come back as ZEL_UNSET and the
// count is 0.
int matrix_range(double** m, int rows, int cols, double* vmin, double* vmax)
{
    int count = 0;
    double lo = ZEL_UNSET, hi = ZEL_UNSET;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double v = m[r][c];
            if (!zel_is_present(v)) continue;
            // The first present value sets both limits, so the ZEL_UNSET start value never enters
            // a comparison that matters.
            if (count == 0 || v < lo) lo = v;
            if (count == 0 || v > hi) hi = v;
            ++count;
        }
    *vmin = lo;
    *vmax = hi;
    return count;
}

Cp_int2 set_int2(int id, int x, int y) { return Cp_int2(id, x, y); }

Cp_int2* int2_cpy(Cp_int2* dst, const Cp_int2* src)
{
    *dst = *src;
    return dst;
}
Cp_dbl2* dbl2_cpy(Cp_dbl2* dst, const Cp_dbl2* src)
{
    *dst = *src;
    return dst;
}
Cp_dbl3* dbl3_cpy(Cp_dbl3* dst, const Cp_dbl3* src)
{
    *dst = *src;
    return dst;
}

// These two take the source first, the reverse of the _cpy functions above.
void CopyDoubleCoordinate2(const Cp_dbl2* src, Cp_dbl2* dst) { *dst = *src; }
void CopyDoubleCoordinate3(const Cp_dbl3* src, Cp_dbl3* dst) { *dst = *src; }

Cp_dbl2 dbl3_to_dbl2(const Cp_dbl3* p) { return Cp_dbl2(p->id, p->x, p->y); }
// A 2D point has no height, so z is marked as unset.
Cp_dbl3 dbl2_to_dbl3(const Cp_dbl2* p) { return Cp_dbl3(p->id, p->x, p->y, ZEL_UNSET); }
Cp_int2 dbl2_to_int2(const Cp_dbl2* p)
{
    // The cast cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2. The cut value must fit in 32
    // bits.
    return Cp_int2(p->id, static_cast<int32_t>(p->x), static_cast<int32_t>(p->y));
}
Cp_int2 dbl3_to_int2(const Cp_dbl3* p)
{
    return Cp_int2(p->id, static_cast<int32_t>(p->x), static_cast<int32_t>(p->y));
}
