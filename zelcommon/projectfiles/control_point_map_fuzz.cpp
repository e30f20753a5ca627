// libFuzzer target: any bytes as a control-point map file: whole, windowed, the n-th point, and the
// head and points read from one stream.
#include <cstdio>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/control_point_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (!path) return 0;
    CDT_MapSetKijunten set;
    set.sAllocRead(path);
    double lo, hi, mean;
    set.iZStat(&lo, &hi, &mean);
    set.sAllocRangeRead(path, Cp_dms(140, 0, 0.0), Cp_dms(139, 0, 0.0), Cp_dms(36, 0, 0.0), Cp_dms(35, 0, 0.0));
    CDT_MapKijunten p;
    p.sReadNthPoint(path, 1);
    // A failure closes the stream, so only a stream that is still good is closed here.
    if (FILE* f = std::fopen(path, "rb"); f && set.sReadHead(f) == 1 && p.sRead(f) == 1) std::fclose(f);
    return 0;
}
