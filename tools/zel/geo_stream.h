#pragma once
// zel geo's lines in and out at the speed of the library: large reads and writes, and the lines
// of each block converted in parallel, the results written in input order.
#include <cstdio>
#include <string>

#include "geo_ops.h"

namespace zelcli {
class ProgressLine;
}

namespace zelgeo {

// Lines longer than this are refused, naming the line (a stray binary file is not read whole).
inline constexpr size_t kMaxLine = 1 << 20;

struct StreamOptions {
    unsigned threads = 1;                      // 1: all on the calling thread
    zelcli::ProgressLine* progress = nullptr;  // fed with the bytes read
    long long size = 0;                        // of the input, when known (for the progress line)
    std::string source = "standard input";     // names the input in a read error
};

// Converts every line read from in_fd and writes the results to out, in order: blank lines and
// lines starting with '#' as they are, the others through convert. Stops at the first line that
// fails, after writing every result before it; *why is then "line N: REASON". True when all went.
bool convert_stream(int in_fd, std::FILE* out, const Job& job, Converter convert, const StreamOptions& options,
                    std::string* why);

// The threads to use: ZEL_GEO_THREADS when set (1 ... 64), else the cores, at most 8.
unsigned stream_threads();

}  // namespace zelgeo
