#pragma once
// ENVI raster headers (the ".hdr" beside a raw raster): "ENVI", then "key = value" lines, values in
// braces may span lines. Read as GDAL writes them (gdal_translate -of ENVI) and as ENVI does.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "georef.h"

namespace zelgeo {

enum class Interleave { bsq, bil, bip };

struct EnviMapInfo {
    std::string projection;       // "UTM", "Arbitrary", "Transverse Mercator", ...
    double ref_x = 1, ref_y = 1;  // the reference pixel, 1-based: (1, 1) is the upper-left pixel's outer corner
    double map_x = 0, map_y = 0;  // its map position
    double pixel_x = 0, pixel_y = 0;
    double rotation = 0;  // degrees, from "rotation=..."
    std::string rest;     // the fields after the pixel size, as written (zone, datum, units)
};

struct EnviHeader {
    int64_t samples = 0;  // columns
    int64_t lines = 0;    // rows
    int64_t bands = 0;
    int64_t header_offset = 0;  // bytes before the first sample in the data file
    int data_type = 0;          // 1 byte, 12 unsigned 16-bit; 4 and 5 IEEE 32- and 64-bit (when asked for)
    Interleave interleave = Interleave::bsq;
    int byte_order = 0;  // 0 little-endian, 1 big-endian
    bool has_map_info = false;
    EnviMapInfo map_info;
    std::string coordinate_system;              // "coordinate system string": WKT, as written
    std::map<std::string, std::string> fields;  // every key (lower case, single blanks) and its value

    int sample_bytes() const { return data_type == 12 ? 2 : data_type == 4 ? 4 : data_type == 5 ? 8 : 1; }
};

// The largest header read (they are a few kilobytes).
inline constexpr size_t kEnviHeaderLimit = 1 << 20;

// The sample kinds a reader takes: bytes and unsigned 16-bit, or also 4 (32-bit) and 5 (64-bit) IEEE
// floating point.
enum class EnviSamples { integers, floating_too };

// "" when the text is an ENVI header of a raster of those kinds, else the reason.
std::string parse_envi_header(std::string_view text, EnviHeader* out, EnviSamples kinds = EnviSamples::integers);
// The same from a file.
std::string read_envi_header(const std::string& path, EnviHeader* out, EnviSamples kinds = EnviSamples::integers);
// The header of a data file: its name with the extension ".hdr" when that exists, else the name with
// ".hdr" added ("a.raw" -> "a.hdr", else "a.raw.hdr"); the first when neither exists.
std::string envi_header_path(const std::string& data_path);

// The georeference of the map info; unknown without one.
Georef georef_of(const EnviHeader& header);

// The header's text: samples, lines, bands, offset 0, data type, interleave, byte order, and a map
// info of projection (e.g. "Arbitrary") when the georeference is known.
std::string envi_header_text(const EnviHeader& header, const Georef& georef, const std::string& projection);

}  // namespace zelgeo
