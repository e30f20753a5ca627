// The control-point map file against the test-side encoder: 16-bit tags, whole and windowed
// reads, the n-th point, height statistics and plane coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/file_kind_testing.h"
#include "zelcommon/control_point_map.h"

using zeltest::Kind;
using zeltest::padded;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

// The attributes not given keep the defaults of Clear: 2, 10 and 3. The name is copied without a
// length check, so it must fit the field with its NUL.
CDT_MapKijunten point(const char* name, Cp_dms lat, Cp_dms lon, double height, int16_t a1 = 1)
{
    CDT_MapKijunten p;
    std::strcpy(p.name, name);
    p.latitude = lat;
    p.longitude = lon;
    p.height = height;
    p.attr1 = a1;
    return p;
}

// The tests below count on these points: the second lies exactly on window bounds and has no
// height, the third lies outside the window and has a negative height, and the first has a name in
// multi-byte characters and an attribute that is not the default.
std::vector<CDT_MapKijunten> sample_points()
{
    return {point("東京", Cp_dms(35, 39, 29.1572), Cp_dms(139, 44, 28.8869), 25.09, 4),
            point("K-2", Cp_dms(36, 0, 0.0), Cp_dms(139, 50, 0.0), ZEL_UNSET),
            point("south", Cp_dms(33, 30, 15.25), Cp_dms(130, 0, 1.5), -3.5)};
}

// The tags are written out as numbers instead of taken from the code under test, so a changed
// constant there makes the comparison fail. The order must be that of write_map_point, because the
// files are compared byte by byte.
void encode_point(TaggedEncoder& e, const CDT_MapKijunten& p)
{
    e.i16(31021).i16(p.attr1).i16(31001).i16(p.attr2).i16(31002).i16(p.attr3).i16(31003).i16(p.attr4);
    // The name takes 64 bytes as it stands, one byte per character byte, unlike the widened names
    // of the control point lists.
    e.i16(31004).raw(padded(p.name, 64).data(), 64);
    e.i16(31005).i32(p.latitude.degrees).i16(31006).i32(p.latitude.minutes).i16(31007).f64(p.latitude.seconds);
    e.i16(31008).i32(p.longitude.degrees).i16(31009).i32(p.longitude.minutes).i16(31010).f64(p.longitude.seconds);
    e.i16(31011).f64(p.height).i16(9999);
}

TaggedEncoder encode_map(bool big, const std::vector<CDT_MapKijunten>& points)
{
    TaggedEncoder e(big);
    e.header(2090).i16(31041).i32(static_cast<int32_t>(points.size()));
    for (const CDT_MapKijunten& p : points) encode_point(e, p);
    // The file has its own closing tag after the one of the last point.
    return e.i16(9999);
}

std::string summary(const CDT_MapKijunten& p)
{
    Summary s;
    s << p.attr1 << p.attr2 << p.attr3 << p.attr4;
    s.text(p.name, 64) << p.latitude.degrees << p.latitude.minutes << p.latitude.seconds;
    return (s << p.longitude.degrees << p.longitude.minutes << p.longitude.seconds << p.height).str();
}

// The count comes first, so lists of different length cannot give the same text by chance.
std::string summary(const CDT_MapKijunten* points, int n)
{
    std::string s = std::to_string(n) + " ";
    for (int i = 0; i < n; ++i) s += summary(points[i]);
    return s;
}

// Bundles encoder, writer, reader and expected summary, so that the shared checks can run on this
// file kind.
Kind map_kind()
{
    const std::vector<CDT_MapKijunten> v = sample_points();
    return {"control-point map", [](bool big) { return encode_map(big, sample_points()); },
            [](const char* path) {
                std::vector<CDT_MapKijunten> pts = sample_points();
                CDT_MapSetKijunten set;
                // Allocated with new[] because the set frees its points with delete[] when it goes
                // out of scope.
                set.points = new CDT_MapKijunten[3];
                set.count = 3;
                std::copy(pts.begin(), pts.end(), set.points);
                return static_cast<int>(set.sWrite(path));
            },
            [](const char* path, std::string* s) {
                CDT_MapSetKijunten set;
                // The summary is taken even after a failed read, which is possible because the set
                // is then empty.
                int rc = set.sAllocRead(path);
                *s = summary(set.points, set.count);
                return rc;
            },
            summary(v.data(), 3)};
}

class ControlPointMap : public testing::Test {
protected:
    std::string save(const TaggedEncoder& e, const char* name = "map.bin") const
    {
        return zeltest::save_encoded(e, dir_.file(name));
    }
    zel_test::TempDir dir_{"cpmap"};
};

TEST_F(ControlPointMap, WriterGivesTheEncodersBytesAndBothOrdersReadBack)
{
    Kind k = map_kind();
    // sAllocRead reports each failure as 0 and not by its own code, and the shared checks must
    // expect that.
    k.zero_is_failure = true;
    zeltest::expect_writers_and_readers({k}, dir_);
    zeltest::expect_cuts_fail({k}, dir_);
    zeltest::expect_full_disk_keeps_old_file({k}, dir_);
}

TEST_F(ControlPointMap, EmptyMapAndWindows)
{
    const std::string empty = dir_.file("empty.map");
    CDT_MapSetKijunten none;
    ASSERT_EQ(none.sWrite(empty.c_str()), 1);
    const std::vector<unsigned char> bytes = encode_map(false, {}).bytes();
    EXPECT_EQ(zel_test::slurp(empty), std::string(bytes.begin(), bytes.end()));
    // Header 5, count tag 2, count 4 and closing tag 2 make 13 bytes.
    EXPECT_EQ(bytes.size(), 5u + 2 + 4 + 2);
    CDT_MapSetKijunten back;
    EXPECT_EQ(back.sAllocRead(empty.c_str()), 1);
    EXPECT_EQ(back.count, 0);

    // Big-endian this time, so the window is also tested on values that have to be swapped.
    const std::string path = save(encode_map(true, sample_points()));
    CDT_MapSetKijunten set;
    // Bounds inclusive: K-2 lies exactly on 36 N and 139 50 E.
    ASSERT_EQ(set.sAllocRangeRead(path.c_str(), Cp_dms(139, 50, 0.0), Cp_dms(139, 0, 0.0), Cp_dms(36, 0, 0.0),
                                  Cp_dms(35, 0, 0.0)),
              1);
    // The point named south, at 33 degrees 30 minutes, is below the lower latitude and is left
    // out.
    ASSERT_EQ(set.count, 2);
    EXPECT_STREQ(set.points[0].name, "東京");
    EXPECT_STREQ(set.points[1].name, "K-2");
    ASSERT_EQ(
        set.sAllocRangeRead(path.c_str(), Cp_dms(1, 0, 0.0), Cp_dms(0, 0, 0.0), Cp_dms(1, 0, 0.0), Cp_dms(0, 0, 0.0)),
        1);
    // No match is still a successful read, and the two points of the previous read are gone.
    EXPECT_EQ(set.count, 0) << "a window without points";

    // Copies an empty set, the case in which the assignment has nothing to allocate.
    CDT_MapSetKijunten copy = set;
    ASSERT_EQ(copy.sAllocRead(path.c_str()), 1);
    CDT_MapSetKijunten second(copy);
    // Frees the source, so the checks below would fail or read freed memory if second shared its
    // array.
    copy.Release();
    EXPECT_EQ(second.count, 3) << "copies are deep";
    EXPECT_STREQ(second.points[2].name, "south");
}

TEST_F(ControlPointMap, NthPointHeaderAndHeights)
{
    const std::string path = save(encode_map(false, sample_points()));
    CDT_MapKijunten p;
    // Positions count from 0, so 2 is the last of the three points.
    EXPECT_EQ(p.sReadNthPoint(path.c_str(), 2), 1);
    EXPECT_STREQ(p.name, "south");
    EXPECT_EQ(p.sReadNthPoint(path.c_str(), 3), 0) << "the position equal to the count";
    EXPECT_EQ(p.sReadNthPoint(path.c_str(), -1), 0);

    FILE* f = std::fopen(path.c_str(), "rb");
    CDT_MapSetKijunten head;
    // The head and the point are read through the same open stream, as a caller taking points one
    // by one would do.
    ASSERT_EQ(head.sReadHead(f), 1);
    EXPECT_EQ(head.count, 3);
    CDT_MapKijunten first;
    ASSERT_EQ(first.sRead(f), 1) << "from the present position";
    EXPECT_EQ(summary(first), summary(sample_points()[0]));
    // Both calls succeeded, so the stream is still open and the test has to close it.
    EXPECT_EQ(std::fclose(f), 0);

    TaggedEncoder foreign(false);
    // Correct file id, but a name tag stands where the count must be.
    foreign.header(2090).i16(31004).i32(0).i16(9999);
    f = std::fopen(save(foreign, "f.map").c_str(), "rb");
    EXPECT_EQ(head.sReadHead(f), 0) << "the first record is no count; the stream is closed";

    TaggedEncoder unknown(false);
    // The count of 1 is right, but the point contains a tag that belongs to no record.
    unknown.header(2090).i16(31041).i32(1).i16(31099).i16(9999).i16(9999);
    CDT_MapSetKijunten bad;
    EXPECT_EQ(bad.sAllocRead(save(unknown, "u.map").c_str()), 0);
    TaggedEncoder huge(false);
    // At 2 bytes for the smallest point this would need 4000000000 bytes, while only the closing
    // tag follows.
    huge.header(2090).i16(31041).i32(2000000000).i16(9999);
    EXPECT_EQ(bad.sAllocRead(save(huge, "h.map").c_str()), 0) << "a count beyond the bytes left";

    CDT_MapSetKijunten set;
    ASSERT_EQ(set.sAllocRead(path.c_str()), 1);
    double lo, hi, mean;
    // Three points but two heights: K-2 has none and must affect neither the limits nor the mean.
    EXPECT_EQ(set.iZStat(&lo, &hi, &mean), 2);
    EXPECT_EQ(lo, -3.5);
    EXPECT_EQ(hi, 25.09);
    EXPECT_EQ(mean, (25.09 - 3.5) / 2);
    // With no height left the results must become unset and not keep the numbers of the call
    // before.
    for (int i = 0; i < set.count; ++i) set.points[i].height = ZEL_UNSET;
    EXPECT_EQ(set.iZStat(&lo, &hi, &mean), 0);
    EXPECT_EQ(lo, ZEL_UNSET);
    EXPECT_EQ(mean, ZEL_UNSET);
}

TEST_F(ControlPointMap, PlaneCoordinatesAreEastingThenNorthing)
{
    // The origin of zone 9, so both coordinates must be 0.
    CDT_MapKijunten origin = point("IX", Cp_dms(36, 0, 0.0), Cp_dms(139, 50, 0.0), 0);
    Cp_dbl2 xy;
    ASSERT_EQ(origin.sToSokuryo(9, &xy), 1);
    EXPECT_NEAR(xy.x, 0, 1e-6);
    EXPECT_NEAR(xy.y, 0, 1e-6);
    // Moves only the longitude, which shows which of the two results is the easting: x must grow
    // while y stays near 0.
    CDT_MapKijunten east = point("E", Cp_dms(36, 0, 0.0), Cp_dms(139, 51, 0.0), 0);
    ASSERT_EQ(east.sToSokuryo(9, &xy), 1);
    EXPECT_GT(xy.x, 1400) << "a minute of longitude east is about 1.5 km of easting";
    EXPECT_LT(std::abs(xy.y), 5);
    // The conversion fails for this point in zone 19, and that must come back as 0.
    EXPECT_EQ(east.sToSokuryo(19, &xy), 0);
}

}  // namespace
