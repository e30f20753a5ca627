/*
 * Checks the tagged file reader and writer against byte sequences that TaggedEncoder builds
 * without using the writer, so a mistake made alike in reading and writing still shows. The
 * helpers form a path: sample() fills a record, encode() turns it into the expected bytes,
 * read_bytes() feeds bytes from memory to the reader, and expect_same() compares records. Other
 * tests craft broken or unusual files by hand and check the exact return code. The later tests go
 * below the specimen functions to TaggedFile itself and to the format-driven read and write
 * functions. Tests share no state, since the fixture gives each its own temporary directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "projectfiles/tagged_file_io.h"
#include "projectfiles/tagged_specimen.h"
#include "projectfiles/tagged_test_encoder.h"
#include "test_files.h"

using internal::TaggedFile;
using zeltest::TaggedEncoder;
namespace sp = internal::specimen;

namespace {

// The values are chosen to expose slips in encoding: 0x01020304 has four different bytes, so a
// wrong byte order changes it, and several numbers are negative, so a lost sign shows. The name
// mixes multi-byte characters with ASCII, which exercises bytes above 0x7F. count must match
// points.size(), and fixed_count says how many entries of fixed are in use.
sp::Record sample()
{
    sp::Record r;
    r.s = -300;
    r.i = 0x01020304;
    r.f = 3.75f;
    r.d = -6.02e23;
    r.p_int2 = Cp_int2(9, -8, 7);
    r.p_dbl2 = Cp_dbl2(5, 1.5, -2.5);
    r.p_dbl3 = Cp_dbl3(6, 1e-9, 2e9, -3.0);
    // memcpy rather than strcpy, because the sixteen characters fill the field and a terminator
    // would land beyond it.
    std::memcpy(r.text, "0123456789abcdef", 16);  // full, no NUL
    std::strcpy(r.name, "カメラ cam");
    r.points = {Cp_dbl3(1, 10, 20, 30), Cp_dbl3(2, -10, -20, -30), Cp_dbl3(3, 0.5, 0.25, 0.125)};
    r.count = 3;
    r.fixed_count = 2;
    r.fixed[0] = Cp_dbl2(11, 1, 2);
    r.fixed[1] = Cp_dbl2(12, 3, 4);
    return r;
}

// The same file, from the format alone.
TaggedEncoder encode(const sp::Record& r, bool big)
{
    // The order of records here has to follow the writer's order, since one test compares the two
    // byte for byte. Both counts go before the arrays they size, because the reader needs a count
    // before it meets the array.
    TaggedEncoder e(big);
    e.header(sp::kFileId);
    e.i32(sp::kShort).i16(r.s).i32(sp::kInt).i32(r.i).i32(sp::kFloat).f32(r.f).i32(sp::kDouble).f64(r.d);
    e.i32(sp::kInt2).pnt_int2(r.p_int2.id, r.p_int2.x, r.p_int2.y);
    e.i32(sp::kPnt2).pnt2(r.p_dbl2.id, r.p_dbl2.x, r.p_dbl2.y);
    e.i32(sp::kPnt3).pnt3(r.p_dbl3.id, r.p_dbl3.x, r.p_dbl3.y, r.p_dbl3.z);
    e.i32(sp::kText).raw(r.text, 16);
    e.i32(sp::kName).name(r.name, 32, internal::kNameOffset);
    e.i32(sp::kCount).i32(static_cast<int32_t>(r.points.size())).i32(sp::kPoints);
    for (const Cp_dbl3& p : r.points) e.pnt3(p.id, p.x, p.y, p.z);
    e.i32(sp::kFixedCount).i32(r.fixed_count).i32(sp::kFixed);
    for (int k = 0; k < r.fixed_count; ++k) e.pnt2(r.fixed[k].id, r.fixed[k].x, r.fixed[k].y);
    e.i32(9999);
    return e;
}

// The ASSERT lines stop this helper before the loops index past a shorter array, but they return
// only from here, so the calling test carries on. text and name are compared over their full
// width, so bytes after a terminator count too.
void expect_same(const sp::Record& a, const sp::Record& b)
{
    EXPECT_EQ(a.s, b.s);
    EXPECT_EQ(a.i, b.i);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.p_int2.id, b.p_int2.id);
    EXPECT_EQ(a.p_int2.y, b.p_int2.y);
    EXPECT_EQ(a.p_dbl2.id, b.p_dbl2.id);
    EXPECT_EQ(a.p_dbl2.y, b.p_dbl2.y);
    EXPECT_EQ(a.p_dbl3.id, b.p_dbl3.id);
    EXPECT_EQ(a.p_dbl3.z, b.p_dbl3.z);
    EXPECT_EQ(std::memcmp(a.text, b.text, 16), 0);
    EXPECT_EQ(std::memcmp(a.name, b.name, 32), 0);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t k = 0; k < a.points.size(); ++k) {
        EXPECT_EQ(a.points[k].id, b.points[k].id);
        EXPECT_EQ(a.points[k].x, b.points[k].x);
        EXPECT_EQ(a.points[k].z, b.points[k].z);
    }
    ASSERT_EQ(a.fixed_count, b.fixed_count);
    for (int k = 0; k < a.fixed_count; ++k) {
        EXPECT_EQ(a.fixed[k].id, b.fixed[k].id);
        EXPECT_EQ(a.fixed[k].y, b.fixed[k].y);
    }
}

std::vector<unsigned char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the reader's own code, or -1 if the memory stream cannot be opened, which no test
// expects. bytes is a copy because fmemopen takes a non-const buffer. length cuts the file short,
// and the default SIZE_MAX is clamped to the whole of it.
int read_bytes(std::vector<unsigned char> bytes, sp::Record& r, size_t length = SIZE_MAX)
{
    FILE* f = fmemopen(bytes.data(), std::min(length, bytes.size()), "rb");
    if (!f) return -1;
    int rc = sp::read_stream(f, r);
    std::fclose(f);
    return rc;
}

// GoogleTest builds a new fixture for each test, so dir starts fresh; the check for leftover
// temporary files relies on this when it counts directory entries.
class TaggedFileTest : public ::testing::Test {
protected:
    zel_test::TempDir dir;
};

TEST_F(TaggedFileTest, WrittenFileIsTheLittleEndianEncodingAndReadsBack)
{
    std::string path = dir.file("specimen.bin");
    sp::Record r = sample();
    ASSERT_EQ(sp::write_file(path.c_str(), r), 1);
    EXPECT_EQ(file_bytes(path), encode(r, false).bytes());
    sp::Record back;
    ASSERT_EQ(sp::read_file(path.c_str(), back), 1);
    expect_same(back, r);
}

TEST_F(TaggedFileTest, BigEndianTwinReadsTheSame)
{
    sp::Record r = sample(), back;
    ASSERT_EQ(read_bytes(encode(r, true).bytes(), back), 1);
    expect_same(back, r);
}

TEST_F(TaggedFileTest, TruncatedAtEveryByteFailsInBothOrders)
{
    for (bool big : {false, true}) {
        std::vector<unsigned char> bytes = encode(sample(), big).bytes();
        // Stops one short of the full size, as the complete file is valid. Two codes are accepted
        // because the cut decides which check trips: 40 when the data runs out, 48 when a count
        // asks for more than the remaining bytes can hold.
        for (size_t len = 0; len < bytes.size(); ++len) {
            sp::Record r;
            int rc = read_bytes(bytes, r, len);
            EXPECT_TRUE(rc == 40 || rc == 48)
                << "length " << len << " of " << bytes.size() << (big ? " M" : " I") << " gave " << rc;
        }
    }
}

TEST_F(TaggedFileTest, RecordsInAnyOrderLaterOnesWinNothingReadAfterTheEnd)
{
    TaggedEncoder e(false);
    // The int record appears twice, so 3 must replace 1. The int 99 and the garbage come after end
    // tag 9999; reading on would change r.i or fail.
    e.header(sp::kFileId).i32(sp::kInt).i32(1).i32(sp::kDouble).f64(2.5).i32(sp::kInt).i32(3).i32(9999);
    e.i32(sp::kInt).i32(99).raw("garbage", 7);
    sp::Record r;
    ASSERT_EQ(read_bytes(e.bytes(), r), 1);
    EXPECT_EQ(r.i, 3);
    EXPECT_EQ(r.d, 2.5);
}

TEST_F(TaggedFileTest, RefusalsBeforeAndDuringTheRecords)
{
    struct Case {
        const char* what;
        TaggedEncoder file;
        int rc;
    };
    auto start = [](bool big = false) {
        TaggedEncoder e(big);
        e.header(sp::kFileId);
        return e;
    };
    // Most cases differ from a good file in one respect, so each code has one cause. In the last,
    // the three doubles lengthen the file after the count, so a count of 3 passes the size check;
    // the data then ends at the third point, giving 40 instead of 48.
    Case cases[] = {
        {"another kind of file", TaggedEncoder(false).header(2004).i32(sp::kInt).i32(5).i32(9999), 44},
        {"unknown marker", TaggedEncoder(false).header(sp::kFileId, 'X').i32(9999), 40},
        {"unknown tag, good records after", start().i32(sp::kInt).i32(5).i32(777).i32(sp::kInt).i32(6).i32(9999), 47},
        {"no end tag", start().i32(sp::kInt).i32(5), 40},
        {"no end tag, big-endian", start(true).i32(sp::kInt).i32(5), 40},
        {"negative count", start().i32(sp::kCount).i32(-1).i32(9999), 48},
        {"count beyond the file", start().i32(sp::kCount).i32(INT32_MAX).i32(sp::kPoints).i32(9999), 48},
        {"count beyond the file, big-endian",
         start(true).i32(sp::kCount).i32(2).i32(sp::kPoints).pnt3(1, 2, 3, 4).i32(9999), 48},
        {"fixed count above the field",
         start().i32(sp::kFixedCount).i32(sp::kMaxFixed + 1).raw(std::string(2000, 'x').data(), 2000), 48},
        {"array shorter than its count",
         start()
             .i32(sp::kFixedCount)
             .i32(3)
             .i32(sp::kDouble)
             .f64(1)
             .i32(sp::kDouble)
             .f64(2)
             .i32(sp::kDouble)
             .f64(3)
             .i32(sp::kFixed)
             .pnt2(1, 2, 3)
             .pnt2(1, 2, 3),
         40},
    };
    for (Case& c : cases) {
        sp::Record r;
        // A value that none of the files contains. The file of another kind holds an int record of
        // 5, so finding -7 afterwards proves its records were not read.
        r.i = -7;
        EXPECT_EQ(read_bytes(c.file.bytes(), r), c.rc) << c.what;
        if (c.rc == 44) {
            EXPECT_EQ(r.i, -7) << "nothing read from a file of another kind";
        }
    }
    sp::Record r;
    EXPECT_EQ(sp::read_file(dir.file("missing").c_str(), r), 42);
}

TEST_F(TaggedFileTest, AnArrayBeforeItsCountUsesTheCountHeldBefore)
{
    // No count record yet: the array record holds nothing and the next tag follows at once.
    TaggedEncoder e(false);
    e.header(sp::kFileId).i32(sp::kFixed).i32(sp::kInt).i32(4).i32(9999);
    // Depends on a new Record starting with a fixed_count of zero.
    sp::Record r;
    ASSERT_EQ(read_bytes(e.bytes(), r), 1);
    EXPECT_EQ(r.i, 4);
}

TEST_F(TaggedFileTest, FixedFieldsAreNeverOverrun)
{
    // A count from elsewhere (an earlier record, a caller) larger than the field it fills.
    std::vector<unsigned char> bytes = TaggedEncoder(false).pnt2(1, 2, 3).pnt2(4, 5, 6).pnt2(7, 8, 9).bytes();
    // guard sits right behind the two-element field. A third point read into field would land on
    // it and turn its id from 99 into 7.
    struct {
        Cp_dbl2 field[2];
        Cp_dbl2 guard{99, 99, 99};
    } r;
    FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
    // Owned streams are closed by reader and writer, so there is no fclose here. bytes is declared
    // earlier and therefore outlives the reader that uses its memory.
    TaggedFile reader(in, internal::ByteOrder::little, TaggedFile::Ownership::owned);
    EXPECT_FALSE(reader.read_array(r.field, 3));
    EXPECT_EQ(reader.status(), ZEL_MALFORMED);
    EXPECT_EQ(r.guard.id, 99);

    FILE* out = std::tmpfile();
    TaggedFile writer(out, internal::ByteOrder::little, TaggedFile::Ownership::owned);
    EXPECT_FALSE(writer.write_array(r.field, 3));
    EXPECT_EQ(writer.status(), ZEL_WRITE_FAILED);
    EXPECT_FALSE(writer.write(int32_t{1})) << "a failed file stays failed";
    // The stream is still open after the failure, and position 0 shows that the refused array was
    // rejected before its first elements went out.
    EXPECT_EQ(std::ftell(out), 0);
}

TEST_F(TaggedFileTest, AFailedWriteLeavesTheOldFileIntact)
{
    std::string path = dir.file("old.bin");
    sp::Record r = sample();
    ASSERT_EQ(sp::write_file(path.c_str(), r), 1);
    // 0640 differs from the 0644 that a common umask gives a new file, so finding it again after
    // the replacement below is no accident.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::vector<unsigned char> before = file_bytes(path);
    // The callback's own error code must come back unchanged, even though a record was already
    // written by then.
    int rc = internal::write_tagged_file(path.c_str(), {sp::kFileId}, [](TaggedFile& f) {
        f.record(sp::kInt, 5);
        return ZEL_NO_MEMORY;  // the writer gives up half way
    });
    EXPECT_EQ(rc, ZEL_NO_MEMORY);
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";

    // A replacement keeps the file's permissions and writes through a symbolic link.
    std::string link = dir.file("link.bin");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    r.i = 1234;
    ASSERT_EQ(sp::write_file(link.c_str(), r), 1);
    struct stat st;
    // lstat looks at the link itself, which must not have become a regular file; the stat below
    // follows to the target, whose mode and content are then checked.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    sp::Record back;
    ASSERT_EQ(sp::read_file(path.c_str(), back), 1);
    EXPECT_EQ(back.i, 1234);

    EXPECT_EQ(sp::write_file(dir.file("no/such/dir.bin").c_str(), r), 43);
}

// Replacing the path by renaming a new file over it would leave a regular file where the character
// device was, given enough rights.
TEST_F(TaggedFileTest, ADeviceIsWrittenToNotReplaced)
{
    ASSERT_EQ(sp::write_file("/dev/null", sample()), 1);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(TaggedFileTest, ShortTagsAndAnotherEndTag)
{
    std::string path = dir.file("short.bin");
    // The third number is the tag width in bytes: the tags 31041 and 9999 are expected as 16-bit
    // values, while the 12 between them stays 32-bit.
    internal::TaggedFormat format{2090, 9999, 2};
    ASSERT_EQ(internal::write_tagged_file(path.c_str(), format, [](TaggedFile& f) { f.record(31041, int32_t{12}); }),
              1);
    EXPECT_EQ(file_bytes(path), TaggedEncoder(false).header(2090).i16(31041).i32(12).i16(9999).bytes());
    int32_t count = 0;
    // True only when the tag is known and its value was read, so an unknown tag and a failed read
    // are both reported to the reader as false.
    auto handler = [&](TaggedFile& f, int32_t tag) { return tag == 31041 && f.read(count); };
    EXPECT_EQ(internal::read_tagged_file(path.c_str(), format, handler), 1);
    EXPECT_EQ(count, 12);

    // Without a width the tags are 32-bit. Here 1999 ends the file, showing that the end tag comes
    // from the format and is not fixed at 9999.
    internal::TaggedFormat edit{2053, 1999};
    std::vector<unsigned char> bytes = TaggedEncoder(true).header(2053).i32(1000).i32(8).i32(1999).bytes();
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    int32_t value = 0;
    EXPECT_EQ(
        internal::read_tagged_stream(f, edit, [&](TaggedFile& t, int32_t tag) { return tag == 1000 && t.read(value); }),
        1);
    std::fclose(f);
    EXPECT_EQ(value, 8);
}

}  // namespace
