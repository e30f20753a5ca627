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
#include "ppt_pnm.h"
#include "ppt_row_writer.h"
#include "zelcommon/language.h"
#include "zelsupport/replacing_file.h"

namespace zelppt {

namespace {

// Turns an ENVI or PNM raster into a tiled image with an index beside it. Either kind of input is
// first described by one EnviHeader, so the same reader and loop serve both. The header is written
// first, then one block row at a time is filled, padded with zeros, put in little-endian order,
// sampled for the index and written. The image is committed only after its last block row, and the
// index is written after that.
int usage_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitUsage); }
int job_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitFailure); }

// How far, in pixels, the georeference moves at the picture's corners when the header keeps its
// values as single-precision floats.
double float_error_pixels(const zelgeo::Georef& g, int64_t cols, int64_t rows)
{
    // The reference position, the centre of the upper-left pixel, stays in double; the f-values
    // below are the same numbers after a trip through float.
    const double ul_x = g.origin_x + g.pixel_x / 2, ul_y = g.origin_y - g.pixel_y / 2;
    const double fx = static_cast<float>(ul_x), fy = static_cast<float>(ul_y);
    const double fdx = static_cast<float>(g.pixel_x), fdy = static_cast<float>(g.pixel_y);
    double worst = 0;
    // The error grows or shrinks linearly along a side, so its largest size is at one of the two
    // ends and no other column needs a look. Example: an upper-left centre at 500000.01 becomes
    // 500000.0 as a float, which with a pixel size of 0.5 is 0.02 pixel.
    for (int64_t c : {int64_t{0}, cols - 1})
        worst = std::max(worst, std::fabs((fx + fdx * c) - (ul_x + g.pixel_x * c)) / g.pixel_x);
    for (int64_t r : {int64_t{0}, rows - 1})
        worst = std::max(worst, std::fabs((fy - fdy * r) - (ul_y - g.pixel_y * r)) / g.pixel_y);
    return worst;
}

}  // namespace

int run_import(const std::vector<std::string>& args)
{
    // The options of two words are taken out of this copy first, since parse_arguments is given no
    // options at all and sees only what remains.
    std::vector<std::string> rest = args, ul_words, dim_words;
    bool has_ul = false, has_dim = false;
    std::string why = take_words(&rest, "--ulmap", 2, "X Y", &ul_words, &has_ul);
    if (why.empty()) why = take_words(&rest, "--dim", 2, "DX DY", &dim_words, &has_dim);
    zelcli::Arguments a;
    if (why.empty()) why = zelcli::parse_arguments(rest, {}, "import", &a);
    if (why.empty() && a.positional.size() != 2) why = "import needs IN and OUT.pp2";
    // These defaults count when just one of the two options is given: --dim alone puts ulmap at
    // 0,0, and --ulmap alone means pixels of 1 by 1.
    double ul[2] = {0, 0}, dim[2] = {1, 1};
    for (int i = 0; why.empty() && has_ul && i < 2; ++i)
        if (!zelcli::parse_number(ul_words[static_cast<size_t>(i)], &ul[i]))
            why = zelcli::bad_value("--ulmap", ul_words[static_cast<size_t>(i)], "X Y: numbers");
    // Written as !(dim > 0) so that a NaN is refused along with zero and negative sizes.
    for (int i = 0; why.empty() && has_dim && i < 2; ++i)
        if (!zelcli::parse_number(dim_words[static_cast<size_t>(i)], &dim[i]) || !(dim[i] > 0))
            why = zelcli::bad_value("--dim", dim_words[static_cast<size_t>(i)], "DX DY: positive numbers");
    if (!why.empty()) return usage_error(why);
    const std::string& in = a.positional[0];
    const std::string& out = a.positional[1];
    // The length test comes first because size() - 4 would wrap round for a shorter name. The
    // comparison is case-sensitive, so OUT.PP2 is refused.
    if (out.size() < 4 || out.compare(out.size() - 4, 4, ".pp2") != 0)
        return usage_error(zelcli::quoted(out) + " does not end in .pp2");

    zelgeo::EnviHeader envi;
    if (is_pnm_path(in)) {
        // A PNM is a pixel-interleaved raster after its text header, 16-bit samples big-endian.
        PnmHeader pnm;
        why = read_pnm_header(in, &pnm);
        envi.samples = pnm.width;
        envi.lines = pnm.height;
        envi.bands = pnm.channels;
        envi.header_offset = pnm.offset;
        envi.data_type = pnm.sample_bytes() == 2 ? 12 : 1;
        envi.interleave = zelgeo::Interleave::bip;
        envi.byte_order = 1;
    } else {
        why = zelgeo::read_envi_header(zelgeo::envi_header_path(in), &envi);
    }
    // Covers both branches: after a failed PNM header the fields copied from it mean nothing and
    // must not be used.
    if (!why.empty()) return job_error(why);
    if (has_ul || has_dim) {
        // Given on the command line: ulmap is the centre of the upper-left pixel.
        envi.has_map_info = true;
        // A fresh record, so nothing of the file's own map info is mixed with the values from the
        // command line.
        envi.map_info = zelgeo::EnviMapInfo{};
        envi.map_info.pixel_x = dim[0];
        envi.map_info.pixel_y = dim[1];
        envi.map_info.ref_x = 1;
        envi.map_info.ref_y = 1;
        // Reference pixel 1,1 is the outer corner of the first pixel in ENVI's counting, so the
        // given centre moves by half a pixel: ulmap 100,500 with dim 10,10 becomes 95,505. The
        // header fields set further down move it back.
        envi.map_info.map_x = ul[0] - dim[0] / 2;
        envi.map_info.map_y = ul[1] + dim[1] / 2;
    }
    if (envi.bands != 1 && envi.bands != 3)
        return job_error(in + " has " + std::to_string(envi.bands) + " bands; a tiled image holds 1 or 3");
    // This limit also keeps the casts of samples and lines to int below within range.
    if (envi.samples > PPT_MAX_SIDE || envi.lines > PPT_MAX_SIDE)
        return job_error(in + " is larger than a tiled image can be (16777216 pixels a side)");
    if (envi.has_map_info && envi.map_info.rotation != 0)
        return job_error(in + " is rotated (map info rotation=" + std::to_string(envi.map_info.rotation) +
                         "); a tiled image holds none");
    zelgeo::EnviReader reader;
    // The input is opened before anything is created, so an unreadable raster leaves the output
    // path alone.
    why = reader.open(in, envi);
    if (!why.empty()) return job_error(why);

    const int cols = static_cast<int>(envi.samples), rows = static_cast<int>(envi.lines);
    NewImageHead made(cols, rows, static_cast<int>(envi.bands), 8 * envi.sample_bytes());
    if (!made.ok) return job_error("out of memory");
    Cp_ppt_head& h = made.head;
    zelgeo::Georef g = zelgeo::georef_of(envi);
    if (g.known) {
        // From the outer corner back to the pixel's centre, the opposite of the step in georef_of
        // on export.
        h.ulmap_x = static_cast<float>(g.origin_x + g.pixel_x / 2);
        h.ulmap_y = static_cast<float>(g.origin_y - g.pixel_y / 2);
        h.dim_x = static_cast<float>(g.pixel_x);
        h.dim_y = static_cast<float>(g.pixel_y);
        // Divides by the pixel size, so it belongs in the branch where the georeference is known.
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

    // The new image takes the place of out at commit() near the end; the error returns before it
    // skip that step.
    zelsupport::ReplacingFile file(out.c_str());
    if (!file.stream()) return job_error("cannot create " + zelcli::quoted(out) + ": " + std::strerror(errno));
    if (h.write(file.stream()) != ZEL_OK) return job_error("cannot write " + out);
    Cp_blk_access access;
    Cp_index_sampler index;
    // The order matters: the block layout is derived from the finished header, and the index from
    // the layout.
    if (access.set(&h) != ZEL_OK || index.set(&access) != ZEL_OK) return job_error("out of memory");
    const int nb = access.nbands, sb = access.sample_bytes, bw = access.block_width, bh = access.block_height;
    const size_t pixel_bytes = static_cast<size_t>(nb) * sb, block_line = static_cast<size_t>(bw) * pixel_bytes;
    const size_t line_bytes = static_cast<size_t>(cols) * pixel_bytes,
                 block_bytes = static_cast<size_t>(access.stored_block_bytes);
    // The last block column's columns past the picture, and the last block row's rows below it, are 0.
    const size_t edge = (static_cast<size_t>(cols) - static_cast<size_t>(access.block_cols - 1) * bw) * pixel_bytes;
    // When the reader can place pieces directly, the buffer of whole lines is not needed and stays
    // empty.
    const bool in_place = reader.reads_in_place();
    BlockRowWriter rows_out;
    why = rows_out.open(file.stream(), access);
    if (!why.empty()) return job_error(why);
    // upper holds one line of one block, a byte per sample, for indexing 16-bit images.
    std::vector<unsigned char> lines, upper(static_cast<size_t>(bw) * nb);
    try {
        if (!in_place) lines.resize(line_bytes * bh);
    } catch (const std::bad_alloc&) {
        return job_error("out of memory");
    }
    zelcli::ProgressLine line;
    line.stage("import");
    line.range(0, access.block_rows);
    for (int br = 0; br < access.block_rows; ++br) {
        // The block row's blocks lie one after another in the file: they are filled here and written at once.
        unsigned char* blocks = rows_out.row();
        unsigned char* last = blocks + static_cast<size_t>(access.block_cols - 1) * block_bytes;
        // The last block row may be short: 700 rows with bh 320 give first = 640 and count = 60
        // for br = 2.
        const int first = br * bh, count = std::min(bh, rows - first);
        // With 1000 columns, bw 320 and 3-byte pixels, the last of 4 blocks has 40 picture
        // columns: edge is 120 bytes, and the other 840 of each 960-byte line are cleared.
        if (edge < block_line)
            for (int i = 0; i < count; ++i) std::memset(last + i * block_line + edge, 0, block_line - edge);
        // Below the picture each block of the row needs clearing, not just the last; in the
        // 700-row example that is 260 lines per block.
        if (count < bh)
            for (int bc = 0; bc < access.block_cols; ++bc)
                std::memset(blocks + static_cast<size_t>(bc) * block_bytes + count * block_line, 0,
                            (bh - count) * block_line);
        if (in_place) {
            // Each line's pieces go straight to their blocks.
            why = reader.read_pieces(first, count, block_line, block_bytes, block_line, blocks);
        } else {
            // Whole lines are read first and then cut up; after a failed read the copy loop does
            // not run.
            why = reader.read_lines(first, count, lines.data());
            for (int i = 0; why.empty() && i < count; ++i)
                for (int bc = 0; bc < access.block_cols; ++bc) {
                    // The last piece is cut at the picture's edge: for 1000 columns and bw 320, bc
                    // = 3 starts at 960 and takes 40 pixels.
                    const size_t x0 = static_cast<size_t>(bc) * bw,
                                 n = std::min<size_t>(bw, static_cast<size_t>(cols) - x0) * pixel_bytes;
                    std::memcpy(blocks + static_cast<size_t>(bc) * block_bytes + i * block_line,
                                lines.data() + i * line_bytes + x0 * pixel_bytes, n);
                }
        }
        if (!why.empty()) return job_error(why);
        // Samples little-endian, as the header's marker says.
        if constexpr (std::endian::native == std::endian::big)
            if (sb == 2)
                for (size_t k = 0; k + 1 < static_cast<size_t>(access.block_cols) * block_bytes; k += 2)
                    std::swap(blocks[k], blocks[k + 1]);
        // The index from the rows it samples (16-bit samples by their upper byte).
        for (int i = 0; i < count; ++i) {
            // Rows that the index does not sample are skipped before any per-block work.
            if (!index.samples_row(first + i)) continue;
            for (int bc = 0; bc < access.block_cols; ++bc) {
                const unsigned char* row = blocks + static_cast<size_t>(bc) * block_bytes + i * block_line;
                if (sb == 2) {
                    // The upper byte is the second one only because the samples are little-endian
                    // by now, so this must follow the swap. A sample 0x1234 lies as 34 12 and
                    // gives 0x12.
                    for (size_t k = 0; k < upper.size(); ++k) upper[k] = row[2 * k + 1];
                    row = upper.data();
                }
                // i is the row inside the block, while samples_row above takes the row of the
                // picture.
                index.add_row(br, bc, i, row);
            }
        }
        why = rows_out.write_row();
        if (!why.empty()) return job_error("cannot write " + out + ": " + why);
        line.position(br + 1);
        line.draw();
    }
    line.clear();
    // Checked before commit(), so a failure reported only at the end still keeps an incomplete
    // image from replacing out.
    why = rows_out.finish();
    if (!why.empty()) return job_error("cannot write " + out + ": " + why);
    if (!file.commit()) return job_error("cannot write " + out + ": " + std::strerror(errno));
    char index_path[PPT_NAME_SIZE];
    // By now the image is in place. If the index name cannot be formed or the index not written,
    // the command fails but the image stays, as the message says.
    int rc = pp_index_image_name(out.c_str(), index_path) ? index.write(index_path, &h) : ZEL_CANNOT_CREATE;
    if (rc != ZEL_OK) return job_error("wrote " + out + " but not its index: " + code_text(rc));
    std::printf("zel ppt import: %s -> %s, %d x %d pixels, %d band(s) of %d bits, %d blocks\n", in.c_str(), out.c_str(),
                cols, rows, nb, 8 * sb, access.block_rows * access.block_cols);
    return zelcli::kExitOk;
}

}  // namespace zelppt
