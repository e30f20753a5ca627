// zel ppf on every kind of the control point, matching, terrain, transfer, map and environment
// files: dump --json in both orders, rewrite (an M file comes out as its I twin) and build.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ppf_cli_testing.h"
#include "projectfiles/environment_test_file.h"

using zeltest::bytes_of;
using zeltest::q;
using zeltest::TaggedEncoder;
using zeltest::zel;

namespace {

// Given to name() with the text and its width. A name byte is stored as a 32-bit number with
// 0x2000 added, so 'K' (0x4b) becomes 0x204b and a 32-byte name takes 128 bytes in the file.
constexpr int32_t kOffset = 0x2000;

std::string zeros(size_t n) { return std::string(n, '\0'); }
// Fills a text with NUL bytes up to the fixed width of its field; a longer text would be cut. The
// result is a temporary, so the pointer in padded(...).data() is good only until the end of the
// full expression that uses it.
std::string padded(const std::string& s, size_t n)
{
    std::string p = s;
    p.resize(n, '\0');
    return p;
}

// Holds a kind as a recipe and not as bytes: the same function runs once on a little-endian and
// once on a big-endian encoder, so both files get the same values in the same order.
struct Sample {
    int32_t id;
    std::function<void(TaggedEncoder&)> records;  // after the header, up to and with the end
    size_t record_count;                          // the records --json lists, closers included
};

// The records function has to write the end tag itself, because nothing is appended after it.
TaggedEncoder encode(const Sample& s, bool big)
{
    TaggedEncoder e(big);
    e.header(s.id);
    s.records(e);
    return e;
}

// Derives three different coordinates from one number, so that swapped or sign-flipped coordinates
// change the output: x = 1.5 gives 1.5, -0.5 and 1500.
void p3(TaggedEncoder& e, int32_t id, double x) { e.pnt3(id, x, -x / 3, x * 1e3); }

std::vector<Sample> samples()
{
    return {
        {2003,
         [](TaggedEncoder& e) {
             // The tags 7001, 7003 and 7002 make the record count of 3 below; the closing 9999 is
             // the end and is not counted. The 2 in 7001 is the number of points written after
             // 7002.
             e.i32(7001).i32(2).i32(7003).raw(padded("nodes", 32).data(), 32).i32(7002);
             p3(e, 5, 1.5), p3(e, 2, -2.25);
             e.i32(9999);
         },
         3},
        {2007, [](TaggedEncoder& e) { e.i32(5002).i32(1).i32(5003).pnt2(3, 0.5, -7).i32(5004).i32(1).i32(9999); }, 3},
        {2024,
         [](TaggedEncoder& e) {
             e.i32(17001).i32(1).i32(17002).name(padded("K-1", 32).data(), 32, kOffset);
             for (double v : {1.5, 2.5, 3.5, 1.0, 1.0, 0.0}) e.f64(v);
             e.i32(9999);
         },
         2},
        {2025,
         [](TaggedEncoder& e) {
             e.i32(21001).i32(1).i32(21002).name(padded("I-1", 32).data(), 32, kOffset).f64(-0.5).f64(1e-3);
             e.i32(9999);
         },
         2},
        {2015,
         [](TaggedEncoder& e) {
             // 15002 and 15007 stand alone without a value and still count as records, which makes
             // eight.
             e.i32(15011).i32(1).i32(15012).i32(1).i32(15002).i32(15003);
             p3(e, 1, 10);
             e.i32(15004).pnt2(1, 0.5, 0.25).pnt2(2, 1.5, 1.25).i32(15005).pnt_int2(1, 2, 3).pnt_int2(4, 5, 6);
             e.i32(15006).f64(0.875).i32(15007).i32(9999);
         },
         8},
        {2012,
         [](TaggedEncoder& e) {
             e.i32(1305).i32(3).i32(1308).i32(-8).i32(1309).i32(9).i32(1310).raw(
                 padded("/j/IM1_2_photo0.tmp", 256).data(), 256);
             // The first 256 zero bytes still belong to 1310, whose record is 512 bytes long.
             e.raw(zeros(256).data(), 256).i32(1311).raw(zeros(512).data(), 512);
             for (int32_t tag : {1328, 1314, 1325}) e.i32(tag).raw(padded("/j", 256).data(), 256);
             e.i32(1326).raw(padded("job", 32).data(), 32).i32(1327).raw(padded("m1", 32).data(), 32);
             e.i32(1315).i32(1).i32(1316).i32(16).i32(1317).i32(2).i32(80).i32(60);
             int32_t v = 5;
             for (int32_t tag : {1318, 1319, 1320, 1321, 1322, 1365, 1366}) e.i32(tag).i32(v++);
             double d = 0.5;
             // Each pass multiplies by -1.5, giving -0.75, 1.125, -1.6875 and so on, so records of
             // the same layout hold different values and a mix-up of two tags shows.
             for (int32_t tag : {1329, 1363, 1364, 1332, 1333, 1334, 1335, 1336, 1337}) e.i32(tag).f64(d *= -1.5);
             e.i32(1338).i32(20).i32(1339).f64(10).i32(1340).f64(10).i32(1341).f64(6).i32(1330).i32(5).i32(1360);
             p3(e, 1, 1), p3(e, 2, 2);
             e.i32(1362).f64(1).i32(1361).pnt2(1, 1, 1).pnt2(2, 2, 2).pnt2(3, 3, 3).pnt2(4, 4, 4).i32(9999);
         },
         37},
        {2017,
         [](TaggedEncoder& e) {
             e.i32(1540).i32(1).i32(1542).i32(1).i32(1541).i32(1).i32(1502).i32(1503).i32(7).i32(1504).i32(8);
             e.i32(1505).i32(1).i32(2).i32(3).i32(1506).i32(4).i32(5).i32(6).i32(1507).i32(9).i32(1508).f64(0.5);
             // The comma operator runs from left to right, so the tag is written before its point.
             // k from 0 to 3 gives the tags 1509 to 1512.
             for (int32_t k = 0; k < 4; ++k) e.i32(1509 + k), p3(e, k, k + 0.5);
             // 1530 has no value. 1544 carries its own count: 2, then the pairs 1, -1 and 2, -2.
             e.i32(1513).f64(1.5).i32(1514).f64(-2.5).i32(1530).i32(1544).i32(2).i32(1).i32(-1).i32(2).i32(-2);
             e.i32(9999);
         },
         18},
        {2010,
         [](TaggedEncoder& e) {
             e.i32(11001).i32(2).i32(11002).i32(1).i32(0).i32(1).i32(2).i32(2).i32(2).i32(1).i32(3).i32(9999);
         },
         2},
        {2041,
         [](TaggedEncoder& e) {
             // There is no 9999 in this kind. Tag 4006 ends it and so is not one of the six
             // records.
             e.i32(4000).f64(2.5).i32(4001).f64(5).i32(4002).f64(-35000.5).i32(4003).f64(12000.25);
             e.i32(4004).i32(300).i32(4005).i32(400).i32(4006);
         },
         6},
        {2051,
         [](TaggedEncoder& e) {
             // 3002 goes before 3001. The rewritten file is compared byte for byte, so the order
             // here has to be the one the writer uses.
             e.i32(3002).i32(1).i32(3001).i32(2).i32(3003).f64(0.42).i32(3004).f64(-2.5).i32(3005).f64(-2.25);
             e.i32(3006).f32(1.5f).f32(-1e8f).i32(9999);
         },
         6},
        {2046,
         [](TaggedEncoder& e) {
             e.i32(7004).i32(1).i32(7005).i32(7001).i32(1).i32(7003).raw(padded("c10", 32).data(), 32).i32(7002);
             p3(e, 1, 10);
             e.i32(9999);
         },
         5},
        {2044,
         [](TaggedEncoder& e) {
             e.i32(26001).raw(padded("job", 32).data(), 32).i32(26002).raw(padded("/j", 256).data(), 256);
             e.i32(26003)
                 .raw(padded("m1", 32).data(), 32)
                 .i32(26004)
                 .i32(210)
                 .i32(26005)
                 .raw(padded("tin", 32).data(), 32);
             e.i32(26006).raw(padded("/j/dtm", 256).data(), 256).i32(26007);
             p3(e, 0, -10), p3(e, 0, 10);
             // Tag 26009 is followed by a point and then by 31.5, which together make one record.
             e.i32(26008).f64(0.5).f64(-0.25).f64(1500).i32(26009);
             p3(e, 1, 100);
             e.f64(31.5);
             for (int32_t tag : {26010, 26011, 26012, 26013}) e.i32(tag).f64(tag / 1000.0);
             e.i32(26014), p3(e, 2, -1);
             e.i32(26015).f64(0.2).f64(0.7).f64(0.1).i32(26016).i32(64).i32(26017).i32(1).i32(9999);
         },
         17},
        {2018,
         [](TaggedEncoder& e) {
             e.i32(18014)
                 .i32(0)
                 .i32(18002)
                 .raw(padded("pass", 32).data(), 32)
                 .i32(18003)
                 .raw(padded("t", 256).data(), 256);
             e.i32(18004).i32(0).i32(18005).f64(0.5).i32(18006).f64(1.5).i32(18008).f64(-2.5).i32(18009).i32(77);
             for (int32_t k = 0; k < 4; ++k) e.i32(18010 + k).f64(k * 0.25);
             e.i32(18030), p3(e, 3, 10);
             e.i32(18032).i32(1).i32(18033).i32(1).i32(18035), p3(e, 11, 1);
             e.i32(18036), p3(e, 21, 3);
             e.i32(9999);
         },
         17},
        {2019,
         [](TaggedEncoder& e) {
             e.i32(19001).raw(padded("image 0102", 32).data(), 32).i32(19002).i32(1).i32(19003).i32(-2);
             // 19007 stands before 19005, and 19006 takes the place of 9999 as the end, which
             // leaves six records.
             e.i32(19004).i32(4).i32(19007).i32(3).i32(19005).i32(55).i32(19006);
         },
         6},
        {2079,
         [](TaggedEncoder& e) {
             // One tag holds the four points, with no count before them. The negative id and
             // coordinates test the sign in both byte orders.
             e.i32(29001).pnt_int2(1, 10, 20).pnt_int2(2, -30, 40).pnt_int2(3, 0, 0).pnt_int2(-4, 5, -6).i32(9999);
         },
         1},
        {2080,
         [](TaggedEncoder& e) {
             e.i32(30001).i32(1).i32(30002).i32(30100).i32(0).i32(30101).i32(9).i32(30102).raw(
                 padded("tower", 256).data(), 256);
             e.i32(30103), p3(e, 7, -35000.125);
             e.i32(30106).i32(1).i32(30107).f64(128532.5).i32(30108).f64(503186.5).i32(30109).i32(35).i32(30110).i32(
                 42);
             e.i32(30111).f64(12.5).i32(30112).i32(139).i32(30113).i32(46).i32(30114).f64(26.5).i32(30115).i32(-4);
             // The first 9999 closes the entry and is listed as a record, the eighteenth; the
             // second ends the file.
             e.i32(30116).i32(6).i32(9999).i32(9999);
         },
         18},
        {2090,
         [](TaggedEncoder& e) {
             // Tags are 16 bits wide in this kind, while values keep their own widths: a 32-bit 1
             // follows 31041, a 16-bit 4 follows 31021.
             e.i16(31041).i32(1).i16(31021).i16(4).i16(31001).i16(2).i16(31002).i16(10).i16(31003).i16(3);
             e.i16(31004).raw(padded("K2", 64).data(), 64).i16(31005).i32(36).i16(31006).i32(0).i16(31007).f64(0);
             e.i16(31008).i32(139).i16(31009).i32(50).i16(31010).f64(0.5).i16(31011).f64(-3.5).i16(9999).i16(9999);
         },
         14},
    };
}

class ZelPpfKinds : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    // The file names are fixed, so each call overwrites the files of the call before. A failed
    // ASSERT leaves only this function, so the test still goes on to the next kind.
    void check(const std::string& what, const TaggedEncoder& little, const TaggedEncoder& big, size_t records)
    {
        SCOPED_TRACE(what);
        const std::string i = path("i.bin"), m = path("m.bin"), out = path("out.bin"), built = path("built.bin");
        little.save(i);
        big.save(m);
        auto dump_i = zel("ppf dump --json " + q(i)), dump_m = zel("ppf dump --json " + q(m));
        ASSERT_EQ(dump_i.status, 0) << dump_i.err;
        ASSERT_EQ(dump_m.status, 0) << dump_m.err;
        EXPECT_EQ(dump_i.out.find("\"kind\":\"unknown\""), std::string::npos);
        std::string as_little = dump_m.out;
        // The letter of the byte order is the one difference allowed between the two dumps, so it
        // is changed before they are compared. 16 is the length of the text searched for, quotes
        // included.
        const size_t order = as_little.find("\"byte_order\":\"M\"");
        ASSERT_NE(order, std::string::npos) << dump_m.out;
        as_little.replace(order, 16, "\"byte_order\":\"I\"");
        EXPECT_EQ(as_little, dump_i.out) << "the same values in both orders";
        size_t n = 0;
        // The end object starts with the same text as a record, hence records + 1 below. Without
        // ++at, find would return the same place again and the loop would not end.
        for (size_t at = 0; (at = dump_i.out.find("{\"offset\":", at)) != std::string::npos; ++at) ++n;
        EXPECT_EQ(n, records + 1) << "records, closers included, and the end: " << dump_i.out;

        auto r = zel("ppf rewrite " + q(m) + " " + q(out));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(zel_test::slurp(out), bytes_of(little)) << "the M file as its I twin";
        // The JSON goes in on standard input. It comes from the M file and still says M, yet the
        // built file has to be little-endian.
        r = zel("ppf build " + q(built), dump_m.out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(zel_test::slurp(built), bytes_of(little));
    }
    zel_test::TempDir dir_{"zelppfkinds"};
};

TEST_F(ZelPpfKinds, DumpRewriteAndBuildEveryKind)
{
    for (const Sample& s : samples()) check(std::to_string(s.id), encode(s, false), encode(s, true), s.record_count);
    // These two kinds come from encoders shared through the headers; 24 and 84 count their records
    // in the same way as record_count.
    check("2014", zeltest::pmatch_defaults_file(false), zeltest::pmatch_defaults_file(true), 24);
    check("2053", zeltest::encode_defaults(false), zeltest::encode_defaults(true), 84);
}

TEST_F(ZelPpfKinds, RewriteRefusesDataAfterAHeaderItWouldLose)
{
    TaggedEncoder head(false);
    // Tag 4006 ends the header, so the double 7.5 after it is the 8 bytes that the message names.
    head.header(2041).i32(4000).f64(1).i32(4006).f64(7.5);  // a grid value after the header
    head.save(path("g.dtm"));
    auto r = zel("ppf rewrite " + q(path("g.dtm")) + " " + q(path("out.dtm")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("8 bytes of data after the header"), std::string::npos) << r.err;
    EXPECT_NE(zel("ppf dump " + q(path("g.dtm"))).status, 1) << "the dump shows the header";
}

}  // namespace
