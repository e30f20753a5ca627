// The plain grid DTM: node positions (rows southwards from the north-west node) and its extent.
#include <algorithm>

#include "zelcommon/dtm.h"

// Rows count southwards, so y falls as the row grows: with origin (100, 200) and pitch 10, column
// 2 of row 1 lies at (120, 190).
Cp_dbl2 grid_loc_ground_coo(const Cp_int2* location, const _grid_dtm_head_* head)
{
    return Cp_dbl2(location->id, head->origin_x + location->x * head->pitch_x,
                   head->origin_y - location->y * head->pitch_y);
}

int grid_get_extent(const _grid_dtm_head_* head, double** values, Cp_dbl3* min, Cp_dbl3* max)
{
    const Cp_int2 south_west(0, head->nrows - 1), north_east(head->ncols - 1, 0);
    const Cp_dbl2 sw = grid_loc_ground_coo(&south_west, head), ne = grid_loc_ground_coo(&north_east, head);
    // The heights start reversed so that the first defined value replaces both. Without one they
    // stay reversed, and the returned count of 0 tells the caller so.
    min->x = sw.x, min->y = sw.y, min->z = 99999999.0;
    max->x = ne.x, max->y = ne.y, max->z = -99999999.0;
    int defined = 0;
    for (int r = 0; r < head->nrows; ++r)
        for (int c = 0; c < head->ncols; ++c) {
            const double v = values[r][c];
            if (!zel_is_present(v)) continue;
            ++defined;
            min->z = std::min(min->z, v);
            max->z = std::max(max->z, v);
        }
    return defined;
}
