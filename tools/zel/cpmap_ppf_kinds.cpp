// zel ppf: the control-point map file (16-bit tags; points closed by the end tag).
#include "ppf_codec.h"
#include "zelcommon/control_point_map.h"

using namespace zelppf;

namespace {

// Describes the control-point map, file id 2090, to zel ppf as a table of tags with their value
// types, together with a function that rewrites a file. rewrite_cpmap ignores the decoded values
// and goes through CDT_MapSetKijunten, so the output is whatever that class reads and writes back.
int rewrite_cpmap(const char* in, const char* out, const Decoded&)
{
    CDT_MapSetKijunten set;
    if (set.sAllocRead(in) != 1) return 40;
    return set.sWrite(out);
}

}  // namespace

// Tag 9999 has no value and closes a point.
ZEL_PPF_KIND(cpmap, {2090,
                     "control-point map",
                     {{31041, "count", {i32()}},
                      {31021, "attr1", {i16()}},
                      {31001, "attr2", {i16()}},
                      {31002, "attr3", {i16()}},
                      {31003, "attr4", {i16()}},
                      {31004, "name", {text(64)}},
                      {31005, "lat_degrees", {i32()}},
                      {31006, "lat_minutes", {i32()}},
                      {31007, "lat_seconds", {f64()}},
                      {31008, "lon_degrees", {i32()}},
                      {31009, "lon_minutes", {i32()}},
                      {31010, "lon_seconds", {f64()}},
                      {31011, "height", {f64()}},
                      {9999, "point_end", {}}},
                     rewrite_cpmap,
                     9999,
                     2,
                     {},
                     {31041, 31041}});
