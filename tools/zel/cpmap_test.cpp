// zel cpmap on the binary: the encoder's bytes, windows, statistics, and plane coordinates that
// agree with PROJ's cct (transverse Mercator on Bessel at the zone's origin) within 1 mm.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ppf_cli_testing.h"

using zeltest::bytes_of;
using zeltest::q;
using zeltest::TaggedEncoder;
using zeltest::zel;

namespace {

// Runs cpmap through the zel binary and checks its files byte for byte and its plane coordinates
// against an independent program. Each MapPoint holds one expected record with the angle parts
// kept separate, and map_file encodes a list of them as the complete file that import should
// produce. numbers turns printed rows back into doubles for the comparison with cct. Both tests
// work in the fixture's temporary directory.
struct MapPoint {
    std::string name;  // code page 932
    int lat[2];
    double lat_s;
    int lon[2];
    double lon_s;
    double height;
    int16_t attrs[4];
};

// Writes the count first, then for each point its attributes, name, latitude, longitude and
// height, closed by 9999.
TaggedEncoder map_file(const std::vector<MapPoint>& points)
{
    TaggedEncoder e(false);
    e.header(2090).i16(31041).i32(static_cast<int32_t>(points.size()));
    for (const MapPoint& p : points) {
        std::string name = p.name;
        // Pads with NULs to the fixed field size, so that the 64 bytes read below all belong to
        // the string.
        name.resize(64, '\0');
        e.i16(31021).i16(p.attrs[0]).i16(31001).i16(p.attrs[1]).i16(31002).i16(p.attrs[2]).i16(31003).i16(p.attrs[3]);
        e.i16(31004).raw(name.data(), 64).i16(31005).i32(p.lat[0]).i16(31006).i32(p.lat[1]).i16(31007).f64(p.lat_s);
        e.i16(31008).i32(p.lon[0]).i16(31009).i32(p.lon[1]).i16(31010).f64(p.lon_s).i16(31011).f64(p.height);
        e.i16(9999);
    }
    // One more end tag closes the file, so an empty map is the header, a count of 0 and a single
    // 9999.
    return e.i16(9999);
}

// skip leaves out leading text columns, which std::stod would throw on. A "-" becomes -99999999.0,
// the value stored for an unset height.
std::vector<std::vector<double>> numbers(const std::string& text, size_t skip)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        std::string f;
        for (size_t i = 0; fields >> f; ++i)
            if (i >= skip) row.push_back(f == "-" ? -99999999.0 : std::stod(f));
        rows.push_back(row);
    }
    return rows;
}

class ZelCpmap : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    zel_test::TempDir dir_{"zelcpmap"};
};

TEST_F(ZelCpmap, ImportWritesTheEncodersFile)
{
    const std::string m = path("k.map");
    // The three lines cover full d:m:s with attributes, plain degrees beside d:m with an unset
    // height, and negative angles without attributes.
    auto r = zel("cpmap import " + q(m),
                 "東京 35:39:29.1572 139:44:28.8869 25.09 4 2 10 3\nK2 36 139:50 -\nS -33:52:10.5 -151:12 5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(zel_test::slurp(m),
              bytes_of(map_file({{"\x93\x8c\x8b\x9e", {35, 39}, 29.1572, {139, 44}, 28.8869, 25.09, {4, 2, 10, 3}},
                                 {"K2", {36, 0}, 0, {139, 50}, 0, -99999999.0, {1, 2, 10, 3}},
                                 {"S", {-33, -52}, -10.5, {-151, -12}, 0, 5, {1, 2, 10, 3}}})))
        << "angles stored as given, each part with the sign";
    // K2 lies exactly on the upper latitude bound of 36 and must be listed, as bounds belong to
    // the window; S lies outside.
    r = zel("cpmap list " + q(m) + " --window 35.5 36 139 140");
    EXPECT_EQ(r.out, "東京 35.65809922222222 139.7413574722222 25.09 4 2 10 3\nK2 36 139.83333333333334 - 1 2 10 3\n");
    r = zel("cpmap list " + q(m) + " --window 0 1 0 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << "a window without points";
    // K2 has no height, so the mean is (25.09 + 5) / 2 = 15.045 although there are three points.
    r = zel("cpmap stats " + q(m));
    EXPECT_EQ(r.out, "points 3\nheights 2\nmin 5\nmax 25.09\nmean 15.045\n");

    ASSERT_EQ(zel("cpmap import " + q(path("e.map")), "").status, 0);
    EXPECT_EQ(zel_test::slurp(path("e.map")), bytes_of(map_file({}))) << "the empty map";
    EXPECT_EQ(zel("cpmap stats " + q(path("e.map"))).out, "points 0\nheights 0\n");

    // 95 degrees exceeds the latitude limit of 90. Refused data exits with 1, while the incomplete
    // --window below is a command-line error and exits with 2.
    r = zel("cpmap import " + q(m), "X 95:00:00 139 0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1: bad latitude"), std::string::npos) << r.err;
    EXPECT_EQ(zel("cpmap list " + q(m) + " --window 1 2 3").status, 2);
}

TEST_F(ZelCpmap, PlaneCoordinatesAgreeWithCct)
{
    // Points around the origin of zone IX (36 N, 139 50 E) and as far as 2 degrees from it.
    const std::string m = path("ix.map");
    // A is the origin itself, and E is a hair under one degree north of it and slightly east.
    const std::string text =
        "A 36:00:00 139:50:00 0\nB 35:39:29.1572 139:44:28.8869 0\nC 37:30:15.25 141:20:05.5 0\n"
        "D 34:10:00 138:00:00 0\nE 36:59:59.999 139:50:00.001 0\n";
    ASSERT_EQ(zel("cpmap import " + q(m), text).status, 0);
    auto r = zel("cpmap list " + q(m) + " --plane 9");
    ASSERT_EQ(r.status, 0) << r.err;
    // Without the name, latitude and longitude are columns 0 and 1, and the plane coordinates are
    // columns 7 and 8.
    const auto ours = numbers(r.out, 1);  // lat lon height a1..a4 x y
    // An ASSERT, because the loops below index five rows.
    ASSERT_EQ(ours.size(), 5u);
    std::string cct_in;
    for (const auto& row : ours) {
        char line[80];
        // cct expects longitude before latitude, the reverse of the list output.
        std::snprintf(line, sizeof line, "%.15f %.15f 0 0\n", row[1], row[0]);
        cct_in += line;
    }
    char lon0[32];
    std::snprintf(lon0, sizeof lon0, "%.12f", 139.0 + 50.0 / 60);
    auto peer = zel_test::run_program(std::string("cct -d 6 +proj=tmerc +lat_0=36 +lon_0=") + lon0 +
                                          " +k=0.9999 +x_0=0 +y_0=0 +a=6377397.155 +rf=299.1528128",
                                      cct_in);
    ASSERT_EQ(peer.status, 0) << "cct is needed: " << peer.err;
    // cct takes the degrees as zel printed them: the same point within the print's round trip.
    const auto theirs = numbers(peer.out, 0);
    ASSERT_EQ(theirs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(ours[i][7], theirs[i][0], 0.001) << "easting of point " << i;
        EXPECT_NEAR(ours[i][8], theirs[i][1], 0.001) << "northing of point " << i;
    }
    EXPECT_EQ(zel("cpmap list " + q(m) + " --plane 19").status, 2);
}

}  // namespace
