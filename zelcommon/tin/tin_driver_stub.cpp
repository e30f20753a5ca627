// Stand-in until the construction driver lands: builds nothing.
#include "zelcommon/tin_driver.h"

bool bConstructTin_TRI(std::vector<Cp_dbl2>* points, std::vector<Cp_dtri>* triangles,
                       const ZelTinOptions&, ZelTinObserver*, ZelTinReport* report)
{
    triangles->clear();
    if (report) {
        *report = ZelTinReport();
        report->points_read = static_cast<int>(points->size());
    }
    return false;
}
