// zel match's PGM and ASCII grid readers on any bytes: a picture or a grid whose sizes agree with
// what was read, or a reason; never a read out of bounds or an allocation the bytes cannot back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "match_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zelmatch_cli::GrayImage image;
    if (zelmatch_cli::parse_pgm(bytes, &image).empty() &&
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        std::abort();
    zelmatch_cli::HeightGrid grid;
    if (zelmatch_cli::parse_ascii_grid(bytes, &grid).empty()) {
        if (grid.values.size() != static_cast<size_t>(grid.ncols) * grid.nrows) std::abort();
        // What is read writes back and reads again alike.
        zelmatch_cli::HeightGrid again;
        if (!zelmatch_cli::parse_ascii_grid(zelmatch_cli::ascii_grid_text(grid), &again).empty()) std::abort();
        if (again.values != grid.values) std::abort();
    }
    return 0;
}
