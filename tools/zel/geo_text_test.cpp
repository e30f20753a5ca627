// zel geo's record text: fields, angles and the result formats.
#include "geo_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

using zelgeo::Failure;

// Mixed runs such as ",\t" and " , " must act as one separator, or empty fields would raise the
// count above six.
TEST(GeoText, FieldsAreSplitAtBlanksTabsAndCommasAndCountedAll)
{
    const zelgeo::Fields f = zelgeo::split_fields(" 35.6,\t139.7  10 , a,b,c ");
    EXPECT_EQ(f.count, 6u);
    EXPECT_EQ(f.at[0], "35.6");
    EXPECT_EQ(f.at[1], "139.7");
    EXPECT_EQ(f.at[2], "10");
    EXPECT_EQ(f.at[3], "a");
    EXPECT_THROW(zelgeo::need_fields(f, 2, 3), Failure);
    EXPECT_NO_THROW(zelgeo::need_fields(f, 6, 6));
}

// Refused texts must leave the output at its starting 0, which is why the seconds are compared for
// the failing cases too.
TEST(GeoText, AnglesInDegreesOrDms)
{
    const struct {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"35.5", true, 127800},
        {"-35:30", true, -127800},
        {"+35:30:15.5", true, 127815.5},
        {"0:0:0", true, 0},
        {"35:60", false, 0},
        {"35:30:60", false, 0},
        {"35:-1", false, 0},
        {"1:2:3:4", false, 0},
        {"35:", false, 0},
        {"east", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        double s = 0;
        EXPECT_EQ(zelgeo::parse_angle(c.text, &s), c.ok) << c.text;
        EXPECT_EQ(s, c.ok ? c.seconds : 0) << c.text;
    }
    // 90.0001 degrees is 324000.36 arc-seconds, just over the limit of 324000, whereas -90 lies
    // exactly on it and passes. 1e400 is beyond a double and has to be refused as well.
    EXPECT_THROW(zelgeo::angle_field("90.0001", "latitude", 90), Failure);
    EXPECT_THROW(zelgeo::angle_field("1e400", "latitude", 90), Failure);
    EXPECT_EQ(zelgeo::angle_field("-90", "latitude", 90), -324000);
}

// The formats are printf's, without printf: the same bytes for any value.
TEST(GeoText, FormatsAreThoseOfPrintf)
{
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng(28);
    std::uniform_real_distribution<double> wide(-1e7, 1e7);
    std::uniform_int_distribution<int> exponent(-12, 8);
    char want[512];
    for (int i = 0; i < 200000; ++i) {
        // Drawing the power of ten separately spreads the values over magnitudes up to 1e8, so
        // tiny numbers are tried as often as large ones.
        const double v = wide(rng) * std::pow(10.0, exponent(rng)) / 1e7;
        std::string metres, degrees;
        zelgeo::append_metres(metres, v);
        zelgeo::append_angle(degrees, v, false);
        std::snprintf(want, sizeof want, "%.4f", v);
        ASSERT_EQ(metres, want) << v;
        std::snprintf(want, sizeof want, "%.9f", v);
        ASSERT_EQ(degrees, want) << v;
    }
    // These are the edges: the sign of a negative zero, values close to half of the last printed
    // digit, and 1e300, whose 301 digits test the size of the buffer.
    for (double v : {0.0, -0.0, 0.00005, -0.00005, 0.00015, 1e300, -1e-300}) {
        std::string metres;
        zelgeo::append_metres(metres, v);
        std::snprintf(want, sizeof want, "%.4f", v);
        EXPECT_EQ(metres, want) << v;
    }
}

// 59.9999999 seconds is 59999999.9 micro-arc-seconds, which rounds to 60000000 and so carries into
// the minutes before the text is split up.
TEST(GeoText, DmsCarriesAndRefusesWhatNoAngleIs)
{
    const struct {
        double degrees;
        const char* text;
    } cases[] = {
        {35.0 + 41.0 / 60 + 12.5 / 3600, "35:41:12.500000"},
        {-0.5, "-0:30:00.000000"},
        {59.9999999 / 3600, "0:01:00.000000"},  // rounds up to the next minute, never ":60"
        {-1e-13, "0:00:00.000000"},             // no minus sign before a zero
        {180, "180:00:00.000000"},
    };
    for (const auto& c : cases) {
        std::string s;
        zelgeo::append_angle(s, c.degrees, true);
        EXPECT_EQ(s, c.text) << c.degrees;
    }
    // A fault upstream must not reach the integer split.
    for (double bad : {1e10, -1e300, std::nan(""), HUGE_VAL}) {
        // NaN is among the bad values because it fails every comparison, so a check written as
        // "greater than the limit" would let it through.
        std::string s;
        EXPECT_THROW(zelgeo::append_angle(s, bad, true), Failure) << bad;
    }
}

}  // namespace
