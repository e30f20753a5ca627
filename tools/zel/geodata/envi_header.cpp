/*
 * Reads ENVI header text into a checked description of a raster and writes such a description back
 * as text. Parsing first gathers every key and value into a map, then picks out and range-checks
 * the entries that describe the data, so unknown keys survive in the map without being understood.
 * Errors travel as strings, where an empty one means success, and the first reason found ends the
 * parse. A file is read whole and handed to the same parser. The map info turns into a
 * georeference anchored at the raster's upper-left outer corner, and the writer puts that corner
 * back as reference pixel (1, 1).
 */
#include "envi_header.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "zelcli/numbers.h"

namespace zelgeo {

namespace {

// The casts to unsigned char are needed because isspace is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Lower case, blanks collapsed: "Header  Offset" and "header offset" are one key.
std::string key_of(std::string_view raw)
{
    std::string key;
    for (char c : trim(raw)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // The text is already trimmed, so a blank is added only between words and the key
            // cannot end in one.
            if (!key.empty() && key.back() != ' ') key += ' ';
        } else {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The fields of "{a, b, c}" (braces taken off), each trimmed.
std::vector<std::string_view> list_fields(std::string_view value)
{
    value = trim(value);
    if (!value.empty() && value.front() == '{') value.remove_prefix(1);
    if (!value.empty() && value.back() == '}') value.remove_suffix(1);
    std::vector<std::string_view> fields;
    size_t start = 0;
    // The loop runs one step past the end so that the last field, which no comma follows, is
    // stored too. An empty list therefore gives one empty field, not none.
    for (size_t i = 0; i <= value.size(); ++i)
        if (i == value.size() || value[i] == ',') {
            fields.push_back(trim(value.substr(start, i - start)));
            start = i + 1;
        }
    return fields;
}

// Splits the text into keys and values; a value that opens a brace runs to its closing brace.
std::string split_fields(std::string_view text, std::map<std::string, std::string>* fields)
{
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack a newline; at then ends up past the text, which stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The first line must itself start with the word, so a blank line ahead of it is refused.
        if (first) {
            if (trim(line).substr(0, 4) != "ENVI") return "not an ENVI header (it does not start with 'ENVI')";
            first = false;
            continue;
        }
        // Only the first '=' splits the line, so a value such as a map info with "rotation=30"
        // keeps its own.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;  // blank lines and comments
        std::string key = key_of(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        std::string joined(value);
        // Only a brace still open at the end of its line makes the value run on; one that closes
        // on the same line is complete already.
        if (!value.empty() && value.front() == '{' && value.find('}') == std::string_view::npos) {
            size_t close = text.find('}', at);
            if (close == std::string_view::npos) return "the value of '" + key + "' opens a brace that never closes";
            joined += ' ';
            // Takes the text from the next line up to and including the closing brace. Reading
            // resumes on the line after the brace, so lines inside the value are not mistaken for
            // keys, even if they hold an '='.
            joined.append(text.substr(at, close + 1 - at));
            size_t next = text.find('\n', close);
            at = next == std::string_view::npos ? text.size() : next + 1;
        }
        // Line ends inside a value become blanks: "{", "Band 1," and "Band 2}" on three lines give
        // "{ Band 1, Band 2}". A key that appears twice keeps its later value.
        for (char& c : joined)
            if (c == '\n' || c == '\r') c = ' ';
        (*fields)[key] = std::string(trim(joined));
    }
    // No line was seen at all, which happens only for an empty text.
    if (first) return "not an ENVI header (it is empty)";
    return "";
}

// Reads one whole number between lo and hi, both included. A missing optional key counts as
// success and leaves *out untouched, so the caller must have put the default there.
std::string read_count(const std::map<std::string, std::string>& fields, const char* key, int64_t lo, int64_t hi,
                       bool required, int64_t* out)
{
    auto it = fields.find(key);
    if (it == fields.end()) return required ? std::string("the header gives no '") + key + "'" : std::string();
    // The message below shows at most 40 characters of the value, which may be text of any length.
    long long v;
    if (!zelcli::parse_integer(it->second, lo, hi, &v))
        return std::string("'") + key + "' is " + it->second.substr(0, 40) + ", not a whole number in " +
               std::to_string(lo) + " ... " + std::to_string(hi);
    *out = v;
    return "";
}

// Expects a fresh EnviMapInfo, because the trailing fields are appended to rest.
std::string read_map_info(std::string_view value, EnviMapInfo* m)
{
    std::vector<std::string_view> f = list_fields(value);
    // The projection and the six numbers are positional, so a shorter list cannot be told apart
    // and is refused.
    if (f.size() < 7) return "'map info' needs a projection, a reference pixel, its map position and a pixel size";
    m->projection = std::string(f[0]);
    // The order of these pointers is the order of the fields in the header. The message counts
    // fields from 1 with the projection as the first, so a bad ref_y, at i = 1, is reported as
    // field 3.
    double* numbers[6] = {&m->ref_x, &m->ref_y, &m->map_x, &m->map_y, &m->pixel_x, &m->pixel_y};
    for (int i = 0; i < 6; ++i)
        if (!zelcli::parse_number(f[i + 1], numbers[i]))
            return "'map info' field " + std::to_string(i + 2) + " is no number";
    // Written as "not greater than zero" so that NaN is refused along with zero and negative
    // sizes.
    if (!(m->pixel_x > 0) || !(m->pixel_y > 0)) return "'map info' gives a pixel size that is not positive";
    for (size_t i = 7; i < f.size(); ++i) {
        // The lower-case copy serves only to recognise the rotation; rest gets the field as
        // written, rotation included.
        std::string field = lower(f[i]);
        if (field.rfind("rotation", 0) == 0) {
            size_t eq = field.find('=');
            if (eq == std::string::npos ||
                !zelcli::parse_number(trim(std::string_view{field}.substr(eq + 1)), &m->rotation))
                return "'map info' gives a rotation that is no number";
        }
        if (!m->rest.empty()) m->rest += ", ";
        m->rest += std::string(f[i]);
    }
    return "";
}

}  // namespace

// Works on a local header and moves it to *out only at the very end, so a refused text leaves the
// caller's header as it was.
std::string parse_envi_header(std::string_view text, EnviHeader* out, EnviSamples kinds)
{
    EnviHeader h;
    std::string why = split_fields(text, &h.fields);
    if (!why.empty()) return why;
    // Sides stay below 2^31 and bands below 2^16, which lets the size of the whole raster be
    // computed in 128 bits without overflow.
    const int64_t side = int64_t{1} << 31;
    if (!(why = read_count(h.fields, "samples", 1, side - 1, true, &h.samples)).empty()) return why;
    if (!(why = read_count(h.fields, "lines", 1, side - 1, true, &h.lines)).empty()) return why;
    if (!(why = read_count(h.fields, "bands", 1, 65535, true, &h.bands)).empty()) return why;
    if (!(why = read_count(h.fields, "header offset", 0, INT64_MAX / 2, false, &h.header_offset)).empty()) return why;
    // The zero for byte_order is the default that stands when the key is absent, meaning
    // little-endian. The data type is required, so its zero is always replaced or the parse fails.
    int64_t data_type = 0, byte_order = 0;
    if (!(why = read_count(h.fields, "data type", 0, 99, true, &data_type)).empty()) return why;
    // Types 4 and 5 pass only for a caller that asked for them; others get the refusal below,
    // whose text lists just the types they can use.
    const bool floating = kinds == EnviSamples::floating_too && (data_type == 4 || data_type == 5);
    if (data_type != 1 && data_type != 12 && !floating)
        return "data type " + std::to_string(data_type) + " is not read here (1 byte or 12 unsigned 16-bit" +
               (kinds == EnviSamples::floating_too ? ", 4 or 5 floating point)" : ")");
    h.data_type = static_cast<int>(data_type);
    if (!(why = read_count(h.fields, "byte order", 0, 1, false, &byte_order)).empty()) return why;
    h.byte_order = static_cast<int>(byte_order);
    // Without this key the raster counts as bsq, the default of the struct.
    auto it = h.fields.find("interleave");
    if (it != h.fields.end()) {
        std::string v = lower(it->second);
        if (v == "bsq")
            h.interleave = Interleave::bsq;
        else if (v == "bil")
            h.interleave = Interleave::bil;
        else if (v == "bip")
            h.interleave = Interleave::bip;
        else
            return "interleave '" + it->second.substr(0, 20) + "' is none of bsq, bil and bip";
    }
    it = h.fields.find("map info");
    if (it != h.fields.end()) {
        if (!(why = read_map_info(it->second, &h.map_info)).empty()) return why;
        h.has_map_info = true;
    }
    it = h.fields.find("coordinate system string");
    if (it != h.fields.end()) {
        // Only the outer braces come off. The WKT has commas of its own, so it must not go through
        // list_fields.
        std::string_view wkt = trim(it->second);
        if (!wkt.empty() && wkt.front() == '{') wkt.remove_prefix(1);
        if (!wkt.empty() && wkt.back() == '}') wkt.remove_suffix(1);
        h.coordinate_system = std::string(trim(wkt));
    }
    *out = std::move(h);
    return "";
}

std::string read_envi_header(const std::string& path, EnviHeader* out, EnviSamples kinds)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot open the header " + path;
    // Reading stops soon after the limit is passed, so a huge raster given by mistake costs little
    // more than a megabyte of memory.
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= kEnviHeaderLimit) text.append(buf, n);
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) return "cannot read the header " + path;
    if (text.size() > kEnviHeaderLimit) return "the header " + path + " is larger than an ENVI header can be";
    std::string why = parse_envi_header(text, out, kinds);
    return why.empty() ? why : path + ": " + why;
}

std::string envi_header_path(const std::string& data_path)
{
    // A dot counts as the start of an extension only after the last slash: "run.1/scene" has none
    // and leads to "run.1/scene.hdr".
    size_t slash = data_path.rfind('/');
    size_t dot = data_path.rfind('.');
    std::string replaced = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? data_path.substr(0, dot) + ".hdr"
                               : "";
    std::string added = data_path + ".hdr";
    struct stat st;
    // The replaced name is tried first, so it wins when both headers exist.
    if (!replaced.empty() && ::stat(replaced.c_str(), &st) == 0) return replaced;
    if (::stat(added.c_str(), &st) == 0) return added;
    return replaced.empty() ? added : replaced;
}

Georef georef_of(const EnviHeader& h)
{
    Georef g;
    if (!h.has_map_info) return g;
    const EnviMapInfo& m = h.map_info;
    g.known = true;
    g.pixel_x = m.pixel_x;
    g.pixel_y = m.pixel_y;
    // The reference pixel is 1-based, so its distance from the corner is ref_x - 1 pixels: a
    // reference of 3 at map position 200 with pixels of 0.5 gives 200 - 2 * 0.5 = 199.
    g.origin_x = m.map_x - (m.ref_x - 1) * m.pixel_x;
    // Map y grows upwards while rows run downwards, so the corner lies above the reference pixel
    // and the distance is added.
    g.origin_y = m.map_y + (m.ref_y - 1) * m.pixel_y;
    return g;
}

std::string envi_header_text(const EnviHeader& h, const Georef& g, const std::string& projection)
{
    char line[512];
    std::string text = "ENVI\n";
    std::snprintf(line, sizeof line, "samples = %lld\nlines = %lld\nbands = %lld\nheader offset = %lld\n",
                  static_cast<long long>(h.samples), static_cast<long long>(h.lines), static_cast<long long>(h.bands),
                  static_cast<long long>(h.header_offset));
    text += line;
    const char* interleave = h.interleave == Interleave::bip ? "bip" : h.interleave == Interleave::bil ? "bil" : "bsq";
    std::snprintf(line, sizeof line, "file type = ENVI Standard\ndata type = %d\ninterleave = %s\nbyte order = %d\n",
                  h.data_type, interleave, h.byte_order);
    text += line;
    if (g.known) {
        // 17 significant digits bring a double back exactly when the text is read again. The
        // reference pixel is 1, 1 because the origin is already the outer corner, so georef_of
        // then subtracts nothing.
        std::snprintf(line, sizeof line, "map info = {%s, 1, 1, %.17g, %.17g, %.17g, %.17g}\n", projection.c_str(),
                      g.origin_x, g.origin_y, g.pixel_x, g.pixel_y);
        text += line;
    }
    return text;
}

}  // namespace zelgeo
