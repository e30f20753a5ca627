// The lattice head: its grid, the map <-> lattice frame, node positions and corners.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "dtm/lattice_frame.h"
#include "dtm/rice_planting.h"
#include "zelcommon/dtm.h"
#include "zelcommon/matching_files.h"

using internal::row_sign;

namespace {

// floor(v) as a node index; anything beyond the int range is outside every grid.
int node_index(double v)
{
    const double f = std::floor(v);
    // The test is negated so that NaN, which fails both comparisons, takes this branch too.
    // Converting such a value to int would be undefined.
    if (!(f >= static_cast<double>(INT_MIN) && f <= static_cast<double>(INT_MAX))) return INT_MIN;
    return static_cast<int>(f);
}

}  // namespace

Cp_lattice_head::Cp_lattice_head(double x0, double y0, double cx, double cy, double rx, double ry, double dx_,
                                 double dy_, int columns_, int rows_)
{
    set(x0, y0, cx, cy, rx, ry, dx_, dy_, columns_, rows_);
}

void Cp_lattice_head::set(double x0, double y0, double cx, double cy, double rx, double ry, double dx_, double dy_,
                          int columns_, int rows_)
{
    origin_x = x0;
    origin_y = y0;
    column_x = cx;
    column_y = cy;
    row_x = rx;
    row_y = ry;
    dx = dx_;
    dy = dy_;
    columns = columns_;
    rows = rows_;
    // With the column point on the origin there is no direction to take, so the cosine and sine
    // keep their former values.
    if (cx != x0 || cy != y0) set();
}

void Cp_lattice_head::set()
{
    // The cosine and sine of the direction angle, taken from the direction itself: the same angle,
    // and exactly (1, 0) for a lattice whose columns run east.
    const double ux = column_x - origin_x, uy = column_y - origin_y;
    const double len = std::hypot(ux, uy);
    // A zero or infinite length would turn both quotients into NaN or zero, so the former
    // direction stays.
    if (len == 0.0 || !std::isfinite(len)) return;
    cos_theta = ux / len;
    sin_theta = uy / len;
}

void Cp_lattice_head::from_zel_pmatch(const _zel_pmatch_params_* p)
{
    // Corner 0 is the origin, corner 1 gives the column direction and corner 3 the row direction.
    // One lattice size serves as both spacings.
    const Cp_dbl2* g = p->ground_rect;
    set(g[0].x, g[0].y, g[1].x, g[1].y, g[3].x, g[3].y, p->lattice_size, p->lattice_size, p->ncols, p->nrows);
}

// Turns the offset from the origin by minus theta, then flips the second part when the rows run to
// the right of the columns. With origin (100, 200), columns east and rows south, the point (120,
// 180) gives v = -20 and the sign -1, so the result is (20, 20).
Cp_dbl2 Cp_lattice_head::xy_coo(double x, double y) const
{
    const double ex = x - origin_x, ey = y - origin_y;
    const double u = ex * cos_theta + ey * sin_theta;
    const double v = ey * cos_theta - ex * sin_theta;
    return Cp_dbl2(0, u, row_sign(*this) * v);
}

Cp_dbl2 Cp_lattice_head::xy_coo(const Cp_dbl2* p) const { return xy_coo(p->x, p->y); }

// The inverse of xy_coo(). The sign is +1 or -1 and undoes itself, so the same factor serves both
// ways.
Cp_dbl2 Cp_lattice_head::coo_xy(double u, double v) const
{
    const double w = row_sign(*this) * v;
    return Cp_dbl2(0, origin_x + u * cos_theta - w * sin_theta, origin_y + u * sin_theta + w * cos_theta);
}

Cp_dbl2 Cp_lattice_head::coo_xy(const Cp_dbl2* p) const { return coo_xy(p->x, p->y); }

Cp_int2 Cp_lattice_head::coo_loc(double u, double v) const
{
    // Adding a half before the floor picks the nearest node: with dx = 10, u = 14 gives column 1
    // and u = 15 gives column 2.
    const int column = node_index(u / dx + 0.5);
    const int row = node_index(v / dy + 0.5);
    const bool inside = column >= 0 && column < columns && row >= 0 && row < rows;
    // The indices are returned for an outside position too, so the caller has to look at the id
    // first.
    return Cp_int2(inside ? 1 : 0, column, row);
}

Cp_int2 Cp_lattice_head::coo_loc(const Cp_dbl2* p) const { return coo_loc(p->x, p->y); }

Cp_dbl2 Cp_lattice_head::loc_coo(int row, int column) const { return Cp_dbl2(0, column * dx, row * dy); }

// A location keeps the column in x and the row in y, the reverse of the argument order here.
Cp_dbl2 Cp_lattice_head::loc_coo(const Cp_int2* location) const { return loc_coo(location->y, location->x); }

Cp_int2 Cp_lattice_head::xy_loc(double x, double y) const
{
    const Cp_dbl2 uv = xy_coo(x, y);
    return coo_loc(uv.x, uv.y);
}

Cp_int2 Cp_lattice_head::xy_loc(const Cp_dbl2* p) const { return xy_loc(p->x, p->y); }

Cp_dbl2 Cp_lattice_head::loc_xy(int row, int column) const
{
    const Cp_dbl2 uv = loc_coo(row, column);
    return coo_xy(uv.x, uv.y);
}

Cp_dbl2 Cp_lattice_head::loc_xy(const Cp_int2* location) const { return loc_xy(location->y, location->x); }

int Cp_lattice_head::lattice_corners(Cp_dbl2 corners[4]) const
{
    const Cp_dbl2 o(origin_x, origin_y), c(column_x, column_y), r(row_x, row_y);
    // The sides are counts times spacings and so reach one spacing beyond the last nodes: seven
    // columns 10 apart give 70, while the last node is at 60. row_coo() relies on the corner
    // order, with 0 to 3 and 1 to 2 as the sides along the rows' advance.
    ppa_rectangle_corners(&o, &c, &r, columns * dx, rows * dy, corners);
    return 1;
}

int Cp_lattice_head::row_coo(int row, Cp_dbl2* out) const
{
    if (row < 0 || row >= rows) return 0;
    Cp_dbl2 c[4];
    lattice_corners(c);
    Cp_dbl2 left, right;
    // Goes row * dy along both sides, then j * dx from the left point towards the right one. The
    // corners already lie on the row point's side, so no sign is needed. The caller's array must
    // hold columns points.
    left.encho(&c[0], &c[3], row * dy);
    right.encho(&c[1], &c[2], row * dy);
    for (int j = 0; j < columns; ++j) {
        out[j].encho(&left, &right, j * dx);
        out[j].id = j;
    }
    return 1;
}

// Works without values in memory: the points get their positions, with ZEL_UNSET as height. It
// gives -1 when the matrix cannot be allocated and 0 when no point has a defined height. The
// matrix is the caller's to release.
int Cp_lattice_head::lattice_points(Cp_dbl3_mtx* m) const
{
    if (!m->alloc(rows, columns)) return -1;
    const internal::RicePlanting planting(*this);
    for (int i = 0; i < rows; ++i) {
        Cp_dbl3* row = m->points[i];
        const double* z = values ? values[i] : nullptr;
        planting.each(i, columns, [&](int j, double x, double y) {
            row[j] = Cp_dbl3(i * columns + j, x, y, z ? z[j] : ZEL_UNSET);
        });
    }
    return zel_lattice_minimax(m);
}

unsigned char Cp_lattice_head::data_extent(Cp_dbl2* min, Cp_dbl2* max) const
{
    // Without both directions there is no rectangle; min and max are then left as they were.
    if ((column_x == origin_x && column_y == origin_y) || (row_x == origin_x && row_y == origin_y)) return 0;
    const Cp_dbl2 o(origin_x, origin_y), c(column_x, column_y), r(row_x, row_y);
    Cp_dbl2 k[4];
    ppa_rectangle_corners(&o, &c, &r, columns * dx, rows * dy, k);
    min->x = max->x = k[0].x;
    min->y = max->y = k[0].y;
    // In a turned lattice each limit may come from a different corner, so all four are compared.
    for (int i = 1; i < 4; ++i) {
        min->x = std::fmin(min->x, k[i].x);
        min->y = std::fmin(min->y, k[i].y);
        max->x = std::fmax(max->x, k[i].x);
        max->y = std::fmax(max->y, k[i].y);
    }
    return 1;
}

// ---- values in memory ----

namespace {

// The values are one block with a table of row pointers into it. values[0] is the start of the
// block and must be freed before the table that holds it. The reference lets the head's own
// pointer become null, so a second call does nothing.
void free_values(double**& values)
{
    if (values) {
        std::free(values[0]);
        std::free(values);
        values = nullptr;
    }
}

}  // namespace

int Cp_lattice_head::alloc()
{
    // The old values go first, so values is null whenever this returns 0.
    free_values(values);
    if (rows <= 0 || columns <= 0) return 0;
    const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    double* block = static_cast<double*>(std::malloc(n * sizeof(double)));
    double** table = static_cast<double**>(std::malloc(static_cast<size_t>(rows) * sizeof(double*)));
    // One of the two may have succeeded; free() accepts a null pointer, so both can be passed.
    if (!block || !table) {
        std::free(block);
        std::free(table);
        return 0;
    }
    for (size_t i = 0; i < n; ++i) block[i] = ZEL_UNSET;
    for (int r = 0; r < rows; ++r) table[r] = block + static_cast<size_t>(r) * static_cast<size_t>(columns);
    values = table;
    return 1;
}

// Clears the size along with the values, so alloc() refuses until set() or read() brings a new
// grid.
void Cp_lattice_head::release()
{
    free_values(values);
    rows = 0;
    columns = 0;
}

int Cp_lattice_head::valid(int row, int column) const
{
    return values && row >= 0 && row < rows && column >= 0 && column < columns && zel_is_present(values[row][column])
               ? 1
               : 0;
}

double Cp_lattice_head::data(int row, int column) const { return valid(row, column) ? values[row][column] : ZEL_UNSET; }

int zel_alloc_lattice_dtm(Cp_lattice_head* head)
{
    // alloc() gives 0 both for a missing size and for lack of memory; this test keeps the two
    // apart as 48 and 51.
    if (head->rows <= 0 || head->columns <= 0) return 48;
    return head->alloc() ? 1 : 51;
}

int zel_release_lattice_dtm(Cp_lattice_head* head)
{
    head->release();
    return 1;
}
