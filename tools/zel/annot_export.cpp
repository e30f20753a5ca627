// zel annot export: every unit of a vector file as a GeoJSON feature or DXF entities.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "annot_commands.h"
#include "cli.h"
#include "zelcommon/dxf.h"  // the colour index
#include "zelcommon/layer_definitions.h"
#include "zelcommon/project_files.h"
#include "zelcommon/strings_matrix.h"
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"
#include "zelwincommon/vector_annotations.h"

namespace zelannot {

namespace {

using zelcli::quoted;
using Layer = _orvane_vector_II_layer_symbol_;

// Holds one unit between reading and writing. data is allocated by zel_read_alloc_data_for_unit
// and has to be handed to zel_release_vas_data, as the struct has no destructor of its own. index
// counts from 0 in file order and is exported as "unit".
struct Unit {
    int index;
    _orvane_VECTOR_II_UNIT_ unit;
    _orvane_VECTOR_II_DATA_ data;
    std::vector<Cp_dbl2> points;  // as stored, or through the affine transform
    Cp_dbl2 size;                 // a text's character size, the same way
};

// The unit's positions, as stored or in image coordinates.
void place(Unit* u, double** affine)
{
    // Converts the points one for one, so an index into points means the same as one into
    // data.points; the text code relies on this for points 2, 3 and from 4 on.
    u->points.clear();
    for (int i = 0; i < u->data.point_count; ++i)
        u->points.push_back(affine ? zel_vas_to_img_dblloc(&u->data.points[i], affine)
                                   : Cp_dbl2(u->data.points[i].x, u->data.points[i].y));
    // In a text, point 0 is the character size and not a place, so it goes through the size
    // transform, which leaves out the offset. With x' = 2x + 100 and y' = -2y + 50, a size of (2,
    // 3.5) becomes (4, 7), where a position would become (104, 43). Other units get a size too,
    // but it is not written.
    if (u->data.point_count > 0) {
        const Cp_dbl2 stored(u->data.points[0].x, u->data.points[0].y);
        u->size = affine ? zel_vas_to_img_size(&stored, affine) : stored;
    }
}

// What the layer file says of a unit's layer: nothing without a layer file.
struct LayerFacts {
    // Kept apart from layer because the two cases are exported differently: without a layer file
    // "visible" is null, with a file that does not list the layer it is false.
    bool known = false;  // a layer file was given
    const Layer* layer = nullptr;
};

// JSON has no form for infinities or NaN, hence null. Seventeen significant digits are enough to
// read the same double back: a stored float 0.1 comes out as 0.10000000149011612, and 2 as plain
// "2". to_chars does not depend on the locale, so the decimal sign stays a point. It writes no
// closing zero either, so r.ptr marks the end.
std::string number(double v)
{
    if (!std::isfinite(v)) return "null";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return std::string(buf, r.ptr);
}

std::string json_text(const std::string& utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string position(const Cp_dbl2& p)
{
    std::string s = "[";  // built in steps: gcc 12 warns falsely of "literal" + string temporaries
    return s.append(number(p.x)).append(", ").append(number(p.y)).append("]");
}

// Covers the points from "from" up to but not including "to"; an empty range gives "[]".
std::string positions(const std::vector<Cp_dbl2>& p, int from, int to)
{
    std::string out = "[";
    for (int i = from; i < to; ++i) out += (i > from ? ", " : "") + position(p[i]);
    return out + "]";
}

// The type alone is not enough, since the code for texts reads points 2 and 3 without a further
// check. A text of fewer than four points, or a line of fewer than two, is exported as plain
// points instead. The points of a text are its size at 0, the baseline's ends at 2 and 3, and the
// leader from 4 on.
bool is_text(const Unit& u) { return u.unit.type == ZEL_VAS_TEXT && u.data.point_count >= 4; }
bool is_line(const Unit& u) { return u.unit.type == ZEL_VAS_LINE && u.data.point_count >= 2; }

// Needs a unit that passed is_text. The angle is taken from the converted points, so it follows
// the affine transform: a baseline from (10, 20) to (11, 21) is at 45 degrees, and through x' = 2x
// + 100, y' = -2y + 50 it runs from (120, 10) to (122, 8), which is -45.
double text_angle(const Unit& u)
{
    const Cp_dbl2& a = u.points[2];
    const Cp_dbl2& b = u.points[3];
    return std::atan2(b.y - a.y, b.x - a.x) * 57.29577951308232;
}

// A unit on a negative layer number counts as invisible even if the file lists that layer.
bool visible(const Unit& u, const LayerFacts& f) { return f.layer && f.layer->visible && u.unit.layer >= 0; }

// Masking keeps each channel to two hex digits, so the text has seven characters and fits the
// buffer: 10, 20, 30 gives #0a141e.
std::string colour_text(const Layer& l)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", l.red & 255, l.green & 255, l.blue & 255);
    return buf;
}

// The geometry follows is_line and is_text, and what is neither becomes a MultiPoint, with an
// empty coordinate list if the unit has no points. Layer properties that cannot be known are
// written as null rather than left out, so the features carry the same layer keys with or without
// a layer file.
std::string geojson_feature(const Unit& u, const LayerFacts& f)
{
    const std::vector<Cp_dbl2>& p = u.points;
    std::string geometry;
    if (is_line(u))
        geometry = "{\"type\": \"LineString\", \"coordinates\": " + positions(p, 0, u.data.point_count) + "}";
    else if (is_text(u))
        geometry = "{\"type\": \"Point\", \"coordinates\": " + position(p[2]) + "}";
    else
        geometry = "{\"type\": \"MultiPoint\", \"coordinates\": " + positions(p, 0, u.data.point_count) + "}";
    std::string props = "\"unit\": " + std::to_string(u.index) + ", \"layer\": " + std::to_string(u.unit.layer) +
                        ", \"type\": " + std::to_string(u.unit.type) +
                        ", \"attribute\": " + std::to_string(u.unit.attribute);
    const std::string name =
        f.layer ? zel_vas_text_utf8(f.layer->name, static_cast<int>(strnlen(f.layer->name, 256))) : "";
    props += ", \"name\": " + (f.layer ? json_text(name) : std::string("null"));
    props += ", \"visible\": " + std::string(!f.known ? "null" : visible(u, f) ? "true" : "false");
    props += ", \"colour\": " + (f.layer ? "\"" + colour_text(*f.layer) + "\"" : std::string("null"));
    if (is_text(u)) {
        props += ", \"text\": " + json_text(zel_vas_text_utf8(u.data.text, u.data.text_length));
        props += ", \"size\": " + position(u.size);
        props += ", \"angle\": " + number(text_angle(u));
        // A leader needs two points to be a line, numbers 4 and 5, so the count must be above 5.
        // With five points the single extra one is not exported and the leader is null.
        props +=
            ", \"leader\": " + (u.data.point_count > 5 ? positions(p, 4, u.data.point_count) : std::string("null"));
    }
    return "{\"type\": \"Feature\", \"geometry\": " + geometry + ", \"properties\": {" + props + "}}";
}

// ---- DXF ----

void group(std::string* out, int code, const std::string& value) { *out += std::to_string(code) + "\n" + value + "\n"; }

// A DXF number has no form for what is not finite: 0 there.
std::string dxf_number(double v) { return std::isfinite(v) ? number(v) : "0"; }

// A text as stored (Shift-JIS: the header names code page 932), control bytes as blanks.
std::string dxf_text(const char* bytes, int length)
{
    // DXF gives a code and its value a line each, so a line break inside the text would shift the
    // groups after it; that is why control bytes become blanks. Second bytes of Shift-JIS
    // characters start at 0x40, so this does not damage them.
    std::string out(bytes, static_cast<size_t>(length));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

// The header of a drawing of this version whose texts are Shift-JIS.
std::string dxf_header(double x0, double y0, double x1, double y1)
{
    // In the header a group 9 names a variable and the groups after it hold its value, so the
    // order of these calls matters. The corners come from the Extent gathered over the units, with
    // z as 0.
    std::string h;
    group(&h, 0, "SECTION"), group(&h, 2, "HEADER");
    group(&h, 9, "$ACADVER"), group(&h, 1, "AC1009");
    group(&h, 9, "$DWGCODEPAGE"), group(&h, 3, "ANSI_932");
    group(&h, 9, "$EXTMIN"), group(&h, 10, dxf_number(x0)), group(&h, 20, dxf_number(y0)), group(&h, 30, "0");
    group(&h, 9, "$EXTMAX"), group(&h, 10, dxf_number(x1)), group(&h, 20, dxf_number(y1)), group(&h, 30, "0");
    group(&h, 0, "ENDSEC");
    return h;
}

// Written right after the entity's type. The layer number serves as the layer's name. With no
// layer definition group 62 is left out and the entity takes its layer's colour, which ezdxf shows
// as 256; a red layer gets index 1.
void dxf_common(std::string* out, const Unit& u, const LayerFacts& f)
{
    group(out, 8, std::to_string(u.unit.layer));
    if (f.layer) group(out, 62, std::to_string(sGetAciNumber(RGB(f.layer->red, f.layer->green, f.layer->blue))));
}

// The vertices are entities of their own that follow the POLYLINE up to SEQEND, and group 66
// announces them. Used for whole lines and, with from = 4, for a text's leader.
void dxf_polyline(std::string* out, const Unit& u, const LayerFacts& f, int from, int to)
{
    group(out, 0, "POLYLINE");
    dxf_common(out, u, f);
    group(out, 66, "1");
    group(out, 10, "0"), group(out, 20, "0"), group(out, 30, "0");
    for (int i = from; i < to; ++i) {
        group(out, 0, "VERTEX");
        group(out, 8, std::to_string(u.unit.layer));
        group(out, 10, dxf_number(u.points[i].x));
        group(out, 20, dxf_number(u.points[i].y));
        group(out, 30, "0");
    }
    group(out, 0, "SEQEND");
}

// One unit can give several entities: a text with a leader makes a TEXT and a POLYLINE on the same
// layer, a point set makes a POINT per point and nothing if it is empty.
void dxf_entities(std::string* out, const Unit& u, const LayerFacts& f)
{
    const std::vector<Cp_dbl2>& p = u.points;
    if (is_line(u)) {
        dxf_polyline(out, u, f, 0, u.data.point_count);
    } else if (is_text(u)) {
        group(out, 0, "TEXT");
        dxf_common(out, u, f);
        group(out, 10, dxf_number(p[2].x)), group(out, 20, dxf_number(p[2].y)), group(out, 30, "0");
        // The height is the y part of the character size, 3.5 for a size of (2, 3.5); DXF has no
        // place here for the width.
        group(out, 40, dxf_number(u.size.y));
        group(out, 1, dxf_text(u.data.text, u.data.text_length));
        group(out, 50, dxf_number(text_angle(u)));
        if (u.data.point_count > 5) dxf_polyline(out, u, f, 4, u.data.point_count);
    } else {
        for (int i = 0; i < u.data.point_count; ++i) {
            group(out, 0, "POINT");
            dxf_common(out, u, f);
            group(out, 10, dxf_number(p[i].x)), group(out, 20, dxf_number(p[i].y)), group(out, 30, "0");
        }
    }
}

// Starts with the bounds the wrong way round, so the first finite point sets all four. A point
// with a coordinate that is not finite is passed over whole, and lo_x > hi_x afterwards means that
// no point was taken.
struct Extent {
    double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
    void take(const Cp_dbl2& p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        lo_x = std::fmin(lo_x, p.x), lo_y = std::fmin(lo_y, p.y), hi_x = std::fmax(hi_x, p.x),
        hi_y = std::fmax(hi_y, p.y);
    }
};

}  // namespace

// Builds the whole output in body before the output file is opened, so a unit that cannot be read
// ends the command without touching an earlier export. From the opening of the two input files on,
// errors are kept in failed and the cleanup is shared.
int export_units(const std::vector<std::string>& args)
{
    std::string geojson, dxf, layer_path, affine_path;
    const std::vector<zelcli::Option> table = {
        zelcli::text("--affine", "AFF", &affine_path, "affine parameters: image coordinates"),
        zelcli::text("--geojson", "OUT", &geojson, "a GeoJSON feature collection"),
        zelcli::text("--dxf", "OUT", &dxf, "a DXF drawing"),
        zelcli::text("--layers", "VLD", &layer_path, "the layer definition file"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "annot export", &a);
    if (why.empty() && a.positional.size() != 2) why = "export needs VEC and DATA";
    // The two are equal when both are given and when neither is, and both cases are wrong.
    if (why.empty() && a.has("--geojson") == a.has("--dxf")) why = "export writes one of --geojson OUT and --dxf OUT";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    const std::string &vec_path = a.positional[0], &data_path = a.positional[1];

    // Zeroed, so that without --layers the search below runs over no layers and the release at the
    // end has nothing in it.
    _orvane_vector_II_layer_symbols_ layers{};
    if (a.has("--layers")) {
        const int rc = pp_read_alloc_vas_layers(layer_path.c_str(), &layers);
        if (rc != 1) return zelcli::fail(kProgram, quoted(layer_path) + ": " + reason(rc), zelcli::kExitFailure);
    }
    double** affine = nullptr;
    if (a.has("--affine")) {
        affine = dmatrix(0, 2, 0, 3);
        int kind = 0;
        // Code 51 stands for a matrix that could not be allocated, which makes reason() answer
        // "out of memory". A result of 0 has its own wording below.
        const int rc = affine ? pp_read_affin_params(affine_path.c_str(), &kind, affine) : 51;
        if (rc != 1) {
            // This return comes before the shared cleanup, so it gives back the matrix and the
            // layers itself. The bounds must match those passed to dmatrix.
            if (affine) free_dmatrix(affine, 0, 2, 0, 3);
            zel_release_vas_layers(&layers);
            return zelcli::fail(kProgram, quoted(affine_path) + ": " + (rc == 0 ? "no affine matrix" : reason(rc)),
                                zelcli::kExitFailure);
        }
    }
    // Both files are opened before either is tested; the cleanup closes whichever did open. If
    // both fail, the message names the vector file.
    FILE* vec = std::fopen(vec_path.c_str(), "rb");
    FILE* data = std::fopen(data_path.c_str(), "rb");
    std::string failed;
    _orvane_VECHEAD_ head{};
    if (!vec || !data) failed = quoted(!vec ? vec_path : data_path) + ": " + reason(42);
    if (failed.empty() && zel_read_vr_head(vec, &head) != 1) failed = quoted(vec_path) + ": " + reason(40);
    std::string body;
    Extent extent;
    // The test of failed skips the loop when a file or the header could not be read. A file with
    // no units gives an empty collection or drawing.
    for (int n = 0; failed.empty() && n < head.units; ++n) {
        Unit u{n, {}, {}, {}, {}};
        if (zel_read_nth_vr_unit(vec, n, &u.unit) != 1) {
            failed = quoted(vec_path) + ": unit " + std::to_string(n) + " " + reason(40);
            break;
        }
        const int rc = zel_read_alloc_data_for_unit(data, &u.unit, &u.data);
        if (rc != 1) {
            failed = quoted(data_path) + ": the data of unit " + std::to_string(n) + " " + reason(rc);
            break;
        }
        place(&u, affine);
        LayerFacts facts;
        facts.known = a.has("--layers");
        // The first layer with the unit's number wins, in line with sort, which drops later layers
        // of the same number.
        for (int i = 0; i < layers.count; ++i)
            if (layers.layers[i].layer == u.unit.layer) {
                facts.layer = &layers.layers[i];
                break;
            }
        if (a.has("--geojson")) {
            // n is 0 only for the first feature and the loop stops at a failure, so the commas
            // fall exactly between features.
            body += (n ? ",\n" : "\n") + geojson_feature(u, facts);
        } else {
            dxf_entities(&body, u, facts);
            for (const Cp_dbl2& p : u.points) extent.take(p);
        }
        // Released per unit, which keeps the memory for stored data to one unit at a time; what
        // the output needs has been copied into body by now.
        zel_release_vas_data(&u.data);
    }
    // Reached after success and failure alike, and before the error return, so both ways give back
    // the files, layers and matrix.
    if (vec) std::fclose(vec);
    if (data) std::fclose(data);
    zel_release_vas_layers(&layers);
    if (affine) free_dmatrix(affine, 0, 2, 0, 3);
    if (!failed.empty()) return zelcli::fail(kProgram, failed, zelcli::kExitFailure);

    const std::string& out_path = a.has("--geojson") ? geojson : dxf;
    zelsupport::ReplacingFile out(out_path.c_str());
    bool ok = out.stream() != nullptr;
    if (ok && a.has("--geojson")) {
        const std::string text = "{\"type\": \"FeatureCollection\", \"features\": [" + body + "\n]}\n";
        ok = std::fwrite(text.data(), 1, text.size(), out.stream()) == text.size();
    } else if (ok) {
        // With no finite point the bounds are still infinite and reversed, so zeros are written
        // instead. Testing x is enough because take() changes both axes together.
        if (!(extent.lo_x <= extent.hi_x)) extent = Extent{0, 0, 0, 0};
        const std::string text = dxf_header(extent.lo_x, extent.lo_y, extent.hi_x, extent.hi_y) +
                                 "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
        ok = std::fwrite(text.data(), 1, text.size(), out.stream()) == text.size();
    }
    // A failed or short write skips commit, so an incomplete text is not committed as the output.
    if (!ok || !out.commit()) return zelcli::fail(kProgram, "cannot write " + quoted(out_path), zelcli::kExitFailure);
    // The header's count is also the number exported, since a unit that fails has already ended
    // the command.
    std::printf("%s: %d units\n", out_path.c_str(), head.units);
    return zelcli::kExitOk;
}

}  // namespace zelannot
