// Stand-in until the scalable engine lands: reports that it cannot run.
#include "zelcommon/tin_scalable.h"

int iScalableTriangulate_TRI(const std::vector<Cp_dbl2>&, bool, CDT_ScalableTin* out,
                             const std::function<void(size_t, size_t)>&)
{
    out->triangles.clear();
    out->order.clear();
    out->pocket_start = 0;
    return -1;
}

void ScalableStars_TRI(const std::vector<Cp_dbl2>&, const CDT_ScalableTin&,
                       const std::function<void(const int*, int)>&)
{
}
