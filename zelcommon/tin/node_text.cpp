/*
 * Splits comma-separated lines into numbers and feeds the lines of a file to a LineSink. Both
 * parsers run walk_fields with their own conversion, so they agree on where a field begins and
 * ends. read_lines reads blocks into one buffer, hands the whole lines of each block to
 * LineSink::lines, which by default calls line() for each, and moves the unfinished tail to the
 * front for the next read. Counts, flags and the error text gather in the caller's LineReading.
 */
#include "tin/node_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zelsupport/number_text.h"

namespace internal {

namespace {

// Walks the fields of a line; convert(k, begin, end) reads field k (k < 3) and returns where its
// number ended, from where the rest of the field is skipped.
template <typename Convert>
int walk_fields(const char* b, const char* e, int cap, Convert convert)
{
    const char* p = b;
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    // A blank line has no fields, but once a comma is seen an empty field counts: "1," gives 2.
    if (p == e || *p == '\0') return 0;
    int n = 0;
    for (;;) {
        // With a cap of 4 the fourth field is counted but not converted, which keeps convert
        // within its three values.
        if (n < 3) p = convert(n, p, e);
        while (p < e && *p != ',' && *p != '\0') ++p;
        // Reaching the cap ends the walk, so the text behind it is not looked at: "1,2,3,4" with
        // cap 3 returns 3.
        if (++n == cap || p == e || *p == '\0') return n;
        ++p;  // past the comma
        while (p < e && (*p == ' ' || *p == '\t')) ++p;
    }
}

}  // namespace

// Values of fields the line does not have keep what the caller put there. A line without fields
// returns 0 with *clean true, so the flag has to be read together with the count.
int parse_node_line(const char* b, const char* e, double values[3], bool* clean)
{
    bool all_clean = true;
    const int n = walk_fields(b, e, 3, [values, &all_clean](int k, const char* p, const char* end) {
        const char* stop;
        values[k] = zelsupport::parse_leading_double(p, end, &stop);
        if (stop == p) {
            all_clean = false;
            // Returning p makes the walk skip to the next comma, so later fields are still read.
            return p;
        }
        const char* q = stop;
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
        // A NUL right after the number also makes the field unclean, although the walk takes it as
        // the end of the text.
        if (q < end && *q != ',') all_clean = false;
        return stop;
    });
    if (clean) *clean = all_clean;
    return n;
}

// The cap of 4 lets a caller tell three fields from more: "1,2,3,4" returns 4 with values 1, 2 and
// 3.
int parse_tri_line(const char* b, const char* e, int32_t values[3])
{
    return walk_fields(b, e, 4, [values](int k, const char* p, const char* end) {
        const char* stop;
        values[k] = zelsupport::parse_leading_int(p, end, &stop);
        return stop > p ? stop : p;
    });
}

bool is_blank_line(const char* b, const char* e)
{
    for (; b < e; ++b)
        if (*b != ' ' && *b != '\t' && *b != '\r') return false;
    return true;
}

namespace {

// Owns the descriptor of the file being read.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool fail(LineReading* reading, std::string why)
{
    reading->error = std::move(why);
    return false;
}

}  // namespace

std::string line_too_long(int64_t line)
{
    return "line " + std::to_string(line) + " is longer than " + std::to_string(kMaxLineBytes >> 20) + " MiB";
}

bool LineSink::lines(const char* b, const char* e, int64_t first_line, int64_t* count, std::string* error)
{
    *count = 0;
    while (b < e) {
        const auto* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(e - b)));
        if (!nl) nl = e;
        ++*count;
        if (static_cast<size_t>(nl - b) > kMaxLineBytes) {
            *error = line_too_long(first_line + *count - 1);
            return false;
        }
        if (!line(b, nl, error)) return false;
        b = nl + 1;
    }
    return true;
}

bool read_lines(const char* path, LineSink* sink, LineReading* reading, const ReadProgress& progress)
{
    *reading = LineReading();
    if (!path) return fail(reading, std::strerror(EFAULT));
    Descriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return fail(reading, std::strerror(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(reading, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(reading, "it is a folder");
    const bool regular = S_ISREG(st.st_mode);
    // Stays 0 for a pipe, which progress takes as an unknown size.
    const uint64_t size = regular ? static_cast<uint64_t>(st.st_size) : 0;
    if (regular) sink->file_size(size);
    auto go_on = [&](uint64_t done) {
        if (!progress || progress(done, size)) return true;
        reading->cancelled = true;
        return fail(reading, "cancelled");
    };
    if (!go_on(0)) return false;

    // Room for the longest line allowed plus a whole read behind it.
    constexpr size_t kChunk = size_t{1} << 20;
    // At most kMaxLineBytes are carried over, so read() has more than kChunk bytes free on each
    // pass. A full buffer would ask for 0 bytes, and the answer 0 would pass for the end of the
    // file.
    std::vector<char> buf(kMaxLineBytes + kChunk + 1);
    size_t have = 0;  // bytes of an unfinished line kept at the front
    uint64_t total = 0;
    bool at_start = true;
    for (;;) {
        ssize_t got;
        do got = ::read(fd.get(), buf.data() + have, buf.size() - have);
        while (got < 0 && errno == EINTR);
        if (got < 0) return fail(reading, std::strerror(errno));
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        const size_t filled = have + static_cast<size_t>(got);
        if (at_start && filled < 3) {  // a pipe may deliver less than a byte order mark at first
            have = filled;
            continue;
        }
        const char* p = buf.data();
        const char* end = buf.data() + filled;
        // Search for line feeds only in the new bytes.
        const char* scan = buf.data() + have;
        if (at_start) {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            reading->utf16 = (u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF);
            if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
                reading->byte_order_mark = true;
                p += 3;
            }
            // Bytes gathered by earlier short reads have not been searched yet, so the first
            // search starts at the text itself and not at the new bytes.
            scan = p;
            at_start = false;
        }
        // The whole lines go to the sink together.
        if (const auto* last = static_cast<const char*>(memrchr(scan, '\n', static_cast<size_t>(end - scan)))) {
            int64_t count = 0;
            const bool ok = sink->lines(p, last + 1, reading->lines + 1, &count, &reading->error);
            // Added before the result is tested, so the count includes the line at which the sink
            // stopped.
            reading->lines += count;
            if (!ok) return false;
            p = last + 1;
        }
        have = static_cast<size_t>(end - p);
        // Catches a line that is too long before its line feed arrives, and keeps the promise on
        // which the buffer size rests.
        if (have > kMaxLineBytes) return fail(reading, line_too_long(reading->lines + 1));
        // The tail can overlap its new place, hence memmove.
        if (have && p != buf.data()) std::memmove(buf.data(), p, have);
        if (!go_on(total)) return false;
    }
    if (have) {
        ++reading->lines;
        if (!sink->line(buf.data(), buf.data() + have, &reading->error)) return false;
    }
    // st_size was taken before the first read. A file that grew passes; one that ended early
    // fails, though the sink has already had its lines.
    if (regular && total < static_cast<uint64_t>(st.st_size))
        return fail(reading, "the file shrank while it was read (" + std::to_string(total) + " of " +
                                 std::to_string(st.st_size) + " bytes)");
    return true;
}

}  // namespace internal
