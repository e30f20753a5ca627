#pragma once
// The lines of node and triangle files: the field splitting both readers share, and the line
// reader. Internal to the library; the numbers themselves are zelsupport's number text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "zelsupport/number_text.h"

namespace internal {

// A line split at commas as the library's field splitter does (blanks and tabs skipped at the start
// and after each comma; a NUL ends the text), each of the first three fields converted from its
// leading number. The result is the number of fields, exact up to 3 (nodes) or 4 (triangles).
// *clean, when asked for, says whether each converted field holds a number and nothing after it
// but blanks: a line a program can take as x,y[,z] without guessing.
int parse_node_line(const char* b, const char* e, double values[3], bool* clean = nullptr);
int parse_tri_line(const char* b, const char* e, int32_t values[3]);

// True for a line of blanks, tabs and carriage returns only.
bool is_blank_line(const char* b, const char* e);

// Lines longer than this are an error, not a reason to take all memory.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;
// The error for line `line` longer than kMaxLineBytes.
std::string line_too_long(int64_t line);

class LineSink {
public:
    virtual ~LineSink() = default;
    // [b, e): one line without its line feed; false stops the reading with *error set.
    virtual bool line(const char* b, const char* e, std::string* error) = 0;
    // [b, e): whole lines, each with its line feed, the first of them line first_line (from 1);
    // *count: how many were taken. False stops the reading with *error set, also for a line longer
    // than kMaxLineBytes. By default each goes to line(); a sink may take them together (on
    // several threads) to the same effect.
    virtual bool lines(const char* b, const char* e, int64_t first_line, int64_t* count, std::string* error);
    // The size of a regular file, before its first line.
    virtual void file_size(uint64_t /*bytes*/) {}
};

struct LineReading {
    int64_t lines = 0;
    bool byte_order_mark = false;  // a UTF-8 byte order mark at the start, skipped
    bool utf16 = false;            // the file starts with a UTF-16 byte order mark
    bool cancelled = false;        // progress asked to stop
    std::string error;             // why the reading stopped early, empty when it reached the end
};

// Opens path once (a FIFO is read as it comes) and hands every line to sink, a last line without a
// line feed included. False when it cannot be opened or read, a line is longer than kMaxLineBytes,
// a regular file shrank while it was read, the sink stopped, or progress (called with the bytes
// read and the file's size, 0 when unknown: at the start and after each block read) returned
// false; reading->error says which.
using ReadProgress = std::function<bool(uint64_t done, uint64_t total)>;
bool read_lines(const char* path, LineSink* sink, LineReading* reading, const ReadProgress& progress = nullptr);

}  // namespace internal

// Earlier name of the number text; forwards for code written before zelsupport.
namespace zel_internal {
using internal::parse_node_line;
using internal::parse_tri_line;
using zelsupport::format_fixed6;
using zelsupport::format_int;
using zelsupport::kFixedMax;
using zelsupport::parse_leading_double;
using zelsupport::parse_leading_int;
}  // namespace zel_internal
