// libFuzzer target: any bytes as the start of a PNM file that `zel ppt import` reads. A header that
// parses has sizes in range and its samples start inside the bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ppt_pnm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelppt::PnmHeader h;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!zelppt::parse_pnm_header(text, &h).empty()) return 0;
    if (h.width < 1 || h.height < 1 || h.width > (1 << 24) || h.height > (1 << 24)) std::abort();
    if (h.channels != 1 && h.channels != 3) std::abort();
    if (h.maxval < 1 || h.maxval > 65535 || h.offset < 4 || h.offset > static_cast<int64_t>(size)) std::abort();
    return 0;
}
