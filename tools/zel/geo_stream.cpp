#include "geo_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <vector>

#include "zelcli/toolkit.h"

namespace zelgeo {

namespace {

// A read large enough to keep every thread busy for a while; below kParallelFrom bytes the
// threads would cost more than they save.
constexpr size_t kReadSize = 8 << 20;
constexpr size_t kParallelFrom = 64 << 10;

// One slice of a block, converted by one thread.
struct Slice {
    std::string_view text;  // whole lines, the last one with or without its line feed
    std::string out;
    long lines = 0;       // lines done (the failing one not counted)
    std::string failure;  // empty when every line went
};

void convert_slice(const Job& job, Converter convert, Slice* s)
{
    s->out.reserve(s->text.size() + s->text.size() / 2);
    std::string_view rest = s->text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.size() > kMaxLine) {
            s->failure = "longer than 1 MiB";
            return;
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (zelcli::is_blank_or_comment(line)) {
            s->out.append(line);
        } else {
            const size_t mark = s->out.size();
            try {
                convert(job, split_fields(line), s->out);
            } catch (const Failure& f) {
                s->out.resize(mark);
                s->failure = f.reason;
                return;
            } catch (const std::exception& e) {
                s->out.resize(mark);
                s->failure = e.what();
                return;
            }
        }
        s->out.push_back('\n');
        ++s->lines;
    }
}

// Cuts [text] into about n slices of whole lines.
std::vector<Slice> slices_of(std::string_view text, unsigned n)
{
    std::vector<Slice> out;
    size_t begin = 0;
    for (unsigned i = 1; i <= n && begin < text.size(); ++i) {
        size_t end = i == n ? text.size() : std::max(begin, text.size() * i / n);
        if (end < text.size()) {
            const size_t nl = text.find('\n', end);
            end = nl == std::string_view::npos ? text.size() : nl + 1;
        }
        if (end > begin) out.push_back(Slice{text.substr(begin, end - begin), {}, 0, {}});
        begin = end;
    }
    return out;
}

void convert_slices(const Job& job, Converter convert, std::vector<Slice>& slices)
{
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < slices.size(); ++i) helpers.emplace_back(convert_slice, std::cref(job), convert, &slices[i]);
    if (!slices.empty()) convert_slice(job, convert, &slices[0]);
    for (std::thread& t : helpers) t.join();
}

// Appends up to `want` bytes, fewer only at the end of the input (a pipe gives a little at a time).
bool read_block(int fd, std::string* buf, size_t want, bool* eof, const std::string& source, std::string* why)
{
    const size_t old = buf->size();
    buf->resize(old + want);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, buf->data() + old + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            buf->resize(old + got);
            *why = "cannot read " + source + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) {
            *eof = true;
            break;
        }
        got += static_cast<size_t>(n);
    }
    buf->resize(old + got);
    return true;
}

}  // namespace

unsigned stream_threads()
{
    if (const char* env = std::getenv("ZEL_GEO_THREADS")) {
        unsigned n = 0;
        if (zelcli::parse_integer(env, 1u, 64u, &n)) return n;
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool convert_stream(int in_fd, std::FILE* out, const Job& job, Converter convert, const StreamOptions& options,
                    std::string* why)
{
    if (options.progress) options.progress->range(0, options.size);
    std::string buf;
    long done = 0;  // lines written
    long long consumed = 0;
    bool eof = false;
    while (!eof) {
        if (!read_block(in_fd, &buf, kReadSize, &eof, options.source, why)) return false;
        // Whole lines now; at the end, the last line even without its line feed.
        const size_t cut = eof ? buf.size() : buf.rfind('\n') + 1;  // npos + 1 == 0: no whole line yet
        if (cut == 0) {
            if (buf.size() > kMaxLine) {
                *why = "line " + std::to_string(done + 1) + ": longer than 1 MiB";
                return false;
            }
            continue;
        }
        const std::string_view text(buf.data(), cut);
        std::vector<Slice> slices = slices_of(text, text.size() < kParallelFrom ? 1 : options.threads);
        convert_slices(job, convert, slices);
        for (const Slice& s : slices) {
            std::fwrite(s.out.data(), 1, s.out.size(), out);
            done += s.lines;
            if (!s.failure.empty()) {
                *why = "line " + std::to_string(done + 1) + ": " + s.failure;
                return false;
            }
        }
        consumed += static_cast<long long>(cut);
        buf.erase(0, cut);
        if (options.progress) {
            options.progress->position(consumed);
            options.progress->draw();
        }
    }
    return true;
}

}  // namespace zelgeo
