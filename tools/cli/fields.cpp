/*
 * Splits record lines into fields and reads such lines from a stream. Both split_fields()
 * overloads run on each_field(), so they agree on what a field is. The fields are views into the
 * caller's line, and LineReader's line is a view into its own buffer, so fields split from it last
 * only until the next read.
 */
#include "zelcli/fields.h"

#include <sys/types.h>

#include <cstdlib>

namespace zelcli {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Calls take(field) for each field of the line, in order.
template <typename Take>
void each_field(std::string_view line, Take take)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_separator(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !is_separator(line[j])) ++j;
        // After trailing separators i is already at the end and j equals i, so no empty field is
        // reported.
        if (j > i) take(line.substr(i, j - i));
        i = j;
    }
}

}  // namespace

std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> out;
    each_field(line, [&](std::string_view f) { out.push_back(f); });
    return out;
}

size_t split_fields(std::string_view line, std::string_view* out, size_t max)
{
    size_t n = 0;
    each_field(line, [&](std::string_view f) {
        if (n < max) out[n] = f;
        ++n;
    });
    return n;
}

bool is_blank_or_comment(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

LineReader::~LineReader() { std::free(buf_); }

bool LineReader::next(std::string_view* line)
{
    // getline may move or overwrite buf_, which ends the life of the previous view.
    const ssize_t got = getline(&buf_, &cap_, in_);
    if (got < 0) return false;
    ++number_;
    consumed_ += got;
    std::string_view view(buf_, static_cast<size_t>(got));
    if (!view.empty() && view.back() == '\n') view.remove_suffix(1);
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    *line = view;
    return true;
}

}  // namespace zelcli
