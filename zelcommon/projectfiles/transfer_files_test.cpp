// The point transfer files against the test-side encoder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/file_kind_testing.h"
#include "zelcommon/transfer_files.h"

using zeltest::Kind;
using zeltest::padded;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

// ---- move-pass data ----

struct SampleMovePass {
    // Every field is filled whatever the two forms are, so a writer or encoder given this record
    // has to pick the fields that belong to the forms. Values differ from field to field, which
    // makes a mixed-up tag show in the summary.
    explicit SampleMovePass(int first_form = 0, int second_form = 1)
    {
        d.first_form = first_form;
        std::strcpy(d.name, "pass 1");
        std::strcpy(d.text, "from strip 3");
        d.point_a = Cp_dbl3(1, 1, 2, 3);
        d.point_b = Cp_dbl3(2, -1, -2, -3);
        std::strcpy(d.second_text, "second");
        d.second_form = second_form;
        d.values[0] = 0.5, d.values[1] = 1.5, d.values[2] = -2.5;
        d.integer = 77;
        for (int i = 0; i < 4; ++i) d.more_values[i] = i * 0.25;
        d.point_c = Cp_dbl3(3, 10, 20, 30);
        d.point_d = Cp_dbl3(4, 40, 50, 60);
        d.count1 = 2, d.count2 = 1;
        // The record borrows arrays that live in this same object. A copy of a SampleMovePass
        // would still point into the one it was copied from, and d must not go to ReleaseMovepass.
        d.list1 = l1, d.list2 = l2, d.list3 = l3;
    }
    _move_pass_data_ d;
    Cp_dbl3 l1[2] = {{11, 1, 1, 1}, {12, 2, 2, 2}}, l2[1] = {{21, 3, 3, 3}}, l3[1] = {{31, 4, 4, 4}};
};

// Flattens a record to one string so that two records can be compared whole. Lists 2 and 3 put a 1
// or 0 in front, so a null list differs from one that is present; list 1 adds nothing when it is
// null.
std::string summary(const _move_pass_data_& d)
{
    Summary s;
    s << d.first_form;
    s.text(d.name, 32).text(d.text, 256).point(d.point_a).point(d.point_b).text(d.second_text, 256);
    s << d.second_form << d.values[0] << d.values[1] << d.values[2] << d.integer;
    for (double v : d.more_values) s << v;
    s.point(d.point_c).point(d.point_d) << d.count1 << d.count2;
    for (int i = 0; d.list1 && i < d.count1; ++i) s.point(d.list1[i]);
    for (const Cp_dbl3* list : {d.list2, d.list3}) {
        s << (list ? 1 : 0);
        for (int i = 0; list && i < d.count2; ++i) s.point(list[i]);
    }
    return s.str();
}

// Builds the bytes by hand, without the writer, so that the writer can be checked against them.
// first_form picks name and text (0), points a and b (1), the second text (2) or nothing.
// second_form picks point c with lists 1 and 2 (0), all three lists (1), point d with lists 1 and
// 3 (2), or no counts and lists at all.
TaggedEncoder encode_move_pass(bool big, int first_form, int second_form)
{
    const SampleMovePass sample(first_form, second_form);
    const _move_pass_data_& d = sample.d;
    TaggedEncoder e(big);
    auto p3 = [&](int32_t tag, const Cp_dbl3& p) { e.i32(tag).pnt3(p.id, p.x, p.y, p.z); };
    e.header(2018).i32(18014).i32(first_form);
    if (first_form == 0)
        e.i32(18002).raw(padded(d.name, 32).data(), 32).i32(18003).raw(padded(d.text, 256).data(), 256);
    if (first_form == 1) p3(18015, d.point_a), p3(18016, d.point_b);
    if (first_form == 2) e.i32(18017).raw(padded(d.second_text, 256).data(), 256);
    e.i32(18004).i32(second_form).i32(18005).f64(d.values[0]).i32(18006).f64(d.values[1]).i32(18008).f64(d.values[2]);
    e.i32(18009).i32(d.integer);
    for (int i = 0; i < 4; ++i) e.i32(18010 + i).f64(d.more_values[i]);
    if (second_form == 0) p3(18030, d.point_c);
    if (second_form == 2) p3(18031, d.point_d);
    if (second_form >= 0 && second_form <= 2) {
        // Both counts go before the lists they size: 18032 holds 2 for list 1, and 18033 holds 1,
        // shared by lists 2 and 3. The literal points below repeat sample.l2 and sample.l3, so a
        // change to the sample needs the same change here.
        e.i32(18032).i32(2).i32(18033).i32(1).i32(18035);
        for (const Cp_dbl3& p : sample.l1) e.pnt3(p.id, p.x, p.y, p.z);
        if (second_form != 2) e.i32(18036).pnt3(21, 3, 3, 3);
        if (second_form != 0) e.i32(18037).pnt3(31, 4, 4, 4);
    }
    return e.i32(9999);
}

// Bundles the encoder, writer and reader of one pair of forms with the summary a correct read must
// give. The expected record starts cleared and takes only the fields those forms carry: for 1/1
// the name stays empty, though the full sample has one.
Kind move_pass_kind(const char* name, int first_form, int second_form)
{
    // What a reader that starts from a cleared record holds after reading the file.
    _move_pass_data_ expected = _move_pass_data_{};
    SampleMovePass full(first_form, second_form);
    expected.first_form = first_form, expected.second_form = second_form;
    if (first_form == 0) std::strcpy(expected.name, full.d.name), std::strcpy(expected.text, full.d.text);
    if (first_form == 1) expected.point_a = full.d.point_a, expected.point_b = full.d.point_b;
    if (first_form == 2) std::strcpy(expected.second_text, full.d.second_text);
    std::copy(full.d.values, full.d.values + 3, expected.values);
    std::copy(full.d.more_values, full.d.more_values + 4, expected.more_values);
    expected.integer = full.d.integer;
    if (second_form == 0) expected.point_c = full.d.point_c;
    if (second_form == 2) expected.point_d = full.d.point_d;
    const bool lists = second_form >= 0 && second_form <= 2;
    if (lists) {
        // These pointers lead into the local sample. That works because summary(expected) turns
        // them into text before this function returns; the lambdas must not use them.
        expected.count1 = 2, expected.count2 = 1, expected.list1 = full.l1;
        expected.list2 = second_form != 2 ? full.l2 : nullptr;
        expected.list3 = second_form != 0 ? full.l3 : nullptr;
    }
    // The forms are captured by value, since the lambdas run after this function has returned.
    return {name, [=](bool big) { return encode_move_pass(big, first_form, second_form); },
            [=](const char* path) {
                SampleMovePass s(first_form, second_form);
                return WriteMovepass(path, &s.d);
            },
            [](const char* path, std::string* s) {
                _move_pass_data_ d;
                int rc = ReadMovepass(path, &d);
                *s = summary(d);
                // The summary has to be taken first, because the lists are gone after the release.
                // The release runs after a failed read too, so a reader must leave the record fit
                // for it at any point.
                ReleaseMovepass(&d);
                return rc;
            },
            summary(expected)};
}

// ---- image move parameters ----

C_move_image sample_move_image()
{
    C_move_image m;
    std::strcpy(m.name, "image 0102");
    m.first = 1, m.second = -2, m.third = 3, m.fourth = 4;
    return m;
}

// The third value is stored under 19007, after the fourth under 19004, so the file order differs
// from the member order. 55 under 19005 is the extra value, passed beside the object. The header
// ends with 19006 and has no 9999.
TaggedEncoder encode_move_image(bool big)
{
    const C_move_image m = sample_move_image();
    TaggedEncoder e(big);
    e.header(2019).i32(19001).raw(padded(m.name, 32).data(), 32).i32(19002).i32(m.first).i32(19003).i32(m.second);
    return e.i32(19004).i32(m.fourth).i32(19007).i32(m.third).i32(19005).i32(55).i32(19006);
}

// Where the header ends, counted in bytes: 5 for the file header, 36 for the name's tag and 32
// characters, 8 for each of the five integers with its tag, and 4 for the bare 19006, 85 in all.
constexpr int kImageMoveOffset = 5 + 36 + 5 * 8 + 4;

// write_params and read_params return that offset on success, where the other kinds return 1. Both
// lambdas turn 85 into 1 for the shared checks and pass any other result through, so a wrong
// offset counts as a failure.
Kind move_image_kind()
{
    const C_move_image m = sample_move_image();
    Kind k{"image move parameters", encode_move_image,
           [](const char* path) {
               const C_move_image s = sample_move_image();
               // Must equal the 55 in encode_move_image and in the expected summary.
               int extra = 55;
               int rc = s.write_params(path, &extra);
               return rc == kImageMoveOffset ? 1 : rc;
           },
           [](const char* path, std::string* s) {
               C_move_image r;
               int extra = 0;
               int rc = r.read_params(path, &extra);
               *s = (Summary().text(r.name, 256) << r.first << r.second << r.third << r.fourth << extra).str();
               return rc == kImageMoveOffset ? 1 : rc;
           },
           (Summary().text(m.name, 256) << m.first << m.second << m.third << m.fourth << 55).str()};
    // A full disk is expected to give -1 here, so the code that Kind starts with is replaced.
    k.full_disk_code = -1;
    return k;
}

// ---- image tag file ----

const Cp_int2 kFirstPair[2] = {{1, 10, 20}, {2, -30, 40}};
// A negative id, zeros and coordinates at the edge of 32 bits, to catch a lost sign or a narrower
// type.
const Cp_int2 kSecondPair[2] = {{3, 0, 0}, {-4, 2147483647, -2147483647}};

// One tag, 29001, stands before all four points; the points have no tags of their own, so only
// their order tells the first pair from the second.
TaggedEncoder encode_image_tags(bool big)
{
    TaggedEncoder e(big);
    e.header(2079).i32(29001);
    for (const Cp_int2* pair : {kFirstPair, kSecondPair})
        for (int i = 0; i < 2; ++i) e.pnt_int2(pair[i].id, pair[i].x, pair[i].y);
    return e.i32(9999);
}

Kind image_tags_kind()
{
    return {"image tags", encode_image_tags,
            [](const char* path) { return pp_write_image_tag_file(path, kFirstPair, kSecondPair); },
            [](const char* path, std::string* s) {
                Cp_int2 a[2], b[2];
                int rc = pp_read_image_tag_file(path, a, b);
                *s = Summary().point(a[0]).point(a[1]).point(b[0]).point(b[1]).str();
                return rc;
            },
            Summary().point(kFirstPair[0]).point(kFirstPair[1]).point(kSecondPair[0]).point(kSecondPair[1]).str()};
}

// ---- coordinate pairs ----

_orvane_xybl_point_ sample_xybl(int id)
{
    _orvane_xybl_point_ r;
    r.direction = id % 2, r.zone = 9, r.input_form = 1, r.fourth = -4, r.fifth = 5 + id;
    std::strcpy(r.text, "Tokyo tower");
    r.point = Cp_dbl3(id, -35000.123, 12000.5, 33.25);
    // The same angles as the degrees, minutes and seconds below, in seconds: 35 * 3600 + 42 * 60 +
    // 12 = 128532, and 139 * 3600 + 46 * 60 + 26.5 = 503186.5. The id is added to both forms of
    // the latitude, which keeps them equal.
    r.lat_seconds = 128532.0 + id, r.lon_seconds = 503186.5;
    r.latitude = Cp_dms(35, 42, 12.0 + id);
    r.longitude = Cp_dms(139, 46, 26.5);
    return r;
}

std::string summary(const _orvane_xybl_point_& r)
{
    Summary s;
    s << r.direction << r.zone << r.input_form << r.fourth << r.fifth;
    s.text(r.text, 256).point(r.point) << r.lat_seconds << r.lon_seconds;
    s << r.latitude.degrees << r.latitude.minutes << r.latitude.seconds;
    return (s << r.longitude.degrees << r.longitude.minutes << r.longitude.seconds).str();
}

// Trusts count to match items, so a reader that fails halfway must still leave the two in
// agreement.
std::string summary(const _orvane_xybl_points_& l)
{
    std::string s = std::to_string(l.count) + " ";
    for (int i = 0; i < l.count; ++i) s += summary(l.items[i]);
    return s;
}

// One record with its own closing 9999. Without with_fifth, tag 30116 is left out, which gives a
// file where the reader has to supply the fifth value itself.
void encode_xybl(TaggedEncoder& e, const _orvane_xybl_point_& r, bool with_fifth = true)
{
    e.i32(30100).i32(r.direction).i32(30101).i32(r.zone).i32(30102).raw(padded(r.text, 256).data(), 256);
    e.i32(30103).pnt3(r.point.id, r.point.x, r.point.y, r.point.z).i32(30106).i32(r.input_form);
    e.i32(30107).f64(r.lat_seconds).i32(30108).f64(r.lon_seconds);
    e.i32(30109).i32(r.latitude.degrees).i32(30110).i32(r.latitude.minutes).i32(30111).f64(r.latitude.seconds);
    e.i32(30112).i32(r.longitude.degrees).i32(30113).i32(r.longitude.minutes).i32(30114).f64(r.longitude.seconds);
    e.i32(30115).i32(r.fourth);
    if (with_fifth) e.i32(30116).i32(r.fifth);
    e.i32(9999);
}

// Records follow 30002 back to back, so the file ends with two 9999 in a row: the last record's
// and the list's.
TaggedEncoder encode_xybls(bool big, const std::vector<_orvane_xybl_point_>& v)
{
    TaggedEncoder e(big);
    e.header(2080).i32(30001).i32(static_cast<int32_t>(v.size())).i32(30002);
    for (const auto& r : v) encode_xybl(e, r);
    return e.i32(9999);
}

Kind xybl_kind()
{
    std::vector<_orvane_xybl_point_> v = {sample_xybl(1), sample_xybl(2)};
    // The list only borrows the vector's memory. It must not reach pp_release_xybls, which would
    // delete[] what the vector owns; the same holds for the writer's list below.
    _orvane_xybl_points_ expected{2, v.data()};
    return {"coordinate pairs",
            [](bool big) {
                return encode_xybls(big, {sample_xybl(1), sample_xybl(2)});
            },
            [](const char* path) {
                std::vector<_orvane_xybl_point_> w = {sample_xybl(1), sample_xybl(2)};
                _orvane_xybl_points_ list{2, w.data()};
                return pp_write_xybls(path, &list);
            },
            [](const char* path, std::string* s) {
                _orvane_xybl_points_ list;
                int rc = pp_read_alloc_xybls(path, &list);
                *s = summary(list);
                pp_release_xybls(&list);
                return rc;
            },
            summary(expected)};
}

// The first three move-pass kinds take each form from 0 to 2 once. Forms 7 and 5 are outside both
// ranges and check a file with no form-dependent fields and no lists.
std::vector<Kind> all_kinds()
{
    return {move_pass_kind("move-pass 0/0", 0, 0),
            move_pass_kind("move-pass 1/1", 1, 1),
            move_pass_kind("move-pass 2/2", 2, 2),
            move_pass_kind("move-pass of other forms", 7, 5),
            move_image_kind(),
            image_tags_kind(),
            xybl_kind()};
}

class TransferFiles : public testing::Test {
protected:
    // Returns the path so that it can go straight into a read call. The default name is shared, so
    // a file that must outlast the next save needs a name of its own, as d.xyb has below.
    std::string save(const TaggedEncoder& e, const char* name = "x.bin") const
    {
        return zeltest::save_encoded(e, dir_.file(name));
    }
    zel_test::TempDir dir_{"transfer"};
};

TEST_F(TransferFiles, WritersGiveTheEncodersBytesAndBothOrdersReadBack)
{
    zeltest::expect_writers_and_readers(all_kinds(), dir_);
}

TEST_F(TransferFiles, TruncatedAtAnyByteFails) { zeltest::expect_cuts_fail(all_kinds(), dir_); }

TEST_F(TransferFiles, AFullDiskFailsTheWriterAndKeepsTheOldFile)
{
    zeltest::expect_full_disk_keeps_old_file(all_kinds(), dir_);
}

TEST_F(TransferFiles, MovePassFormsAndLists)
{
    // Form 2 carries no list 2: the record's own list 2 stays.
    Cp_dbl3 mine[1] = {{99, 9, 9, 9}};
    _move_pass_data_ d;
    d.list2 = mine;
    ASSERT_EQ(ReadMovepass(save(encode_move_pass(false, 0, 2)).c_str(), &d), 1);
    EXPECT_EQ(d.list2, mine);
    EXPECT_EQ(d.list3[0].id, 31);
    // The caller's array is on the stack, so it is taken off the record before the release, which
    // may only see lists that the reader allocated.
    d.list2 = nullptr;
    ReleaseMovepass(&d);
    // A list the file carries replaces the caller's pointer, which stays the caller's to free.
    _move_pass_data_ given;
    given.list1 = mine;
    ASSERT_EQ(ReadMovepass(save(encode_move_pass(false, 0, 0)).c_str(), &given), 1);
    EXPECT_NE(given.list1, mine);
    // Id 12 is the second point of the sample's list 1, so the whole list came from the file.
    EXPECT_EQ(given.list1[1].id, 12);
    ReleaseMovepass(&given);

    // Three breaches of the count rule, each expected to give 48: list 1 ahead of its count, the
    // count 18033 repeated after list 2 has used it, and a count of 1000 with no points behind it.
    TaggedEncoder before(false);
    before.header(2018).i32(18035).i32(18032).i32(0).i32(9999);
    TaggedEncoder after(false);
    after.header(2018).i32(18033).i32(0).i32(18036).i32(18033).i32(0).i32(9999);
    TaggedEncoder beyond(false);
    beyond.header(2018).i32(18032).i32(1000).i32(18035).i32(9999);
    for (const TaggedEncoder& e : {before, after, beyond}) {
        _move_pass_data_ m;
        EXPECT_EQ(ReadMovepass(save(e).c_str(), &m), 48);
        ReleaseMovepass(&m);
    }
    // Form 1 carries list 3 and count2 is 1, so a null list 3 leaves the writer nothing to store
    // and it has to refuse.
    SampleMovePass missing(0, 1);
    missing.d.list3 = nullptr;
    EXPECT_EQ(WriteMovepass(dir_.file("m.mvp").c_str(), &missing.d), 48);
}

TEST_F(TransferFiles, ImageMoveParameters)
{
    // A header with few fields: 19003, 19004, 19005 and 19007 are absent, and 4242 is a tag the
    // reader does not know. The bytes after 19006 are image data and must not be read as tags.
    TaggedEncoder old(false);
    old.header(2019).i32(19001).raw(std::string(32, 'n').data(), 32).i32(19002).i32(5).i32(4242).i32(19006);
    old.raw("DATA", 4);
    C_move_image m = sample_move_image();
    // Fills the array to its last byte, so the name below compares equal only if the reader ends
    // the string itself.
    std::memset(m.name, 'x', sizeof m.name);
    int extra = 7;
    // 57 bytes: header, name, the one integer, the unknown tag passed over by its own 4 bytes, and
    // 19006. The offset points at DATA.
    EXPECT_EQ(m.read_params(save(old).c_str(), &extra), 5 + 36 + 8 + 4 + 4);
    EXPECT_EQ(m.third, 0) << "no 19007";
    EXPECT_EQ(std::string(m.name), std::string(32, 'n')) << "the name cut to its 32 bytes";
    // Without 19005 the caller's extra keeps its value, unlike the third value, which is reset to
    // 0.
    EXPECT_EQ(extra, 7);

    // Headers that cannot be used: 9999 arrives before 19006 (-1), the file does not exist (-1),
    // the id belongs to move-pass data (44), and the id stands alone without the full five-byte
    // header (40).
    TaggedEncoder ended(false);
    ended.header(2019).i32(19002).i32(5).i32(9999);
    EXPECT_EQ(m.read_params(save(ended).c_str(), &extra), -1);
    EXPECT_EQ(m.read_params(dir_.file("none").c_str(), &extra), -1);
    EXPECT_EQ(m.read_params(save(TaggedEncoder(false).header(2018).i32(9999)).c_str(), &extra), 44);
    EXPECT_EQ(m.read_params(save(TaggedEncoder(false).i32(2019)).c_str(), &extra), 40);

    // 200 characters do not fit the 32-byte field. The writer cuts them, so the offset stays 85
    // and the name comes back as 32 letters.
    C_move_image long_name = sample_move_image();
    std::memset(long_name.name, 'L', 200);
    ASSERT_EQ(long_name.write_params(dir_.file("l.mov").c_str(), nullptr), kImageMoveOffset);
    C_move_image back;
    ASSERT_EQ(back.read_params(dir_.file("l.mov").c_str(), &extra), kImageMoveOffset);
    EXPECT_EQ(std::string(back.name), std::string(32, 'L'));
    EXPECT_EQ(extra, 0) << "no extra given: 0 stored";
}

TEST_F(TransferFiles, ImageTagsRefuseOtherTags)
{
    TaggedEncoder other(false);
    other.header(2079).i32(29002).i32(9999);
    Cp_int2 a[2], b[2];
    EXPECT_EQ(pp_read_image_tag_file(save(other).c_str(), a, b), 47);
}

TEST_F(TransferFiles, CoordinatePairsById)
{
    TaggedEncoder without_fifth(false);
    without_fifth.header(2080).i32(30001).i32(1).i32(30002);
    encode_xybl(without_fifth, sample_xybl(3), false);
    without_fifth.i32(9999);
    _orvane_xybl_points_ list;
    ASSERT_EQ(pp_read_alloc_xybls(save(without_fifth).c_str(), &list), 1);
    // The value a record gets when its file has no 30116.
    EXPECT_EQ(list.items[0].fifth, 1);
    pp_release_xybls(&list);

    // Tag 31000 is unknown inside a record. The list reader reports 40 for any record it cannot
    // read, not the 47 of an unknown tag.
    TaggedEncoder bad_record(false);
    bad_record.header(2080).i32(30001).i32(1).i32(30002).i32(31000).i32(9999).i32(9999);
    EXPECT_EQ(pp_read_alloc_xybls(save(bad_record).c_str(), &list), 40);
    pp_release_xybls(&list);
    TaggedEncoder empty(false);
    empty.header(2080).i32(30001).i32(0).i32(30002).i32(9999);
    ASSERT_EQ(pp_read_alloc_xybls(save(empty).c_str(), &list), 1);
    EXPECT_EQ(list.count, 0);

    const std::string path = dir_.file("p.xyb");
    _orvane_xybl_point_ r = sample_xybl(5);
    ASSERT_EQ(pp_write_replace_xybl(path.c_str(), &r), 1) << "a path that does not exist";
    // The new file must equal the encoder's list of one record, byte for byte, in the order the
    // encoder uses for big = false.
    EXPECT_EQ(zel_test::slurp(path), [] {
        auto b = encode_xybls(false, {sample_xybl(5)}).bytes();
        return std::string(b.begin(), b.end());
    }());
    // Id 6 is new and is appended; id 5 is then replaced where it stands. The list therefore ends
    // with two records, and the changed zone 12 is in the first.
    _orvane_xybl_point_ s = sample_xybl(6);
    ASSERT_EQ(pp_write_replace_xybl(path.c_str(), &s), 1);
    _orvane_xybl_point_ replaced = sample_xybl(5);
    replaced.zone = 12;
    ASSERT_EQ(pp_write_replace_xybl(path.c_str(), &replaced), 1);
    ASSERT_EQ(pp_read_alloc_xybls(path.c_str(), &list), 1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0].zone, 12);
    pp_release_xybls(&list);
    _orvane_xybl_point_ found;
    EXPECT_EQ(pp_read_xybl_with_id(path.c_str(), 6, &found), 1);
    EXPECT_EQ(summary(found), summary(s));
    // 2 means the file was read but has no such id, which callers can tell from a read failure.
    EXPECT_EQ(pp_read_xybl_with_id(path.c_str(), 7, &found), 2);

    // A damaged list is returned and left alone.
    const std::string damaged = save(bad_record, "d.xyb");
    const std::string before = zel_test::slurp(damaged);
    EXPECT_EQ(pp_write_replace_xybl(damaged.c_str(), &r), 40);
    EXPECT_EQ(zel_test::slurp(damaged), before);

    // One record from an open stream, which stays open.
    TaggedEncoder one(false);
    encode_xybl(one, sample_xybl(8));
    FILE* f = std::fopen(save(one, "one.bin").c_str(), "rb");
    _orvane_xybl_point_ read;
    // 16 is the order code for bytes made with big = false. The stream holds a bare record, with
    // no file header in front.
    ASSERT_EQ(pp_read_xybl(f, &read, 16), 1);
    EXPECT_EQ(summary(read), summary(sample_xybl(8)));
    // The reader closes the stream only on failure, so after a success the close is still the
    // caller's.
    EXPECT_EQ(std::fclose(f), 0);
}

}  // namespace
