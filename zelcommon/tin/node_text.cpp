#include "tin/node_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>
#include <vector>


namespace zel_internal {

namespace {

inline bool is_space_c(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

locale_t c_locale()
{
    static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The rare forms (hexadecimal, inf/nan, out of range) go to the C library with the C locale.
double slow_parse(const char* b, const char* e)
{
    const std::string text(b, e);
    return ::strtod_l(text.c_str(), nullptr, c_locale());
}

}  // namespace

double parse_leading_double(const char* b, const char* e)
{
    const char* p = b;
    while (p < e && is_space_c(*p)) ++p;
    const char* num = p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    if (p >= e) return 0.0;
    const char c = *p;
    if (is_digit(c) || c == '.') {
        if (c == '0' && p + 1 < e && (p[1] | 0x20) == 'x') return slow_parse(num, e);
        double v = 0.0;
        const auto r = std::from_chars(p, e, v, std::chars_format::general);
        if (r.ec == std::errc()) return neg ? -v : v;
        if (r.ec == std::errc::result_out_of_range) return slow_parse(num, e);
        return 0.0;  // "." or ".e5": no number
    }
    if ((c | 0x20) == 'i' || (c | 0x20) == 'n') return slow_parse(num, e);
    return 0.0;
}

int32_t parse_leading_int(const char* b, const char* e)
{
    const char* p = b;
    while (p < e && is_space_c(*p)) ++p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    int64_t v = 0;
    for (; p < e && is_digit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v > int64_t{1} << 32) v = int64_t{1} << 32;  // saturated, keep reading the digits
    }
    if (neg) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void split_line(const char* b, const char* e, LineFields* out)
{
    int n = 0;
    const char* p = b;
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    if (p == e || *p == '\0') {
        out->count = 0;
        return;
    }
    for (;;) {
        const char* start = p;
        while (p < e && *p != ',' && *p != '\0') ++p;
        if (n < 3) {
            out->begin[n] = start;
            out->end[n] = p;
        }
        ++n;
        if (n == 4 || p == e || *p == '\0') break;
        ++p;  // past the comma
        while (p < e && (*p == ' ' || *p == '\t')) ++p;
    }
    out->count = n;
}

char* format_fixed6(char* out, double v)
{
    if (std::isnan(v)) {
        if (std::signbit(v)) *out++ = '-';
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(v)) {
        if (v < 0) *out++ = '-';
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    return std::to_chars(out, out + kFixedMax, v, std::chars_format::fixed, 6).ptr;
}

char* format_int(char* out, int32_t v) { return std::to_chars(out, out + 16, v).ptr; }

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

}  // namespace zel_internal
