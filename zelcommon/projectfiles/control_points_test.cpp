// The control point lists against the test-side encoder, and their changes through the files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/file_kind_testing.h"
#include "zelcommon/control_points.h"
#include "zelcommon/tagged_file.h"

using zeltest::Kind;
using zeltest::kNameOffset;
using zeltest::padded;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

// Checks the readers, writers and in-place edits of six kinds of control point file against bytes
// built by a separate encoder. The sample points feed both the encoder functions and the library
// writers, and a Kind bundles an encoder, a writer, a reader that reduces its result to a text
// summary, and the summary expected. all_kinds() hands the six to the shared checks for round
// trips, cut files and a full disk. Other tests edit files in a temporary directory and compare
// return codes, values or whole-file bytes. Order matters in those tests, because many steps work
// on the file the step before has left.
const std::vector<Cp_dbl2> kPoints2 = {{7, 1.5, -2.25}, {3, 1e-9, 4e6}, {12, -0.5, 0}};
// The ids are deliberately out of order (5, 2, 9), so a sort is visible, and the middle point has
// no z, so the upgrade and the extent both meet an unset height.
const std::vector<Cp_dbl3> kPoints3 = {{5, 1.5, -2.25, 10}, {2, 1e-9, 4e6, ZEL_UNSET}, {9, -0.5, 0, -3.125}};

// with_type adds the 5004 record that the list writer produces. The plain array writer has no type
// to store, so its expected bytes go from the points straight to the closing 9999.
TaggedEncoder encode_points2(bool big, bool with_type)
{
    TaggedEncoder e(big);
    e.header(2007).i32(5002).i32(3).i32(5003);
    for (const Cp_dbl2& p : kPoints2) e.pnt2(p.id, p.x, p.y);
    if (with_type) e.i32(5004).i32(1);
    return e.i32(9999);
}

// A null name leaves out the 7003 record altogether, which is what the plain array writer is
// expected to do. A given name is padded to 32 bytes and stands between the count and the points.
TaggedEncoder encode_points3(bool big, const char* name)
{
    TaggedEncoder e(big);
    e.header(2003).i32(7001).i32(3);
    if (name) e.i32(7003).raw(padded(name, 32).data(), 32);
    e.i32(7002);
    for (const Cp_dbl3& p : kPoints3) e.pnt3(p.id, p.x, p.y, p.z);
    return e.i32(9999);
}

// Turns what a reader returned into one string, so a single comparison covers count, type and
// points. Array readers return no type and use the default 0 on both the actual and the expected
// side.
template <typename P>
std::string summary(int count, const P* points, int type = 0)
{
    Summary s;
    s << count << type;
    for (int i = 0; i < count; ++i) s.point(points[i]);
    return s.str();
}

// The type 1 passed to Set must match the 5004 record in encode_points2 and the last argument of
// the expected summary; change the three together.
Kind image_list_kind()
{
    return {"image coordinate list", [](bool big) { return encode_points2(big, true); },
            [](const char* path) {
                Cp_list_dbl2 list;
                list.Set(3, kPoints2.data(), 1);
                int rc = WriteImageControlPoints(path, &list);
                list.release();
                return rc;
            },
            [](const char* path, std::string* s) {
                // The summary is taken before release(), since it reads the points the list holds.
                // The return code is kept apart so that it survives the clean-up.
                Cp_list_dbl2 list;
                int rc = ReadImageControlPoints(path, &list);
                *s = summary(list.count, list.points, list.type);
                list.release();
                return rc;
            },
            summary(3, kPoints2.data(), 1)};
}

Kind image_coo_kind()
{
    return {"image coordinates into an array", [](bool big) { return encode_points2(big, false); },
            [](const char* path) { return pp_write_image_coo(path, 3, kPoints2.data()); },
            [](const char* path, std::string* s) {
                // The array belongs to the caller and has room for exactly the three sample
                // points, which is also the capacity passed to the reader.
                Cp_dbl2 pts[3];
                int rc = pp_read_image_coo(path, pts, 3);
                *s = summary(3, pts);
                return rc;
            },
            summary(3, kPoints2.data())};
}

Kind ground_list_kind()
{
    return {"3-D point list", [](bool big) { return encode_points3(big, "terrain nodes"); },
            [](const char* path) {
                Cp_list_dbl3 list;
                list.set(3, kPoints3.data(), 0);
                std::strcpy(list.name, "terrain nodes");
                int rc = pp_write_dbl3_list(path, &list);
                list.release();
                return rc;
            },
            [](const char* path, std::string* s) {
                Cp_list_dbl3 list;
                int rc = pp_read_dbl3_list(path, &list);
                // The reader also has to fill in the list's min and max, so they are appended to
                // the summary. An unset z takes part in the extent: with heights 10, ZEL_UNSET and
                // -3.125 the expected lowest z is ZEL_UNSET.
                Summary extent;
                extent.point(list.min).point(list.max);
                *s = summary(list.count, list.points) + Summary().text(list.name, 32).str() + extent.str();
                list.release();
                return rc;
            },
            summary(3, kPoints3.data()) + "[terrain nodes] " +
                Summary().point(Cp_dbl3(0, -0.5, -2.25, ZEL_UNSET)).point(Cp_dbl3(0, 1.5, 4e6, 10)).str()};
}

// Shares the 2003 format with the list kind but passes no name, so the reader must cope with a
// file that has no 7003 record.
Kind ground_coo_kind()
{
    return {"ground coordinates into an array", [](bool big) { return encode_points3(big, nullptr); },
            [](const char* path) { return pp_write_gcp(path, 3, kPoints3.data()); },
            [](const char* path, std::string* s) {
                Cp_dbl3 pts[3];
                int rc = ReadGroundCoordinate(path, pts, 3);
                *s = summary(3, pts);
                return rc;
            },
            summary(3, kPoints3.data())};
}

// The first point has all three coordinates, so its default weights come from a full point. The
// second sets only x and y, and its name holds a two-byte character, to show that the bytes pass
// through unchanged.
std::vector<Cpp_gcp> sample_gcps()
{
    std::vector<Cpp_gcp> v(2);
    std::strcpy(v[0].name, "K-101");
    v[0].x = -1200.5, v[0].y = 3400.25, v[0].z = 12.5;
    v[0].set_default_weight();
    std::strcpy(v[1].name, "\x83\x41-2");  // katakana a
    v[1].x = 1, v[1].y = 2;
    v[1].set_default_weight();
    return v;
}

// The second name fills its 32 bytes and leaves no terminator, so code that handles it must go by
// the field's length and not by strlen. 1e300 checks that a very large double survives the trip.
std::vector<Cpp_icp> sample_icps()
{
    std::vector<Cpp_icp> v(2);
    std::strcpy(v[0].name, "K-101");
    v[0].x = 10.5, v[0].y = -99.0625;
    std::memset(v[1].name, 'n', 32);  // a full name, no NUL
    v[1].x = 0, v[1].y = 1e300;
    return v;
}

// Names are read with an explicit length of 32, because a full name has no NUL to stop at. Weights
// are included, so a reader that recomputed or lost them would fail the comparison.
std::string summary(const Cpp_gcp_list& l)
{
    Summary s;
    s << l.count;
    for (int i = 0; i < l.count; ++i) {
        const Cpp_gcp& g = l.items[i];
        s.text(g.name, 32) << g.x << g.y << g.z << g.weight_x << g.weight_y << g.weight_z;
    }
    return s.str();
}

std::string summary(const Cpp_icp_list& l)
{
    Summary s;
    s << l.count;
    for (int i = 0; i < l.count; ++i) s.text(l.items[i].name, 32) << l.items[i].x << l.items[i].y;
    return s.str();
}

// Takes the points as an argument, unlike encode_icps, because the edit tests also build the
// expected bytes of a changed list with it. Each record is the name, three coordinates and three
// weights, in that order.
TaggedEncoder encode_gcps(bool big, const std::vector<Cpp_gcp>& v)
{
    TaggedEncoder e(big);
    e.header(2024).i32(17001).i32(static_cast<int32_t>(v.size())).i32(17002);
    for (const Cpp_gcp& g : v)
        e.name(padded(g.name, 32).data(), 32, kNameOffset)
            .f64(g.x)
            .f64(g.y)
            .f64(g.z)
            .f64(g.weight_x)
            .f64(g.weight_y)
            .f64(g.weight_z);
    return e.i32(9999);
}

TaggedEncoder encode_icps(bool big)
{
    TaggedEncoder e(big);
    e.header(2025).i32(21001).i32(2).i32(21002);
    for (const Cpp_icp& p : sample_icps()) e.name(padded(p.name, 32).data(), 32, kNameOffset).f64(p.x).f64(p.y);
    return e.i32(9999);
}

Kind gcp_kind()
{
    std::vector<Cpp_gcp> v = sample_gcps();
    // This list only borrows the vector's storage, so release_list() is not called on it. The
    // summary is computed before the function returns, while v is still alive.
    Cpp_gcp_list expected;
    expected.count = 2;
    expected.items = v.data();
    return {"ground control points", [](bool big) { return encode_gcps(big, sample_gcps()); },
            [](const char* path) {
                std::vector<Cpp_gcp> g = sample_gcps();
                Cpp_gcp_list list;
                list.count = 2;
                list.items = g.data();
                return list.write_gcp_list(path);
            },
            [](const char* path, std::string* s) {
                // Here the reader allocates the items itself, so release_list() is called, and
                // only after the summary has read them.
                Cpp_gcp_list list;
                int rc = list.read_gcp_list(path);
                *s = summary(list);
                list.release_list();
                return rc;
            },
            summary(expected)};
}

Kind icp_kind()
{
    std::vector<Cpp_icp> v = sample_icps();
    Cpp_icp_list expected;
    expected.count = 2;
    expected.items = v.data();
    // encode_icps takes nothing but the byte order, so it fits the encoder slot directly and needs
    // no lambda.
    return {"image control points", encode_icps,
            [](const char* path) {
                std::vector<Cpp_icp> p = sample_icps();
                Cpp_icp_list list;
                list.count = 2;
                list.items = p.data();
                return list.write_icp_list(path);
            },
            [](const char* path, std::string* s) {
                Cpp_icp_list list;
                int rc = list.read_icp_list(path);
                *s = summary(list);
                list.release_list();
                return rc;
            },
            summary(expected)};
}

// A kind added here is covered by the round trip, truncation and full disk tests at once.
std::vector<Kind> all_kinds()
{
    return {image_list_kind(), image_coo_kind(), ground_list_kind(), ground_coo_kind(), gcp_kind(), icp_kind()};
}

class ControlPoints : public testing::Test {
protected:
    // Calls that leave out the name share list.bin, so a later save replaces the earlier file.
    // Finish reading one before saving the next, or give it a name of its own.
    std::string save(const TaggedEncoder& e, const char* name = "list.bin") const
    {
        return zeltest::save_encoded(e, dir_.file(name));
    }
    // googletest builds a new fixture object for each test, so each one starts with its own
    // directory object and sees no files from another test.
    zel_test::TempDir dir_{"ctlpoints"};
};

TEST_F(ControlPoints, WritersGiveTheEncodersBytesAndBothOrdersReadBack)
{
    zeltest::expect_writers_and_readers(all_kinds(), dir_);
}

TEST_F(ControlPoints, TruncatedAtAnyByteFails) { zeltest::expect_cuts_fail(all_kinds(), dir_); }

TEST_F(ControlPoints, AFullDiskFailsTheWriterAndKeepsTheOldFile)
{
    zeltest::expect_full_disk_keeps_old_file(all_kinds(), dir_);
}

// The type follows from which coordinates are given: 100 for x, y and z, 101 for x and y only, 102
// for z only, and 0 for other mixes. Default weights are 1 for the coordinates that type uses, and
// get_mode() must lead back from the weights to the same number.
TEST_F(ControlPoints, TypesAndWeights)
{
    struct Case {
        double x, y, z;
        int type;
        double weights[3];
    } cases[] = {
        {1, 2, 3, 100, {1, 1, 1}},       {1, 2, ZEL_UNSET, 101, {1, 1, 0}}, {ZEL_UNSET, ZEL_UNSET, 3, 102, {0, 0, 1}},
        {1, ZEL_UNSET, 3, 0, {0, 0, 0}}, {-99999989.5, 2, 3, 0, {0, 0, 0}},  // not above the limit: not given
    };
    for (const Case& c : cases) {
        Cp_dbl3 p(c.x, c.y, c.z);
        EXPECT_EQ(get_gcptype(&p), c.type);
        Cpp_gcp g;
        g.x = c.x, g.y = c.y, g.z = c.z;
        g.set_default_weight();
        EXPECT_EQ(g.get_type(), c.type);
        EXPECT_EQ(g.weight_x, c.weights[0]);
        EXPECT_EQ(g.weight_y, c.weights[1]);
        EXPECT_EQ(g.weight_z, c.weights[2]);
        EXPECT_EQ(g.get_mode(), c.type);
    }
    struct WeightCase {
        // With 0 the point is of type 101, with 1 it is of type 100, and the modes allowed depend
        // on that.
        int type_z;  // the point: x and y given, z given when 1
        int mode, result;
        double weights[3];
    } modes[] = {
        {0, 102, 0, {1, 1, 0}},  // a planimetric point cannot be a height point: unchanged
        {0, 100, 0, {1, 1, 0}}, {1, 102, 1, {0, 0, 1}},
        {1, 101, 1, {1, 1, 0}}, {0, 7, 1, {0, 0, 0}},  // any other mode zeroes them
    };
    for (const WeightCase& c : modes) {
        Cpp_gcp g;
        g.x = 1, g.y = 2, g.z = c.type_z ? 3 : ZEL_UNSET;
        g.set_default_weight();
        // A full point would start at 1, 1, 1. Starting from 1, 1, 0 instead makes a switch to
        // mode 102 visible in all three weights, as they become 0, 0, 1.
        if (c.type_z) g.weight_x = g.weight_y = 1, g.weight_z = 0;
        EXPECT_EQ(g.set_weight(c.mode), c.result) << c.mode;
        EXPECT_EQ(g.weight_x, c.weights[0]) << c.mode;
        EXPECT_EQ(g.weight_y, c.weights[1]) << c.mode;
        EXPECT_EQ(g.weight_z, c.weights[2]) << c.mode;
    }
}

// The bytes 0x41 and 0x61 are 'A' and 'a' in ASCII, so folding byte by byte would make two
// different katakana equal. The trailing x of the fourth case is a real letter after a two-byte
// character and must still fold.
TEST_F(ControlPoints, NamesFoldAsciiCaseButNotShiftJisBytes)
{
    struct Case {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"k-101", "K-101", true},         {"K-101", "K-1011", false},
        {"\x83\x41", "\x83\x61", false},  // katakana a and di: the second byte is no letter
        {"\x83\x41x", "\x83\x41X", true}, {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(zel_control_names_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
    // Both strings begin with the same 32 letters and differ only from the 33rd byte on, past the
    // width of a name field.
    std::string full(40, 'a');
    std::string other = full.substr(0, 32) + "bbbbbbbb";
    EXPECT_TRUE(zel_control_names_equal(full.c_str(), other.c_str())) << "32 bytes are compared";

    const std::string path = dir_.file("names.gcp");
    Cpp_gcp a, di;
    std::strcpy(a.name, "\x83\x41");
    std::strcpy(di.name, "\x83\x61");
    a.x = di.x = 1;
    // The same rule is checked through a file, because adding a point replaces one of equal name.
    // If the two characters folded together, the count below would be 1.
    ASSERT_EQ(pp_add_to_gcp_list(path.c_str(), &a), 1);
    ASSERT_EQ(pp_add_to_gcp_list(path.c_str(), &di), 1);
    Cpp_gcp_list list;
    ASSERT_EQ(list.read_gcp_list(path.c_str()), 1);
    EXPECT_EQ(list.count, 2) << "an add of di must not replace a";
    list.release_list();
}

// Reading a 2003 point list as control points also rewrites the file on disk as 2024. Callers must
// expect a read to change such a file.
TEST_F(ControlPoints, AThreeDimensionalListIsUpgradedToControlPoints)
{
    const std::string path = save(encode_points3(false, "old"), "old.gcp");
    Cpp_gcp_list list;
    ASSERT_EQ(list.read_gcp_list(path.c_str()), 1);
    EXPECT_EQ(pp_get_fileid(path.c_str()), 2024);
    std::vector<Cpp_gcp> expected(3);
    for (int i = 0; i < 3; ++i) {
        // The old points have ids but no names, so the id in decimal becomes the name: 5 turns
        // into "5".
        std::snprintf(expected[i].name, 32, "%d", kPoints3[i].id);
        expected[i].x = kPoints3[i].x, expected[i].y = kPoints3[i].y, expected[i].z = kPoints3[i].z;
    }
    expected[0].weight_x = expected[0].weight_y = expected[0].weight_z = 1;
    expected[1].weight_x = expected[1].weight_y = 1, expected[1].weight_z = 0;  // no z
    expected[2].weight_x = expected[2].weight_y = expected[2].weight_z = 1;
    Cpp_gcp_list e;
    e.count = 3;
    e.items = expected.data();
    EXPECT_EQ(summary(list), summary(e));
    list.release_list();
    const std::vector<unsigned char> upgraded = encode_gcps(false, expected).bytes();
    // The bytes are compared as well as the list in memory. The old list's own name, "old", has no
    // place in the new format and is gone.
    EXPECT_EQ(zel_test::slurp(path), std::string(upgraded.begin(), upgraded.end()));
}

TEST_F(ControlPoints, NamedListChanges)
{
    const std::string path = dir_.file("g.gcp");
    std::vector<Cpp_gcp> v = sample_gcps();
    for (const Cpp_gcp& g : v) ASSERT_EQ(pp_add_to_gcp_list(path.c_str(), &g), 1);
    // The name differs from K-101 only in case, so the add must replace that point where it stands
    // and take over the new spelling. v[0] = changed expects exactly this, and a point appended at
    // the end would break the byte comparison.
    Cpp_gcp changed = v[0];
    std::strcpy(changed.name, "k-101");
    changed.z = -1;
    ASSERT_EQ(pp_add_to_gcp_list(path.c_str(), &changed), 1) << "replaces K-101";
    v[0] = changed;
    const std::vector<unsigned char> expected = encode_gcps(false, v).bytes();
    EXPECT_EQ(zel_test::slurp(path), std::string(expected.begin(), expected.end()));

    Cpp_gcp nth;
    // Indexes count from zero, so 1 is the second of two points, and both 2 and -1 are out of
    // range and give 0.
    EXPECT_EQ(nth.read_nth_gcp(path.c_str(), 1), 1);
    EXPECT_STREQ(nth.name, v[1].name);
    EXPECT_EQ(nth.read_nth_gcp(path.c_str(), 2), 0);
    EXPECT_EQ(nth.read_nth_gcp(path.c_str(), -1), 0);

    // A name that is not found gives 2, apart from the 1 of a successful delete. The next call
    // finds the point now spelled k-101, so deleting folds case too.
    EXPECT_EQ(pp_delete_from_gcp_list(path.c_str(), "nobody"), 2);
    EXPECT_EQ(pp_delete_from_gcp_list(path.c_str(), "K-101"), 1);
    const std::vector<unsigned char> one = encode_gcps(false, {v[1]}).bytes();
    EXPECT_EQ(zel_test::slurp(path), std::string(one.begin(), one.end()));

    const std::string icps = dir_.file("i.icp");
    Cpp_icp p = sample_icps()[0];
    ASSERT_EQ(pp_add_to_igc_list(icps.c_str(), &p), 1);
    EXPECT_EQ(pp_delete_from_icp_list(icps.c_str(), "k-101"), 1);
    // Deleting the last point leaves a valid file with a count of 0, which must still read without
    // error.
    Cpp_icp_list none;
    ASSERT_EQ(none.read_icp_list(icps.c_str()), 1);
    EXPECT_EQ(none.count, 0);
}

TEST_F(ControlPoints, OnlyAMissingFileStartsAnEmptyList)
{
    // A damaged list is an error, and stays as it was.
    TaggedEncoder damaged(false);
    // The header promises one point and the file ends right after the 17002 tag, so the count
    // cannot fit the bytes left and the add fails with 48.
    damaged.header(2024).i32(17001).i32(1).i32(17002);
    const std::string path = save(damaged, "damaged.gcp");
    const std::string before = zel_test::slurp(path);
    Cpp_gcp g = sample_gcps()[0];
    EXPECT_EQ(pp_add_to_gcp_list(path.c_str(), &g), 48);
    Cp_dbl3 p(1, 1, 2, 3);
    const std::string pts = save(TaggedEncoder(false).header(2003).i32(7001), "damaged.nod");
    EXPECT_NE(pp_add_dbl3_list(pts.c_str(), &p), 1);
    Cp_dbl2 q(1, 1, 2);
    EXPECT_NE(AddImageControlPoints(pts.c_str(), &q), 1) << "another kind of file";
    EXPECT_EQ(zel_test::slurp(path), before);
    // The 9 bytes are the 5 of the header and the 4 of the 7001 tag, so neither failed add wrote
    // anything.
    EXPECT_EQ(zel_test::slurp(pts).size(), 9u);

    const std::string fresh = dir_.file("fresh.nod");
    ASSERT_EQ(pp_add_dbl3_list(fresh.c_str(), &p), 1);
    // The count tells three situations apart: the number of points in a good file, 0 for a missing
    // file, and -1 for one that exists but cannot be read as a point list.
    EXPECT_EQ(pp_get_gcp_count(fresh.c_str()), 1);
    EXPECT_EQ(pp_get_gcp_count(dir_.file("none.nod").c_str()), 0);
    EXPECT_EQ(pp_get_gcp_count(path.c_str()), -1);
}

TEST_F(ControlPoints, PointListChangesById)
{
    const std::string path = save(encode_points3(false, "n"), "p.nod");
    // Id 2 is already in the list, so its coordinates are replaced and nothing is appended. An
    // unknown id gives 2 on lookup, and so does the attempt to add a negative id.
    Cp_dbl3 replaced(2, 7, 8, 9);
    ASSERT_EQ(pp_add_to_gcp_file(path.c_str(), &replaced), 1);
    EXPECT_EQ(pp_get_gcp_count(path.c_str()), 3) << "a replacement keeps the count";
    Cp_dbl3 got;
    EXPECT_EQ(pp_get_gcp_from_id_from_file(path.c_str(), 2, &got), 1);
    EXPECT_EQ(got.z, 9);
    EXPECT_EQ(pp_get_gcp_from_id_from_file(path.c_str(), 4, &got), 2);
    Cp_dbl3 negative(-1, 0, 0, 0);
    EXPECT_EQ(pp_add_to_gcp_file(path.c_str(), &negative), 2);

    // Sorting rewrites the file from 5, 2, 9 to 2, 5, 9. The indexes used further down rely on
    // this order.
    ASSERT_EQ(pp_sort_dbl3_list(path.c_str()), 1);
    int ids[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pp_read_nth_gcp(path.c_str(), i, &got), 1);
        ids[i] = got.id;
    }
    EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{2, 5, 9}));
    // The two readers by index report an index past the end differently: 3 from this one, 0 from
    // the next.
    EXPECT_EQ(pp_read_nth_gcp(path.c_str(), 3, &got), 3);
    EXPECT_EQ(pp_get_gcp_from_file(path.c_str(), 3, &got), 0);

    Cp_dbl3 lo, hi;
    // Returns the number of points, here 3. Since id 2 now has a height of 9, no z is unset and
    // the lowest is -3.125.
    EXPECT_EQ(zel_read_gcp_extent(path.c_str(), &lo, &hi), 3);
    EXPECT_EQ(Summary().point(lo).point(hi).str(),
              Summary().point(Cp_dbl3(0, -0.5, -2.25, -3.125)).point(Cp_dbl3(0, 7, 8, 10)).str());

    // Removal here is by index and returns the id removed: index 1 of 2, 5, 9 gives 5. An index of
    // -1 gives 1 and an index past the end gives -1, and neither removes a point.
    // pp_delete_dbl3_list goes by id instead.
    EXPECT_EQ(pp_remove_from_gcp_file(path.c_str(), -1), 1);
    EXPECT_EQ(pp_remove_from_gcp_file(path.c_str(), 3), -1);
    EXPECT_EQ(pp_remove_from_gcp_file(path.c_str(), 1), 5);
    EXPECT_EQ(pp_delete_dbl3_list(path.c_str(), 5), 2);
    EXPECT_EQ(pp_delete_dbl3_list(path.c_str(), 9), 1);
    EXPECT_EQ(pp_remove_from_gcp_file(path.c_str(), 0), 2);
    Cp_list_dbl3 left;
    ASSERT_EQ(left.read(path.c_str()), 1);
    EXPECT_EQ(left.count, 0);
    EXPECT_STREQ(left.name, "n") << "the name stays";
    left.release();

    const std::string images = save(encode_points2(false, true), "i.icp");
    Cp_dbl2 moved(3, 0.25, 0.5);
    ASSERT_EQ(pp_add_to_icp_file(images.c_str(), &moved), 1);
    // Unlike pp_remove_from_gcp_file, this takes an id: 7 is far beyond the three indexes, yet the
    // point is removed. The second delete of 7 therefore finds nothing and gives 2.
    EXPECT_EQ(pp_remove_from_icp_file(images.c_str(), 7), 1);
    EXPECT_EQ(DeleteImageControlPoints(images.c_str(), 7), 2);
    Cp_dbl2 q;
    EXPECT_TRUE(ReadSingleImageControlPoints(images.c_str(), 3, &q));
    EXPECT_EQ(q.y, 0.5);
    EXPECT_EQ(pp_read_image_coo_count(images.c_str()), 2);
}

TEST_F(ControlPoints, CountsAndArrays)
{
    struct Case {
        const char* what;
        TaggedEncoder file;
        int code;
    };
    // Builds a file with two count records before the array, so the cases can tell a harmless
    // repeat from a contradiction.
    auto two_counts = [](int second) {
        TaggedEncoder e(false);
        e.header(2007).i32(5002).i32(1).i32(5002).i32(second).i32(5003).pnt2(1, 0, 0);
        return e.i32(9999);
    };
    TaggedEncoder before(false);
    before.header(2007).i32(5003).pnt2(1, 0, 0).i32(5002).i32(1).i32(9999);
    TaggedEncoder after(false);
    // The second count equals the first and is still refused, since a count may not follow the
    // array it describes.
    after.header(2007).i32(5002).i32(1).i32(5003).pnt2(1, 0, 0).i32(5002).i32(1).i32(9999);
    TaggedEncoder beyond(false);
    beyond.header(2007).i32(5002).i32(3).i32(5003).pnt2(1, 0, 0).i32(9999);
    TaggedEncoder with_name(false);
    with_name.header(2007).i32(5001).name(padded("x", 32).data(), 32, kNameOffset).i32(5002).i32(1).i32(5003);
    with_name.pnt2(4, 1, 2).i32(5004).i32(1).i32(9999);
    Case cases[] = {
        {"the same count twice", two_counts(1), 1},    {"a later count that differs", two_counts(2), 48},
        {"the array before its count", before, 48},    {"a count after its array", after, 48},
        {"a count beyond the bytes left", beyond, 48}, {"5001 and 5004 read and dropped", with_name, 1},
    };
    for (Case& c : cases) {
        const std::string path = save(c.file);
        Cp_dbl2 pts[2];
        // Each file goes through the reader with and without a capacity, and both must give the
        // same code. The two-element array is enough, because the one count above 2 is refused.
        EXPECT_EQ(pp_read_image_coo(path.c_str(), pts), c.code) << c.what;
        EXPECT_EQ(pp_read_image_coo(path.c_str(), pts, 2), c.code) << c.what;
    }
    const std::string three = save(encode_points2(false, true));
    Cp_dbl2 pts[3];
    // With a capacity of 2 the three points are refused. Without one the reader relies on the
    // caller's array being large enough, as pts is here.
    EXPECT_EQ(pp_read_image_coo(three.c_str(), pts, 2), 48) << "more than the capacity";
    EXPECT_EQ(pp_read_image_coo(three.c_str(), pts), 1) << "a list with 5004 through the array reader";
    EXPECT_EQ(pts[2].id, 12);

    TaggedEncoder name_cut(false);
    // The 7003 record should hold 32 bytes and only 3 follow, so reading the name fails with 41.
    name_cut.header(2003).i32(7001).i32(0).i32(7003).raw("abc", 3);
    const std::string cut = save(name_cut);
    Cp_list_dbl3 l;
    EXPECT_EQ(pp_read_dbl3_list(cut.c_str(), &l), 41) << "a short name record";
    TaggedEncoder unknown(false);
    unknown.header(2003).i32(7001).i32(0).i32(7777).i32(9999);
    EXPECT_EQ(pp_read_dbl3_list(save(unknown).c_str(), &l), 47);
    TaggedEncoder short_points(false);
    short_points.header(2003).i32(7001).i32(1).i32(7002).pnt3(1, 0, 0, 0).i32(9999);
    const std::string sp = save(short_points);
    std::vector<unsigned char> b = short_points.bytes();
    zeltest::save_encoded(short_points, sp, b.size() - 2);
    EXPECT_EQ(pp_read_dbl3_list(sp.c_str(), &l), 47) << "a short read inside the records";
    Cp_dbl3 none[1];
    // A capacity of 0 is a real limit and does not mean "unlimited": the single point already
    // exceeds it.
    EXPECT_EQ(ReadGroundCoordinate(sp.c_str(), none, 0), 48) << "more than the capacity";
    l.release();
}

}  // namespace
