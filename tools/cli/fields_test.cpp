/*
 * Checks how lines split into fields, which lines count as holding no record, and what LineReader
 * reports for mixed line ends.
 */
#include "zelcli/fields.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Fields, BlanksTabsAndCommasSeparate)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(zelcli::split_fields("1 2,3\t4"), (V{"1", "2", "3", "4"}));
    // The blank, two commas and blank between the numbers form one run, so no empty field appears.
    EXPECT_EQ(zelcli::split_fields("  -1.5 ,, 2e3\t "), (V{"-1.5", "2e3"}));
    EXPECT_EQ(zelcli::split_fields(""), V{});
    std::string_view two[2];
    EXPECT_EQ(zelcli::split_fields(" a,b  c d ", two, 2), 4u);  // all counted, two kept
    EXPECT_EQ(two[0], "a");
    EXPECT_EQ(two[1], "b");
    EXPECT_TRUE(zelcli::is_blank_or_comment(""));
    EXPECT_TRUE(zelcli::is_blank_or_comment(" \t "));
    EXPECT_TRUE(zelcli::is_blank_or_comment("  # note"));
    EXPECT_FALSE(zelcli::is_blank_or_comment("1 # not a comment"));
}

TEST(Fields, LinesWithoutTheirEnds)
{
    const std::string text = "a b\r\nc\n\nlast";
    // The const_cast only satisfies fmemopen's signature; mode "r" does not write to the text.
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(f, nullptr);
    zelcli::LineReader lines(f);
    std::string_view l;
    std::vector<std::string> got;
    while (lines.next(&l)) got.emplace_back(l);
    // The lines are kept as strings because each view ends with the next read.
    EXPECT_EQ(got, (std::vector<std::string>{"a b", "c", "", "last"}));
    EXPECT_EQ(lines.number(), 4);
    // Line ends count too: 5 + 2 + 1 + 4 = 12 bytes.
    EXPECT_EQ(lines.consumed(), static_cast<long long>(text.size()));
    EXPECT_FALSE(lines.failed());
    std::fclose(f);
}

}  // namespace
