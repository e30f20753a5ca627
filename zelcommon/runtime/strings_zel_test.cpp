/*
 * Tests the in-place field splitter and the small character-buffer helpers, mostly with tables of
 * inputs and expected results. The splitter tests go through split(), which surrounds the call
 * with marked pointer slots to catch writes beyond the capacity. The helper tests often reuse one
 * buffer from step to step, so the order of those steps matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zelcommon/strings_matrix.h"

namespace {
// Runs the splitter on a private, writable copy of text, because the fields are cut inside the
// buffer. null_after reports whether the slot behind the last field was set to null.
std::vector<std::string> split(std::string text, char delim, int capacity, int* count, bool* null_after)
{
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    // One slot more than the capacity, all marked with the address 1: neither null nor a real
    // field, so the test can tell which slots were written.
    std::vector<char*> fields(static_cast<size_t>(capacity) + 1, reinterpret_cast<char*>(1));
    *count = iDelimitStr_ZEL(buf.data(), fields.data(), delim, capacity);
    std::vector<std::string> out;
    // The fields point into buf, so their text is copied out before buf goes away.
    for (int i = 0; i < *count; ++i) out.emplace_back(fields[static_cast<size_t>(i)]);
    *null_after = fields[static_cast<size_t>(*count)] == nullptr;
    EXPECT_EQ(fields[static_cast<size_t>(capacity)], reinterpret_cast<char*>(1)) << "wrote past capacity";
    return out;
}
}  // namespace

TEST(Delimit, SplitsInPlaceSkippingBlanksAfterDelimiters)
{
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {" a, b,,c", {"a", "b", "", "c"}},
        {"", {}},
        {" \t ", {}},
        {"1.5,2.5\r", {"1.5", "2.5\r"}},
        {"a ,\tb", {"a ", "b"}},  // blanks before a delimiter belong to the field
        {"x,", {"x", ""}},
        {",", {"", ""}},
        {"\t7", {"7"}},
    };
    // Text of blanks alone has no fields, yet a single comma has two empty ones. In " a, b,,c" the
    // blanks before a and b vanish and the empty field between the commas stays.
    for (const Case& c : cases) {
        int n = -1;
        bool null_after = false;
        auto got = split(c.text, ',', 10, &n, &null_after);
        EXPECT_EQ(got, c.fields) << '"' << c.text << '"';
        EXPECT_TRUE(null_after) << c.text;
    }
}

TEST(Delimit, NeverStoresMoreThanCapacity)
{
    int n = 0;
    bool null_after = false;
    auto got = split("1,2,3,4,5", ',', 3, &n, &null_after);
    EXPECT_EQ(n, 3);
    // Three fields fill slots 0 to 2, and slot 3 still holds the mark instead of null.
    EXPECT_FALSE(null_after);  // no room for the null
    // The last slot takes the rest of the text undivided, so no input is lost.
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3,4,5"}));
    got = split("1,2,3", ',', 3, &n, &null_after);
    EXPECT_EQ(n, 3);
    // Two fields leave slot 2 free, and the closing null goes there.
    got = split("1,2", ',', 3, &n, &null_after);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(null_after);

    // The table form takes its capacity from the table itself.
    char text[] = "a;b;c;d;e;f";
    char* fields[4];
    // Six pieces meet four slots, so the fourth field keeps its delimiters.
    EXPECT_EQ(zel_delimit_str(text, fields, ';'), 4);
    EXPECT_STREQ(fields[3], "d;e;f");
    char blank[] = "  ";
    EXPECT_EQ(zel_delimit_str(blank, fields, ';'), 0);
    // Even with no fields the list is closed, here in slot 0.
    EXPECT_EQ(fields[0], nullptr);
}

TEST(Strings, BufferFillsAndCase)
{
    char b[8] = "abcdefg";
    str_upper(b, 3);
    EXPECT_STREQ(b, "ABCdefg");
    str_lower(b, 2);
    EXPECT_STREQ(b, "abCdefg");
    SetStrChr(b, 'z', 2);
    EXPECT_STREQ(b, "zzCdefg");
    // A negative length must change nothing.
    SetStrChr(b, 'q', -1);
    EXPECT_STREQ(b, "zzCdefg");
    // Clears bytes 4 to 7, the old terminator among them, so the text now ends after "zzCd".
    clear_strings(b + 4, 4);
    EXPECT_STREQ(b, "zzCd");
    EXPECT_EQ(b[7], '\0');
    chr_translate(b, 'z', 'y');
    EXPECT_STREQ(b, "yyCd");
    char path[] = "dir\\sub\\\\\\";
    StrTrimRight_Pt(path, '\\');
    // Only the run of backslashes at the end goes; the one between the two names stays.
    EXPECT_STREQ(path, "dir\\sub");
}

TEST(Strings, Comparisons)
{
    EXPECT_EQ(StrCompr("abcX", "abcY", 3), 1);
    EXPECT_EQ(str_compr("abcX", "abcY", 4), 0);
    EXPECT_EQ(str_compr("ab", "ab", 10), 1);  // stops at the terminator
    EXPECT_EQ(str_compr("ab", "abc", 10), 0);
    EXPECT_EQ(str_compr_nocase("HeLLo", "hello", 5), 1);
    // "hell" and "help" differ at the fourth character, the last one compared.
    EXPECT_EQ(str_compr_nocase("Hello", "help", 4), 0);
    EXPECT_EQ(str_compr_nocase("ab", "AB", 10), 1);
    // The terminator of the first text meets the "c" of the second, so a mere prefix is not equal.
    EXPECT_EQ(str_compr_nocase("ab", "ABc", 10), 0);
}

TEST(Strings, PaddingCuttingSwapping)
{
    char t[10] = "ab";
    // Width 6 includes the terminator, which leaves five visible characters.
    str_space(t, 6);
    EXPECT_STREQ(t, "ab   ");
    str_space(t, 4);  // already long enough
    EXPECT_STREQ(t, "ab   ");
    // Below width 2 there is no room for padding, and the call does nothing.
    str_space(t, 1);
    EXPECT_STREQ(t, "ab   ");

    char first[32], rest[32];
    space_cut_str("KEY some\tvalue  here", first, rest);
    EXPECT_STREQ(first, "KEY");
    // The tab and the double blank inside the remainder are removed, not only the blank at the
    // cut.
    EXPECT_STREQ(rest, "somevaluehere");
    space_cut_str("alone", first, rest);
    EXPECT_STREQ(first, "alone");
    EXPECT_STREQ(rest, "");

    char out[8] = "#######";
    j_bi_swap("abcde", out, 5);
    // The length is given because the swap adds no terminator after the five bytes.
    EXPECT_EQ(std::string(out, 5), "badce");
    EXPECT_EQ(out[5], '#');  // bounded copy: nothing beyond len
}

TEST(Strings, NumberTexts)
{
    struct Case {
        const char* text;
        int check, is_int, is_float;
    } cases[] = {
        {"12345678", 1, 1, 1}, {"123456789", 0, 1, 1}, {"   ", 0, 0, 0}, {"  42", 1, 0, 0}, {"-42", 0, 1, 1},
        {"4.2", 0, 0, 1},      {"4.2.1", 0, 0, 0},     {"", 0, 0, 0},    {"12a", 0, 0, 0},  {".5", 0, 0, 0},
    };
    // The three checks differ on purpose: nine digits fail only check_int through its length
    // limit, "  42" passes only check_int, and "-42" fails only there.
    for (const Case& c : cases) {
        EXPECT_EQ(check_int(c.text), c.check) << c.text;
        EXPECT_EQ(isint(c.text), c.is_int) << c.text;
        EXPECT_EQ(isfloat(c.text), c.is_float) << c.text;
    }
}

TEST(Strings, FloatAdjustNeverWritesBeforeTheBuffer)
{
    struct Case {
        const char* text;
        int count;
        const char* want;
    } cases[] = {
        {"12.500000", 3, "12.50"},  // two dropped, then two zeros at most
        {"12.500000", 10, "12.5"}, {"10.000", 1, "10.0"}, {"7", 3, ""}, {"", 3, ""},
    };
    // "10.000" with count 1 loses its two characters and no further zeros. "7" and the empty text
    // are too short for that cut and end up empty.
    for (const Case& c : cases) {
        char buf[16] = {};
        buf[0] = 'G';  // guard before the text
        std::strcpy(buf + 1, c.text);
        // The text starts at buf + 1, so a write just before it would change the guard byte.
        float_adjst(buf + 1, c.count);
        EXPECT_STREQ(buf + 1, c.want) << c.text;
        EXPECT_EQ(buf[0], 'G');
    }
}
