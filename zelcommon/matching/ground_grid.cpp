// Height grids from chains of matched pairs, their median filter and their count of defined values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "matching/matching_internal.h"
#include "zelcommon/geometry.h"
#include "zelcommon/matching.h"

using zelmatch::chain_member;

namespace {

// The index range [first, last] of nodes at origin + k * step (step > 0) that may lie within
// [lo, hi], widened by one node each way: the triangle test decides on the nodes themselves.
void node_range(double origin, double step, double lo, double hi, int n, int* first, int* last)
{
    const double a = std::floor((lo - origin) / step) - 1, b = std::ceil((hi - origin) / step) + 1;
    *first = static_cast<int>(std::clamp(a, 0.0, static_cast<double>(n)));
    *last = static_cast<int>(std::clamp(b, -1.0, static_cast<double>(n - 1)));
}

bool finite3(const Cp_dbl3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

struct GroundFill {
    const _grid_dtm_head_* head;
    double** grid;
    const std::vector<double>& xs;
    const std::vector<double>& ys;
    long long filled = 0;

    void triangle(const Cp_dbl3& a, const Cp_dbl3& b, const Cp_dbl3& c)
    {
        // Nodes only exist at finite places; a triangle with a vertex that is not cannot hold one.
        if (!finite3(a) || !finite3(b) || !finite3(c)) return;
        int c0 = 0, c1 = head->ncols - 1, r0 = 0, r1 = head->nrows - 1;
        if (head->pitch_x > 0 && std::isfinite(head->pitch_x))
            node_range(head->origin_x, head->pitch_x, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), head->ncols,
                       &c0, &c1);
        if (head->pitch_y > 0 && std::isfinite(head->pitch_y))
            // y falls with the row: origin_y - r pitch_y in [lo, hi] is r in [(origin_y - hi) / pitch, ...].
            node_range(-head->origin_y, head->pitch_y, -std::max({a.y, b.y, c.y}), -std::min({a.y, b.y, c.y}),
                       head->nrows, &r0, &r1);
        for (int r = r0; r <= r1; ++r)
            for (int k = c0; k <= c1; ++k) {
                Cp_dbl3 p(xs[k], ys[r], ZEL_UNSET);
                if (!point_in_tri3(&a, &b, &c, &p)) continue;
                if (!value_in_triangle(&a, &b, &c, &p) || !zel_is_present(p.z)) continue;
                double& v = grid[r][k];
                if (!zel_is_present(v)) {
                    ++filled;
                    v = p.z;
                } else if (p.z > v) {
                    v = p.z;
                }
            }
    }
};

}  // namespace

int connected_intvs_ground_pix(const _grid_dtm_head_* head, double** grid, const _auto_poly_results_* results)
{
    if (!zelmatch::all_chains_valid(results)) return ZEL_MALFORMED;
    const int nrows = std::max(head->nrows, 0), ncols = std::max(head->ncols, 0);
    for (int r = 0; r < nrows; ++r) std::fill(grid[r], grid[r] + ncols, ZEL_UNSET);
    std::vector<double> xs, ys;
    try {
        xs.resize(ncols);
        ys.resize(nrows);
    } catch (const std::bad_alloc&) {
        std::printf("malloc failed for ground %s.\n", "connected_intvs_ground_pix( )");
        return ZEL_NO_MEMORY;
    }
    for (int k = 0; k < ncols; ++k) xs[k] = head->origin_x + k * head->pitch_x;
    for (int r = 0; r < nrows; ++r) ys[r] = head->origin_y - r * head->pitch_y;
    GroundFill fill{head, grid, xs, ys};
    if (nrows > 0 && ncols > 0)
        for (int i = 0; i < results->npairs; ++i) {
            std::printf("\rProcessing %d / %d........", i, results->npairs);
            std::fflush(stdout);
            const _auto_poly_pair_& chain = results->pairs[i];
            for (int j = 0; j + 1 < chain.count; ++j) {
                const auto* m0 = chain_member(results, chain.first[j], chain.second[j]);
                const auto* m1 = chain_member(results, chain.first[j + 1], chain.second[j + 1]);
                const Cp_dbl3 &s0 = m0->points[zelmatch::kGroundStart], &e0 = m0->points[zelmatch::kGroundEnd];
                const Cp_dbl3 &s1 = m1->points[zelmatch::kGroundStart], &e1 = m1->points[zelmatch::kGroundEnd];
                fill.triangle(s0, e0, s1);
                fill.triangle(e0, s1, e1);
            }
        }
    std::printf("OUT OF %lld ground grids, %lld in.\n", static_cast<long long>(nrows) * ncols, fill.filled);
    return 1;
}

namespace {

// The defined values of a window, kept sorted as it slides along a row: a column leaves and a
// column enters at each step. Positions are found by counting, without branches on the data.
class SortedWindow {
public:
    explicit SortedWindow(size_t capacity) : values_(capacity) {}
    void clear() { n_ = 0; }
    size_t size() const { return n_; }
    double at(size_t i) const { return values_[i]; }

    void insert(double v)
    {
        const size_t at = below(v);
        std::copy_backward(values_.begin() + static_cast<std::ptrdiff_t>(at),
                           values_.begin() + static_cast<std::ptrdiff_t>(n_),
                           values_.begin() + static_cast<std::ptrdiff_t>(n_ + 1));
        values_[at] = v;
        ++n_;
    }
    // v must be held: the first value not below it is one equal to it.
    void erase(double v)
    {
        const size_t at = below(v);
        std::copy(values_.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  values_.begin() + static_cast<std::ptrdiff_t>(n_), values_.begin() + static_cast<std::ptrdiff_t>(at));
        --n_;
    }

private:
    size_t below(double v) const
    {
        size_t count = 0;
        for (size_t i = 0; i < n_; ++i) count += values_[i] < v;
        return count;
    }
    std::vector<double> values_;
    size_t n_ = 0;
};

// One or two values: the first collected, row by row; none: unset.
double first_defined(double** in, int r, int k, int h, int w)
{
    for (int i = r - h; i <= r + h; ++i)
        for (int j = k - w; j <= k + w; ++j)
            if (zel_is_present(in[i][j])) return in[i][j];
    return ZEL_UNSET;
}

}  // namespace

int dtm_median_filter(int rows, int columns, double** in, double** out, int window_width, int window_height)
try {
    const int h = std::max(window_height, 1) / 2, w = std::max(window_width, 1) / 2;
    SortedWindow window(static_cast<size_t>(2 * h + 1) * (2 * w + 1));
    for (int r = 0; r < rows; ++r) {
        const bool band_row = r < h || r >= rows - h;
        window.clear();
        for (int k = 0; k < columns; ++k) {
            if (band_row || k < w || k >= columns - w) {
                out[r][k] = in[r][k];
                continue;
            }
            // The window of column k: the first one filled whole, then one column out and one in.
            const int enter_first = k == w ? 0 : k + w, enter_last = k + w;
            if (k > w)
                for (int i = r - h; i <= r + h; ++i)
                    if (zel_is_present(in[i][k - w - 1])) window.erase(in[i][k - w - 1]);
            for (int j = enter_first; j <= enter_last; ++j)
                for (int i = r - h; i <= r + h; ++i)
                    if (zel_is_present(in[i][j])) window.insert(in[i][j]);
            // Three or more: the value a full sort puts at n / 2, the upper middle for an even count.
            const size_t n = window.size();
            out[r][k] = n >= 3 ? window.at(n / 2) : first_defined(in, r, k, h, w);
        }
    }
    return 1;
} catch (const std::bad_alloc&) {
    return ZEL_NO_MEMORY;
}

int dtm_valid_grid(int rows, int columns, double** grid)
{
    int count = 0;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) count += zel_is_present(grid[r][k]);
    return count;
}
