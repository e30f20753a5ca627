// The frame of twelve pseudo points that surrounds the data, so that the star of every
// real point closes.
#include "tin/kernel/frame.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

int iPsuedoPointCount_TRI() { return zel_tin_kernel::kPseudoCount; }

bool bSetPseudoPoints_TRI(int n, std::vector<Cp_dbl2>* points)
{
    Cp_dbl2 lo, hi;
    ZelMiniMax(n, points, &lo, &hi);
    const auto frame = zel_tin_kernel::FramePoints({lo.x, lo.y, hi.x, hi.y, true});
    for (int k = 0; k < zel_tin_kernel::kPseudoCount; ++k) points->push_back(Cp_dbl2(n + k, frame[k].x, frame[k].y));
    return true;
}
