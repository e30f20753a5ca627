/*
 * Checks the tagged-file primitives against bytes built by TaggedEncoder, so that a writer and a
 * reader cannot agree on a shared mistake. The defaults of Values are the common sample: encode
 * turns them into bytes, read_all takes them back in the same order, and expect_same compares
 * field by field. Later tests cover names stored as integers, the five-byte header with its id and
 * byte-order marker, and the id probe on whole files. A value primitive that fails has closed its
 * stream, which decides whether a test may call fclose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/tagged_file_io.h"
#include "projectfiles/tagged_test_encoder.h"
#include "test_files.h"
#include "zelcommon/tagged_file.h"

using zeltest::TaggedEncoder;

namespace {

// One value of every primitive, chosen so that a byte swapped or a field misplaced shows.
struct Values {
    int tag = 4001;
    short short_tag = 31041;
    char text[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};  // full field, no NUL
    // Values from 0x80 up would expose a sign extension, and the zero in second place a copy that
    // stops at NUL.
    unsigned char ubytes[4] = {0xFF, 0x00, 0x80, 0x7F};
    short s = -12345;
    int i = 0x12345678;
    int32_t l = -2;
    float f = -1.5e-3f;
    double d = 1234567.890123;
    Cp_int2 p_int2{7, -100000, 2147483647};
    Cp_dbl2 p_dbl2{-1, 1.25, -2.5e10};
    Cp_dbl3 p_dbl3{3, 0.1, -0.2, 1e-300};
};

// The chain fixes the wire order that read_all and the writer test also follow, so a new field has
// to go into all three, into expect_same and into kValueCount. The result has 100 bytes: 40 for
// the scalars and byte fields, then 12, 20 and 28 for the points, each with a 4-byte id in front.
TaggedEncoder encode(const Values& v, bool big)
{
    TaggedEncoder e(big);
    e.i32(v.tag).i16(v.short_tag).raw(v.text, 8).raw(v.ubytes, 4).i16(v.s).i32(v.i).i32(v.l).f32(v.f).f64(v.d);
    e.pnt_int2(v.p_int2.id, v.p_int2.x, v.p_int2.y);
    e.pnt2(v.p_dbl2.id, v.p_dbl2.x, v.p_dbl2.y);
    e.pnt3(v.p_dbl3.id, v.p_dbl3.x, v.p_dbl3.y, v.p_dbl3.z);
    return e;
}

// Reads the values in order with the primitives; returns how many succeeded. After a failure the
// primitive has closed the stream; when all succeed the stream is closed here.
int read_all(FILE* f, int order, Values* out)
{
    int n = 0;
    // Each ++n yields at least 1 and so never breaks the chain, while a failed read stops it
    // before its own ++n. A file cut inside the third field therefore returns 2.
    bool ok = pp_read_single_int(&out->tag, order, f) && ++n && pp_read_single_short(&out->short_tag, order, f) &&
              ++n && pp_read_strs(out->text, 8, f) && ++n && pp_read_unsigned_strs(out->ubytes, 4, f) && ++n &&
              pp_read_single_short(&out->s, order, f) && ++n && pp_read_single_int(&out->i, order, f) && ++n &&
              pp_read_single_long(&out->l, order, f) && ++n && pp_read_single_flt(&out->f, order, f) && ++n &&
              pp_read_single_dbl(&out->d, order, f) && ++n && pp_read_single_int_pnt2(&out->p_int2, order, f) && ++n &&
              pp_read_single_pnt2(&out->p_dbl2, order, f) && ++n && pp_read_single_pnt3(&out->p_dbl3, order, f) && ++n;
    if (ok) std::fclose(f);
    return n;
}
// Must equal the number of reads chained in read_all. A point counts once, although it holds three
// or four numbers.
constexpr int kValueCount = 12;

// fmemopen reads the vector's storage in place, so the vector must outlive the stream and keep its
// size while the stream is open. A length below bytes.size() plays a truncated file.
FILE* open_bytes(std::vector<unsigned char>& bytes, size_t length) { return fmemopen(bytes.data(), length, "rb"); }

// Goes field by field because padding between the members may differ. Floating-point fields are
// compared exactly, since a round trip has to return the same bits, and text needs memcmp because
// no NUL ends it.
void expect_same(const Values& a, const Values& b)
{
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.short_tag, b.short_tag);
    EXPECT_EQ(std::memcmp(a.text, b.text, 8), 0);
    EXPECT_EQ(std::memcmp(a.ubytes, b.ubytes, 4), 0);
    EXPECT_EQ(a.s, b.s);
    EXPECT_EQ(a.i, b.i);
    EXPECT_EQ(a.l, b.l);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.p_int2.id, b.p_int2.id);
    EXPECT_EQ(a.p_int2.x, b.p_int2.x);
    EXPECT_EQ(a.p_int2.y, b.p_int2.y);
    EXPECT_EQ(a.p_dbl2.id, b.p_dbl2.id);
    EXPECT_EQ(a.p_dbl2.x, b.p_dbl2.x);
    EXPECT_EQ(a.p_dbl2.y, b.p_dbl2.y);
    EXPECT_EQ(a.p_dbl3.id, b.p_dbl3.id);
    EXPECT_EQ(a.p_dbl3.x, b.p_dbl3.x);
    EXPECT_EQ(a.p_dbl3.y, b.p_dbl3.y);
    EXPECT_EQ(a.p_dbl3.z, b.p_dbl3.z);
}

TEST(TaggedPrimitives, WritersProduceTheLittleEndianEncoding)
{
    Values v;
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(pp_write_file_tag(f, v.tag));
    ASSERT_TRUE(sWriteShortTag_PC(f, v.short_tag));
    ASSERT_TRUE(pp_write_strs(v.text, 8, f));
    ASSERT_TRUE(pp_write_unsigned_strs(v.ubytes, 4, f));
    ASSERT_TRUE(pp_write_single_short(&v.s, f));
    ASSERT_TRUE(pp_write_single_int(&v.i, f));
    ASSERT_TRUE(pp_write_single_long(&v.l, f));
    ASSERT_TRUE(pp_write_single_flt(&v.f, f));
    ASSERT_TRUE(pp_write_single_dbl(&v.d, f));
    ASSERT_TRUE(pp_write_single_int2(&v.p_int2, f));
    ASSERT_TRUE(pp_write_single_pnt2(&v.p_dbl2, f));
    ASSERT_TRUE(pp_write_single_pnt3(&v.p_dbl3, f));
    // Twice the 100 bytes expected, so that surplus output would be read as well and fail the
    // comparison. The resize below cuts the vector to what fread delivered.
    std::vector<unsigned char> written(200);
    std::rewind(f);
    written.resize(std::fread(written.data(), 1, written.size(), f));
    std::fclose(f);
    EXPECT_EQ(written, encode(v, false).bytes());
}

TEST(TaggedPrimitives, ReadBackInBothByteOrders)
{
    for (bool big : {false, true}) {
        std::vector<unsigned char> bytes = encode(Values{}, big).bytes();
        Values got;
        // Wipes the default member values, which equal the expected ones. Without this a primitive
        // that stored nothing would still pass expect_same.
        std::memset(static_cast<void*>(&got), 0, sizeof got);
        EXPECT_EQ(read_all(open_bytes(bytes, bytes.size()), big ? ZEL_ORDER_BIG : ZEL_ORDER_LITTLE, &got), kValueCount);
        expect_same(got, Values{});
    }
}

TEST(TaggedPrimitives, TruncatedAtEveryByteNeverSucceeds)
{
    for (bool big : {false, true}) {
        std::vector<unsigned char> bytes = encode(Values{}, big).bytes();
        int previous = 0;
        // Stops one byte short of the full 100, where all twelve reads would succeed. Lengths 4
        // and 5 give n = 1, and length 6 completes the short and gives 2.
        for (size_t len = 0; len < bytes.size(); ++len) {
            Values got;
            int n = read_all(open_bytes(bytes, len), big ? ZEL_ORDER_BIG : ZEL_ORDER_LITTLE, &got);
            EXPECT_LT(n, kValueCount) << "length " << len << (big ? " M" : " I");
            EXPECT_GE(n, previous);  // a longer prefix never reads less
            previous = n;
        }
    }
}

TEST(TaggedPrimitives, AStringReadNeedsAllItsBytes)
{
    std::vector<unsigned char> bytes = {'a', 'b', 'c'};
    char field[8];
    std::memset(field, '#', sizeof field);
    // Only 3 of the 8 bytes exist, so the read fails and closes the stream itself. The successful
    // read below leaves its stream open and needs the fclose.
    EXPECT_FALSE(pp_read_strs(field, 8, open_bytes(bytes, bytes.size())));
    EXPECT_EQ(field[3], '#');  // nothing beyond what the file held
    char exact[3];
    FILE* f = open_bytes(bytes, bytes.size());
    EXPECT_TRUE(pp_read_strs(exact, 3, f));
    std::fclose(f);
    EXPECT_EQ(std::memcmp(exact, "abc", 3), 0);
}

TEST(TaggedPrimitives, AnUndefinedOrderCodeReadsNothing)
{
    std::vector<unsigned char> bytes = {1, 2, 3, 4};
    int value = 77;
    EXPECT_FALSE(pp_read_single_int(&value, 18, open_bytes(bytes, bytes.size())));  // the stream is closed
    EXPECT_EQ(value, 77);
}

TEST(TaggedNames, WidenAndNarrowEveryByte)
{
    char text[32];
    // The values run from 3 to 251 in steps of 8; from i = 16 on, where the value is 131, they
    // exceed 0x7F.
    for (int i = 0; i < 32; ++i) text[i] = static_cast<char>(i * 8 + 3);  // covers bytes above 0x7F
    // Nine bytes and the NUL replace text[0] to text[9]; the pattern above remains from text[10]
    // on.
    std::strcpy(text, "カメラ");                                          // UTF-8 bytes
    int32_t wide[32];
    char back[32];
    char_to_int(text, wide, 32);
    for (int i = 0; i < 32; ++i) EXPECT_NE(wide[i], static_cast<unsigned char>(text[i])) << "stored with the offset";
    pp_int_buff_char(wide, back, 32);
    EXPECT_EQ(std::memcmp(text, back, 32), 0);
    // The reader takes only the low byte of each stored integer.
    for (int32_t& w : wide) w += 256 * 7;
    // Adding 1792 changed only the higher bytes, so the same text has to come back.
    pp_int_buff_char(wide, back, 32);
    EXPECT_EQ(std::memcmp(text, back, 32), 0);
}

struct HeaderCase {
    std::vector<unsigned char> bytes;
    int expected_id;
    int result;
    int order;  // the code after the call (the caller sets 0)
};

TEST(TaggedHeader, MarkersIdsAndShortHeaders)
{
    // The 123 after the header lets the loop prove the stream position and the order code with a
    // real read.
    auto head = [](bool big, int id, char marker) { return TaggedEncoder(big).header(id, marker).i32(123).bytes(); };
    // The id 2004 is 0x07D4. Written big-endian but marked I, its bytes 00 00 07 D4 read as
    // 0xD4070000: the result is 44 for another id, with order already set to 16. An unknown marker
    // or fewer than 5 bytes gives 40 and leaves order at 0.
    HeaderCase cases[] = {
        {head(false, 2004, 'I'), 2004, 1, 16},   {head(false, 2004, 'i'), 2004, 1, 16},
        {head(true, 2004, 'M'), 2004, 1, 17},    {head(true, 2004, 'm'), 2004, 1, 17},
        {head(false, 2004, 'I'), 2005, 44, 16},  {head(false, 2004, 'X'), 2004, 40, 0},  // never guessed
        {head(true, 2004, 'I'), 2004, 44, 16},  // big-endian id read as little-endian: another id
        {{0xD4, 0x07, 0x00, 0x00}, 2004, 40, 0}, {{}, 2004, 40, 0},
    };
    for (auto& c : cases) {
        FILE* f = open_bytes(c.bytes, c.bytes.size());
        int order = 0;
        EXPECT_EQ(pp_read_file_id(f, c.expected_id, &order), c.result);
        EXPECT_EQ(order, c.order);
        if (c.result == 1) {
            EXPECT_EQ(ftell(f), 5);
            int value = 0;
            EXPECT_TRUE(pp_read_single_int(&value, order, f));
            EXPECT_EQ(value, 123);
        }
        std::fclose(f);  // pp_read_file_id never closes
    }
    // A null stream gives 2 and must not touch the caller's order; 5 is no value used elsewhere in
    // this test, so a write would show.
    int order = 5;
    EXPECT_EQ(pp_read_file_id(nullptr, ZEL_FILEID_ANY, &order), 2);
    EXPECT_EQ(order, 5);
}

TEST(TaggedHeader, WriteIdAtTheStartAndProbe)
{
    zel_test::TempDir dir;
    std::string path = dir.file("cam.cmr");
    FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    int v = 42;
    // Two values make 8 bytes, 2A 00 00 00 twice. The 5 header bytes then replace the first value
    // and the low byte of the second, which leaves three zeros.
    pp_write_single_int(&v, f);
    pp_write_single_int(&v, f);
    ASSERT_EQ(pp_write_file_id(f, ZEL_FILEID_CAMERA), 1);  // seeks to 0 first
    std::fclose(f);
    std::vector<unsigned char> expected = TaggedEncoder(false).header(2004).bytes();
    expected.insert(expected.end(), {0, 0, 0});  // the rest of the second value
    std::vector<unsigned char> got(16);
    // The requested size must be there in full: 8 of 8 bytes succeed, 9 of 8 give 40, and a
    // missing file gives 42.
    ASSERT_EQ(pp_load_plane_buffer(path.c_str(), 8, got.data()), 1);
    got.resize(8);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pp_load_plane_buffer(path.c_str(), 9, got.data()), 40);
    EXPECT_EQ(pp_load_plane_buffer(dir.file("missing").c_str(), 4, got.data()), 42);

    // The probe finds the id in either byte order. It returns -2 for an unusable header, here
    // marker Q or a cut after 4 bytes, and -1 when there is no file.
    EXPECT_EQ(pp_get_fileid(path.c_str()), 2004);
    TaggedEncoder(true).header(2050).save(dir.file("job.M"));
    EXPECT_EQ(pp_get_fileid(dir.file("job.M").c_str()), 2050);
    TaggedEncoder(false).header(2050, 'Q').save(dir.file("job.Q"));
    EXPECT_EQ(pp_get_fileid(dir.file("job.Q").c_str()), -2);
    TaggedEncoder(false).header(2050).save(dir.file("short"), 4);
    EXPECT_EQ(pp_get_fileid(dir.file("short").c_str()), -2);
    EXPECT_EQ(pp_get_fileid(dir.file("missing").c_str()), -1);
}

}  // namespace
