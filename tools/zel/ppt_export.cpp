// zel ppt export: a tiled image, or a window of it, as a tiled GeoTIFF or an ENVI raster.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "envi_raster.h"
#include "file_names.h"
#include "ppt_common.h"
#include "ppt_pnm.h"
#include "tiff_writer.h"
#include "zelcommon/language.h"

namespace zelppt {

namespace {

// Writes an image, or a window of it, in the format that the output name's extension picks.
// run_export checks the arguments, opens the image, fixes the window, and then takes one of three
// routes. PNM and ENVI output pull strips through for_each_strip into their writer. GeoTIFF output
// either copies the file's blocks as tiles or cuts new tiles from rows read through
// read_window_rows. On each route the writer is created, filled and then committed, and the first
// non-empty reason stops the job before the commit.
int usage_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitUsage); }
int job_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitFailure); }

// In pixels of the whole picture, counted from 0 at the upper left. run_export checks it against
// the picture's size; the functions below take it as it comes and check nothing.
struct Window {
    int col = 0, row = 0, width = 0, height = 0;
};

// The window's georeference: the outer corner of its upper-left pixel and the pixel size.
zelgeo::Georef georef_of(const Cp_ppt_head& h, const Window& w)
{
    zelgeo::Georef g;
    // A pixel size of zero or less leaves the georeference marked as unknown, though the other
    // fields are still filled in.
    g.known = h.dim_x > 0 && h.dim_y > 0;
    g.pixel_x = h.dim_x;
    g.pixel_y = h.dim_y;
    // ulmap is the centre of the upper-left pixel, hence the half pixel. With ulmap_x 100, dim_x
    // 10 and col 3 the origin is 100 - 5 + 30 = 125. Northing falls as rows go down, so the signs
    // turn: ulmap_y 500, dim_y 10 and row 2 give 500 + 5 - 20 = 485.
    g.origin_x = double{h.ulmap_x} - g.pixel_x / 2 + w.col * g.pixel_x;
    g.origin_y = double{h.ulmap_y} + g.pixel_y / 2 - w.row * g.pixel_y;
    return g;
}

// Copies len bytes from in at from to out at to inside the kernel.
bool copy_range(int in, int64_t from, int out, int64_t to, int64_t len)
{
    // copy_file_range advances these two offsets itself and leaves the descriptors' own file
    // positions alone, so the loop only has to count len down.
    loff_t a = from, b = to;
    while (len > 0) {
        // At most 1 GiB is asked for at a time, and the kernel may copy less; the loop goes on
        // with whatever is left.
        ssize_t n =
            ::copy_file_range(in, &a, out, &b, static_cast<size_t>(std::min<int64_t>(len, int64_t{1} << 30)), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the source ended before len bytes were copied, which is a failure just
        // as an error is.
        if (n <= 0) return false;
        len -= n;
    }
    return true;
}

// The whole picture of a 1995 image: its blocks are the GeoTIFF's tiles, in the same order and
// sample layout, so the file's block area is copied as it stands.
std::string copy_blocks_as_tiles(const Image& image, zelgeo::TiledTiffWriter& tiff, zelcli::ProgressLine& line)
{
    const Cp_blk_access& a = image.access;
    // A whole row of blocks goes in one copy. That holds only while the blocks of a row lie one
    // after another in the image, and their tiles do so in the TIFF.
    const int64_t row_bytes = int64_t{a.block_cols} * a.stored_block_bytes;
    line.range(0, a.block_rows);
    for (int br = 0; br < a.block_rows; ++br) {
        // Tiles are numbered row by row: with 5 block columns, block row 2 starts at tile 2 * 5 =
        // 10.
        if (!copy_range(fileno(image.stream), a.block_offset[br][0], tiff.fd(),
                        tiff.tile_offset(static_cast<uint64_t>(br) * a.block_cols), row_bytes))
            return std::string("cannot copy the blocks: ") + std::strerror(errno);
        line.position(br + 1);
        line.draw();
    }
    return "";
}

// Any window of any image: strips of tile rows read from the blocks and cut into tiles.
std::string write_tiles(const Image& image, const Window& w, zelgeo::TiledTiffWriter& tiff, zelcli::ProgressLine& line)
{
    const Cp_blk_access& a = image.access;
    // t is the side of a tile in pixels. It sets the stride of the copies into tile, whose size
    // comes from tiff.tile_bytes(), so the two must agree on the tile's shape.
    const size_t pixel = static_cast<size_t>(a.nbands) * a.sample_bytes, t = 320;
    std::vector<unsigned char> strip, tile;
    try {
        // One strip holds a full row of tiles at the window's width and is reused for each tile
        // row.
        strip.resize(static_cast<size_t>(w.width) * t * pixel);
        tile.resize(static_cast<size_t>(tiff.tile_bytes()));
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    line.range(0, tiff.tiles_down());
    for (uint32_t tr = 0; tr < tiff.tiles_down(); ++tr) {
        // The last tile row may be short: a height of 700 leaves 700 - 640 = 60 rows for tr = 2.
        const int rows = std::min<int>(t, w.height - static_cast<int>(tr * t));
        int failed = read_window_rows(image, w.row + static_cast<int>(tr * t), rows, w.col, w.width, strip.data());
        if (failed < 0) return "out of memory";
        // A block that cannot be read ends the export, so its fill values never pass for picture
        // data.
        if (failed > 0) return std::to_string(failed) + " blocks of " + image.path + " cannot be read";
        for (uint32_t tc = 0; tc < tiff.tiles_across(); ++tc) {
            // The buffer still holds the previous tile, and tiles at the right and bottom edges
            // are only partly overwritten; without this their margin would show old pixels.
            std::fill(tile.begin(), tile.end(), 0);
            // n is in bytes and cut at the window's right edge: for width 700 and 3-byte pixels,
            // tc = 2 gives x0 = 640 and n = 60 * 3 = 180.
            const size_t x0 = static_cast<size_t>(tc) * t,
                         n = std::min<size_t>(t, static_cast<size_t>(w.width) - x0) * pixel;
            for (int i = 0; i < rows; ++i)
                std::memcpy(tile.data() + i * t * pixel, strip.data() + (static_cast<size_t>(i) * w.width + x0) * pixel,
                            n);
            std::string why = tiff.write_tile(tr, tc, tile.data());
            if (!why.empty()) return why;
        }
        line.position(tr + 1);
        line.draw();
    }
    return "";
}

// The window in strips along the block rows (so that every block is read once), each handed to sink
// (rows of pixel-interleaved host-order samples). "" or the reason.
std::string for_each_strip(const Image& image, const Window& w, zelcli::ProgressLine& line,
                           const std::function<std::string(const unsigned char*, int)>& sink)
{
    const Cp_blk_access& a = image.access;
    const int bh = a.block_height;
    std::vector<unsigned char> strip;
    const size_t line_bytes = static_cast<size_t>(w.width) * a.nbands * a.sample_bytes;
    try {
        // Room for the tallest strip, a full block row; strips at the window's top and bottom can
        // be shorter.
        strip.resize(line_bytes * bh);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    line.range(w.row, w.row + w.height);
    for (int row = w.row; row < w.row + w.height;) {
        // The first strip ends at the next block boundary, and later ones start on one. With bh
        // 320, a window from row 100 of height 500 gives 220 rows (100 to 319) and then 280 rows
        // (320 to 599).
        const int rows = std::min(bh - row % bh, w.row + w.height - row);
        int failed = read_window_rows(image, row, rows, w.col, w.width, strip.data());
        if (failed < 0) return "out of memory";
        if (failed > 0) return std::to_string(failed) + " blocks of " + image.path + " cannot be read";
        // The strip is overwritten in the next pass, so sink must be done with the rows when it
        // returns.
        std::string why = sink(strip.data(), rows);
        if (!why.empty()) return why;
        row += rows;
        line.position(row);
        line.draw();
    }
    return "";
}

std::string write_envi(const Image& image, const Window& w, const std::string& out, zelcli::ProgressLine& line)
{
    const Cp_blk_access& a = image.access;
    zelgeo::EnviHeader h;
    h.samples = w.width;
    h.lines = w.height;
    h.bands = a.nbands;
    // ENVI's type codes: 12 is unsigned 16-bit, 1 is a byte.
    h.data_type = a.sample_bytes == 2 ? 12 : 1;
    // The strips come in the host's byte order and are written unchanged, so the header has to
    // name that order (0 little-endian, 1 big-endian).
    h.byte_order = std::endian::native == std::endian::big ? 1 : 0;
    zelgeo::EnviWriter writer;
    std::string why = writer.create(out, h);
    if (!why.empty()) return why;
    const size_t line_bytes = static_cast<size_t>(w.width) * a.nbands * a.sample_bytes;
    why = for_each_strip(image, w, line,
                         [&](const unsigned char* rows, int count) { return writer.write(rows, line_bytes * count); });
    if (!why.empty()) return why;
    // The georeference is that of the window, not of the whole picture, and is handed over once
    // all the strips are written.
    return writer.commit(georef_of(image.head, w), "Arbitrary");
}

// A PGM or PPM of the window: 16-bit samples whole (maximum value 65535), a colour table's indices.
std::string write_pnm(const Image& image, const Window& w, const std::string& out, zelcli::ProgressLine& line)
{
    const Cp_blk_access& a = image.access;
    PnmWriter writer;
    // The maximum value also tells the writer the sample width: above 255 it reads the rows as
    // 16-bit samples. The strips add up to exactly w.height rows, which commit() insists on.
    std::string why = writer.create(out, w.width, w.height, a.nbands, a.sample_bytes == 2 ? 65535 : 255);
    if (!why.empty()) return why;
    why = for_each_strip(image, w, line,
                         [&](const unsigned char* rows, int count) { return writer.write_rows(rows, count); });
    if (!why.empty()) return why;
    return writer.commit();
}

}  // namespace

int run_export(const std::vector<std::string>& args)
{
    std::string window_text;
    long long epsg = 0;
    const std::vector<zelcli::Option> options = {
        zelcli::text("--window", "COL,ROW,W,H", &window_text, "a window of the picture"),
        zelcli::integer("--epsg", "N", 1, 999999, &epsg, "the EPSG code of the map coordinates (GeoTIFF)"),
    };
    zelcli::Arguments a;
    // From here to the usage error, each check runs only while why is empty, so the first reason
    // found is the one reported.
    std::string why = zelcli::parse_arguments(args, options, "export", &a);
    if (why.empty() && a.positional.size() != 2) why = "export needs IMAGE and OUT.tif or OUT.raw";
    // Empty when the word count is wrong, so that the extension tests below can run without
    // reaching for a word that is not there.
    const std::string out = a.positional.size() == 2 ? a.positional[1] : "";
    const bool tiff = zelgeo::names_tiff(out);
    const bool pnm = is_pnm_path(out);
    if (why.empty() && !tiff && !pnm && !zelgeo::names_envi_raster(out))
        why = zelcli::quoted(out) +
              " ends in none of .tif, .tiff (GeoTIFF), .raw, .img (ENVI), .pgm, .ppm, .pnm; for other formats "
              "run gdal_translate on one of these";
    double wv[4] = {0, 0, 0, 0};
    // The numbers are parsed as doubles; refusing fractions, negatives and values above
    // PPT_MAX_SIDE here is what makes the casts to int further down exact. A NaN fails too, as it
    // never equals its own floor.
    if (why.empty() && a.has("--window") &&
        (!parse_numbers(window_text, 4, wv) || wv[2] < 1 || wv[3] < 1 ||
         std::any_of(wv, wv + 4, [](double v) { return v != std::floor(v) || v < 0 || v > PPT_MAX_SIDE; })))
        why = zelcli::bad_value("--window", window_text, "COL,ROW,W,H: whole numbers, W and H at least 1");
    if (!why.empty()) return usage_error(why);

    Image image;
    why = open_image(a.positional[0], &image);
    if (!why.empty()) return job_error(why);
    const Cp_ppt_head& h = image.head;
    Window w{0, 0, h.original_ncols, h.original_nrows};
    if (a.has("--window")) {
        w = Window{static_cast<int>(wv[0]), static_cast<int>(wv[1]), static_cast<int>(wv[2]), static_cast<int>(wv[3])};
        // This needs the opened header, so it comes late but still counts as a usage error. The
        // far edge may touch the picture's: in 1000 columns, col 900 with width 100 fits, col 901
        // does not.
        if (int64_t{w.col} + w.width > h.original_ncols || int64_t{w.row} + w.height > h.original_nrows)
            return usage_error("--window " + window_text + " reaches past the " + std::to_string(h.original_ncols) +
                               " x " + std::to_string(h.original_nrows) + " picture");
    }
    // Judged by the numbers, so a --window that spells out the full picture counts as whole and
    // can still take the block copy.
    const bool whole = w.col == 0 && w.row == 0 && w.width == h.original_ncols && w.height == h.original_nrows;
    zelcli::ProgressLine line;
    line.stage("export");
    if (pnm) {
        why = write_pnm(image, w, out, line);
        line.clear();
        if (!why.empty()) return job_error(why);
        std::printf("zel ppt export: %s -> %s (PNM), %d x %d pixels\n", image.path.c_str(), out.c_str(), w.width,
                    w.height);
        return zelcli::kExitOk;
    }
    if (!tiff) {
        // Both warnings leave the export running; only the named item is left out of the result.
        if (epsg)
            std::fprintf(stderr,
                         "zel ppt: warning: --epsg is written to GeoTIFF only (ENVI needs the whole "
                         "definition: gdal_translate -a_srs EPSG:N adds it)\n");
        if (h.color_table == PPT_COLOR_TABLE)
            std::fprintf(stderr, "zel ppt: warning: the colour table is written to GeoTIFF only\n");
        why = write_envi(image, w, out, line);
        line.clear();
        if (!why.empty()) return job_error(why);
        std::printf("zel ppt export: %s -> %s (ENVI), %d x %d pixels\n", image.path.c_str(), out.c_str(), w.width,
                    w.height);
        return zelcli::kExitOk;
    }

    // The file's blocks as the GeoTIFF's tiles when the whole picture of a 1995 image goes out.
    const bool copy = whole && h.version == PPT_IMAGE_1995;
    // The block copy does not go through read_window_rows and its count of failed blocks, so a
    // file that lacks blocks is refused here, before the output is created.
    if (copy && blocks_held(image) < int64_t{image.access.block_rows} * image.access.block_cols)
        return job_error(image.path + " holds " + std::to_string(blocks_held(image)) + " of its " +
                         std::to_string(int64_t{image.access.block_rows} * image.access.block_cols) + " blocks");
    zelgeo::TiffLayout layout;
    layout.width = w.width;
    layout.height = w.height;
    layout.bands = h.nbands;
    layout.bits = h.nbits;
    // Copied samples keep the file's order; samples read through the library are the host's.
    layout.big_endian = copy ? h.nbits == 16 && h.byte_order == 17 : std::endian::native == std::endian::big;
    layout.georef = georef_of(h, w);
    layout.epsg = static_cast<int>(epsg);
    // The palette is one run of 768 entries: red at 0 to 255, green at 256 to 511, blue at 512 to
    // 767. It is passed on only for a single 8-bit band, whose samples can index it.
    if (h.color_table == PPT_COLOR_TABLE && h.nbands == 1 && h.nbits == 8) {
        layout.palette.assign(h.red, h.red + 256);
        layout.palette.insert(layout.palette.end(), h.green, h.green + 256);
        layout.palette.insert(layout.palette.end(), h.blue, h.blue + 256);
    }
    zelgeo::TiledTiffWriter writer;
    why = writer.create(out, layout);
    // Both routes fill the same layout; big_endian above was chosen by the same copy flag, so the
    // two decisions must stay together.
    if (why.empty()) why = copy ? copy_blocks_as_tiles(image, writer, line) : write_tiles(image, w, writer, line);
    if (why.empty()) why = writer.commit();
    line.clear();
    if (!why.empty()) return job_error(why);
    std::printf("zel ppt export: %s -> %s (%s), %d x %d pixels\n", image.path.c_str(), out.c_str(),
                writer.big_tiff() ? "BigTIFF" : "GeoTIFF", w.width, w.height);
    return zelcli::kExitOk;
}

}  // namespace zelppt
