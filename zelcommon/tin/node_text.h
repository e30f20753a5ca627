#pragma once
// Locale-independent parsing and formatting for the node and triangle files, and the line
// reader both use. Internal to the library.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace zel_internal {

// The leading number of [b, e) as strtod / strtol read it in the C locale: leading white space,
// an optional sign, then as much of a number as there is; nothing that forms a number reads as 0.
double parse_leading_double(const char* b, const char* e);
// The same, also giving where the number ended (b when there was none).
double parse_leading_double(const char* b, const char* e, const char** stop);
// Decimal integer; values beyond the 32-bit range saturate.
int32_t parse_leading_int(const char* b, const char* e);
int32_t parse_leading_int(const char* b, const char* e, const char** stop);

// A line split at commas as the library's field splitter does (blanks and tabs skipped at the start
// and after each comma; a NUL ends the text), each of the first three fields converted from its
// leading number. The result is the number of fields, exact up to 3 (nodes) or 4 (triangles).
int parse_node_line(const char* b, const char* e, double values[3]);
int parse_tri_line(const char* b, const char* e, int32_t values[3]);

// What "%f" prints for v in the C locale; returns the end. out must hold kFixedMax bytes.
inline constexpr size_t kFixedMax = 330;
char* format_fixed6(char* out, double v);
// What "%d" prints.
char* format_int(char* out, int32_t v);

// Calls on_line(begin, end) for every line of the file (end excludes the line feed; a last line
// without one counts). Returns false when the file cannot be opened or a read fails.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual bool line(const char* b, const char* e) = 0;  // false stops the reading (failure)
};
bool read_lines(const char* path, LineSink* sink);

}  // namespace zel_internal
