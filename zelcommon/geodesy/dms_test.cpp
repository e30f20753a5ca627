/*
 * These tests pin down how Cp_dms splits an angle into signed parts, joins it again, calculates,
 * and moves through text and file forms. Most build an angle, run one conversion and compare the
 * parts through expect_parts, or compare the exact text or bytes. Buffers are filled with '#'
 * beforehand, so that a write past the end or after a failed conversion shows up. The last test
 * feeds in values that cannot be split.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "zelcommon/geodesy.h"

namespace {

// Degrees and minutes must match exactly; only the seconds get a small tolerance, since they carry
// the rounding of the split.
void expect_parts(const Cp_dms& a, int d, int m, double s)
{
    EXPECT_EQ(a.degrees, d);
    EXPECT_EQ(a.minutes, m);
    EXPECT_NEAR(a.seconds, s, 1e-9);
}

TEST(Dms, SplitsAndJoins)
{
    Cp_dms a(1, 30, 0.0);
    EXPECT_EQ(a.to_degree(), 1.5);
    Cp_dms b;
    b.from_degree(1.5);
    expect_parts(b, 1, 30, 0.0);
    EXPECT_EQ(Cp_dms(135, 20, 30.5).to_dd100(), 1352030.5);
    b.from_dd100(1352030.5);
    expect_parts(b, 135, 20, 30.5);
    b.from_second(-3661);
    // -3661 is -(3600 + 60 + 1): every part takes the sign of the angle, not just the degrees.
    expect_parts(b, -1, -1, -1.0);
    EXPECT_EQ(Cp_dms(2, 3, 4.5).to_second(), 7384.5);
    EXPECT_EQ(Cp_dms(2, 3, 4.5).to_dd(), 7384.5);
}

// Whole values split into exact parts: no 59 minutes 60 seconds at a boundary.
TEST(Dms, WholeSecondsSplitExactlyAtEveryMinute)
{
    // Runs from -180 to +180 degrees in steps of one minute, given in seconds.
    for (int t = -648000; t <= 648000; t += 60) {
        Cp_dms a{static_cast<double>(t)};
        ASSERT_EQ(a.seconds, 0.0) << t;
        ASSERT_EQ(a.to_second(), double(t));
        ASSERT_LT(std::abs(a.minutes), 60);
    }
    // Just below one degree. Multiplying by the rounded reciprocal could give a whole 1, which
    // whole_units has to take back.
    Cp_dms b(3599.9999999999995);
    EXPECT_EQ(b.degrees, 0);
    EXPECT_EQ(b.minutes, 59);
    EXPECT_LT(b.seconds, 60.0);
}

TEST(Dms, ArithmeticAndComparisons)
{
    Cp_dms a(10, 30, 0.0), b(0, 45, 30.0);
    expect_parts(a + b, 11, 15, 30.0);
    expect_parts(a - b, 9, 44, 30.0);
    expect_parts(a * 2.0, 21, 0, 0.0);
    expect_parts(a / 3.0, 3, 30, 0.0);
    expect_parts(a / 0.0, 0, 0, 0.0);
    EXPECT_DOUBLE_EQ(a / Cp_dms(5, 15, 0.0), 2.0);
    EXPECT_EQ(a / Cp_dms(0, 0, 0.0), 0.0);
    EXPECT_TRUE(Cp_dms(1, 0, 0.0) == Cp_dms(0, 60, 0.0));
    EXPECT_TRUE(Cp_dms(1, 0, 0.0) != Cp_dms(0, 59, 59.9));
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < a);
}

TEST(Dms, BufferFormsStayInsideTheirBuffers)
{
    char buf[9];
    std::memset(buf, '#', sizeof buf);
    ASSERT_TRUE(Cp_dms(5, 7, 9.9).to_buffer(buf));
    EXPECT_EQ(std::string(buf, 7), "0050709");
    EXPECT_EQ(buf[7], '#');  // no terminator written

    std::memset(buf, '#', sizeof buf);
    // "-135" needs four characters where the field has three, so the call fails and leaves the
    // buffer alone. The -5 below fits as "-05".
    EXPECT_FALSE(Cp_dms(-135, -20, -30.0).to_buffer(buf));
    EXPECT_EQ(buf[0], '#');
    ASSERT_TRUE(Cp_dms(-5, 0, 0.0).to_buffer(buf));
    EXPECT_EQ(std::string(buf, 7), "-050000");

    Cp_dms a;
    ASSERT_TRUE(a.from_buffer("1352030xyz"));
    expect_parts(a, 135, 20, 30.0);
    EXPECT_EQ(a.status, 0);
    Cp_dms b(1, 2, 3.0);
    EXPECT_FALSE(b.from_buffer("13520"));  // short text: nothing read past its end
    expect_parts(b, 1, 2, 3.0);
    EXPECT_FALSE(b.from_buffer(""));
    EXPECT_FALSE(b.from_buffer(nullptr));
}

TEST(Dms, ToStringRoundsSecondsWithTheCarry)
{
    struct Case {
        Cp_dms a;
        const char* text;
    };
    // The second case carries 59.6 seconds into the minutes, 41 to 42; the third carries on into
    // the degrees, 35 to 36.
    for (const Case& c : {Case{Cp_dms(135, 20, 30.4),
                               "135\xDF"
                               "20'30\""},
                          Case{Cp_dms(35, 41, 59.6),
                               "035\xDF"
                               "42'00\""},
                          Case{Cp_dms(35, 59, 59.6),
                               "036\xDF"
                               "00'00\""},
                          Case{Cp_dms(1, 2, 3.0),
                               "001\xDF"
                               "02'03\""}})
        EXPECT_EQ(c.a.ToString(), c.text);
}

TEST(Dms, FileFormIsTwentyLittleEndianBytes)
{
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Cp_dms a(-139, -45, -12.25);
    // Any value other than the constructor's -1 shows that the status really passes through the
    // file.
    a.status = 7;
    ASSERT_EQ(a.write(f), 1);
    ASSERT_EQ(std::ftell(f), 20);
    std::rewind(f);
    unsigned char bytes[20];
    ASSERT_EQ(std::fread(bytes, 1, 20, f), 20u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[4], static_cast<unsigned char>(-139 & 0xFF));
    // The top byte of the little-endian degrees is all ones because the number is negative.
    EXPECT_EQ(bytes[7], 0xFF);
    EXPECT_EQ(bytes[19], 0xC0);  // sign and exponent of -12.25
    std::rewind(f);
    Cp_dms b;
    ASSERT_EQ(b.read(f), 1);
    EXPECT_EQ(b.status, 7);
    expect_parts(b, -139, -45, -12.25);
    EXPECT_EQ(b.read(f), 0);  // end of file
    std::fclose(f);
}

}  // namespace

namespace {

// Values with no parts to split end up in the seconds, with no undefined conversion.
TEST(Dms, NonFiniteAndHugeValuesStayInTheSeconds)
{
    for (double v : {static_cast<double>(NAN), static_cast<double>(INFINITY), -1e300}) {
        Cp_dms a(v);
        EXPECT_EQ(a.degrees, 0);
        EXPECT_EQ(a.minutes, 0);
        Cp_dms b;
        b.from_degree(v);
        EXPECT_EQ(b.degrees, 0);
        char buf[7] = {'#', '#', '#', '#', '#', '#', '#'};
        // The whole value sits in the seconds, which fails to_buffer's limit of 100, and so does
        // NaN.
        EXPECT_FALSE(a.to_buffer(buf));
        EXPECT_EQ(buf[0], '#');
    }
}

}  // namespace
