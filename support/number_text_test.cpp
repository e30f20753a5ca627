/*
 * Checks the number conversions against the C library: strtod_l in a C locale for parsing and
 * snprintf for formatting, with expected values written out for the integer parser. The main
 * double conversions get hand-picked edge values and then random ones from fixed seeds, so a
 * failing value comes up again on the next run. snprintf follows the process locale, which no test
 * here changes from the C locale a program starts in.
 */
#include "zelsupport/number_text.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using namespace zelsupport;

namespace {
double c_strtod(const std::string& s)
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s.c_str(), nullptr, loc);
}
std::string c_printf(double v)
{
    // The longest text, that of -DBL_MAX, takes 317 characters: the sign, 309 digits, the point
    // and six decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}
std::string ours(double v)
{
    char buf[kFixedMax];
    return std::string(buf, format_fixed6(buf, v));
}
}  // namespace

TEST(NumberText, LeadingDoubleMatchesStrtodInTheCLocale)
{
    // Several entries sit on the borders of the parser's short way: 9007199254740992e-22 is at
    // both of its limits, 9007199254740993 is 2^53 + 1, and 1e23 is one power past the table.
    const char* cases[] = {
        "1.5",
        "  -2.25e3xyz",
        "+.5",
        "-.5e",
        "1e",
        "1e+",
        "1E-2",
        ".",
        "-",
        "+",
        "+-5",
        "--5",
        "abc",
        "",
        "0x1p3",
        "0X1P-2",
        "0x",
        "-0x",
        "0xg",
        "inf",
        "-Infinity",
        "infinit",
        "nan",
        "-nan",
        "nan(12)",
        "NaNx",
        "1e400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.4e-324",
        "2.2250738585072011e-308",
        "123456789012345678901234567890",
        "0.1000000000000000055511151231257827",
        "\r5",
        "\v\f 5",
        "5\r",
        "1,5",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "00012",
        "-0",
        "-0.0e5",
        "5.",
        "5.e3",
        ".e5",
        "1.5 2.5",
        "7\n",
        "0.0000005",
        "50000.1234565",
        "1e-5000000000",
        "1e5000000000",
        "12345678901234567890123456789012345678901234567890e-30",
        "9007199254740993",
        "9007199254740992e-22",
        "9007199254740993e-5",
        "123456789012345678",
        "1234567890123456789012",
        "0.000000000000000000000000001",
        "1e22",
        "1e23",
        "3e-22",
        "3e-23",
        "000000000000000000000000001.5",
        "0.0000000000000000000000000000",
        "-0e999",
        "1.00000000000000000000000000001",
        "5e-324",
        "1e-320",
    };
    for (const char* c : cases) {
        const double want = c_strtod(c);
        const double got = parse_leading_double(c, c + std::strlen(c));
        // NaN equals nothing, itself included, so only its kind and its sign are compared.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << '"' << c << '"';
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << '"' << c << '"';
        } else {
            // Bytes are compared because == would take -0.0 for 0.0.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << c << "\" " << got << " vs " << want;
        }
    }
    // The field's end bounds the conversion.
    const char text[] = "12345";
    EXPECT_EQ(parse_leading_double(text, text + 2), 12.0);
}

TEST(NumberText, LeadingDoubleAgreesOnRandomNumbers)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        char buf[64];
        // Large values in "%.6f" do not fit 64 bytes and are cut by snprintf; the comparison still
        // holds, as both parsers read the same cut text.
        std::snprintf(buf, sizeof buf, (i % 2) ? "%.17g" : "%.6f", v);
        ASSERT_EQ(parse_leading_double(buf, buf + std::strlen(buf)), c_strtod(buf)) << buf;
    }
}

TEST(NumberText, LeadingIntReadsDecimalAndSaturates)
{
    // Only decimal is read, so "0x10" stops at the x. The 20-digit entry is beyond even the 64-bit
    // range and so exercises the cap inside the digit loop.
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {"12", 12},
        {" -7x", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"12\r", 12},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
        {"0x10", 0},
        {"1.9", 1},
        {"- 4", 0},
        {"\t\r 9", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_leading_int(c.text, c.text + std::strlen(c.text)), c.want) << c.text;
}

TEST(NumberText, FixedFormatIsByteIdenticalToPrintf)
{
    // 9223372036854775808.0 is 2^63, the first value handed to to_chars, and 9223372036854774784.0
    // is the largest double below it, which still takes the left shift, by 10. The pair
    // 4.9999995e-7 and 5.0000005e-7 lies on either side of half a millionth and prints 0.000000
    // and 0.000001.
    const double cases[] = {
        0.0,
        -0.0,
        0.0078125,
        0.0234375,
        -0.0078125,
        0.0000005,
        0.0000015,
        0.0000025,
        1e-7,
        2.5e-6,
        0.5,
        1.5,
        870.0,
        6.1,
        0.3,
        123456.0000005,
        9007199254740993.0,
        1e15,
        1e16 + 1,
        1e22,
        1e23,
        1e308,
        DBL_MAX,
        -DBL_MAX,
        DBL_MIN,
        4.9e-324,
        50000.1234565,
        999999.9999995,
        -999999.9999995,
        1.0 / 3,
        2.0 / 3,
        INFINITY,
        -INFINITY,
        NAN,
        -NAN,
        9223372036854775808.0,
        9223372036854774784.0,
        18446744073709551616.0,
        4.9999995e-7,
        5.0000005e-7,
        -5e-7,
        1e-300,
        -1e-300,
    };
    for (double v : cases) EXPECT_EQ(ours(v), c_printf(v)) << v;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> terrain(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        const double t = terrain(rng);
        ASSERT_EQ(ours(t), c_printf(t));
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(ours(v), c_printf(v));
        // Exact ties at the sixth decimal: k / 2^7 has at most seven binary places.
        const double tie = static_cast<double>(static_cast<int64_t>(rng() % 2000000) - 1000000) / 128.0;
        // k / 128 is k * 7812.5 millionths, so every odd k is a tie and must go to the even
        // neighbour.
        ASSERT_EQ(ours(tie), c_printf(tie));
        // Every binary exponent from far below a millionth to beyond 2^64, both signs.
        const double scaled = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 150) - 130) *
                              ((rng() & 1) ? -1.0 : 1.0);
        // The 53-bit integers are scaled by 2^-130 to 2^19, so right shifts of 128 and more in
        // format_fixed6 can occur too.
        ASSERT_EQ(ours(scaled), c_printf(scaled));
    }
}

TEST(NumberText, IntFormatIsPrintf)
{
    for (int32_t v : {0, -1, 7, 2147483647, INT32_MIN, 1000000}) {
        // format_int writes no NUL, so the terminator goes to the end it returns; 16 bytes leave
        // room for it after the 11 of INT32_MIN.
        char want[16], got[16];
        std::snprintf(want, sizeof want, "%d", v);
        *format_int(got, v) = '\0';
        EXPECT_STREQ(got, want);
    }
}

// The NUL-terminated forms read as atof and atoi do in the C locale, hexadecimal and inf included.
TEST(NumberText, AtofAndAtoiForms)
{
    for (const char* c : {"0x1A", "1e400", "-inf", " 2.5,7", "nan", "abc", "", "12\n", "0X1p-3"}) {
        const double want = c_strtod(c), got = c_atof(c);
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << c;
        else
            EXPECT_EQ(got, want) << c;
    }
    // A null pointer reads as 0 instead of reaching strlen.
    EXPECT_EQ(c_atof(nullptr), 0.0);
    EXPECT_EQ(c_atoi(" -42abc"), -42);
    EXPECT_EQ(c_atoi("99999999999"), INT32_MAX);
    EXPECT_EQ(c_atoi(nullptr), 0);
    EXPECT_EQ(fixed6(-2.5), "-2.500000");
}
