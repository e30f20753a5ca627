#pragma once
// Internal: tracing the contour lines of one band of cell rows. Lines that stay inside the band are
// finished here; lines that reach the band's first or last node row are handed on with boundary ends
// (keyed by level and edge) for the stitcher to join with the neighbouring bands.
#include <cstdint>
#include <vector>

#include "dtm/contour_chains.h"
#include "dtm/rice_planting.h"
#include "zelcommon/dtm.h"

namespace internal {

struct TraceSetup {
    int rows = 0, columns = 0;
    const double* levels = nullptr;
    int level_count = 0;
    double handedness = 1;  // +1: rows run left of the columns in the map, -1: right of them
    const RicePlanting* planting = nullptr;
    const ZelLatticeRowSource* source = nullptr;

    // The key of a boundary crossing: the row edge ending at column c, at level k.
    int64_t key(int c, int k) const { return static_cast<int64_t>(k) * columns + c; }
};

struct FinishedLine {
    int32_t level;
    bool closed;
    std::vector<double> xy;
};

struct BandResult {
    int status = 1;  // 1, 40 (a row could not be read), 51
    std::vector<FinishedLine> finished;
    ChainPool pool;
    std::vector<int32_t> open;  // chains of the pool that end on a boundary, in a fixed order
};

// Cells of node rows first_row ... last_row (last_row - first_row >= 1).
void trace_band(const TraceSetup& setup, int first_row, int last_row, BandResult* out);

}  // namespace internal
