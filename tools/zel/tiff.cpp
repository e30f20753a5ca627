// zel tiff: TIFF map images through the display library: the header, pixels, conversion.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "option_values.h"
#include "tiff_commands.h"
#include "zelsupport/replacing_file.h"

namespace {

using zelcli::quoted;
using zeltiff::kProgram;

// Prints the header of a TIFF file, turns its pixels into a PGM or PPM picture, or passes the work
// on to the converter. The entry function at the end of the unnamed namespace picks the operation
// from the first argument, and each operation first fills a CDT_TifHead, whose fields decide how
// the rest is read. Reader calls give 1 for success; other codes become a one-line message and a
// failing exit status. Pixels travel as one flat buffer of rows, with one byte a sample, or two in
// host order for 16 bits.
const char kUsage[] =
    "usage: zel tiff info FILE\n"
    "       zel tiff read FILE OUT.pgm|OUT.ppm [--window COL ROW W H] [--rgb]\n"
    "       zel tiff convert IN OUT.tif\n"
    "\n"
    "info     the header of the first image, one 'name: value' a line (pixel pitch in mm)\n"
    "read     the pixels as a PGM (one sample) or PPM (three samples) picture; a window\n"
    "         reads W x H pixels from column COL, row ROW (pixels outside the image are 0);\n"
    "         --rgb puts a one-sample image through its colour map (or grey ramp)\n"
    "convert  a new map image of the same pixels, colour map and resolution: PackBits where\n"
    "         every row fits its place, else uncompressed\n"
    "\n"
    "Pictures keep the samples' values (1, 2 and 4 bits as 0 ... 2^bits - 1). Errors give a\n"
    "one-line reason and exit status 1 (2 for a wrong command line).\n";

// For code 42 the text comes from errno, so call this straight after the failed open, before
// another library call can change it.
int fail_file(const std::string& path, int code)
{
    return zelcli::fail(kProgram, quoted(path) + ": " + zeltiff::reason(code), zelcli::kExitFailure);
}

// Sums up an offset or length table by its ends: 8, 108, 208 gives "3 (first 8, last 208)". A null
// table or a count of zero or less gives "0", so values[count - 1] is never read out of range.
std::string join(const uint32_t* values, int count)
{
    if (!values || count <= 0) return "0";
    return std::to_string(count) + " (first " + std::to_string(values[0]) + ", last " +
           std::to_string(values[count - 1]) + ")";
}

// Nine significant digits keep a pitch short: 0.1 prints as 0.1, where the 17 digits used for the
// resolutions would show 0.10000000000000001.
std::string g(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

int info(const std::vector<std::string>& p)
{
    if (p.size() != 1) return zelcli::fail(kProgram, "info needs FILE", zelcli::kExitUsage);
    CDT_TifHead h;
    const int rc = h.read(p[0].c_str());
    if (rc != 1) return fail_file(p[0], rc);
    std::printf("byte order: %c\n", h.byte_order);
    std::printf("version: %d\n", h.version);
    std::printf("directory offset: %d\n", h.directory_offset);
    std::printf("entries: %d\n", h.entry_count);
    std::printf("width: %u\n", h.width);
    std::printf("height: %u\n", h.height);
    std::printf("samples per pixel: %u\n", h.samples_per_pixel);
    std::printf("bits per sample: %u %u %u\n", h.bits_per_sample[0], h.bits_per_sample[1], h.bits_per_sample[2]);
    std::printf("compression: %u\n", h.compression);
    std::printf("photometric: %u\n", h.photometric);
    std::printf("planar configuration: %d\n", h.planar_configuration);
    std::printf("orientation: %u\n", h.orientation);
    if (h.strip_flag)
        std::printf("layout: strips %d %d\n", h.rows_per_strip, h.strip_count);
    else
        std::printf("layout: tiles %u %u %d %d\n", h.tile_width, h.tile_length, h.tiles_across, h.tiles_down);
    // The tile tables have counts of their own, while the strip offsets are counted by
    // strip_count.
    if (h.strip_flag) {
        std::printf("strip offsets: %s\n", join(h.strip_offsets, h.strip_count).c_str());
        std::printf("strip byte counts: %s\n", join(h.strip_byte_counts, h.strip_byte_count_count).c_str());
    } else {
        std::printf("tile offsets: %s\n", join(h.tile_offsets, h.tile_offset_count).c_str());
        std::printf("tile byte counts: %s\n", join(h.tile_byte_counts, h.tile_byte_count_count).c_str());
    }
    // ZEL_TIFF_NO_UNIT marks an absent unit, so it is shown as a word and not as a number.
    if (h.resolution_unit == ZEL_TIFF_NO_UNIT)
        std::printf("resolution unit: none\n");
    else
        std::printf("resolution unit: %u\n", h.resolution_unit);
    // Seventeen significant digits are enough to get the same double back from the text.
    std::printf("x resolution: %.17g\n", h.x_resolution);
    std::printf("y resolution: %.17g\n", h.y_resolution);
    std::printf("pixel pitch: %s %s\n", g(h.pitch_x).c_str(), g(h.pitch_y).c_str());
    std::printf("image kind: %d\n", h.image_kind);
    std::printf("colour map: %s\n", h.color_map_flag ? "256" : "none");
    std::printf("software: %s\n", h.software);
    // The geographic tags are read from the file separately. They are optional: if the call does
    // not give 1, these lines are left out and info still succeeds.
    ZelTiffGeoTags geo;
    if (zel_tiff_geo_tags(p[0].c_str(), &geo) == 1) {
        if (geo.scale_count == 3)
            std::printf("pixel scale: %.17g %.17g %.17g\n", geo.scale[0], geo.scale[1], geo.scale[2]);
        // A tie point is printed only as a full set of six numbers; any other count prints
        // nothing.
        if (geo.tiepoint_count == 6)
            std::printf("tie point: %.17g %.17g %.17g %.17g %.17g %.17g\n", geo.tiepoint[0], geo.tiepoint[1],
                        geo.tiepoint[2], geo.tiepoint[3], geo.tiepoint[4], geo.tiepoint[5]);
    }
    // The output is buffered, so a full disk or a closed pipe may show only at this flush.
    return std::fflush(stdout) == 0 ? zelcli::kExitOk : zelcli::fail(kProgram, "write error", zelcli::kExitFailure);
}

// A PGM or PPM picture of samples (1 or 3 a pixel, 8 or 16 bits).
bool write_picture(const std::string& path, int width, int height, int samples, int bits,
                   const std::vector<unsigned char>& pixels)
{
    // The largest sample value goes into the picture header: 4 bits give 15, 8 bits give 255.
    const int maxval = bits == 16 ? 65535 : (1 << bits) - 1;
    std::string out = std::string(samples == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " " +
                      std::to_string(height) + "\n" + std::to_string(maxval) + "\n";
    if (bits == 16) {
        // The picture format wants the most significant byte first.
        for (size_t k = 0; k + 1 < pixels.size(); k += 2) {
            // Copying into a uint16_t reads the sample in host order, and the shifts then give the
            // high byte first on any host: 0x1234 becomes 0x12, 0x34.
            uint16_t v;
            std::memcpy(&v, &pixels[k], 2);
            out += static_cast<char>(v >> 8);
            out += static_cast<char>(v & 0xFF);
        }
    } else {
        out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    }
    // The whole picture is built in memory first, so the file is written in a single call.
    return zelsupport::write_file_atomically(path, out);
}

// The arguments come by value because take_integers works on the list itself. It has to run before
// parse_arguments, whose table knows only --rgb.
int read(std::vector<std::string> args)
{
    std::string why;
    bool windowed = false, rgb = false;
    long long window[4] = {0, 0, 0, 0};
    // COL and ROW may be negative, as a window may start outside the image, but W and H are at
    // least 1. All limits fit an int, so the later casts lose nothing.
    const long long lo[4] = {-2147483647, -2147483647, 1, 1}, hi[4] = {2147483647, 2147483647, 65535, 65535};
    if (!zelopts::take_integers(&args, "--window", 4, lo, hi, "COL ROW integers, W H 1 ... 65535", &windowed, window,
                                &why))
        return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    const std::vector<zelcli::Option> table = {
        zelcli::flag("--rgb", &rgb, "through the colour map"),
    };
    zelcli::Arguments a;
    why = zelcli::parse_arguments(args, table, "tiff read", &a);
    if (why.empty() && a.positional.size() != 2) why = "read needs FILE and OUT";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    const std::string& path = a.positional[0];
    const std::string& out = a.positional[1];

    CDT_TifHead h;
    int rc = h.read(path.c_str());
    if (rc != 1) return fail_file(path, rc);
    // The depth of the first sample stands for all of them from here on.
    const int samples = h.samples_per_pixel, bits = h.bits_per_sample[0];
    if (samples != 1 && samples != 3)
        return zelcli::fail(kProgram,
                            quoted(path) + ": " + std::to_string(samples) + " samples a pixel (1 or 3 are read)",
                            zelcli::kExitFailure);
    // The colour lookup uses each byte of the buffer as one index, which holds only for a single
    // sample stored in one byte.
    if (rgb && (samples != 1 || bits > 8))
        return zelcli::fail(kProgram, "--rgb needs one sample of at most 8 bits", zelcli::kExitUsage);
    int width = h.width, height = h.height;
    std::vector<unsigned char> pixels;
    if (windowed) {
        width = static_cast<int>(window[2]);
        height = static_cast<int>(window[3]);
        // A 100 x 50 window of three 8-bit samples takes 15000 bytes, and 16 bits double that. The
        // cast comes first so that the product is formed in size_t, not in int.
        pixels.resize(static_cast<size_t>(width) * height * samples * (bits == 16 ? 2 : 1));
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return fail_file(path, 42);
        // read_block takes the row before the column, the reverse of the option's order, hence
        // window[1] ahead of window[0].
        rc = h.read_block(f, pixels.data(), static_cast<int>(window[1]), static_cast<int>(window[0]),
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        std::fclose(f);
    } else {
        rc = zeltiff::read_pixels(h, path, &pixels);
    }
    // Checked once for both ways of reading, after the window's file has been closed.
    if (rc != 1) return fail_file(path, rc);
    int out_samples = samples, out_bits = bits <= 8 ? bits : 16;
    if (rgb) {
        // One index becomes three bytes, so the picture now has three samples a pixel.
        std::vector<unsigned char> coloured(pixels.size() * 3);
        for (size_t k = 0; k < pixels.size(); ++k) {
            const CDT_TifColorTbl& c = h.color_table[pixels[k]];
            // Map entries are 16 bits wide and the picture gets their high byte: 65535 becomes
            // 255.
            coloured[3 * k] = static_cast<unsigned char>(c.red >> 8);
            coloured[3 * k + 1] = static_cast<unsigned char>(c.green >> 8);
            coloured[3 * k + 2] = static_cast<unsigned char>(c.blue >> 8);
        }
        pixels.swap(coloured);
        out_samples = 3;
        out_bits = 8;
    }
    // A depth below 1 is raised to 1, because 0 bits would give a largest value of 0, which the
    // picture format does not allow.
    if (!write_picture(out, width, height, out_samples, out_bits < 1 ? 1 : out_bits, pixels))
        return zelcli::fail(kProgram, "cannot write " + quoted(out), zelcli::kExitFailure);
    return zelcli::kExitOk;
}

int run_tiff(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    if (args.empty()) return zelcli::fail(kProgram, "give an operation (see 'zel tiff --help')", zelcli::kExitUsage);
    const std::string op = args[0];
    args.erase(args.begin());
    // read goes first with its raw arguments because it has options of its own; the parse below
    // has an empty option table.
    if (op == "read") return read(args);
    zelcli::Arguments a;
    const std::string why = zelcli::parse_arguments(args, {}, "tiff " + op, &a);
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    if (op == "info") return info(a.positional);
    if (op == "convert") return zeltiff::convert(a.positional);
    return zelcli::fail(kProgram, "unknown operation " + quoted(op) + " (see 'zel tiff --help')", zelcli::kExitUsage);
}

}  // namespace

namespace zeltiff {

std::string reason(int code)
{
    switch (code) {
        case 0:
            return "not a TIFF file";
        case 40:
            return "cannot be read (damaged or cut short)";
        case 42:
            // strerror describes the latest failure in errno, so this text fits only right after
            // the open that failed.
            return std::string("cannot open: ") + std::strerror(errno);
        case 44:
            return "a kind of TIFF this does not read (larger than 65535 pixels, samples other than 1, 2, 4, 8 or "
                   "16 bits of integers, or a codec libtiff lacks)";
        case 51:
            return "out of memory";
        default:
            return "failed with code " + std::to_string(code);
    }
}

// Takes one of two routes. Images with one sample of at most 8 bits go through LoadInputBuff,
// which wants a pointer for each row; the others are read as one block that covers the whole
// image.
int read_pixels(const CDT_TifHead& head, const std::string& path, std::vector<unsigned char>* pixels)
{
    const size_t w = head.width, h = head.height, samples = head.samples_per_pixel;
    const size_t bytes = head.bits_per_sample[0] == 16 ? 2 : 1;
    // Earlier contents are dropped and every byte starts at 0.
    pixels->assign(w * h * samples * bytes, 0);
    if (samples == 1 && head.bits_per_sample[0] <= 8) {
        std::vector<unsigned char*> rows(h);
        // The row pointers lead into the one flat buffer: with a width of 100, row 2 starts at
        // byte 200. The buffer must not be resized while they are in use.
        for (size_t r = 0; r < h; ++r) rows[r] = pixels->data() + r * w;
        return head.LoadInputBuff(path.c_str(), rows.data(), nullptr);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 42;
    const int rc = head.read_block(f, pixels->data(), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    std::fclose(f);
    return rc;
}

}  // namespace zeltiff

ZEL_SUBCOMMAND(tiff, "tiff", "TIFF map images: header, pixels, conversion", run_tiff);
