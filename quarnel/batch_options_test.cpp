/*
 * Checks the batch command line in-process, without starting the program. Lines are written as
 * plain text, cut into arguments by Split and given to ParseBatch; accepted ones are checked field
 * by field, refused ones by a part of their reason. Two further tests hold the usage text against
 * the option table and check which argv leads to batch mode rather than the window.
 */
#include "batch_options.h"

#include <gtest/gtest.h>

namespace {

// Cuts at spaces only, with no quoting, so an argument holding a space cannot be written here.
// Runs of spaces give no empty arguments, and an empty string gives an empty list, which is how
// the "no command" case is made.
std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        // The last word has no space after it, so the end of the text closes it; i then becomes
        // size + 1 and ends the loop.
        if (j == std::string::npos) j = s.size();
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

TEST(BatchOptions, AcceptsEveryCommand)
{
    // One command and one reason serve all the parses below, so each block checks fields that its
    // own line sets.
    BatchCommand c;
    std::string e;
    ASSERT_TRUE(
        ParseBatch(Split("construct a.nod --convex-hull --engine scalable --picture m.png --size 320x200"), &c, &e))
        << e;
    EXPECT_EQ(c.kind, BatchKind::Construct);
    EXPECT_EQ(c.input, "a.nod");
    EXPECT_TRUE(c.convex_hull);
    EXPECT_TRUE(c.engine_given);
    EXPECT_EQ(c.engine, ZelTinEngine::Scalable);
    EXPECT_EQ(c.picture, "m.png");
    EXPECT_EQ(c.width, 320);
    EXPECT_EQ(c.height, 200);

    ASSERT_TRUE(ParseBatch(
        Split("draw a.nod --style 3d-facets --azimuth -90 --elevation 30 --field-angle 60 --picture f.png"), &c, &e))
        << e;
    EXPECT_EQ(c.kind, BatchKind::Draw);
    EXPECT_EQ(c.style, 5);
    // A negative azimuth comes back as the same direction within one turn: -90 + 360 = 270.
    EXPECT_DOUBLE_EQ(c.azimuth, 270.0);
    EXPECT_DOUBLE_EQ(c.elevation, 30.0);
    EXPECT_DOUBLE_EQ(c.field_angle, 60.0);

    ASSERT_TRUE(ParseBatch(Split("sample random out.nod --seed 7"), &c, &e)) << e;
    EXPECT_EQ(c.sample_kind, "random");
    EXPECT_TRUE(c.seed_given);
    EXPECT_EQ(c.seed, 7u);

    // The folder stands between two options, which shows that options may come before or after it.
    ASSERT_TRUE(ParseBatch(Split("soak --passes 3 dir --engine staged"), &c, &e)) << e;
    EXPECT_EQ(c.kind, BatchKind::Soak);
    EXPECT_EQ(c.passes, 3);
    EXPECT_EQ(c.input, "dir");
    EXPECT_EQ(c.engine, ZelTinEngine::Staged);

    ASSERT_TRUE(ParseBatch(Split("polygon-test"), &c, &e)) << e;
    EXPECT_EQ(c.kind, BatchKind::PolygonTest);
    ASSERT_TRUE(ParseBatch(Split("--help"), &c, &e));
    EXPECT_EQ(c.kind, BatchKind::Help);
}

TEST(BatchOptions, RejectsWithAReason)
{
    const struct {
        const char* args;
        // Only a part of the reason, so the wording around it can change without breaking the
        // case.
        const char* reason_part;
    } cases[] = {
        {"", "no command"},
        {"frobnicate x", "unknown command"},
        {"construct", "needs a node file"},
        {"construct a.nod b.nod", "unexpected argument 'b.nod'"},
        {"construct a.nod --engine fast", "bad --engine"},
        {"construct a.nod --picture", "needs a value"},
        {"construct a.nod --style 2d-nodes", "unknown option --style"},
        {"construct a.nod --size 10x10", "bad --size"},
        {"construct a.nod --size 100", "bad --size"},
        {"draw a.nod --picture p.png", "needs --style"},
        {"draw a.nod --style 3d-facets", "needs --picture"},
        {"draw a.nod --style 3d-mesh --picture p.png", "bad --style"},
        {"draw a.nod --style 3d-lines --elevation 90 --picture p.png", "bad --elevation"},
        {"draw a.nod --style 3d-lines --elevation 1,5 --picture p.png", "bad --elevation"},
        {"draw a.nod --style 3d-lines --field-angle 9 --picture p.png", "bad --field-angle"},
        {"draw a.nod --style 3d-lines --azimuth east --picture p.png", "bad --azimuth"},
        {"sample grid out.nod", "bad sample kind"},
        {"sample oskel out.nod --seed 3", "random sample only"},
        {"sample random out.nod --seed -1", "bad --seed"},
        {"soak dir", "needs --passes"},
        {"soak --passes 0 dir", "bad --passes"},
        {"polygon-test extra", "unexpected argument"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by the case before cannot satisfy this one.
        BatchCommand cmd;
        std::string e;
        EXPECT_FALSE(ParseBatch(Split(c.args), &cmd, &e)) << c.args;
        EXPECT_NE(e.find(c.reason_part), std::string::npos) << c.args << " -> " << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << "one line: " << e;
    }
}

TEST(BatchOptions, UsageNamesEveryOption)
{
    const std::string usage = BatchUsage();
    for (const std::string& synopsis : BatchOptionSynopses())
        EXPECT_NE(usage.find(synopsis), std::string::npos) << synopsis;
}

TEST(BatchOptions, WindowOrBatch)
{
    // Writable arrays, because argv is char** and string literals do not convert to char*.
    char prog[] = "quarnel", construct[] = "construct", platform[] = "-platform", xcb[] = "xcb";
    char* none[] = {prog};
    char* batch[] = {prog, construct};
    char* qt[] = {prog, platform, xcb};
    EXPECT_FALSE(IsBatchInvocation(1, none));
    EXPECT_TRUE(IsBatchInvocation(2, batch));
    EXPECT_FALSE(IsBatchInvocation(3, qt));
}

}  // namespace
