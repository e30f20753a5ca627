// The point matching grid: the area's corners on the ground and the lattice counts, rounded to the
// pyramid factor of the matching steps.
#include <cmath>
#include <cstdint>
#include <limits>

#include "matching/matching_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/matching.h"

namespace {

constexpr char kRoutine[] = "zel_pmatch_points( )";
constexpr int kNoGrid = 2;
constexpr int kIntMax = std::numeric_limits<int>::max();

bool finite_ground(const Cp_dbl3& g)
{
    return g.id >= 0 && std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z) && zel_is_present(g.x) &&
           zel_is_present(g.y) && zel_is_present(g.z);
}

void set_corners(Cp_dbl2 corners[4], const Cp_dbl2& p, const Cp_dbl2& q)
{
    corners[0] = Cp_dbl2(0, p.x, p.y);
    corners[1] = Cp_dbl2(1, q.x, p.y);
    corners[2] = Cp_dbl2(2, q.x, q.y);
    corners[3] = Cp_dbl2(3, p.x, q.y);
}

// trunc(d / lattice) as an int, or -1 when it does not fit.
int lattice_steps(double d, double lattice)
{
    const double steps = std::trunc(d / lattice);
    if (!(steps >= 0) || steps >= kIntMax) return -1;
    return static_cast<int>(steps);
}

// The count of a side; false (and the member left as it is) when the grid cannot be made.
bool side_count(int steps, int nstep, int32_t* orig, int32_t* adjusted)
{
    if (steps < 0) return false;
    *orig = steps + 1;
    if (*orig <= 3) return false;
    const int rounded = pm_adjust_value_nstep(steps, nstep);
    if (rounded < 0 || rounded == kIntMax) return false;
    *adjusted = rounded + 1;
    return *adjusted > 3;
}

}  // namespace

int pm_adjust_value_nstep(int v, int nstep)
{
    if (nstep > 32) return -1;
    const int64_t f = nstep <= 1 ? 1 : int64_t{1} << (nstep - 1);
    if (f > kIntMax) return -1;
    const int64_t multiples = v <= f ? 1 : (static_cast<int64_t>(v) + f - 1) / f;
    const int64_t rounded = f * multiples;
    return rounded > kIntMax ? -1 : static_cast<int>(rounded);
}

int zel_pmatch_points(int flag, Cp_dbl2* lower, Cp_dbl2* upper, _zel_pmatch_params_* p, C_mdl_info* model)
{
    DbgPrintf(zelmatch::kModule, kRoutine, "Entered.\n");
    if (!(p->lattice_size > 0) || !std::isfinite(p->lattice_size)) {
        DbgPrintf(zelmatch::kModule, kRoutine, "Wring Lattice size %f.\n", p->lattice_size);
        return kNoGrid;
    }
    if (flag) {
        set_corners(p->photo_left, lower[0], upper[0]);
        set_corners(p->photo_right, lower[1], upper[1]);
    }
    Cp_dbl3 ground[4];
    for (int i = 0; i < 4; ++i) {
        ground[i] = pp_rctd_xy_to_ground_xyz(model, &p->photo_left[i], &p->photo_right[i]);
        if (!finite_ground(ground[i])) return kNoGrid;
    }
    double height = 0;
    for (int i = 0; i < 4; ++i) {
        p->ground_rect[i] = Cp_dbl2(i, ground[i].x, ground[i].y);
        height += ground[i].z;
    }
    p->average_height = height / 4;

    const double d1 = std::hypot(ground[1].x - ground[0].x, ground[1].y - ground[0].y);
    const double d2 = std::hypot(ground[3].x - ground[0].x, ground[3].y - ground[0].y);
    if (d1 <= p->lattice_size || d2 <= p->lattice_size) return kNoGrid;

    // Rows first, then columns, each side's original count before its rounded one.
    const int row_steps = lattice_steps(d2, p->lattice_size);
    const int col_steps = lattice_steps(d1, p->lattice_size);
    if (!side_count(row_steps, p->nstep, &p->orig_nrows, &p->nrows)) return kNoGrid;
    if (!side_count(col_steps, p->nstep, &p->orig_ncols, &p->ncols)) return kNoGrid;
    const int64_t npoints = static_cast<int64_t>(p->nrows) * p->ncols;
    if (npoints > kIntMax) return kNoGrid;

    DbgPrintf(zelmatch::kModule, kRoutine, "Area on Ground: %f X %f m.\n", d1, d2);
    DbgPrintf(zelmatch::kModule, kRoutine, "LATTICE COUNT:  %d X %d.\n", p->ncols, p->nrows);
    p->npoints = static_cast<int32_t>(npoints);
    return 1;
}

double pm_search_point(unsigned char** /*search*/, int /*search_width*/, int /*search_rows*/, unsigned char** /*templ*/,
                       int /*templ_width*/, int /*templ_rows*/, CRect* /*area*/, Cp_int2* /*best*/, int /*flags*/)
{
    return 0.0;
}

double pm_pyramid_pmatch(unsigned char*** /*left_pyramid*/, unsigned char*** /*right_pyramid*/, Cp_int2* /*left_sizes*/,
                         Cp_int2* /*right_sizes*/, _zel_pmatch_params_* /*params*/, Cp_int2* /*out*/)
{
    return 0.0;
}
