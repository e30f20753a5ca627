#pragma once
// Record lines of the command-line tools: one record per line, its fields separated by blanks,
// tabs or commas; blank lines and lines starting with '#' hold no record.
#include <cstdio>
#include <string_view>
#include <vector>

namespace zelcli {

// The fields of a line; a run of separators counts as one, and separators at the ends are dropped.
std::vector<std::string_view> split_fields(std::string_view line);
// The same into out[0 ... max-1], without allocating; returns how many fields there are, all
// counted (those beyond max are not stored).
size_t split_fields(std::string_view line, std::string_view* out, size_t max);

// True for a line that is empty, blank, or whose first non-blank character is '#'.
bool is_blank_or_comment(std::string_view line);

// The lines of a stream, each without its line end (LF, or CR LF).
class LineReader {
public:
    explicit LineReader(std::FILE* in) : in_(in) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, valid until the next call; false at the end of the input or on a read error.
    bool next(std::string_view* line);
    long number() const { return number_; }           // of the line last read, from 1
    long long consumed() const { return consumed_; }  // bytes read so far
    bool failed() const { return std::ferror(in_) != 0; }

private:
    std::FILE* in_;
    char* buf_ = nullptr;
    size_t cap_ = 0;
    long number_ = 0;
    long long consumed_ = 0;
};

}  // namespace zelcli
