/*
 * Checks the colour map's lookups, copying and file format against values worked out by hand. Many
 * tests use heights 0 to 1800 in mode 0, which puts the 18 upper bounds at multiples of 100 and
 * makes the expected zone easy to see. The file tests write to a temporary path, load or compare
 * the text, and remove the file at the end. Integer arguments to GetColor mean zone indices and
 * floating-point ones mean heights, so the form of a literal matters throughout.
 */
#include "zelwincommon/color_map.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "comma_locale.h"
#include "zelsupport/paths.h"

namespace {

using zel_test::temp_path;

// The temporary stream closes at the end of the statement, so the text is on disk before a test
// opens the file. Binary mode keeps the line ends exactly as given.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The smooth flag can be set last because Setup computes the blend coefficients whatever its
// value.
CDT_ColorMap system_map(double zmin, double zmax, int mode, int smooth = 0)
{
    CDT_ColorMap m;
    m.SystemColorMap(zmin, zmax, mode);
    m.SetSmoothMode(smooth);
    return m;
}

}  // namespace

TEST(ColorMap, WorkedExamplePlainAndSmooth)
{
    CDT_ColorMap m = system_map(0, 1800, 0);
    ASSERT_EQ(m.iGetSize(), 18);
    for (int i = 0; i < 18; ++i) EXPECT_NEAR(m.GetBound(i), 100.0 * (i + 1), 1e-9);
    // Height 100 equals bound 0 and still belongs to zone 0; 100.5 is already in zone 1.
    EXPECT_EQ(m.GetColor(100.0), RGB(89, 157, 86));
    EXPECT_EQ(m.GetColor(100.5), RGB(105, 166, 96));
    m.SetSmoothMode(1);
    // Zone 1 blends from colour 0 to colour 1, and 133 is 33 percent of the way: red is 0.16 * 133
    // + 73 = 94.28 and blue is 0.1 * 133 + 76 = 89.3, both cut down to whole numbers.
    EXPECT_EQ(m.GetColor(133.0), RGB(94, 159, 89));  // green 159.97 truncates to 159
}

TEST(ColorMap, HeightsOutsideAndOnBounds)
{
    CDT_ColorMap m = system_map(0, 1800, 0);
    EXPECT_EQ(m.GetColor(-500.0), RGB(89, 157, 86));
    // Heights beyond the top bound stay in the last zone instead of falling back to the back
    // colour.
    EXPECT_EQ(m.GetColor(5000.0), RGB(187, 136, 72));
    EXPECT_EQ(m.GetColor(200.0), RGB(105, 166, 96));  // on bound 1: the lower zone
    EXPECT_EQ(m.GetColorNumber(200.0), 1);
    EXPECT_EQ(m.GetColorNumber(1e9), 17);
    // NaN is not less than or equal to any bound, so the search runs through to the last zone.
    EXPECT_EQ(m.GetColor(std::nan("")), RGB(187, 136, 72));
}

TEST(ColorMap, SmoothNeverInterpolatesFirstAndLastZone)
{
    CDT_ColorMap m = system_map(0, 1800, 0, 1);
    EXPECT_EQ(m.GetColor(50.0), RGB(89, 157, 86));
    // Height 100 is the top of zone 0, which is flat. The blend in zone 1 starts from the same
    // colour, so there is no jump at this bound.
    EXPECT_EQ(m.GetColor(100.0), RGB(89, 157, 86));
    EXPECT_EQ(m.GetColor(1750.0), RGB(187, 136, 72));
    // Zone 1 runs from colour 0 at its lower bound to colour 1 at its upper bound.
    EXPECT_EQ(m.GetColor(200.0), RGB(105, 166, 96));
}

// A range of zero width gives a step of 0 and puts all bounds at 50. Heights up to 50 match zone 0
// and greater ones fall through to zone 17, so the inner zones are never reached and smoothing
// makes no difference.
TEST(ColorMap, EqualRangeGivesFirstOrLastColourInBothModes)
{
    for (int smooth : {0, 1}) {
        CDT_ColorMap m = system_map(50, 50, 0, smooth);
        for (int i = 0; i < 18; ++i) EXPECT_EQ(m.GetBound(i), 50.0);
        EXPECT_EQ(m.GetColor(50.0), RGB(89, 157, 86));
        EXPECT_EQ(m.GetColor(10.0), RGB(89, 157, 86));
        EXPECT_EQ(m.GetColor(50.001), RGB(187, 136, 72));
    }
}

// Modes -1 and 4 are unknown and must behave like mode 0. The zone count comes from the palette,
// not from the range.
TEST(ColorMap, PalettesAndModeFallback)
{
    struct Case {
        int mode, zones;
        COLORREF first, last;
    } cases[] = {
        {0, 18, RGB(89, 157, 86), RGB(187, 136, 72)},  {1, 16, RGB(255, 0, 0), RGB(255, 0, 0)},
        {2, 9, RGB(255, 255, 255), RGB(0, 0, 1)},      {3, 9, RGB(127, 255, 127), RGB(255, 127, 127)},
        {-1, 18, RGB(89, 157, 86), RGB(187, 136, 72)}, {4, 18, RGB(89, 157, 86), RGB(187, 136, 72)},
    };
    for (const Case& c : cases) {
        CDT_ColorMap m = system_map(0, 900, c.mode);
        EXPECT_EQ(m.iGetSize(), c.zones) << c.mode;
        EXPECT_EQ(m.GetColor(0), c.first) << c.mode;
        // The argument is an integer and therefore picks the last zone by index, not the colour at
        // that height.
        EXPECT_EQ(m.GetColor(c.zones - 1), c.last) << c.mode;
        EXPECT_EQ(m.GetBackColor(), RGB(22, 72, 72));
        EXPECT_EQ(m.GetSeaColor(), RGB(176, 247, 237));
    }
    CDT_ColorMap m = system_map(0, 900, 1);
    // Entries 1 and 2 of this palette are equal, which a check of the first and last colours would
    // not show.
    EXPECT_EQ(m.GetColor(1), RGB(127, 0, 127));
    EXPECT_EQ(m.GetColor(2), RGB(127, 0, 127));
}

TEST(ColorMap, IndexLookupClampsAndSetSizeLimits)
{
    CDT_ColorMap m = system_map(0, 1800, 0);
    EXPECT_EQ(m.GetColor(-3), RGB(89, 157, 86));
    EXPECT_EQ(m.GetColor(99), RGB(187, 136, 72));
    // Sizes 18 and 4 lie just outside the accepted 5 to 17, so both calls leave the count alone.
    m.SetSize(18);
    EXPECT_EQ(m.iGetSize(), 18);
    m.SetSize(4);
    EXPECT_EQ(m.iGetSize(), 18);
    m.SetSize(9);
    EXPECT_EQ(m.iGetSize(), 9);
    // After shrinking to 9 zones the index is clamped to 8, although the table still holds colours
    // beyond it.
    EXPECT_EQ(m.GetColor(99), RGB(214, 231, 168));
}

TEST(ColorMap, FactorWrapsLowEightBits)
{
    CDT_ColorMap m = system_map(0, 1800, 0);
    // Halves are cut off, not rounded: 127.5, 105.5 and 71.5 give 127, 105 and 71.
    EXPECT_EQ(m.GetColor(1200.0, 0.5), RGB(127, 105, 71));  // zone 11: (255, 211, 143)
    EXPECT_EQ(m.GetColor(500.0, 2.0), RGB(48, 132, 254));   // zone 4: (152, 194, 127)
    EXPECT_EQ(m.GetColor(500.0, 1e30), RGB(0, 0, 0));       // beyond any integer: no overflow
    // These products still fit a 64-bit integer, so they wrap to their low 8 bits, unlike the 1e30
    // case above, which gives 0.
    EXPECT_EQ(m.GetColor(500.0, 1e6), RGB((152000000u) & 255, (194000000u) & 255, (127000000u) & 255));
}

TEST(ColorMap, FloatAndDoubleChannels)
{
    CDT_ColorMap m = system_map(0, 1800, 0);
    float f[3];
    double d[3];
    m.GetColor(1200.0, f);
    m.GetColor(1200.0, d);
    // Exact comparison works because the expected value repeats the same multiplication by a
    // rounded 1/255. Dividing by 255 directly could differ in the last bit.
    EXPECT_EQ(f[0], 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(f[1], 211.0f * (1.0f / 255.0f));
    EXPECT_EQ(d[2], 143.0 * (1.0 / 255.0));
}

TEST(ColorMap, NotSetUpReturnsBackColourAndReadsNothing)
{
    CDT_ColorMap fresh;
    EXPECT_EQ(fresh.iGetSize(), -1);
    EXPECT_EQ(fresh.GetColor(100.0), RGB(22, 72, 72));
    EXPECT_EQ(fresh.GetColor(3), RGB(22, 72, 72));
    EXPECT_EQ(fresh.GetBound(0), 0.0);
    fresh.SetColor(0, 1);  // no tables: ignored
    CDT_ColorMap m = system_map(0, 100, 0);
    m.Release();
    // A second release finds null pointers and must do no harm.
    m.Release();
    // The factor applies to the back colour too: 22, 72, 72 halves to 11, 36, 36.
    EXPECT_EQ(m.GetColor(50.0, 0.5), RGB(11, 36, 36));
    EXPECT_EQ(m.sAllocate(), 1);
    // Having tables is not enough. The count stays -1, so lookups still return the back colour.
    EXPECT_EQ(m.iGetSize(), -1);
    EXPECT_EQ(m.GetColor(50.0), RGB(22, 72, 72));
}

TEST(ColorMap, CopiesOwnTheirTables)
{
    CDT_ColorMap a = system_map(0, 1800, 0, 1);
    CDT_ColorMap b(a);
    CDT_ColorMap c;
    c = a;
    // Changing and then releasing the source shows that neither copy shares its tables.
    a.SetColor(0, RGB(1, 2, 3));
    a.Release();
    EXPECT_EQ(b.GetColor(0), RGB(89, 157, 86));
    // The value is a blended one, so the smooth flag and the coefficients must have been copied
    // along with the colours.
    EXPECT_EQ(c.GetColor(133.0), RGB(94, 159, 89));
    EXPECT_NE(b.m_pColors, c.m_pColors);
    EXPECT_EQ(b.sGetIndex(0), c.sGetIndex(0));
}

// Uses the standard colour index numbers 1 for red, 3 for green and 5 for blue. SystemColorMap
// fills them without a separate call to Setup.
TEST(ColorMap, ColourIndicesFilledBySetup)
{
    CDT_ColorMap m = system_map(0, 900, 1);
    EXPECT_EQ(m.sGetIndex(0), 1);   // pure red
    EXPECT_EQ(m.sGetIndex(3), 5);   // pure blue
    EXPECT_EQ(m.sGetIndex(11), 3);  // pure green
}

TEST(ColorMapFile, SaveWritesTheExactLines)
{
    CDT_ColorMap m = system_map(0, 900, 2);
    std::string path = temp_path("save.zon");
    ASSERT_EQ(m.sSave(path.c_str()), 1);
    std::string text = read_text(path);
    std::string expected = "# Tepnor ColorMAP: Zone Definition\n#\n#\nZONES,9\n#\n";
    const int rgb[9][3] = {{255, 255, 255}, {191, 191, 255}, {127, 127, 255}, {63, 63, 255}, {0, 0, 255},
                           {0, 0, 191},     {0, 0, 127},     {0, 0, 63},      {0, 0, 1}};
    char line[128];
    for (int i = 0; i < 9; ++i) {
        std::snprintf(line, sizeof line, "COLOR,%d,%d,%d,%d\n", i, rgb[i][0], rgb[i][1], rgb[i][2]);
        expected += line;
    }
    expected += "#\n";
    // Nine zones over 0 to 900 put the bounds at whole hundreds, so the six decimals are all zero.
    for (int i = 0; i < 9; ++i) {
        std::snprintf(line, sizeof line, "ZONE,%d,%d.000000\n", i, 100 * (i + 1));
        expected += line;
    }
    expected += "#\nBACKCOLOR,22,72,72\n#\nSEACOLOR,176,247,237\n#\n#\n# END\n";
    EXPECT_EQ(text, expected);
    std::remove(path.c_str());
}

TEST(ColorMapFile, RoundTripKeepsZonesColoursBoundsAndClearsSmooth)
{
    CDT_ColorMap m = system_map(-12.5, 3001.25, 3, 1);
    m.SetColor(4, RGB(1, 2, 3));
    m.SetBound(2, 123.4567891);
    // Brings the coefficients and colour indices in line with the colour and bound just changed.
    m.Setup();
    std::string path = temp_path("round.zon");
    ASSERT_EQ(m.sSave(path.c_str()), 1);
    CDT_ColorMap back;
    ASSERT_EQ(back.sLoad(path.c_str()), 1);
    EXPECT_EQ(back.iGetSize(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(back.GetColor(i), m.GetColor(i));
        // Six decimals in the file allow a rounding error of at most half of the last place, 5e-7.
        EXPECT_NEAR(back.GetBound(i), m.GetBound(i), 5e-7);
    }
    // 123.4567891 was written as 123.456789, and reading that text gives exactly this value.
    EXPECT_EQ(back.GetBound(2), 123.456789);
    EXPECT_EQ(back.GetBackColor(), m.GetBackColor());
    EXPECT_EQ(back.GetSeaColor(), m.GetSeaColor());
    // The flag was on in the saved map, but the file does not carry it and loading turns it off.
    EXPECT_EQ(back.GetSmoothMode(), 0);
    EXPECT_EQ(back.sGetIndex(4), 7);  // (1, 2, 3) is nearest black
    std::remove(path.c_str());
}

TEST(ColorMapFile, LoadRulesForKeywordsFieldsAndIndices)
{
    std::string path = temp_path("rules.zon");
    // Each line tries one rule: lower-case keywords count, indices 18 and -1 are out of range,
    // lines with too few or too many fields are skipped, and blanks or a tab before a number do no
    // harm.
    write_text(path,
               "# comment\r\n"
               "zones,5\r\n"
               "color,1,1,2,3\r\n"
               "COLOR,18,9,9,9\r\n"
               "COLOR,2,9,9\r\n"
               "ZONE,-1,55\r\n"
               "Zone,\t0, 10.5\r\n"
               "ZONE,4,400\r\n"
               "ZONE,1,20,extra\r\n"
               "BACKCOLOR,256,257,-1\r\n"
               "SEACOLOR,1,2\r\n"
               "nonsense line\r\n");
    // Starts from another palette with smoothing on, so anything left over from the old map would
    // show up in the checks below.
    CDT_ColorMap m = system_map(0, 100, 2);
    m.SetSmoothMode(1);
    ASSERT_EQ(m.sLoad(path.c_str()), 1);
    EXPECT_EQ(m.iGetSize(), 5);
    EXPECT_EQ(m.GetColor(0), RGB(89, 157, 86));  // palette 0 where the file says nothing
    EXPECT_EQ(m.GetColor(1), RGB(1, 2, 3));
    EXPECT_EQ(m.GetColor(2), RGB(120, 175, 106));  // four-field COLOR line ignored
    EXPECT_EQ(m.GetBound(0), 10.5);
    EXPECT_EQ(m.GetBound(1), 0.0);  // not given: zero
    EXPECT_EQ(m.GetBound(4), 400.0);
    EXPECT_EQ(m.GetBackColor(), RGB(0, 1, 255));  // low 8 bits
    EXPECT_EQ(m.GetSeaColor(), RGB(176, 247, 237));
    EXPECT_EQ(m.GetSmoothMode(), 0);
    std::remove(path.c_str());
}

// Fields convert as atof and atoi do: strtod's rules, so hexadecimal and out-of-range numbers
// read as the C library reads them (the line is upper-cased first).
TEST(ColorMapFile, FieldsConvertAsAtofDoes)
{
    std::string path = temp_path("atof.zon");
    // 0x1A is 26, 1e400 overflows to infinity, 0x1p-2 is 1 times 2 to the power -2, and 12.5e1xyz
    // is read up to the x. Colour fields go through the integer conversion instead, which stops at
    // the X.
    write_text(path,
               "ZONES,5\nZONE,0,0x1A\nZONE,1,1e400\nZONE,2,-inf\nZONE,3,0x1p-2\nZONE,4,12.5e1xyz\nCOLOR,0,0x10,7,8\n");
    CDT_ColorMap m;
    ASSERT_EQ(m.sLoad(path.c_str()), 1);
    EXPECT_EQ(m.GetBound(0), 26.0);
    EXPECT_EQ(m.GetBound(1), HUGE_VAL);
    EXPECT_EQ(m.GetBound(2), -HUGE_VAL);
    EXPECT_EQ(m.GetBound(3), 0.25);
    EXPECT_EQ(m.GetBound(4), 125.0);
    EXPECT_EQ(m.GetColor(0), RGB(0, 7, 8));  // atoi reads "0X10" as 0
    std::remove(path.c_str());
}

TEST(ColorMapFile, LoadWithoutUsableZoneCountLeavesMapUnchanged)
{
    const char* bodies[] = {
        "COLOR,0,1,2,3\n",             // no ZONES line
        "ZONES,5,6\nCOLOR,0,1,2,3\n",  // wrong field count
        "ZONES,0\n",
        "ZONES,19\n",
        "ZONES,-4\n",
    };
    std::string path = temp_path("bad.zon");
    for (const char* body : bodies) {
        write_text(path, body);
        // Built anew for each body, so one failed load cannot hide the effect of another.
        CDT_ColorMap m = system_map(0, 1800, 0, 1);
        EXPECT_EQ(m.sLoad(path.c_str()), 0) << body;
        EXPECT_EQ(m.iGetSize(), 18);
        EXPECT_EQ(m.GetColor(0), RGB(89, 157, 86));
        // A blended height shows that the smooth flag and the coefficients also survive the failed
        // load.
        EXPECT_EQ(m.GetColor(133.0), RGB(94, 159, 89));
    }
    CDT_ColorMap m = system_map(0, 1800, 0);
    EXPECT_EQ(m.sLoad((path + ".missing").c_str()), 0);
    EXPECT_EQ(m.iGetSize(), 18);
    std::remove(path.c_str());
}

TEST(ColorMapFile, SaveFailsWhereNothingCanBeCreated)
{
    CDT_ColorMap m = system_map(0, 1800, 0);
    // The parent directory does not exist here; in the next check the target is itself a directory
    // and cannot be replaced by a file.
    EXPECT_EQ(m.sSave("/nonexistent-dir/x.zon"), 0);
    EXPECT_EQ(m.sSave(zelsupport::directory_of(temp_path("x")).c_str()), 0);
    CDT_ColorMap empty;
    // A map without tables is refused before any file is written.
    EXPECT_EQ(empty.sSave(temp_path("empty.zon").c_str()), 0);
}

TEST(ColorMapFile, DecimalCommaLocaleChangesNothing)
{
    ASSERT_TRUE(use_decimal_comma_locale()) << "a decimal-comma locale is needed (package locales)";
    CDT_ColorMap m = system_map(0.5, 900.25, 2);
    std::string path = temp_path("comma.zon");
    // Uses EXPECT rather than ASSERT until the locale is restored, because a failed ASSERT would
    // leave the test at once and later tests would run with the decimal comma.
    EXPECT_EQ(m.sSave(path.c_str()), 1);
    std::string text = read_text(path);
    CDT_ColorMap back;
    EXPECT_EQ(back.sLoad(path.c_str()), 1);
    restore_c_locale();
    // The step is 899.75 / 9, about 99.972222, so the first bound is 100.472222. It must be
    // written with a point, since a comma would also split the field in two.
    EXPECT_NE(text.find("ZONE,0,100.472222\n"), std::string::npos) << text;
    EXPECT_EQ(back.GetBound(8), 900.25);
    std::remove(path.c_str());
}
