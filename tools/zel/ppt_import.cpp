// zel ppt import: an ENVI raster into a 1995 tiled image and its index.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "envi_raster.h"
#include "ppt_common.h"
#include "zelcommon/language.h"
#include "zelsupport/replacing_file.h"

namespace zelppt {

namespace {

int usage_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitUsage); }
int job_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitFailure); }

// How far, in pixels, the georeference moves at the picture's corners when the header keeps its
// values as single-precision floats.
double float_error_pixels(const zelgeo::Georef& g, int64_t cols, int64_t rows)
{
    const double ul_x = g.origin_x + g.pixel_x / 2, ul_y = g.origin_y - g.pixel_y / 2;
    const double fx = static_cast<float>(ul_x), fy = static_cast<float>(ul_y);
    const double fdx = static_cast<float>(g.pixel_x), fdy = static_cast<float>(g.pixel_y);
    double worst = 0;
    for (int64_t c : {int64_t{0}, cols - 1})
        worst = std::max(worst, std::fabs((fx + fdx * c) - (ul_x + g.pixel_x * c)) / g.pixel_x);
    for (int64_t r : {int64_t{0}, rows - 1})
        worst = std::max(worst, std::fabs((fy - fdy * r) - (ul_y - g.pixel_y * r)) / g.pixel_y);
    return worst;
}

}  // namespace

int run_import(const std::vector<std::string>& args)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {}, "import", &a);
    if (why.empty() && a.positional.size() != 2) why = "import needs IN and OUT.pp2";
    if (!why.empty()) return usage_error(why);
    const std::string& in = a.positional[0];
    const std::string& out = a.positional[1];
    if (out.size() < 4 || out.compare(out.size() - 4, 4, ".pp2") != 0)
        return usage_error(zelcli::quoted(out) + " does not end in .pp2");

    zelgeo::EnviHeader envi;
    why = zelgeo::read_envi_header(zelgeo::envi_header_path(in), &envi);
    if (!why.empty()) return job_error(why);
    if (envi.bands != 1 && envi.bands != 3)
        return job_error(in + " has " + std::to_string(envi.bands) + " bands; a tiled image holds 1 or 3");
    if (envi.samples > PPT_MAX_SIDE || envi.lines > PPT_MAX_SIDE)
        return job_error(in + " is larger than a tiled image can be (16777216 pixels a side)");
    if (envi.has_map_info && envi.map_info.rotation != 0)
        return job_error(in + " is rotated (map info rotation=" + std::to_string(envi.map_info.rotation) +
                         "); a tiled image holds none");
    zelgeo::EnviReader reader;
    why = reader.open(in, envi);
    if (!why.empty()) return job_error(why);

    const int cols = static_cast<int>(envi.samples), rows = static_cast<int>(envi.lines);
    NewImageHead made(cols, rows, static_cast<int>(envi.bands), 8 * envi.sample_bytes());
    if (!made.ok) return job_error("out of memory");
    Cp_ppt_head& h = made.head;
    zelgeo::Georef g = zelgeo::georef_of(envi);
    if (g.known) {
        h.ulmap_x = static_cast<float>(g.origin_x + g.pixel_x / 2);
        h.ulmap_y = static_cast<float>(g.origin_y - g.pixel_y / 2);
        h.dim_x = static_cast<float>(g.pixel_x);
        h.dim_y = static_cast<float>(g.pixel_y);
        const double off = float_error_pixels(g, cols, rows);
        if (off > 0.01)
            std::fprintf(stderr,
                         "zel ppt: warning: the header keeps the georeference of %s in single precision; it moves "
                         "by up to %.3g pixel\n",
                         in.c_str(), off);
    } else {
        std::fprintf(stderr, "zel ppt: warning: %s has no map info; the image gets ulmap 0,0 and dim 1,1\n",
                     in.c_str());
    }
    h.sSetInputInfo(in.c_str());
    if (ppt_chk_disk_space(&h, out.c_str()) > 0) return job_error("no room for " + out);

    zelsupport::ReplacingFile file(out.c_str());
    if (!file.stream()) return job_error("cannot create " + zelcli::quoted(out) + ": " + std::strerror(errno));
    if (h.write(file.stream()) != ZEL_OK) return job_error("cannot write " + out);
    Cp_blk_access access;
    if (access.set(&h) != ZEL_OK) return job_error("out of memory");
    const int nb = access.nbands, sb = access.sample_bytes, bw = access.block_width;
    const size_t pixel_bytes = size_t(nb) * sb, block_line = size_t(bw) * pixel_bytes;
    const size_t line_bytes = size_t(cols) * pixel_bytes;
    // The block row's blocks lie one after another in the file: they are filled here and written
    // at once. Padding past the picture stays 0 (the buffer starts zeroed; its right edge is never
    // written, and the rows below the picture are cleared in the last block row).
    const bool in_place = reader.reads_in_place();
    std::vector<unsigned char> lines, blocks;
    try {
        if (!in_place) lines.resize(line_bytes * access.block_height);
        blocks.resize(size_t(access.block_cols) * access.stored_block_bytes);
    } catch (const std::bad_alloc&) {
        return job_error("out of memory");
    }
    zelcli::ProgressLine line;
    line.stage("import");
    line.range(0, access.block_rows);
    for (int br = 0; br < access.block_rows; ++br) {
        const int first = br * access.block_height, count = std::min(access.block_height, rows - first);
        if (count < access.block_height)
            for (int bc = 0; bc < access.block_cols; ++bc)
                std::memset(blocks.data() + size_t(bc) * access.stored_block_bytes + count * block_line, 0,
                            (access.block_height - count) * block_line);
        if (in_place) {
            // Each line's pieces go straight to their blocks.
            why = reader.read_pieces(first, count, block_line, static_cast<size_t>(access.stored_block_bytes),
                                     block_line, blocks.data());
        } else {
            why = reader.read_lines(first, count, lines.data());
            for (int i = 0; why.empty() && i < count; ++i)
                for (int bc = 0; bc < access.block_cols; ++bc) {
                    const size_t x0 = size_t(bc) * bw, n = std::min<size_t>(bw, size_t(cols) - x0) * pixel_bytes;
                    std::memcpy(blocks.data() + size_t(bc) * access.stored_block_bytes + i * block_line,
                                lines.data() + i * line_bytes + x0 * pixel_bytes, n);
                }
        }
        if (!why.empty()) return job_error(why);
        // Samples little-endian, as the header's marker says.
        if constexpr (std::endian::native == std::endian::big)
            if (sb == 2)
                for (size_t k = 0; k + 1 < blocks.size(); k += 2) std::swap(blocks[k], blocks[k + 1]);
        if (!write_block_row(file.stream(), access, br, blocks.data()))
            return job_error("cannot write " + out + ": " + std::strerror(errno));
        line.position(br + 1);
        line.draw();
    }
    line.clear();
    if (!file.commit()) return job_error("cannot write " + out + ": " + std::strerror(errno));
    int unreadable = 0;
    int rc = ppt_create_index(out.c_str(), nullptr, &unreadable);
    if (rc != ZEL_OK || unreadable) return job_error("wrote " + out + " but not its index: " + code_text(rc));
    std::printf("zel ppt import: %s -> %s, %d x %d pixels, %d band(s) of %d bits, %d blocks\n", in.c_str(), out.c_str(),
                cols, rows, nb, 8 * sb, access.block_rows * access.block_cols);
    return zelcli::kExitOk;
}

}  // namespace zelppt
