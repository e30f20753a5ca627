/*
 * Checks the colour table through aci_components and the nearest-colour search through
 * sGetAciNumber. The samples cover the fixed entries, the hue sweep, the greys and both ends of
 * the index range, and a count over the whole table pins down where the stored values replace
 * computed ones.
 */
#include "dtm/aci_colors.h"

#include <gtest/gtest.h>

#include "zelcommon/dxf.h"

TEST(AciTable, EntriesMatchTheSamples)
{
    struct Case {
        int index;
        double r, g, b;
    } cases[] = {
        {1, 255, 0, 0},
        {2, 255, 255, 0},
        {6, 255, 0, 255},
        {7, 0, 0, 0},
        {9, 0, 0, 0},
        {10, 255, 0, 0},
        {11, 255, 127.5, 127.5},
        {12, 165.75, 0, 0},
        {13, 165.75, 82.875, 82.875},
        {20, 255, 63.75, 0},
        {23, 165.75, 103.6065, 82.875},
        {180, 63.75, 0, 255},
        {186, 19.125, 0, 76.5},
        {249, 38.25, 19.125, 23.919},
        {250, 84.15, 84.15, 84.15},
        {254, 220.83, 220.83, 220.83},
        {255, 255, 255, 255},
    };
    for (const Case& c : cases) {
        double rgb[3];
        ASSERT_TRUE(internal::aci_components(c.index, rgb));
        EXPECT_DOUBLE_EQ(rgb[0], c.r) << c.index;
        EXPECT_DOUBLE_EQ(rgb[1], c.g) << c.index;
        EXPECT_DOUBLE_EQ(rgb[2], c.b) << c.index;
    }
    double rgb[3];
    EXPECT_FALSE(internal::aci_components(0, rgb));
    EXPECT_FALSE(internal::aci_components(256, rgb));
}

TEST(AciTable, StoredValuesReplaceOnlyTheFourConversionValues)
{
    // Every pale entry at value levels 0.65 and 0.15 of the odd-multiple hues carries the stored
    // values; nowhere else do they or the exact values occur.
    int stored = 0;
    for (int i = 1; i <= 255; ++i) {
        double rgb[3];
        internal::aci_components(i, rgb);
        for (double v : rgb) {
            EXPECT_NE(v, 103.59375);
            EXPECT_NE(v, 145.03125);
            EXPECT_NE(v, 23.90625);
            EXPECT_NE(v, 33.46875);
            // Exact comparison works because the table holds these very constants. They replace
            // components lying a quarter or three quarters of the way up the pale range: at level
            // 0.65, 82.875 + 0.75 * 82.875 = 145.03125.
            if (v == 103.6065 || v == 145.044 || v == 23.919 || v == 33.4815) ++stored;
        }
    }
    EXPECT_EQ(stored, 24);  // 12 hues x 2 levels, one odd component each
}

// Dark grey 60 gives 37, not a grey: entry 37 is (76.5, 57.375, 38.25), at a squared distance of
// about 752, against 1750 for grey 250. Entry 77 has red and green exchanged and is equally far,
// so the lower index wins.
TEST(AciNumber, NearestColourAndTies)
{
    struct Case {
        COLORREF colour;
        short index;
    } cases[] = {
        {RGB(0, 0, 0), 7},     {RGB(1, 1, 1), 7},      {RGB(255, 255, 255), 255}, {RGB(255, 0, 0), 1},
        {RGB(0, 255, 0), 3},   {RGB(0, 0, 255), 5},    {RGB(128, 128, 128), 251}, {RGB(200, 200, 200), 253},
        {RGB(60, 60, 60), 37}, {RGB(255, 128, 0), 30}, {RGB(255, 255, 0), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(sGetAciNumber(c.colour), c.index) << std::hex << c.colour;
    // The top byte is not part of the colour.
    EXPECT_EQ(sGetAciNumber(0xFF0000FFu), 1);
}
