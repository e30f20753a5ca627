// The matrix of 3-D points of a lattice: allocation, range, nearest point.
#include <cmath>
#include <cstdlib>
#include <new>

#include "zelcommon/dtm.h"

// Drops the old matrix first, so a failed call leaves the object empty. Returns 1 on success and 0
// otherwise.
int Cp_dbl3_mtx::alloc(int rows_, int columns_)
{
    release();
    if (rows_ <= 0 || columns_ <= 0) return 0;
    Cp_dbl3** table = static_cast<Cp_dbl3**>(std::calloc(static_cast<size_t>(rows_), sizeof(Cp_dbl3*)));
    if (!table) return 0;
    for (int r = 0; r < rows_; ++r) {
        table[r] = new (std::nothrow) Cp_dbl3[static_cast<size_t>(columns_)];
        if (!table[r]) {
            // Only rows 0 to r - 1 exist here. The members are set after the last row succeeds, so
            // release never meets a half-built table.
            for (int k = 0; k < r; ++k) delete[] table[k];
            std::free(table);
            return 0;
        }
    }
    points = table;
    rows = rows_;
    columns = columns_;
    return 1;
}

int Cp_dbl3_mtx::release()
{
    if (points) {
        // The rows come from new[] and the table from calloc, so each needs its own way of
        // freeing.
        for (int r = 0; r < rows; ++r) delete[] points[r];
        std::free(points);
    }
    points = nullptr;
    rows = 0;
    columns = 0;
    return 1;
}

int zel_release_dbl3_mtx(Cp_dbl3_mtx* m) { return m->release(); }

// Points without a present height are left out of the x and y ranges too. With none present the
// result is 0 and min stays above max.
int zel_lattice_minimax(Cp_dbl3_mtx* m)
{
    m->min.Set(99999999.0, 99999999.0, 99999999.0);
    m->max.Set(ZEL_UNSET, ZEL_UNSET, ZEL_UNSET);
    int n = 0;
    for (int r = 0; r < m->rows; ++r)
        for (int c = 0; c < m->columns; ++c) {
            const Cp_dbl3& p = m->points[r][c];
            if (!zel_is_present(p.z)) continue;
            ++n;
            m->min.x = std::fmin(m->min.x, p.x);
            m->min.y = std::fmin(m->min.y, p.y);
            m->min.z = std::fmin(m->min.z, p.z);
            m->max.x = std::fmax(m->max.x, p.x);
            m->max.y = std::fmax(m->max.y, p.y);
            m->max.z = std::fmax(m->max.z, p.z);
        }
    return n;
}

// The result has id 1 with x as column and y as row, or id 0 with -1, -1 when nothing is near.
// Heights are not looked at.
Cp_int2 zel_lattice_closest2(const Cp_dbl2* p, const Cp_dbl3_mtx* m, double tolerance)
{
    Cp_int2 best(0, -1, -1);
    double best_distance = 0;
    for (int r = 0; r < m->rows; ++r)
        for (int c = 0; c < m->columns; ++c) {
            const Cp_dbl3& q = m->points[r][c];
            const double ex = std::fabs(q.x - p->x), ey = std::fabs(q.y - p->y);
            // A cheap box test ahead of hypot, negated so that NaN coordinates are skipped.
            if (!(ex <= tolerance && ey <= tolerance)) continue;
            const double d = std::hypot(ex, ey);
            // Strictly less: a tolerance of 0 matches nothing, not even a node at p.
            if (!(d < tolerance)) continue;
            // On equal distances the node met first, in row order, is kept.
            if (best.id == 0 || d < best_distance) {
                best = Cp_int2(1, c, r);
                best_distance = d;
            }
        }
    return best;
}
