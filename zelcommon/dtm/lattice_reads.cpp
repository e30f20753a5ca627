// Reads straight from a lattice file: windows of a row, windows of rows, single nodes, heights at map
// positions and the range of the stored values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "dtm/lattice_value_block.h"
#include "zelcommon/dtm.h"

using internal::OpenFile;

namespace {

// Where a grid position g (in spacings from node 0) falls along an axis of n nodes: the cell's first
// node i, its last node i1 and the fraction t. The last node uses the cell before it (t = 1), and a
// position within kBorder of the first or last node counts as on it, so border nodes read as
// themselves whatever the rounding of the frame. False outside.
constexpr double kBorder = 1e-9;

// Turns a position in spacings into the two nodes to read and the weight between them. On a
// single-node axis both indexes are 0 and t is 0, so a caller must accept i1 == i.
bool cell_of(double g, int n, int* i, int* i1, double* t)
{
    // Written as a negated range test so that a NaN position fails too. An axis with n = 0 fails
    // for every g, which keeps the clamp below from getting an upper bound under its lower one.
    if (!(g >= -kBorder && g <= (n - 1) + kBorder)) return false;
    g = std::clamp(g, 0.0, static_cast<double>(n - 1));
    int k = static_cast<int>(std::floor(g));
    // With n = 5 and g = 4, floor gives 4; k drops to 3, so i1 = 4 and t = 1. With n = 1 this
    // gives -1, which the next line lifts to 0.
    if (k > n - 2) k = n - 2;
    if (k < 0) k = 0;
    *i = k;
    *i1 = std::min(k + 1, n - 1);
    *t = g - k;
    return true;
}

}  // namespace

// Nodes outside the grid are not an error: they come back as ZEL_UNSET with ZEL_OK. Only a failing
// read of nodes inside gives another code, and out may then hold part of the row.
int Cp_lattice_head::read_row_buff(FILE* fp, int row, int first_column, int count, double* out) const
{
    if (count <= 0) return ZEL_OK;
    // Filled before any clipping, so the early returns and the columns cut off on either side need
    // no further work.
    for (int j = 0; j < count; ++j) out[j] = ZEL_UNSET;
    if (row < 0 || row >= rows) return ZEL_OK;
    const int64_t lo = std::max<int64_t>(first_column, 0);
    // The sum is taken in 64 bits because first_column + count can pass the int range. For
    // first_column = -2, count = 5 and 10 columns, lo = 0 and hi = 3: out[0] and out[1] stay unset
    // and the read starts at out[2].
    const int64_t hi = std::min<int64_t>(static_cast<int64_t>(first_column) + count, columns);
    if (lo >= hi) return ZEL_OK;
    return internal::read_values(fp, *this, row, static_cast<int>(lo), static_cast<int>(hi - lo),
                                 out + (lo - first_column));
}

int Cp_lattice_head::read_row_buff(const char* path, int row, int first_column, int count, double* out) const
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return read_row_buff(file.get(), row, first_column, count, out);
}

// Each out[i] must have room for column_count doubles. The first failing row ends the loop, and
// the rows after it are not written.
int Cp_lattice_head::read_matrix(FILE* fp, int first_row, int row_count, int first_column, int column_count,
                                 double** out) const
{
    for (int i = 0; i < row_count; ++i) {
        const int rc = read_row_buff(fp, first_row + i, first_column, column_count, out[i]);
        if (rc != ZEL_OK) return rc;
    }
    return ZEL_OK;
}

int Cp_lattice_head::read_matrix(const char* path, int first_row, int row_count, int first_column, int column_count,
                                 double** out) const
{
    // Opened once for the whole window, not once per row.
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return read_matrix(file.get(), first_row, row_count, first_column, column_count, out);
}

// ZEL_UNSET stands for a node outside the grid, a failed read and a node stored as unset; a caller
// cannot tell them apart.
double Cp_lattice_head::read_pixel(FILE* fp, int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns) return ZEL_UNSET;
    double v;
    return internal::read_values(fp, *this, row, column, 1, &v) == ZEL_OK ? v : ZEL_UNSET;
}

double Cp_lattice_head::read_pixel(const char* path, int row, int column) const
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_UNSET;
    return read_pixel(file.get(), row, column);
}

double Cp_lattice_head::read_pixel(FILE* fp, const Cp_int2* location) const
{
    // x is the column and y the row, hence the swapped order.
    return read_pixel(fp, location->y, location->x);
}

double Cp_lattice_head::read_pixel(const char* path, const Cp_int2* location) const
{
    return read_pixel(path, location->y, location->x);
}

double Cp_lattice_head::read_coo(FILE* fp, double x, double y, int method) const
{
    // Any method other than bilinear reads the single node that xy_loc reports, provided its id is
    // 1.
    if (method != ZEL_LATTICE_BILINEAR) {
        const Cp_int2 at = xy_loc(x, y);
        return at.id == 1 ? read_pixel(fp, at.y, at.x) : ZEL_UNSET;
    }
    // Both spacings are divisors below; a zero, negative or NaN one ends here.
    if (!(dx > 0.0 && dy > 0.0)) return ZEL_UNSET;
    const Cp_dbl2 uv = xy_coo(x, y);
    int c, c1, r, r1;
    double h, l;
    if (!cell_of(uv.x / dx, columns, &c, &c1, &h) || !cell_of(uv.y / dy, rows, &r, &r1, &l)) return ZEL_UNSET;
    double top[2], bottom[2];
    // Reads one value instead of two when the lattice has a single column; top[c1 - c] is then
    // top[0] again.
    if (internal::read_values(fp, *this, r, c, c1 - c + 1, top) != ZEL_OK) return ZEL_UNSET;
    if (internal::read_values(fp, *this, r1, c, c1 - c + 1, bottom) != ZEL_OK) return ZEL_UNSET;
    const double z00 = top[0], z01 = top[c1 - c], z10 = bottom[0], z11 = bottom[c1 - c];
    // All four nodes must be present, even one whose weight is 0, so the unset marker never enters
    // the sum.
    if (!zel_is_present(z00) || !zel_is_present(z01) || !zel_is_present(z11) || !zel_is_present(z10)) return ZEL_UNSET;
    // The weights add up to 1: h = 0.25 and l = 0.5 give 0.375, 0.125, 0.375 and 0.125 in this
    // order.
    return z00 * (1 - h) * (1 - l) + z01 * h * (1 - l) + z10 * (1 - h) * l + z11 * h * l;
}

double Cp_lattice_head::read_coo(const char* path, double x, double y, int method) const
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_UNSET;
    return read_coo(file.get(), x, y, method);
}

double Cp_lattice_head::read_coo(FILE* fp, const Cp_dbl2* p, int method) const
{
    return read_coo(fp, p->x, p->y, method);
}

double Cp_lattice_head::read_coo(const char* path, const Cp_dbl2* p, int method) const
{
    return read_coo(path, p->x, p->y, method);
}

// Works from the head stored in the file, not from this object's fields. Returns the number of
// present values, or -1 on failure, in which case min and max are left untouched.
int Cp_lattice_head::data_range(const char* path, double* min, double* max) const
{
    OpenFile file(path, "rb");
    if (!file.get()) return -1;
    Cp_lattice_head h;
    if (h.read(file.get()) != ZEL_OK || !internal::block_in_file(h, file.get())) return -1;
    std::vector<double> row;
    try {
        row.resize(static_cast<size_t>(h.columns));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Starts as an inverted range; a lattice with no present value returns 0 and leaves min above
    // max.
    double lo = 99999999.0, hi = ZEL_UNSET;
    int64_t n = 0;
    for (int r = 0; r < h.rows; ++r) {
        if (h.read_row(file.get(), r, row.data()) != ZEL_OK) return -1;
        for (double v : row)
            if (zel_is_present(v)) {
                ++n;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    }
    *min = lo;
    *max = hi;
    // The count is kept in 64 bits and capped, since a large lattice can hold more nodes than an
    // int can count.
    return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}
