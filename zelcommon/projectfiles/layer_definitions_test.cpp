// Layer definition files: the record layout, reading in any order and either byte order, the
// clamps, and the list edits that rewrite the file.
#include "zelcommon/layer_definitions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/tagged_test_encoder.h"
#include "test_files.h"

namespace {

using Layer = _orvane_vector_II_layer_symbol_;
using Layers = _orvane_vector_II_layer_symbols_;

// Line type, width and the three colours lie inside the reader's limits, so they come back
// unchanged. The second colour holds 400 and -1, which shows that it is not clamped. extra stays
// 0, and the name must fit its 256 bytes with the terminator.
Layer layer(int number, const char* name = "roads")
{
    Layer l{};
    l.layer = number;
    l.parameter1 = 11;
    l.visible = 1;
    std::strcpy(l.name, name);
    l.line_type = 2;
    l.line_width = 3;
    l.red = 10, l.green = 20, l.blue = 30;
    l.parameter2 = 12, l.parameter3 = 13;
    l.second_colour[0] = 400, l.second_colour[1] = -1, l.second_colour[2] = 7;
    l.factor1 = 1.7, l.factor2 = 0.1;
    return l;
}

// Compares the stored fields only, so extra is left out. The factors are compared exactly because
// they are stored as whole doubles, with no rounding through text.
bool same(const Layer& a, const Layer& b)
{
    return a.layer == b.layer && a.parameter1 == b.parameter1 && a.visible == b.visible &&
           std::strcmp(a.name, b.name) == 0 && a.line_type == b.line_type && a.line_width == b.line_width &&
           a.red == b.red && a.green == b.green && a.blue == b.blue && a.parameter2 == b.parameter2 &&
           a.parameter3 == b.parameter3 && a.second_colour[0] == b.second_colour[0] &&
           a.second_colour[1] == b.second_colour[1] && a.second_colour[2] == b.second_colour[2] &&
           a.factor1 == b.factor1 && a.factor2 == b.factor2;
}

// The layer numbers in file order, which is how the edit tests see position as well as content.
std::vector<int> numbers_in(const std::string& path)
{
    Layers list{};
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failed read the list is still empty and the loop does nothing.
    EXPECT_EQ(pp_read_alloc_vas_layers(path.c_str(), &list), 1);
    std::vector<int> out;
    for (int i = 0; i < list.count; ++i) out.push_back(list.layers[i].layer);
    zel_release_vas_layers(&list);
    return out;
}

// The list only borrows the vector's storage for the call, so it must not be released.
int write_all(const std::string& path, std::vector<Layer> layers)
{
    Layers list{static_cast<int32_t>(layers.size()), layers.data()};
    return pp_write_vas_layers(path.c_str(), &list);
}

// A layer record by hand in either order, its tags in the order given.
void record(zeltest::TaggedEncoder& e, const std::vector<int>& tags, const Layer& l)
{
    // Only the tags with a case below get a value. Another tag would be written bare, and the
    // reader would take the next tag as its value; add a case before using one.
    for (int tag : tags) {
        e.i32(tag);
        switch (tag) {
            case 28101:
                e.i32(l.layer);
                break;
            case 28103:
                e.i32(l.visible);
                break;
            case 28104:
                e.raw(l.name, 256);
                break;
            case 28107:
                e.i32(l.red);
                break;
            case 28116:
                e.f64(l.factor2);
                break;
            default:
                break;
        }
    }
    // The end tag of the record, not of the file; a whole file needs another 9999 after its last
    // record.
    e.i32(9999);
}

}  // namespace

TEST(LayerDefinitions, RoundTripAndLayout)
{
    zel_test::TempDir dir("vld");
    const std::string path = dir.file("a.vld");
    std::vector<Layer> layers = {layer(4, "water"), layer(9, "contours"), layer(2, "")};
    // extra has no tag, so this 55 must come back as 0.
    layers[1].extra = 55;
    ASSERT_EQ(write_all(path, layers), 1);
    Layers back{};
    ASSERT_EQ(pp_read_alloc_vas_layers(path.c_str(), &back), 1);
    ASSERT_EQ(back.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same(back.layers[i], layers[i])) << i;
    EXPECT_EQ(back.layers[1].extra, 0);  // not stored
    zel_release_vas_layers(&back);
    // The second call is deliberate: the first must have left a list that can be released again.
    zel_release_vas_layers(&back);
    EXPECT_EQ(back.layers, nullptr);

    // id, 'I', count, the layers' tag, then each record's tags in order, 392 bytes a record.
    zeltest::TaggedEncoder want(false);
    want.header(2078).i32(28001).i32(3).i32(28002);
    const Layer& l = layers[0];
    want.i32(28101).i32(l.layer).i32(28102).i32(l.parameter1).i32(28103).i32(l.visible).i32(28104).raw(l.name, 256);
    const int32_t ints[] = {
        l.line_type,        l.line_width,      l.red, l.green, l.blue, l.parameter2, l.parameter3, l.second_colour[0],
        l.second_colour[1], l.second_colour[2]};
    // Ten consecutive tags, 28105 to 28114, in the order of the array above.
    for (int k = 0; k < 10; ++k) want.i32(28105 + k).i32(ints[k]);
    want.i32(28115).f64(l.factor1).i32(28116).f64(l.factor2).i32(9999);
    const std::string bytes = zel_test::slurp(path);
    // 17 bytes are the id (4), the order mark (1), the count's tag and value (8) and the layers'
    // tag (4). A record's 392 are 17 tags with the end tag (68), 13 integers (52), the name (256)
    // and two doubles (16).
    ASSERT_EQ(want.bytes().size(), 17u + 392);
    EXPECT_EQ(bytes.substr(0, 17 + 392), std::string(reinterpret_cast<const char*>(want.bytes().data()), 17 + 392));
    // The last 4 bytes are the file's own end tag: 17 + 1176 + 4 = 1197.
    EXPECT_EQ(bytes.size(), 17 + 3 * 392 + 4u);
}

TEST(LayerDefinitions, AnyTagOrderEitherByteOrderAndTheClamps)
{
    zel_test::TempDir dir("vld");
    Layer wild = layer(6);
    wild.red = 300;
    for (bool big : {false, true}) {
        zeltest::TaggedEncoder e(big);
        e.header(2078).i32(28001).i32(2).i32(28002);
        // The tags run out of order, with the layer number near the end. The fields left out must
        // not stop the record from being read.
        record(e, {28116, 28107, 28104, 28101, 28103}, wild);
        // Line type 7, width 35, red -4: solid, 20, 0.
        e.i32(28105).i32(7).i32(28106).i32(35).i32(28107).i32(-4).i32(28101).i32(3).i32(9999);
        // The 9999 before this one closed the second record; this one closes the file.
        e.i32(9999);
        const std::string path = dir.file(big ? "m.vld" : "i.vld");
        e.save(path);
        Layers list{};
        // No byte order is passed in, so the reader has to take it from the header.
        ASSERT_EQ(pp_read_alloc_vas_layers(path.c_str(), &list), 1);
        ASSERT_EQ(list.count, 2);
        EXPECT_EQ(list.layers[0].layer, 6);
        // Written as 300, above the limit of 255.
        EXPECT_EQ(list.layers[0].red, 255);
        EXPECT_STREQ(list.layers[0].name, "roads");
        EXPECT_EQ(list.layers[0].factor2, 0.1);
        EXPECT_EQ(list.layers[1].line_type, 0);
        EXPECT_EQ(list.layers[1].line_width, 20);
        EXPECT_EQ(list.layers[1].red, 0);
        zel_release_vas_layers(&list);
    }
}

TEST(LayerDefinitions, FilesThatDoNotRead)
{
    zel_test::TempDir dir("vld");
    Layers list{};
    struct Case {
        const char* what;
        zeltest::TaggedEncoder file;
        int code;
    };
    Case cases[] = {
        {"another id", zeltest::TaggedEncoder(false), 44},
        {"a count beyond the file", zeltest::TaggedEncoder(false), 48},
        {"a tag of no layer field", zeltest::TaggedEncoder(false), 47},
        {"cut short", zeltest::TaggedEncoder(false), 40},
    };
    cases[0].file.header(2077).i32(9999);
    // A million records would need at least 4,000,000 bytes for their end tags alone, so the count
    // is refused before any layer is read.
    cases[1].file.header(2078).i32(28001).i32(1000000).i32(28002).i32(9999);
    // 28999 stands inside a layer record, so this tests the unknown tag that read_layer finds, not
    // one between records.
    cases[2].file.header(2078).i32(28001).i32(1).i32(28002).i32(28101).i32(1).i32(28999).i32(0);
    // The name's tag calls for 256 bytes and only 4 follow.
    cases[3].file.header(2078).i32(28001).i32(1).i32(28002).i32(28104).i32(0);
    for (Case& c : cases) {
        const std::string path = dir.file("bad.vld");
        c.file.save(path);
        EXPECT_EQ(pp_read_alloc_vas_layers(path.c_str(), &list), c.code) << c.what;
    }
    // A plain read reports a missing file as 42; only adding and removing treat it as an empty
    // list.
    EXPECT_EQ(pp_read_alloc_vas_layers(dir.file("none.vld").c_str(), &list), 42);

    // The name ends at byte 255 whatever the file holds.
    zeltest::TaggedEncoder e(false);
    const std::string full(256, 'n');
    // The first 9999 ends a record that holds nothing but a name, with no terminator in its 256
    // bytes.
    e.header(2078).i32(28001).i32(1).i32(28002).i32(28104).raw(full.data(), 256).i32(9999).i32(9999);
    e.save(dir.file("name.vld"));
    ASSERT_EQ(pp_read_alloc_vas_layers(dir.file("name.vld").c_str(), &list), 1);
    EXPECT_EQ(std::strlen(list.layers[0].name), 255u);
    zel_release_vas_layers(&list);
}

TEST(LayerDefinitions, StreamRecords)
{
    zel_test::TempDir dir("vld");
    const std::string path = dir.file("record.bin");
    // Opened for both writing and reading, so the record can be read back through the same stream.
    FILE* f = std::fopen(path.c_str(), "w+b");
    const Layer l = layer(8);
    ASSERT_EQ(pp_write_vas_layer(f, &l), 1);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(f);
    Layer back{};
    // 16 is little-endian, the order in which pp_write_vas_layer writes.
    ASSERT_EQ(pp_read_vas_layer(f, 16, &back), 1);
    EXPECT_TRUE(same(back, l));
    // A successful read leaves the stream to the caller.
    std::fclose(f);

    zeltest::TaggedEncoder big(true);
    // A bare record: a single layer in a stream has no id or order mark, which is why the reader
    // must be told 17 for big-endian.
    record(big, {28101, 28107}, l);
    big.save(path);
    f = std::fopen(path.c_str(), "rb");
    ASSERT_EQ(pp_read_vas_layer(f, 17, &back), 1);
    EXPECT_EQ(back.layer, 8);
    EXPECT_EQ(back.red, 10);
    std::fclose(f);

    zeltest::TaggedEncoder odd(false);
    odd.i32(28101).i32(1).i32(30000).i32(0);
    odd.save(path);
    f = std::fopen(path.c_str(), "rb");
    // Closing it again here would be a double close.
    EXPECT_EQ(pp_read_vas_layer(f, 16, &back), 47);  // and the stream is closed
}

TEST(LayerDefinitions, FindAddRemoveSort)
{
    zel_test::TempDir dir("vld");
    const std::string path = dir.file("edit.vld");
    Layer found{};
    EXPECT_EQ(pp_read_vas_layer_definition(path.c_str(), 1, &found), 42);
    // Adding to a missing file makes it.
    const Layer first = layer(5, "first");
    ASSERT_EQ(pp_add_vas_layer_definition(path.c_str(), &first), 1);
    const Layer more[] = {layer(2), layer(5, "second"), layer(1)};
    for (const Layer& l : more) ASSERT_EQ(pp_add_vas_layer_definition(path.c_str(), &l), 1);
    // The second layer 5 took the place of the first instead of going to the end.
    EXPECT_EQ(numbers_in(path), (std::vector<int>{5, 2, 1}));
    ASSERT_EQ(pp_read_vas_layer_definition(path.c_str(), 5, &found), 1);
    EXPECT_STREQ(found.name, "second");  // replaced in its place
    // 0 is a file that reads but lacks the number, as against 42 above for no file.
    EXPECT_EQ(pp_read_vas_layer_definition(path.c_str(), 7, &found), 0);

    const std::string before = zel_test::slurp(path);
    const Layer zero = layer(0), negative = layer(-3);
    EXPECT_EQ(pp_add_vas_layer_definition(path.c_str(), &zero), 2);
    EXPECT_EQ(pp_add_vas_layer_definition(path.c_str(), &negative), 2);
    EXPECT_EQ(zel_test::slurp(path), before);

    const Layer two = layer(2);
    ASSERT_EQ(pp_remove_vas_layer_definition(path.c_str(), &two), 1);
    EXPECT_EQ(numbers_in(path), (std::vector<int>{5, 1}));
    const Layer absent = layer(44);
    // Removing from a missing file succeeds, and the stat below checks that no file was made.
    EXPECT_EQ(pp_remove_vas_layer_definition(dir.file("none.vld").c_str(), &absent), 1);
    struct stat st;
    EXPECT_NE(stat(dir.file("none.vld").c_str(), &st), 0);

    // Sorting keeps the first of each number.
    ASSERT_EQ(write_all(path, {layer(5, "a"), layer(2), layer(5, "b"), layer(1)}), 1);
    ASSERT_EQ(pp_sort_layer_definition(path.c_str()), 1);
    EXPECT_EQ(numbers_in(path), (std::vector<int>{1, 2, 5}));
    ASSERT_EQ(pp_read_vas_layer_definition(path.c_str(), 5, &found), 1);
    EXPECT_STREQ(found.name, "a");

    // An unreadable file is no empty list: it keeps its bytes and gives its error.
    const std::string broken = dir.write("broken.vld", std::string("\x1e\x08\x00\x00I\x41\x6d", 7));
    // The bytes stop partway through a tag. Adding and removing pass on the read's 40, while
    // sorting turns it into 2.
    EXPECT_EQ(pp_add_vas_layer_definition(broken.c_str(), &two), 40);
    EXPECT_EQ(pp_remove_vas_layer_definition(broken.c_str(), &two), 40);
    EXPECT_EQ(pp_sort_layer_definition(broken.c_str()), 2);
    // The length is given because the zero bytes would otherwise cut the string short.
    EXPECT_EQ(zel_test::slurp(broken), std::string("\x1e\x08\x00\x00I\x41\x6d", 7));
}
