// zel annot: vector annotations through the display library: layer definition files and the
// export of vector and data files as GeoJSON or DXF, and their drawing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "annot_commands.h"
#include "cli.h"
#include "zelcommon/layer_definitions.h"
#include "zelwincommon/vector_annotations.h"

namespace {

using zelannot::kProgram;
using zelcli::quoted;

// Printed to stdout by run_annot when help is asked for. The ranges given here for --visible,
// --type and --width, and the limits on the colour channels, are checked in add and parse_colour,
// so a change to one needs a change to the other.
const char kUsage[] =
    "usage: zel annot layers VLD list\n"
    "       zel annot layers VLD add N [--name TEXT] [--visible 0|1] [--type 0-5] [--width 0-20]\n"
    "                                  [--colour R,G,B]\n"
    "       zel annot layers VLD remove N\n"
    "       zel annot layers VLD sort\n"
    "       zel annot export VEC DATA --geojson|--dxf OUT [--layers VLD] [--affine AFF]\n"
    "       zel annot draw VEC DATA VLD AFF --area C0 R0 C1 R1 --size WxH --picture OUT.png\n"
    "\n"
    "layers   a layer definition file: list prints 'number visible type width red green blue\n"
    "         name' a line; add puts a layer in (a new one starts from the defaults, an existing\n"
    "         one keeps what is not given), remove takes it out, sort orders the file by number\n"
    "         and drops later layers of a number already there\n"
    "export   a feature per unit of the vector file: lines as LineString, texts as a Point at their\n"
    "         baseline's start with text, size, angle and leader, other units as MultiPoint; with\n"
    "         the unit, layer, type, attribute and the layer's name, visible and colour. Coordinates\n"
    "         as stored, or through the affine parameters to image coordinates (%.17g). --dxf writes\n"
    "         polylines, texts and points on layers named by number.\n"
    "draw     the units over the image columns C0 ... C1 and rows R0 ... R1 (through the affine\n"
    "         parameters) as a picture of W x H pixels: the covered area's outline, then lines and\n"
    "         labels in their layers' pens (only the first 100 layers of VLD are drawn; a unit of an\n"
    "         invisible or unlisted layer is not). A unit that cannot be read fails the command\n"
    "         after the rest is drawn and written.\n"
    "\n"
    "Texts are stored as Shift-JIS and shown as UTF-8. Line types: 0 solid, 1 dash, 2 dot,\n"
    "3 dash-dot, 4 dash-dot-dot, 5 no line.\n";

using Layer = _orvane_vector_II_layer_symbol_;

// Turns a stored Shift-JIS name into UTF-8. The length is searched for within 256 bytes, so a name
// without a closing zero does not make the search run on past that.
std::string decoded(const char* name) { return zel_vas_text_utf8(name, static_cast<int>(strnlen(name, 256))); }

// Prints the layers in the order the file holds them, which is the order of adding until sort is
// run. A result other than 1 from the reader is an error code for zelannot::reason.
int list(const std::string& path)
{
    _orvane_vector_II_layer_symbols_ layers{};
    const int rc = pp_read_alloc_vas_layers(path.c_str(), &layers);
    if (rc != 1) return zelcli::fail(kProgram, quoted(path) + ": " + zelannot::reason(rc), zelcli::kExitFailure);
    for (int i = 0; i < layers.count; ++i) {
        const Layer& l = layers.layers[i];
        std::printf("%d %d %d %d %d %d %d %s\n", l.layer, l.visible, l.line_type, l.line_width, l.red, l.green, l.blue,
                    decoded(l.name).c_str());
    }
    zel_release_vas_layers(&layers);
    return zelcli::kExitOk;
}

// Writes the channels straight into the layer as they are parsed, so a false result can leave red
// or green already changed. The caller has to drop the layer then, as add does by returning before
// it writes the file.
bool parse_colour(const std::string& text, Layer* l)
{
    int32_t* channels[3] = {&l->red, &l->green, &l->blue};
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t comma = text.find(',', at);
        // The first two numbers must be followed by a comma and the third must not be. "1,2" fails
        // at k = 1 for want of a comma, "1,2,3,4" fails at k = 2 because one is left over.
        if ((k < 2) != (comma != std::string::npos)) return false;
        // For "10,20,30" the commas are at 2 and 5, so the pieces are substr(0, 2), substr(3, 2)
        // and, with no comma left, the rest from 6.
        if (!zelcli::parse_integer(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at), 0, 255,
                                   channels[k]))
            return false;
        // After the last number comma is npos and the sum wraps to 0, which does no harm because
        // the loop ends there.
        at = comma + 1;
    }
    return true;
}

// Reads the layer if the file has it, lays the given options over it and writes it back. Usage
// errors are gathered in why and returned before the write, so a bad option leaves the file as it
// was.
int add(const std::string& path, const std::vector<std::string>& args)
{
    std::string name, colour;
    // -1 lies outside the ranges of the three options below, so it marks one that was not given.
    long long visible = -1, type = -1, width = -1;
    const std::vector<zelcli::Option> table = {
        zelcli::text("--name", "TEXT", &name, "the layer's name"),
        zelcli::integer("--visible", "0|1", 0, 1, &visible, "drawn or not"),
        zelcli::integer("--type", "0-5", 0, 5, &type, "line type"),
        zelcli::integer("--width", "0-20", 0, 20, &width, "line width"),
        zelcli::text("--colour", "R,G,B", &colour, "colour of lines and texts, 0 ... 255 each"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "annot layers add", &a);
    long long number = 0;
    // The upper bound is the largest 32-bit integer, which keeps the casts of number below from
    // changing it. Layer 0 and negative numbers are refused.
    if (why.empty() &&
        (a.positional.size() != 1 || !zelcli::parse_integer(a.positional[0], 1LL, 2147483647LL, &number)))
        why = "add needs a layer number 1 or above";
    Layer l{};
    // After a usage error the file is not read. A result other than 1 is treated as a layer that
    // is not there yet, even if the file itself could not be read; in that case it is left to
    // pp_add_vas_layer_definition to report the failure.
    const int found = why.empty() ? pp_read_vas_layer_definition(path.c_str(), static_cast<int>(number), &l) : 0;
    if (found != 1) {
        // Starts again from an empty layer, so nothing a failed lookup may have put into l is
        // carried over. The defaults are filled in before the options are applied, or they would
        // overwrite them.
        l = Layer{};
        l.layer = static_cast<int32_t>(number);
        zel_vas_set_default_layer(&l);
    }
    std::string stored;
    // The limit counts bytes after conversion, not characters: a kanji takes two bytes in
    // Shift-JIS, so 127 of them fit (254 bytes) and 128 do not (256 bytes).
    if (why.empty() && a.has("--name") && (!zel_vas_text_from_utf8(name, &stored) || stored.size() > 255))
        why = zelcli::bad_value("--name", name, "at most 255 bytes of Shift-JIS");
    if (why.empty() && a.has("--colour") && !parse_colour(colour, &l))
        why = zelcli::bad_value("--colour", colour, "R,G,B with 0 ... 255 each");
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    if (a.has("--name")) {
        // Clearing the whole field first removes the tail of a longer old name, which a plain copy
        // would leave behind the new one.
        std::memset(l.name, 0, sizeof l.name);
        std::memcpy(l.name, stored.data(), stored.size());
    }
    // The tests are >= 0 and not > 0 because 0 is a real choice: --visible 0 hides the layer,
    // --type 0 is a solid line.
    if (visible >= 0) l.visible = static_cast<int32_t>(visible);
    if (type >= 0) l.line_type = static_cast<int32_t>(type);
    if (width >= 0) l.line_width = static_cast<int32_t>(width);
    const int rc = pp_add_vas_layer_definition(path.c_str(), &l);
    if (rc != 1) return zelcli::fail(kProgram, quoted(path) + ": " + zelannot::reason(rc), zelcli::kExitFailure);
    return zelcli::kExitOk;
}

// Takes the file, the operation and then whatever the operation needs. The rest is checked per
// operation: list and sort accept nothing more, remove wants one number, and add parses its own
// options.
int layers_of(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return zelcli::fail(kProgram, "layers needs VLD and list, add, remove or sort", zelcli::kExitUsage);
    const std::string& path = args[0];
    const std::string& op = args[1];
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    if (op == "add") return add(path, rest);
    if (op == "list" || op == "sort") {
        if (!rest.empty()) return zelcli::fail(kProgram, op + " takes nothing more", zelcli::kExitUsage);
        if (op == "list") return list(path);
        // Code 2 from sorting is worded here because zelannot::reason has no text for it and would
        // answer "failed with code 2".
        const int rc = pp_sort_layer_definition(path.c_str());
        if (rc == 2) return zelcli::fail(kProgram, quoted(path) + ": cannot be read", zelcli::kExitFailure);
        if (rc != 1) return zelcli::fail(kProgram, quoted(path) + ": " + zelannot::reason(rc), zelcli::kExitFailure);
        return zelcli::kExitOk;
    }
    if (op == "remove") {
        // The library takes a whole layer record for removal; the number is the one field set
        // here, the others stay zero.
        Layer l{};
        long long number = 0;
        // Unlike add, this accepts zero and negative numbers, so a layer that add would refuse to
        // create can still be named for removal.
        if (rest.size() != 1 || !zelcli::parse_integer(rest[0], -2147483647LL, 2147483647LL, &number))
            return zelcli::fail(kProgram, "remove needs a layer number", zelcli::kExitUsage);
        l.layer = static_cast<int32_t>(number);
        const int rc = pp_remove_vas_layer_definition(path.c_str(), &l);
        if (rc != 1) return zelcli::fail(kProgram, quoted(path) + ": " + zelannot::reason(rc), zelcli::kExitFailure);
        return zelcli::kExitOk;
    }
    return zelcli::fail(kProgram, "unknown layers operation " + quoted(op), zelcli::kExitUsage);
}

// The first argument picks the operation and is taken off, so the operations see their own
// arguments from index 0. Help is looked for first and wins over whatever else is on the line.
int run_annot(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    // Has to come before args[0] is read, which would be out of bounds on an empty list.
    if (args.empty()) return zelcli::fail(kProgram, "give an operation (see 'zel annot --help')", zelcli::kExitUsage);
    const std::string op = args[0];
    args.erase(args.begin());
    if (op == "layers") return layers_of(args);
    if (op == "export") return zelannot::export_units(args);
    if (op == "draw") return zelannot::draw(args);
    return zelcli::fail(kProgram, "unknown operation " + quoted(op) + " (see 'zel annot --help')", zelcli::kExitUsage);
}

}  // namespace

namespace zelannot {

// The phrases have no subject and no capital because callers put the quoted path, or the path and
// a unit number, in front of them.
std::string reason(int code)
{
    switch (code) {
        case 40:
            return "cannot be read (damaged or cut short, or data outside the data file)";
        case 41:
            return "cannot be written";
        case 42:
            // errno is read at the time of this call, so the text fits the failure only if nothing
            // since the failed open has changed errno.
            return std::string("cannot open: ") + std::strerror(errno);
        case 43:
            return "cannot be created";
        case 44:
            return "not a layer definition file";
        case 47:
            return "holds a record this does not know";
        case 48:
            return "holds a count its size cannot hold";
        case 51:
            return "out of memory";
        // Codes whose meaning depends on the operation, such as 2 from sorting or drawing, end up
        // here unless the caller words them first.
        default:
            return "failed with code " + std::to_string(code);
    }
}

}  // namespace zelannot

ZEL_SUBCOMMAND(annot, "annot", "vector annotations: layer files, export as GeoJSON or DXF", run_annot);
