// Vector annotation files, positions, texts and layer styles.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <string>

#include "scoped_env.h"
#include "test_files.h"
#include "vas_test_files.h"
#include "zelcommon/strings_matrix.h"
#include "zelwincommon/vector_annotations.h"

namespace {

using Layer = _orvane_vector_II_layer_symbol_;
using Layers = _orvane_vector_II_layer_symbols_;

// Closes its stream at the end of the scope, also when an ASSERT leaves the test early. f is null
// if the file could not be opened.
struct Open {
    explicit Open(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
    ~Open()
    {
        if (f) std::fclose(f);
    }
    FILE* f;
};

// Two entities that differ in layer, type, point count and text, so that a read from the wrong
// unit shows up in the checks.
zel_test::VasFiles sample()
{
    zel_test::VasFiles v;
    zel_test::VasEntity line;
    line.layer = 5;
    line.points = {{1.5f, 2.5f}, {10.0f, 20.0f}, {-3.0f, 4.0f}};
    // These flat indexes come back as box[1][0] and box[1][1] in the unit.
    line.box[2] = 10, line.box[3] = 20;
    line.attribute = 77;
    zel_test::VasEntity label;
    label.layer = 2;
    label.type = 4;
    label.points = {{2, 3}, {0, 0}, {5, 5}, {9, 5}, {5, 4}, {4, 3}};
    // Three two-byte characters and two single bytes: 8 bytes for 5 characters, so byte and
    // character counts can't be confused.
    label.text = "\x83\x65\x83\x58\x83\x67\xb1\xb2";  // katakana, then two half-width ones
    v.entities = {line, label};
    return v;
}

}  // namespace

TEST(VasFiles, HeaderUnitsAndData)
{
    zel_test::TempDir dir("vas");
    const zel_test::VasFiles v = sample();
    const std::string vec = dir.write("a.vec", v.vector_file()), dat = dir.write("a.dat", v.data_file());
    // Declared after dir, so the streams are closed before the directory object is destroyed.
    Open vf(vec), df(dat);
    _orvane_VECHEAD_ head;
    ASSERT_EQ(zel_read_vr_head(vf.f, &head), 1);
    EXPECT_EQ(head.value1, 0x11223344);
    // Compared by length, without relying on a terminator in the header text.
    EXPECT_EQ(std::string(head.text, 10), "VASHEADER0");
    EXPECT_EQ(head.width, 100.0f);
    EXPECT_EQ(head.units, 2);
    EXPECT_EQ(head.value4, 3);
    // The last values of the later arrays are checked because one wrong field width earlier would
    // shift them.
    EXPECT_EQ(head.points8[7][1], -11.0);
    EXPECT_EQ(head.values6[5], 21);

    _orvane_VECTOR_II_UNIT_ unit;
    // Unit 1 is read before unit 0 to show that the position is worked out from n and not from
    // where the stream stands.
    ASSERT_EQ(zel_read_nth_vr_unit(vf.f, 1, &unit), 1);
    EXPECT_EQ(unit.layer, 2);
    EXPECT_EQ(unit.type, 4);
    EXPECT_EQ(unit.point_count, 6);
    EXPECT_EQ(unit.text_length, 8);
    EXPECT_EQ(unit.values5_6[1], 6);
    _orvane_VECTOR_II_DATA_ data;
    ASSERT_EQ(zel_read_alloc_data_for_unit(df.f, &unit, &data), 1);
    EXPECT_EQ(data.points[3].x, 9.0f);
    // Building a string from the bare pointer relies on the zero byte that the reader allocates
    // after the text.
    EXPECT_EQ(std::string(data.text), "\x83\x65\x83\x58\x83\x67\xb1\xb2");
    EXPECT_EQ(zel_vas_text_utf8(data.text, data.text_length), "テストｱｲ");
    zel_release_vas_data(&data);
    // The second release is deliberate: the first one nulled the pointers, so there is nothing
    // left to free.
    zel_release_vas_data(&data);

    ASSERT_EQ(zel_read_nth_vr_unit(vf.f, 0, &unit), 1);
    EXPECT_EQ(unit.attribute, 77);
    EXPECT_EQ(unit.box[1][1], 20);
    ASSERT_EQ(zel_read_alloc_data_for_unit(df.f, &unit, &data), 1);
    EXPECT_EQ(data.attribute, 77);
    EXPECT_EQ(data.points[2].x, -3.0f);
    zel_release_vas_data(&data);
    // Seeking past the end of a file succeeds, so for unit 2 it is the short read that gives 40. A
    // negative number is refused before any seek.
    EXPECT_EQ(zel_read_nth_vr_unit(vf.f, 2, &unit), 40);
    EXPECT_EQ(zel_read_nth_vr_unit(vf.f, -1, &unit), 40);
}

TEST(VasFiles, DataOutsideTheDataFile)
{
    zel_test::TempDir dir("vas");
    // 64 bytes hold exactly eight points of 8 bytes, which puts the cases below right at the
    // limit.
    const std::string dat = dir.write("a.dat", std::string(64, '\0'));
    Open df(dat);
    _orvane_VECTOR_II_UNIT_ unit{};
    _orvane_VECTOR_II_DATA_ data;
    struct Case {
        int32_t position;
        uint16_t points, text;
        int code;
    };
    // Eight points need 64 bytes and fit; one byte of text more makes 65 and fails. Position 8
    // starts at byte 64, the very end, and is accepted when nothing is asked for, while position 9
    // starts at 72 and is refused even then. 65535 points would need 524280 bytes. Position 1
    // leaves 56 bytes, just enough for the last text.
    const Case cases[] = {{0, 8, 0, 1},  {0, 8, 1, 40},  {7, 1, 0, 1},      {8, 0, 0, 1},
                          {9, 0, 0, 40}, {-1, 0, 0, 40}, {0, 65535, 0, 40}, {1, 0, 56, 1}};
    for (const Case& c : cases) {
        unit.data_position = c.position;
        unit.point_count = c.points;
        unit.text_length = c.text;
        EXPECT_EQ(zel_read_alloc_data_for_unit(df.f, &unit, &data), c.code) << c.position << " " << c.points;
        if (c.code == 1) {
            EXPECT_EQ(data.point_count, c.points);  // 16-bit counts are unsigned
        }
        // Runs after failures as well, which works because the reader nulls both pointers before
        // it checks anything.
        zel_release_vas_data(&data);
    }
}

TEST(VasFiles, TextsDecodedFromShiftJis)
{
    EXPECT_EQ(zel_vas_text_utf8("ABC 12", 6), "ABC 12");
    EXPECT_EQ(zel_vas_text_utf8("\x93\x8c\x8b\x9e", 4), "東京");
    EXPECT_EQ(zel_vas_text_utf8("\xb6\xde", 2), "ｶﾞ");  // half-width katakana and its voicing mark
    // The literals are split because a hex escape takes in as many hex digits as follow, and b is
    // one. The four bytes give a, a replacement character, b and another replacement character.
    EXPECT_EQ(zel_vas_text_utf8("a\xa0"
                                "b\x83",
                                4),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");  // no such bytes; cut short
    EXPECT_EQ(zel_vas_text_utf8("", 0), "");
    std::string bytes;
    ASSERT_TRUE(zel_vas_text_from_utf8("東京ｶﾞ A", &bytes));
    // Two bytes for each kanji, one for the half-width kana and one for its voicing mark; the
    // space and the A stay as they are.
    EXPECT_EQ(bytes, "\x93\x8c\x8b\x9e\xb6\xde A");
    EXPECT_FALSE(zel_vas_text_from_utf8("\xF0\x9F\x98\x80", &bytes));  // no Shift-JIS form
    EXPECT_FALSE(zel_vas_text_from_utf8("\xC3", &bytes));              // no UTF-8
}

TEST(VasPositions, AffineTransform)
{
    double** a = dmatrix(0, 2, 0, 3);
    // The two rows differ in every column, so swapped indexes would change the results.
    a[0][0] = 2, a[0][1] = 0.5, a[0][2] = 10;
    a[1][0] = -0.5, a[1][1] = 3, a[1][2] = -20;
    const _orvane_VECTOR_II_POINT_ v{4.0f, -2.0f};
    const Cp_dbl2 d = zel_vas_to_img_dblloc(&v, a);
    // 2 * 4 + 0.5 * -2 + 10 = 17, and below -0.5 * 4 + 3 * -2 - 20 = -28.
    EXPECT_DOUBLE_EQ(d.x, 17.0);
    EXPECT_DOUBLE_EQ(d.y, -28.0);
    const Cp_dbl2 c(9, 1.0, 1.0);
    EXPECT_EQ(zel_coo_to_img_dblloc(&c, a).id, 9);
    const Cp_dbl2 neg(3, -3.7, 2.0);
    const Cp_int2 t = zel_coo_to_img_loc(&neg, a);  // (3.6, -12.15) toward zero
    EXPECT_EQ(t.id, 3);
    EXPECT_EQ(t.x, 3);
    EXPECT_EQ(t.y, -12);
    const Cp_int2 li(4, 1, 1);
    // 2 + 0.5 + 10 = 12.5, cut to 12.
    EXPECT_EQ(zel_loc_to_img_loc(&li, a).x, 12);
    EXPECT_EQ(zel_vas_to_img_loc(&v, a).y, -28);
    const Cp_dbl2 size(2.0, 1.0);
    const Cp_dbl2 s = zel_vas_to_img_size(&size, a);
    // The first column is (2, -0.5), whose length is the root of 4 + 0.25; the second is (0.5, 3),
    // giving 0.25 + 9.
    EXPECT_DOUBLE_EQ(s.x, std::sqrt(4.25) * 2);
    EXPECT_DOUBLE_EQ(s.y, std::sqrt(9.25));
    EXPECT_EQ(zel_vas_mode_offset(3), 1);
    EXPECT_EQ(zel_vas_mode_offset(5), 2);
    EXPECT_EQ(zel_vas_mode_offset(6), 0);
    free_dmatrix(a, 0, 2, 0, 3);
}

TEST(VasLayers, PensAndColours)
{
    Layer list[3] = {};
    // The number has to be set before the call, which resets the other fields but keeps it.
    for (int i = 0; i < 3; ++i) list[i].layer = 10 + i, zel_vas_set_default_layer(&list[i]);
    EXPECT_EQ(list[0].layer, 10);
    EXPECT_STREQ(list[0].name, "UNKNOWN");
    EXPECT_EQ(list[0].parameter3, 2);
    EXPECT_EQ(list[0].factor2, 1.5);
    // Each of these is out of range: the style falls back to solid, the width is cut to 20, red to
    // 255 and blue is raised to 0.
    list[0].line_type = 7, list[0].line_width = 35, list[0].red = 300, list[0].blue = -5;
    list[1].visible = 0;
    list[2].line_type = 1, list[2].line_width = 1, list[2].green = 128;
    const Layers layers{3, list};
    CPen pen;
    ASSERT_EQ(zel_vas_set_layer_pen(10, &layers, &pen), 1);
    EXPECT_EQ(pen.Log().lopnStyle, static_cast<uint32_t>(PS_SOLID));
    EXPECT_EQ(pen.Log().lopnWidth.x, 20);
    EXPECT_EQ(pen.Log().lopnColor, RGB(255, 0, 0));
    CPen hidden;
    EXPECT_EQ(zel_vas_set_layer_pen(11, &layers, &hidden), 2);
    // A hidden layer creates no pen, so the object still has no handle.
    EXPECT_FALSE(hidden.GetSafeHandle());
    CPen dashed;
    ASSERT_EQ(zel_vas_set_layer_pen(12, &layers, &dashed), 1);
    EXPECT_EQ(dashed.Log().lopnStyle, static_cast<uint32_t>(PS_DASH));
    CPen unknown;
    ASSERT_EQ(zel_vas_set_layer_pen(99, &layers, &unknown), 1);
    EXPECT_EQ(unknown.Log().lopnColor, RGB(0, 0, 0));
    EXPECT_EQ(unknown.Log().lopnWidth.x, 1);
    uint32_t colour = 5;
    EXPECT_EQ(zel_vas_set_layer_text(12, &layers, &colour), 1);
    EXPECT_EQ(colour, RGB(0, 128, 0));
    EXPECT_EQ(zel_vas_set_layer_text(11, &layers, &colour), 2);
    // The hidden layer before this left the colour alone; an unknown one sets it to black, which
    // the next check sees.
    EXPECT_EQ(zel_vas_set_layer_text(99, &layers, &colour), 1);
    EXPECT_EQ(colour, 0u);
}

TEST(VasLayers, LayerListFromTheVectorFile)
{
    zel_test::TempDir dir("vas"), scratch("vastmp");
    zeltest::ScopedEnv env;
    // The closing check counts what is left in this directory, so TMPDIR must point here before
    // the list is built.
    env.set("TMPDIR", scratch.path().c_str());
    zel_test::VasFiles v;
    // Out of order and with 5 twice, to exercise both the sorting and the test for layers already
    // added.
    for (int16_t n : {5, 2, 5, 1}) {
        zel_test::VasEntity e;
        e.layer = n;
        v.entities.push_back(e);
    }
    const std::string vec = dir.write("a.vec", v.vector_file());
    // A list that already holds layer 2 with a style of its own keeps it.
    Layers layers{};
    // Taken from malloc because the function under test grows this array with realloc.
    layers.layers = static_cast<Layer*>(std::malloc(sizeof(Layer)));
    layers.count = 1;
    layers.layers[0] = Layer{};
    layers.layers[0].layer = 2;
    layers.layers[0].red = 99;
    ASSERT_EQ(zel_set_vas_layer_list(vec.c_str(), &layers), 1);
    // Layer 2 was there already, and 5 and 1 are added once each.
    ASSERT_EQ(layers.count, 3);
    EXPECT_EQ(layers.layers[0].layer, 1);
    EXPECT_STREQ(layers.layers[0].name, "UNKNOWN");
    // Sorting puts the numbers at 1, 2, 5, so the styled layer 2 is now at index 1.
    EXPECT_EQ(layers.layers[1].red, 99);
    EXPECT_EQ(layers.layers[2].layer, 5);
    EXPECT_EQ(zel_set_vas_layer_list(vec.c_str(), &layers), 2);  // nothing new
    EXPECT_EQ(layers.count, 3);
    zel_release_vas_layers(&layers);
    // Both failing calls return before they look at the list, which was released just above. Three
    // bytes are too few for a header, hence 40 in the second.
    EXPECT_EQ(zel_set_vas_layer_list(dir.file("none.vec").c_str(), &layers), 42);
    EXPECT_EQ(zel_set_vas_layer_list(dir.write("short.vec", "abc").c_str(), &layers), 40);
    // The scratch layer files are gone.
    DIR* d = opendir(scratch.path().c_str());
    // Names that begin with a dot are not counted, which leaves out the entries for the directory
    // itself and its parent.
    int entries = 0;
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 0);
}

TEST(VasChiban, SortAndRelease)
{
    _orvane_VECTOR_II_CHIBAN_SET_ set{5, static_cast<ZelChibanRecord*>(std::malloc(5 * sizeof(ZelChibanRecord)))};
    const int32_t firsts[5][2] = {{3, 1}, {1, 9}, {3, 0}, {1, 2}, {2, 5}};
    // The third value keeps the record's index before sorting, so the test can tell where a record
    // came from.
    for (int i = 0; i < 5; ++i) set.records[i] = {{firsts[i][0], firsts[i][1], i, -i}};
    EXPECT_EQ(pp_vas_sort_chiban_set(&set), 1);
    // Ordered by the first value, then by the second where the first is equal.
    const int32_t want[5][2] = {{1, 2}, {1, 9}, {2, 5}, {3, 0}, {3, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(set.records[i].values[0], want[i][0]);
        EXPECT_EQ(set.records[i].values[1], want[i][1]);
    }
    // The record {1, 2} stood at index 3 before the sort.
    EXPECT_EQ(set.records[0].values[2], 3);  // the records move whole
    pp_vas_release_chiban_set(&set);
    // Releasing twice must be allowed, and the set must end up empty.
    pp_vas_release_chiban_set(&set);
    EXPECT_EQ(set.count, 0);
}
