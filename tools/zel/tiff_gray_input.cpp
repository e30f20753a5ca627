// 8-bit grey TIFF pictures for zel match, through the display library's TIFF reader. Built with
// the display library (as zel's other TIFF commands); it registers itself with the picture loader.
#include <string>
#include <vector>

#include "match_inputs.h"
#include "zelwincommon/tiff.h"

namespace {

std::string read_tiff_gray(const std::string& path, zelmatch_cli::GrayImage* out)
{
    CDT_TifHead head;
    const int rc = head.read(path.c_str());
    if (rc != 1) return "not a readable TIFF picture (code " + std::to_string(rc) + ")";
    if (head.samples_per_pixel != 1 || head.bits_per_sample[0] != 8 || head.color_map_flag)
        return "a TIFF picture that is not 8-bit grey";
    zelmatch_cli::GrayImage g;
    g.width = head.width, g.height = head.height;
    g.pixels.resize(static_cast<size_t>(g.width) * g.height);
    std::vector<unsigned char*> rows(g.height);
    for (int r = 0; r < g.height; ++r) rows[r] = g.pixels.data() + static_cast<size_t>(r) * g.width;
    const int loaded = head.LoadInputBuff(path.c_str(), rows.data(), nullptr);
    if (loaded != 1) return "TIFF pixels that cannot be read (code " + std::to_string(loaded) + ")";
    *out = std::move(g);
    return "";
}

const bool registered = zelmatch_cli::register_tiff_reader(read_tiff_gray);

}  // namespace
