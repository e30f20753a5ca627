#pragma once
// The normalised cross-correlation search of zel match ncc: for grid points of the left picture,
// the placement of its window over the right picture that correlates best.
//
// Grid points (c, r) start at N/2 + R in both directions and go every S pixels while every
// placement lies inside both pictures; the template is the left N x N window at (c - N/2, r - N/2),
// placements shift it by dx, dy in -R ... R. The best is the first maximum with dy outer, dx inner.
// Coefficients are those of pm_corr_const0: exact integer sums, the same closed form.
#include <vector>

#include "match_inputs.h"

namespace zelmatch_cli {

struct NccSettings {
    int step = 32;
    int window = 32;
    int search = 16;
    int threads = 0;  // 0: every core
};

struct NccMatch {
    int c = 0, r = 0;    // the grid point on the left
    int dx = 0, dy = 0;  // the best placement's shift
    double coefficient = 0;
};

// The grid's first point and how many there are along a side of `size` pixels (0 when none fits).
int ncc_grid_count(int size, const NccSettings& s);
// Every grid point's best placement, row by row. The pictures must have one size.
std::vector<NccMatch> ncc_grid(const GrayImage& left, const GrayImage& right, const NccSettings& s);

}  // namespace zelmatch_cli
