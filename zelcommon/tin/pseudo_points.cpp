// The frame of twelve pseudo points that surrounds the data, so that the star of every
// real point closes.
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

int iPsuedoPointCount_TRI() { return 12; }

bool bSetPseudoPoints_TRI(int n, std::vector<Cp_dbl2>* points)
{
    Cp_dbl2 lo, hi;
    ZelMiniMax(n, points, &lo, &hi);
    const double w = hi.x - lo.x;
    const double h = hi.y - lo.y;
    const double x0 = lo.x - 0.5 * w, x1 = hi.x + 0.5 * w;
    const double y0 = lo.y - 0.5 * h, y1 = hi.y + 0.5 * h;
    const double fw = x1 - x0, fh = y1 - y0;
    // Up the left side, along the top, down the right side, back along the bottom.
    const double xy[12][2] = {
        {x0, y0}, {x0, y0 + fh / 3.0},       {x0, y0 + 2.0 * fh / 3.0},
        {x0, y1}, {x0 + fw / 3.0, y1},       {x0 + 2.0 * fw / 3.0, y1},
        {x1, y1}, {x1, y0 + 2.0 * fh / 3.0}, {x1, y0 + fh / 3.0},
        {x1, y0}, {x0 + 2.0 * fw / 3.0, y0}, {x0 + fw / 3.0, y0},
    };
    for (int k = 0; k < 12; ++k) points->push_back(Cp_dbl2(n + k, xy[k][0], xy[k][1]));
    return true;
}
