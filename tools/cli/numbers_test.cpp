/*
 * Pins down which texts the number parsers accept and that a refused number leaves its target
 * alone. The cases cover whole fields, a locale with a decimal comma, and the bounds of integers.
 */
#include "zelcli/numbers.h"

#include <gtest/gtest.h>

#include "comma_locale.h"

namespace {

TEST(Numbers, WholeFieldsOnly)
{
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},
        {"-0.5", true, -0.5},
        {"+1e3", true, 1000},
        {".25", true, 0.25},
        {"1.5e-300", true, 1.5e-300},
        {"", false, 0},
        {"+", false, 0},
        {"1,5", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1e400", false, 0},
        {"--1", false, 0},
        {"+-1", false, 0},
        {"east", false, 0},
    };
    for (const auto& c : cases) {
        // A starting value that no case parses to, so a write on refusal would show.
        double v = -7;
        EXPECT_EQ(zelcli::parse_number(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;  // untouched on refusal
    }
}

TEST(Numbers, IndependentOfTheLocale)
{
    ASSERT_TRUE(use_decimal_comma_locale());  // a decimal comma where the C locale has a point
    double v = 0;
    // EXPECT rather than ASSERT here lets the test go on to restore the locale after a failure, so
    // later tests do not inherit it.
    EXPECT_TRUE(zelcli::parse_number("2.5", &v));
    EXPECT_FALSE(zelcli::parse_number("2,5", &v));
    restore_c_locale();
    EXPECT_EQ(v, 2.5);
}

TEST(Numbers, IntegersInTheirRange)
{
    long long n = 0;
    EXPECT_TRUE(zelcli::parse_integer("4294967295", 0LL, 4294967295LL, &n));
    EXPECT_EQ(n, 4294967295LL);
    EXPECT_TRUE(zelcli::parse_integer("+7", 0LL, 9LL, &n));
    EXPECT_EQ(n, 7);
    // The first is one above the upper bound, while the twenty-digit one does not even fit a long
    // long.
    for (const char* bad : {"4294967296", "-1", "1.0", "1e3", "", "99999999999999999999", " 3"})
        EXPECT_FALSE(zelcli::parse_integer(bad, 0LL, 4294967295LL, &n)) << bad;
    int small = 0;
    // An int target selects the template, which parses as long long and narrows only after the
    // range check.
    EXPECT_TRUE(zelcli::parse_integer("-60", -60, 60, &small));
    EXPECT_EQ(small, -60);
    EXPECT_FALSE(zelcli::parse_integer("61", -60, 60, &small));
}

}  // namespace
