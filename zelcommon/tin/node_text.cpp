#include "tin/node_text.h"

#include <cstring>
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
    if (p == e || *p == '\0') return 0;
    int n = 0;
    for (;;) {
        if (n < 3) p = convert(n, p, e);
        while (p < e && *p != ',' && *p != '\0') ++p;
        if (++n == cap || p == e || *p == '\0') return n;
        ++p;  // past the comma
        while (p < e && (*p == ' ' || *p == '\t')) ++p;
    }
}

}  // namespace

int parse_node_line(const char* b, const char* e, double values[3])
{
    return walk_fields(b, e, 3, [values](int k, const char* p, const char* end) {
        const char* stop;
        values[k] = zelsupport::parse_leading_double(p, end, &stop);
        return stop > p ? stop : p;
    });
}

int parse_tri_line(const char* b, const char* e, int32_t values[3])
{
    return walk_fields(b, e, 4, [values](int k, const char* p, const char* end) {
        const char* stop;
        values[k] = zelsupport::parse_leading_int(p, end, &stop);
        return stop > p ? stop : p;
    });
}

bool read_lines(const char* path, LineSink* sink)
{
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<char> buf(size_t{1} << 20);
    size_t have = 0;  // bytes of an unfinished line kept at the front
    bool ok = true;
    for (;;) {
        if (have == buf.size()) buf.resize(buf.size() * 2);  // a line longer than the buffer
        const size_t got = std::fread(buf.data() + have, 1, buf.size() - have, f);
        if (got == 0) {
            if (std::ferror(f)) ok = false;
            break;
        }
        const char* p = buf.data();
        const char* end = buf.data() + have + got;
        // Search for line feeds only in the new bytes.
        const char* scan = buf.data() + have;
        for (;;) {
            const char* nl = static_cast<const char*>(std::memchr(scan, '\n', static_cast<size_t>(end - scan)));
            if (!nl) break;
            if (!sink->line(p, nl)) {
                std::fclose(f);
                return false;
            }
            p = nl + 1;
            scan = p;
        }
        have = static_cast<size_t>(end - p);
        if (have && p != buf.data()) std::memmove(buf.data(), p, have);
    }
    if (ok && have) ok = sink->line(buf.data(), buf.data() + have);
    std::fclose(f);
    return ok;
}

}  // namespace internal
