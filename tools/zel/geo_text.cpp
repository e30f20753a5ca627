/*
 * Turns the text fields of a record line into checked numbers and writes results back as text.
 * Angles come in as arc-seconds but go out from degrees, so a caller converts between the two. The
 * field readers throw a Failure that quotes the offending text, while parse_angle only reports
 * false and leaves its output alone. The append functions add to the caller's string, so one line
 * can be built up in a single buffer.
 */
#include "geo_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "zelcli/toolkit.h"

namespace zelgeo {

using zelcli::quoted;

Fields split_fields(std::string_view line)
{
    Fields f;
    f.count = zelcli::split_fields(line, f.at, Fields::kMax);
    return f;
}

void need_fields(const Fields& f, size_t lo, size_t hi)
{
    // All fields are counted although four are kept, so surplus fields are caught here: six fields
    // against 2 and 3 give "expected 2 or 3 values, found 6".
    if (f.count >= lo && f.count <= hi) return;
    const std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
    throw Failure{"expected " + want + " values, found " + std::to_string(f.count)};
}

// A d:m:s angle stays exact in arc-seconds, so a mesh corner typed in is that corner and not a
// hair south-west of it.
bool parse_angle(std::string_view s, double* seconds)
{
    if (s.find(':') == std::string_view::npos) {
        double deg;
        if (!zelcli::parse_number(s, &deg)) return false;
        *seconds = deg * 3600.0;
        return true;
    }
    // The sign is taken off first and applied to the sum, since "-0:30" would lose it in a degrees
    // part of zero. "-35:30" becomes 35 * 3600 + 30 * 60 = 127800, then -127800.
    const bool negative = !s.empty() && s.front() == '-';
    if (negative || (!s.empty() && s.front() == '+')) s.remove_prefix(1);
    double part[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t colon = s.find(':');
        if (!zelcli::parse_number(s.substr(0, colon), &part[i]) || part[i] < 0) return false;
        if (colon == std::string_view::npos) {
            s = {};
            break;
        }
        // A colon after the third part means a fourth one follows, as in "1:2:3:4".
        if (i == 2) return false;
        s.remove_prefix(colon + 1);
    }
    if (!s.empty() || part[1] >= 60 || part[2] >= 60) return false;
    *seconds = part[0] * 3600.0 + part[1] * 60.0 + part[2];
    if (negative) *seconds = -*seconds;
    return true;
}

double angle_field(std::string_view s, const char* what, double limit)
{
    double v;
    if (!parse_angle(s, &v)) throw Failure{std::string("bad ") + what + " " + quoted(s)};
    // The limit is in degrees and v in arc-seconds: 90 allows up to 324000, itself included.
    if (std::fabs(v) > limit * 3600.0) {
        char range[48];
        std::snprintf(range, sizeof range, " outside -%g .. %g", limit, limit);
        throw Failure{std::string(what) + " " + quoted(s) + range};
    }
    return v;
}

double number_field(std::string_view s, const char* what)
{
    double v;
    if (!zelcli::parse_number(s, &v)) throw Failure{std::string("bad ") + what + " " + quoted(s)};
    return v;
}

namespace {

// What printf's "%.Nf" writes, without its locale and its format parsing.
void append_fixed(std::string& out, double v, int decimals)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, res.ptr);
}

void append_padded(std::string& out, long long v, int width)
{
    // The width counts a minus sign as a digit, so callers pass values that are not negative.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    for (long n = res.ptr - buf; n < width; ++n) out.push_back('0');
    out.append(buf, res.ptr);
}

}  // namespace

void append_angle(std::string& out, double degrees, bool dms)
{
    if (!dms) {
        append_fixed(out, degrees, 9);
        return;
    }
    // Results are angles of the earth; anything else is a fault upstream and must not reach
    // the integer split below.
    if (!(std::fabs(degrees) <= 1e6)) throw Failure{"result outside any angle"};
    // Whole micro-arc-seconds, so the text never shows 60 seconds.
    const long long total = static_cast<long long>(std::round(std::fabs(degrees) * 3600.0e6));
    // The sign waits for the rounded total, so a tiny negative angle prints as plain zero.
    if (degrees < 0 && total) out.push_back('-');
    // 35:41:12.5 is 128472500000 micro-arc-seconds: 35 whole degrees, 2141 minutes % 60 = 41,
    // 128472 seconds % 60 = 12, and 500000 left over.
    append_padded(out, total / 3600000000LL, 1);
    out.push_back(':');
    append_padded(out, (total / 60000000) % 60, 2);
    out.push_back(':');
    append_padded(out, (total / 1000000) % 60, 2);
    out.push_back('.');
    append_padded(out, total % 1000000, 6);
}

void append_metres(std::string& out, double metres) { append_fixed(out, metres, 4); }

std::string angle_words(double degrees)
{
    const long long total = std::llround(std::fabs(degrees) * 3600.0);
    char buf[48];
    if (total % 60)
        std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld", degrees < 0 ? "-" : "", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(buf, sizeof buf, "%s%lld:%02lld", degrees < 0 ? "-" : "", total / 3600, total / 60 % 60);
    return buf;
}

}  // namespace zelgeo
