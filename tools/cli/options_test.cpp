/*
 * Runs small command lines through a table with one row of each common kind and checks the
 * targets, the refusals and the help text. The echo limits of the error helpers are checked here
 * too, since refusals depend on them.
 */
#include "zelcli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "zelcli/errors.h"

namespace {

// The rows hold pointers to the members of this same object, so a copied Table would still write
// into the original. Each test makes its own.
struct Table {
    bool dms = false;
    double angle = 0;
    long long level = 2;
    std::string name;
    std::vector<zelcli::Option> rows = {
        zelcli::flag("--dms", &dms, "write d:m:s"),
        zelcli::number("--angle", "A", -90, 90, &angle, "an angle", "degrees, -90 ... 90"),
        zelcli::integer("--level", "L", 1, 50, &level, "a level"),
        zelcli::text("--name", "NAME", &name, "a name"),
    };
};

TEST(Options, ReadThroughTheTable)
{
    Table t;
    zelcli::Arguments a;
    // "--not-an-option" follows an option that takes a value, so it is stored as text and never
    // looked up in the table.
    const std::string why = zelcli::parse_arguments(
        {"in.txt", "--angle", "-45.5", "--dms", "--level", "50", "-", "--name", "--not-an-option"}, t.rows, "try", &a);
    ASSERT_EQ(why, "");
    EXPECT_TRUE(t.dms);
    EXPECT_EQ(t.angle, -45.5);  // a value may start with '-'
    EXPECT_EQ(t.level, 50);
    EXPECT_EQ(t.name, "--not-an-option");
    EXPECT_EQ(a.positional, (std::vector<std::string>{"in.txt", "-"}));  // "-" alone is standard input
    EXPECT_TRUE(a.has("--dms"));
    EXPECT_FALSE(zelcli::Arguments().has("--dms"));
}

TEST(Options, RefusalsSayWhich)
{
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--angle", "91"}, "bad --angle '91' (degrees, -90 ... 90)"},
        {{"--angle", "1,5"}, "bad --angle '1,5' (degrees, -90 ... 90)"},
        {{"--level", "0"}, "bad --level '0' (1 ... 50)"},
        {{"--level"}, "option --level needs a value"},
        {{"--colour", "red"}, "unknown option --colour for try"},
        {{"-5"}, "unknown option -5 for try"},
    };
    // A fresh table per case keeps values set by one case out of the next.
    for (const auto& c : cases) {
        Table t;
        zelcli::Arguments a;
        EXPECT_EQ(zelcli::parse_arguments(c.args, t.rows, "try", &a), c.reason);
    }
}

TEST(Options, MessagesBoundWhatTheyEcho)
{
    Table t;
    zelcli::Arguments a;
    // About a million digits: the refusal keeps 100 of them and "...", which with the option name
    // and hint comes to 139 characters.
    const std::string huge(1 << 20, '9');
    const std::string why = zelcli::parse_arguments({"--angle", huge}, t.rows, "try", &a);
    EXPECT_LT(why.size(), 200u);
    EXPECT_NE(why.find("'999"), std::string::npos);
    EXPECT_NE(why.find("...'"), std::string::npos);
    // The newline and the escape byte are both below 0x20, so each becomes one '?'.
    EXPECT_EQ(zelcli::quoted("a\nb\x1b"), "'a?b?'");  // still one line, no terminal escapes
    // Cut before a character, never inside one.
    const std::string kana = std::string(zelcli::kEchoLimit - 1, 'x') + "\xe3\x81\x82";
    EXPECT_EQ(zelcli::bounded(kana), std::string(zelcli::kEchoLimit - 1, 'x') + "...");
}

TEST(Options, HelpLinesFromTheTable)
{
    Table t;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    zelcli::print_options(f, t.rows);
    std::rewind(f);
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // "--name NAME" is the widest at 11, so "--dms" gets 6 blanks of padding before the two that
    // separate the columns.
    EXPECT_EQ(std::string(buf, n),
              "  --dms        write d:m:s\n"
              "  --angle A    an angle\n"
              "  --level L    a level\n"
              "  --name NAME  a name\n");
}

TEST(Options, HelpAnywhere)
{
    EXPECT_TRUE(zelcli::asks_for_help({"to-plane", "9", "-h"}));
    EXPECT_TRUE(zelcli::asks_for_help({"--help"}));
    // Only the exact word asks for help; a longer option that begins with it does not.
    EXPECT_FALSE(zelcli::asks_for_help({"to-plane", "--helpful"}));
}

}  // namespace
