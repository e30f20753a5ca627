#pragma once
// The lines of node and triangle files: the field splitting both readers share, and the line
// reader. Internal to the library; the numbers themselves are zelsupport's number text.
#include <cstdint>

#include "zelsupport/number_text.h"

namespace internal {

// A line split at commas as the library's field splitter does (blanks and tabs skipped at the start
// and after each comma; a NUL ends the text), each of the first three fields converted from its
// leading number. The result is the number of fields, exact up to 3 (nodes) or 4 (triangles).
int parse_node_line(const char* b, const char* e, double values[3]);
int parse_tri_line(const char* b, const char* e, int32_t values[3]);

// Calls on_line(begin, end) for every line of the file (end excludes the line feed; a last line
// without one counts). Returns false when the file cannot be opened or a read fails.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual bool line(const char* b, const char* e) = 0;  // false stops the reading (failure)
};
bool read_lines(const char* path, LineSink* sink);

}  // namespace internal

// Earlier name of the number text; forwards for code written before zelsupport.
namespace zel_internal {
using internal::LineSink;
using internal::parse_node_line;
using internal::parse_tri_line;
using internal::read_lines;
using zelsupport::format_fixed6;
using zelsupport::format_int;
using zelsupport::kFixedMax;
using zelsupport::parse_leading_double;
using zelsupport::parse_leading_int;
}  // namespace zel_internal
