// libFuzzer target: any bytes as an ENVI header; whatever parses must give a georeference and a
// header text that parses again to the same raster description.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "envi_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > zelgeo::kEnviHeaderLimit) return 0;
    zelgeo::EnviHeader h;
    if (!zelgeo::parse_envi_header(std::string_view(reinterpret_cast<const char*>(data), size), &h).empty()) return 0;
    zelgeo::Georef g = zelgeo::georef_of(h);
    zelgeo::EnviHeader again;
    if (!zelgeo::parse_envi_header(zelgeo::envi_header_text(h, g, "Arbitrary"), &again).empty()) std::abort();
    if (again.samples != h.samples || again.lines != h.lines || again.bands != h.bands ||
        again.data_type != h.data_type || again.interleave != h.interleave || again.byte_order != h.byte_order)
        std::abort();
    return 0;
}
