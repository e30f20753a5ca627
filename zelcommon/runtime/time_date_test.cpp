/*
 * Pins down the printed form of time differences, the date texts and the comparison functions
 * handed to qsort. The time cases capture standard output and compare whole strings, so the
 * padding counts too. Dates are checked first with fixed values and then against the running
 * clock, where two separate readings must agree. The comparators sort extreme values and are then
 * called directly on pairs whose plain difference would overflow or be cut to zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zelcommon/language.h"

namespace {

TEST(TimeDiff, SplitsIntoHoursMinutesSeconds)
{
    struct {
        std::time_t earlier, later;
        const char* printed;
    } cases[] = {
        {1000, 1000 + 3600, "took 1 :0 '0 .\n"},
        {0, 3 * 3600 + 25 * 60 + 7, "took 3 :25'7 .\n"},
        {5000, 5000 + 59, "took 0 :0 '59.\n"},
        {100, 99, ""},  // negative: nothing
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        report_time_diff("took", &c.later, &c.earlier);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
}

TEST(Dates, TextAndValidity)
{
    char buf[ZEL_DATE_STRING_SIZE];
    EXPECT_STREQ(DateString({104, 5, 20}, buf), "104/ 5/20");
    EXPECT_STREQ(DateString({104, -1, 20}, buf), "------");
    EXPECT_STREQ(DateString({0, 0, 0}, buf), " 0/ 0/ 0");
    // The longest text a valid date can give: three numbers of ten digits and two slashes, 32
    // characters and the terminator. Negative numbers, which would add a sign, never reach this
    // format.
    EXPECT_STREQ(DateString({INT_MAX, INT_MAX, INT_MAX}, buf), "2147483647/2147483647/2147483647");
    EXPECT_EQ(DateCheck({0, 0, 0}), 1);
    EXPECT_EQ(DateCheck({0, 0, -1}), 0);
    p_date_j copy{};
    p_date_j src{126, 12, 21};
    copy_date(&copy, &src);
    EXPECT_EQ(copy.year, 126);
    EXPECT_EQ(copy.month, 12);
    EXPECT_EQ(copy.day, 21);
}

TEST(Dates, TodayAgreesWithTimeGet)
{
    p_date_j d{};
    p_time_j t{};
    const char* text = time_get(&d, &t);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 25u);  // 24 characters and the newline
    EXPECT_EQ(text[24], '\n');
    EXPECT_GE(d.year, 126);
    EXPECT_TRUE(d.month >= 1 && d.month <= 12);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
    char today[ZEL_DATE_STRING_SIZE], expected[ZEL_DATE_STRING_SIZE];
    EXPECT_EQ(ppt_date_string(today), 1);
    EXPECT_STREQ(today, DateString(d, expected));  // fails only across midnight
}

TEST(Comparators, SignOnlyAndNoOverflow)
{
    int ints[] = {INT_MAX, INT_MIN, 0, -5, INT_MIN, 7};
    std::qsort(ints, 6, sizeof(int), int_compare);
    int sorted_ints[] = {INT_MIN, INT_MIN, -5, 0, 7, INT_MAX};
    EXPECT_EQ(std::memcmp(ints, sorted_ints, sizeof ints), 0);
    int a = INT_MIN, b = 1;
    EXPECT_LT(int_compare(&a, &b), 0);  // a - b would wrap

    double dbls[] = {0.75, 0.25, -1e300, 1e300, 0.5};
    std::qsort(dbls, 5, sizeof(double), dbl_compare);
    double sorted_dbls[] = {-1e300, 0.25, 0.5, 0.75, 1e300};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dbls[i], sorted_dbls[i]);
    double x = 0.25, y = 0.75;  // a difference of 0.5 would become 0 as an int
    EXPECT_LT(dbl_compare(&x, &y), 0);
    EXPECT_EQ(dbl_compare(&x, &x), 0);

    const char* names[] = {"beta", "Alpha", "gamma", "ALPHA", "Beta2"};
    // qsort takes no care of the order of equal elements, so "Alpha" and "ALPHA" may come out
    // either way round. The checks on the first two names therefore use only their length and
    // their equality.
    std::qsort(names, 5, sizeof(char*), ZelCompare);
    EXPECT_EQ(std::string(names[0]).size(), 5u);
    EXPECT_EQ(ZelCompare(&names[0], &names[1]), 0);  // alpha == ALPHA
    EXPECT_STREQ(names[2], "beta");
    EXPECT_STREQ(names[3], "Beta2");
    EXPECT_STREQ(names[4], "gamma");
    // '[' is 91 and 'z' is 122, but 'Z' is 90: folding to upper case would turn this order round.
    const char* p = "[";  // after 'Z' in ASCII, before 'a': folding decides
    const char* q = "z";
    EXPECT_LT(ZelCompare(&p, &q), 0);
}

}  // namespace
