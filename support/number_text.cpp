/*
 * Converts between numbers and text in the form of the C locale without touching the process
 * locale. Text to double tries the cheapest exact way first: one multiplication or division by a
 * power of ten, then from_chars, and last strtod_l on a copy under a private C locale. Double to
 * text works on the bits of the value in integer arithmetic and leaves finite values from 2^63 up
 * to to_chars. The parsers stay below the end they are given; the char* formatters return the end
 * of their text and write no NUL.
 */
#include "zelsupport/number_text.h"

#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace zelsupport {

namespace {

inline bool is_space_c(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

locale_t c_locale()
{
    static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The rare forms (hexadecimal, inf/nan, many digits, out of range) go to the C library with
// the C locale, on a copy of the field that ends at its comma.
double slow_parse(const char* b, const char* e, const char** stop)
{
    const char* end = b;
    while (end < e && *end != ',' && *end != '\0') ++end;
    const std::string text(b, end);
    char* tail = nullptr;
    const double v = ::strtod_l(text.c_str(), &tail, c_locale());
    *stop = b + (tail - text.c_str());
    return v;
}

// Each entry is exact as a double, since 5^22 is below 2^53; 10^23 is not, so the table cannot
// simply grow.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double parse_leading_double(const char* b, const char* e, const char** stop)
{
    const char* p = b;
    while (p < e && is_space_c(*p)) ++p;
    const char* num = p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    *stop = b;
    if (p >= e) return 0.0;
    const char c = *p;
    if ((c | 0x20) == 'i' || (c | 0x20) == 'n') return slow_parse(num, e, stop);
    if (!is_digit(c) && c != '.') return 0.0;
    if (c == '0' && p + 1 < e && (p[1] | 0x20) == 'x') return slow_parse(num, e, stop);

    // Decimal: an exact mantissa of at most 19 digits and a small power of ten give the correctly
    // rounded result in one IEEE operation; anything else goes the long way.
    const char* digits = p;
    // ndig counts the digits kept, and 99 marks that some were dropped, which rules out the short
    // way below. Otherwise the value is m * 10^scale: "-2.25e3" gives m = 225 and scale = -2 + 3 =
    // 1, hence -2250.
    uint64_t m = 0;
    int ndig = 0, scale = 0;
    bool any = false;
    while (p < e && *p == '0') ++p, any = true;
    for (; p < e && is_digit(*p); ++p, any = true)
        if (ndig < 19)
            m = m * 10 + static_cast<uint64_t>(*p - '0'), ++ndig;
        else
            ++scale, ndig = 99;
    if (p < e && *p == '.') {
        ++p;
        // Zeros right after the point only move the scale and use up none of the 19 digits:
        // "0.0025" has scale -2 after this loop and ends as 25 / 10^4.
        if (m == 0 && ndig == 0)
            for (; p < e && *p == '0'; ++p) --scale, any = true;
        for (; p < e && is_digit(*p); ++p, any = true)
            if (ndig < 19)
                m = m * 10 + static_cast<uint64_t>(*p - '0'), ++ndig, --scale;
            else
                ndig = 99;
    }
    if (!any) return 0.0;  // "." or ".e5": no number
    if (p < e && (*p | 0x20) == 'e') {
        // q looks ahead and p moves only once a digit is found, so "1e+" ends after the 1.
        const char* q = p + 1;
        bool eneg = false;
        if (q < e && (*q == '+' || *q == '-')) eneg = *q++ == '-';
        if (q < e && is_digit(*q)) {
            int ex = 0;
            for (; q < e && is_digit(*q); ++q)
                if (ex < 100000) ex = ex * 10 + (*q - '0');
            scale += eneg ? -ex : ex;
            p = q;
        }
    }
    *stop = p;
    if (m == 0 && ndig != 99) return neg ? -0.0 : 0.0;
    if (ndig != 99 && m <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        const double v = static_cast<double>(m);
        const double r = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
        return neg ? -r : r;
    }
    double v = 0.0;
    // from_chars starts past the sign because it takes no plus; a result out of range is left to
    // strtod_l, which settles on infinity, a tiny value or zero.
    const auto r = std::from_chars(digits, p, v, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == p) return neg ? -v : v;
    return slow_parse(num, e, stop);
}

double parse_leading_double(const char* b, const char* e)
{
    const char* stop;
    return parse_leading_double(b, e, &stop);
}

int32_t parse_leading_int(const char* b, const char* e, const char** stop)
{
    const char* p = b;
    while (p < e && is_space_c(*p)) ++p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) {
        neg = *p == '-';
        ++p;
    }
    *stop = b;
    int64_t v = 0;
    const char* first = p;
    for (; p < e && is_digit(*p); ++p) {
        v = v * 10 + (*p - '0');
        // 2^32 lies outside the int32_t range on either side, so the clamps below still see an
        // excess after the sign is applied.
        if (v > int64_t{1} << 32) v = int64_t{1} << 32;  // saturated, keep reading the digits
    }
    if (p == first) return 0;
    *stop = p;
    if (neg) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t parse_leading_int(const char* b, const char* e)
{
    const char* stop;
    return parse_leading_int(b, e, &stop);
}

double c_atof(const char* s) { return s ? parse_leading_double(s, s + std::strlen(s)) : 0.0; }

int32_t c_atoi(const char* s) { return s ? parse_leading_int(s, s + std::strlen(s)) : 0; }

char* format_fixed6(char* out, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool neg = bits >> 63;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7ff) {  // inf and nan, as printf spells them
        if (neg) *out++ = '-';
        std::memcpy(out, frac ? "nan" : "inf", 3);
        return out + 3;
    }
    // v = m * 2^e exactly. Below 2^63 the value times 10^6 is an exact 128-bit fraction, which
    // is rounded half to even as printf does; larger values are integers that to_chars writes.
    const uint64_t m = biased ? (frac | (uint64_t{1} << 52)) : frac;
    const int e = (biased ? biased : 1) - 1075;
    // From 2^63 up, m << e could overflow. to_chars writes the minus itself, so this return has to
    // come before the sign is emitted.
    if (e > 10) return std::to_chars(out, out + kFixedMax, v, std::chars_format::fixed, 6).ptr;
    uint64_t whole, sixths;
    if (e >= 0) {
        whole = m << e;
        sixths = 0;
    } else {
        const unsigned __int128 n = static_cast<unsigned __int128>(m) * 1000000u;
        const int shift = -e;
        unsigned __int128 q = 0;
        // n is below 2^73, so a shift of 128 or more leaves nothing to round up, and shifting the
        // 128-bit type that far is undefined.
        if (shift < 128) {
            q = n >> shift;
            const unsigned __int128 rest = n - (q << shift);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            // Ties go to the even q: 0.0078125 is 7812.5 millionths and gives 7812, while
            // 0.0234375 is 23437.5 and gives 23438.
            if (rest > half || (rest == half && (q & 1))) ++q;
        }
        // Rounding came before the split, so a carry reaches the whole part: 1.9999999 gives q =
        // 2000000 and prints 2.000000.
        whole = static_cast<uint64_t>(q / 1000000u);
        sixths = static_cast<uint64_t>(q % 1000000u);
    }
    if (neg) *out++ = '-';
    out = std::to_chars(out, out + 24, whole).ptr;
    *out++ = '.';
    for (int i = 5; i >= 0; --i) {
        out[i] = static_cast<char>('0' + sixths % 10);
        sixths /= 10;
    }
    return out + 6;
}

// The longest text, -2147483648, fills all 11 bytes.
char* format_int(char* out, int32_t v) { return std::to_chars(out, out + 11, v).ptr; }

std::string fixed6(double v)
{
    char buf[kFixedMax];
    return std::string(buf, format_fixed6(buf, v));
}

}  // namespace zelsupport
