/*
 * Turns a command line into one PNG without opening a window. run_batch folds and parses the
 * arguments, then hands over to run_index or to run_picture, which drives the same ViewImage and
 * ViewMosaic as the widget but loads the blocks in a direct call before painting. Both draw into a
 * memory bitmap and end in write_bitmap. Failures pass through fail, whose result is returned as
 * the exit status: kExitUsage for bad arguments, kExitFailure for trouble with the image, memory
 * or output.
 */
#include "batch.h"

#include <cstdio>

#include "view_image.h"
#include "view_mosaic.h"
#include "zelcli/toolkit.h"
#include "zelwincommon/gdi.h"
#include "zelwincommon/raster_plot.h"

namespace zelview {

namespace {

constexpr const char* kProgram = "zelview";

int fail(int code, const std::string& reason) { return zelcli::fail(kProgram, reason, code); }

// The parsed options with their defaults. The numbers are long long because the option table
// writes through pointers of that type; size, kind and mosaic stay text until run_picture checks
// them.
struct BatchOptions {
    std::string picture;
    std::string index;
    long long zoom = 0;
    std::string origin_text;
    std::string size = "640x480";
    std::string kind = "replicate";
    long long depth = 32;
    std::string mosaic = "auto";
    bool help = false;
};

// Splits at the first lower-case x, so "640x480" gives 640 and 480 while "640X480" is refused.
// Both outputs are written only after both halves have parsed, so a failure leaves them as they
// were.
bool parse_size(const std::string& text, int* w, int* h)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!zelcli::parse_integer(text.substr(0, x), 1LL, 16384LL, &a) ||
        !zelcli::parse_integer(text.substr(x + 1), 1LL, 16384LL, &b))
        return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// Maps the option's word to the interpolation code that ViewMosaic::setup takes; -1 marks an
// unknown word.
int kind_code(const std::string& kind)
{
    if (kind == "bilinear") return 20;
    if (kind == "idw") return 21;
    if (kind == "replicate") return 11;
    return -1;
}

void print_help()
{
    std::puts(
        "usage: zelview [IMAGE.pp2]                      the viewer window\n"
        "       zelview IMAGE.pp2 --picture OUT.png [--zoom C] [--origin U V] [--size WxH]\n"
        "               [--kind replicate|bilinear|idw] [--depth 16|24|32] [--mosaic 3|5|auto]\n"
        "       zelview IMAGE.pp2 --index OUT.png          the index picture\n"
        "\n"
        "  --picture OUT.png   what the window shows once loaded, its upper-left pixel at (U, V) of the\n"
        "                      zoomed picture (zoom code C: 0, 11-13 enlarge, 21-23 reduce)\n"
        "  --origin U V        the upper-left pixel (default 0 0)\n"
        "  --size WxH          the window (default 640x480)\n"
        "  --kind K            interpolation of the enlarging codes (default replicate)\n"
        "  --depth D           bits per pixel of the display (default 32)\n"
        "  --mosaic M          3 x 3, 5 x 5 or the smallest that fits the window (default auto)\n"
        "  --index OUT.png     the image's index picture\n"
        "  --help              this text");
}

// The format is PNG whatever extension the path carries.
int write_bitmap(const CBitmap& bitmap, const std::string& path)
{
    if (ZelSaveBitmapImage(&bitmap, path.c_str(), "PNG") != 1)
        return fail(zelcli::kExitFailure, "cannot write " + path);
    return zelcli::kExitOk;
}

// Checks the option values before it opens the image, so a mistyped option is reported as a usage
// error even when the image is missing too.
int run_picture(const std::string& image_path, const BatchOptions& o, int u, int v)
{
    int w = 0, h = 0;
    if (!parse_size(o.size, &w, &h))
        return fail(zelcli::kExitUsage, zelcli::bad_value("--size", o.size, "WxH, 1 ... 16384 each"));
    const int kind = kind_code(o.kind);
    if (kind < 0) return fail(zelcli::kExitUsage, zelcli::bad_value("--kind", o.kind, "replicate|bilinear|idw"));
    // The option table only limits the depth to 16 ... 32, so a value such as 20 gets this far and
    // is refused here.
    if (o.depth != 16 && o.depth != 24 && o.depth != 32)
        return fail(zelcli::kExitUsage, zelcli::bad_value("--depth", std::to_string(o.depth), "16|24|32"));
    // 0 stands for auto and leaves the choice of mosaic size to setup.
    int mosaic = 0;
    if (o.mosaic == "3")
        mosaic = 3;
    else if (o.mosaic == "5")
        mosaic = 5;
    else if (o.mosaic != "auto")
        return fail(zelcli::kExitUsage, zelcli::bad_value("--mosaic", o.mosaic, "3|5|auto"));
    // Must come before the bitmap is created, since a compatible bitmap takes its depth from this
    // setting.
    ZelSetScreenBitsPerPixel(static_cast<int>(o.depth));
    ViewImage image;
    std::string why = image.open(image_path);
    if (!why.empty()) return fail(zelcli::kExitFailure, why);
    // Declared after image so that it is destroyed first: the view holds a pointer to the image.
    ViewMosaic view;
    why = view.setup(&image, static_cast<int>(o.zoom), kind, w, h, mosaic);
    if (!why.empty()) return fail(zelcli::kExitFailure, why);
    // The position is set before loading, so that the blocks loaded are those for the requested
    // window; painting comes last, once load_now has reported 1.
    view.go_to(u, v);
    const int rc = view.load_now();
    if (rc != 1) return fail(zelcli::kExitFailure, "cannot read " + image_path + " (code " + std::to_string(rc) + ")");
    CBitmap bitmap;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    if (bitmap.CreateCompatibleBitmap(&dc, w, h) != 1)
        return fail(zelcli::kExitFailure, "out of memory for the picture");
    dc.SelectObject(&bitmap);
    view.paint(&dc);
    // Takes the bitmap out of the device context before it is saved, as GDI wants a bitmap free of
    // any context when its bits are read.
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    return write_bitmap(bitmap, o.picture);
}

// Uses only the image path and the output path; zoom, origin, size, kind and mosaic play no part
// in the index picture. The bitmap is handed over along with the context and is not selected here.
int run_index(const std::string& image_path, const BatchOptions& o)
{
    CBitmap bitmap;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, 320, 320);
    const int rc = pw_plot_index_bitmap(image_path.c_str(), &dc, &bitmap);
    if (rc != 1)
        return fail(zelcli::kExitFailure,
                    "cannot show the index of " + image_path + " (code " + std::to_string(rc) + ")");
    return write_bitmap(bitmap, o.index);
}

}  // namespace

// Matches whole arguments only. Options such as --zoom do not ask for batch work by themselves, so
// without one of these four the program goes on to the window.
bool is_batch(const std::vector<std::string>& args)
{
    for (const std::string& a : args)
        if (a == "--picture" || a == "--index" || a == "--help" || a == "-h") return true;
    return false;
}

// Help is looked for first, so it is printed even when other arguments are wrong.
int run_batch(const std::vector<std::string>& raw)
{
    if (zelcli::asks_for_help(raw)) {
        print_help();
        return zelcli::kExitOk;
    }
    // --origin takes two values: fold them into one for the table.
    std::vector<std::string> args;
    BatchOptions o;
    int u = 0, v = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != "--origin") {
            args.push_back(raw[i]);
            continue;
        }
        long long a = 0, b = 0;
        // 2^30 fits an int, so the casts below lose nothing, and adding a window of at most 16384
        // pixels still stays in range.
        const long long limit = 1LL << 30;
        // Both values must follow: with --origin at index 2 of four arguments, 2 + 2 >= 4 and the
        // line is refused. Since the values are taken here, a negative one such as -40 never
        // reaches the option parser, which could take it for an option.
        if (i + 2 >= raw.size() || !zelcli::parse_integer(raw[i + 1], -limit, limit, &a) ||
            !zelcli::parse_integer(raw[i + 2], -limit, limit, &b))
            return fail(zelcli::kExitUsage, "--origin needs two whole numbers U V");
        u = static_cast<int>(a);
        v = static_cast<int>(b);
        // Steps over the two values; the loop's own increment then passes --origin itself. If the
        // option is repeated, the last pair counts.
        i += 2;
    }
    const std::vector<zelcli::Option> table = {
        zelcli::text("--picture", "OUT.png", &o.picture, "the view as a PNG picture"),
        zelcli::text("--index", "OUT.png", &o.index, "the index picture as PNG"),
        zelcli::integer("--zoom", "C", 0, 23, &o.zoom, "zoom code"),
        zelcli::text("--size", "WxH", &o.size, "window size"),
        zelcli::text("--kind", "K", &o.kind, "interpolation"),
        zelcli::integer("--depth", "D", 16, 32, &o.depth, "display depth"),
        zelcli::text("--mosaic", "M", &o.mosaic, "mosaic"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, kProgram, &a);
    if (why.empty() && a.positional.size() != 1) why = "one image path is needed (zelview --help)";
    if (!why.empty()) return fail(zelcli::kExitUsage, why);
    // The index wins when both pictures are asked for; only one is written per run.
    if (!o.index.empty()) return run_index(a.positional[0], o);
    return run_picture(a.positional[0], o, u, v);
}

}  // namespace zelview
