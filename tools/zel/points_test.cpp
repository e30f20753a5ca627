// zel gcp, icp and points on the binary, against the test-side encoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppf_cli_testing.h"

using zeltest::bytes_of;
using zeltest::q;
using zeltest::TaggedEncoder;
using zeltest::zel;

namespace {

constexpr int32_t kOffset = 0x2000;

// c holds X, Y, Z and then the three weights, in the order the file stores them.
struct Gcp {
    std::string name;
    double c[6];
};

// The encoder is given a pointer and a length of 32, so the buffer must really be that long;
// resize fills the rest with NULs. A name longer than n would be cut.
std::string padded(const std::string& s, size_t n)
{
    std::string p = s;
    p.resize(n, '\0');
    return p;
}

// Builds the expected bytes apart from the program's own writer: header, count, the points, then
// end tag 9999. Comparing whole files also catches a change in order or padding.
TaggedEncoder gcp_file(const std::vector<Gcp>& points)
{
    TaggedEncoder e(false);
    e.header(2024).i32(17001).i32(static_cast<int32_t>(points.size())).i32(17002);
    for (const Gcp& g : points) {
        e.name(padded(g.name, 32).data(), 32, kOffset);
        for (double v : g.c) e.f64(v);
    }
    return e.i32(9999);
}

class ZelControlPoints : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    // GoogleTest makes a new fixture object for each test, so no test sees the files of another.
    zel_test::TempDir dir_{"zelgcp"};
};

TEST_F(ZelControlPoints, GcpCommandsWriteTheEncodersList)
{
    const std::string g = path("a.gcp");
    // The input mixes blanks and commas as separators and holds a comment and an empty line; only
    // two points come of it, the second with Z unset.
    auto r = zel("gcp import " + q(g), "K-1 100.5 -20.25 12\n# a comment\n\nK-2,1,2,-\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(zel("gcp add " + q(g) + " k-1 7 8 9").status, 0) << "replaces K-1 by its name";
    ASSERT_EQ(zel("gcp add " + q(g) + " 東京 1 2 3 --weights 0 0 1").status, 0);
    // No weights are given, so they follow the coordinates: unset X and Y get 0 and the present Z
    // gets 1.
    ASSERT_EQ(zel("gcp add " + q(g) + " H - - 3.5").status, 0);
    EXPECT_EQ(zel("gcp remove " + q(g) + " k-2").status, 0);
    r = zel("gcp remove " + q(g) + " nobody");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no point 'nobody'"), std::string::npos) << r.err;
    const double u = -99999999.0;
    // The replaced point keeps its first place but takes the new spelling k-1 and the new
    // coordinates. K-2 is gone, and the others follow in the order they were added.
    EXPECT_EQ(zel_test::slurp(g), bytes_of(gcp_file({{"k-1", {7, 8, 9, 1, 1, 1}},
                                                     {"\x93\x8c\x8b\x9e", {1, 2, 3, 0, 0, 1}},
                                                     {"H", {u, u, 3.5, 0, 0, 1}}})))
        << "names in code page 932";
    r = zel("gcp list " + q(g));
    EXPECT_EQ(r.out, "k-1 7 8 9 1 1 1\n東京 1 2 3 0 0 1\nH - - 3.5 0 0 1\n");

    // A damaged list: the add fails and the file stays as it was.
    const std::string bad = path("bad.gcp");
    TaggedEncoder damaged(false);
    // The count promises two points, but the file ends where they should start.
    damaged.header(2024).i32(17001).i32(2).i32(17002);
    damaged.save(bad);
    r = zel("gcp add " + q(bad) + " N 1 2 3");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": 48 "), std::string::npos) << r.err;
    EXPECT_EQ(zel_test::slurp(bad), bytes_of(damaged));
    r = zel("gcp import " + q(bad), "N 1 2 3\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(zel_test::slurp(bad), bytes_of(damaged));
    // "two" is no number, so the import must fail and name the line.
    r = zel("gcp import " + q(g), "N 1 two 3\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1: "), std::string::npos) << r.err;
}

TEST_F(ZelControlPoints, ThreeDimensionalListsAreShownAndUpgraded)
{
    TaggedEncoder points(false);
    // This form has no name record (7003), and its second point has Z unset.
    points.header(2003).i32(7001).i32(2).i32(7002).pnt3(5, 1, 2, 3).pnt3(9, 4, 5, -99999999.0).i32(9999);
    const std::string p = path("p.nod");
    points.save(p);
    auto r = zel("gcp list " + q(p));
    // gcp list accepts a 2003 file too: the id serves as the name, and weights are 1 for a present
    // coordinate and 0 for an unset one.
    EXPECT_EQ(r.out, "5 1 2 3 1 1 1\n9 4 5 - 1 1 0\n");
    EXPECT_EQ(zel_test::slurp(p), bytes_of(points)) << "list never rewrites";
    ASSERT_EQ(zel("gcp upgrade " + q(p)).status, 0);
    const double u = -99999999.0;
    // The upgrade replaces the file under the same path with a 2024 list of the same points.
    EXPECT_EQ(zel_test::slurp(p), bytes_of(gcp_file({{"5", {1, 2, 3, 1, 1, 1}}, {"9", {4, 5, u, 1, 1, 0}}})));

    r = zel("points list " + q(path("none.nod")));
    EXPECT_EQ(r.status, 1);
    const std::string n = path("n.nod");
    // The first add makes a 3-D list because it has three coordinates. The last one replaces point
    // 2, so three points remain: 5, 2 and 9.
    for (const char* add : {"5 1 2 3", "2 4 5 6", "9 7 8 -", "2 0 0 0"})
        ASSERT_EQ(zel("points add " + q(n) + " " + add).status, 0) << add;
    ASSERT_EQ(zel("points sort " + q(n)).status, 0);
    ASSERT_EQ(zel("points remove " + q(n) + " 5").status, 0);
    TaggedEncoder expected(false);
    // Sorting gives 2, 5, 9 and the removal leaves 2 and 9. The list writer adds a name record,
    // here 32 NULs, which the hand-made file above did not have.
    expected.header(2003).i32(7001).i32(2).i32(7003).raw(std::string(32, '\0').data(), 32).i32(7002);
    expected.pnt3(2, 0, 0, 0).pnt3(9, 7, 8, u).i32(9999);
    EXPECT_EQ(zel_test::slurp(n), bytes_of(expected));
    EXPECT_EQ(zel("points add " + q(n) + " 3 1 2").status, 2) << "a 3-D list takes Z";

    const std::string i = path("i.icp");
    // Two coordinates for a file that does not exist make an image list.
    ASSERT_EQ(zel("points add " + q(i) + " 3 0.5 0.25").status, 0);
    ASSERT_EQ(zel("points add " + q(i) + " 1 1.5 -").status, 0);
    ASSERT_EQ(zel("points sort " + q(i)).status, 0);
    r = zel("points list " + q(i));
    EXPECT_EQ(r.out, "1 1.5 -\n3 0.5 0.25\n");
}

TEST_F(ZelControlPoints, IcpCommands)
{
    const std::string i = path("c.igc");
    ASSERT_EQ(zel("icp add " + q(i) + " A1 10.5 -3").status, 0);
    ASSERT_EQ(zel("icp add " + q(i) + " B 1 2").status, 0);
    // a1 matches A1 without regard to case and replaces it, so once B is removed a single point is
    // left.
    ASSERT_EQ(zel("icp add " + q(i) + " a1 0 0").status, 0);
    ASSERT_EQ(zel("icp remove " + q(i) + " B").status, 0);
    TaggedEncoder expected(false);
    expected.header(2025).i32(21001).i32(1).i32(21002).name(padded("a1", 32).data(), 32, kOffset).f64(0).f64(0);
    EXPECT_EQ(zel_test::slurp(i), bytes_of(expected.i32(9999)));
    EXPECT_EQ(zel("icp list " + q(i)).out, "a1 0 0\n");
    // 33 bytes do not fit the 32-byte name field; this counts as a usage error, hence status 2 and
    // not 1.
    EXPECT_EQ(zel("icp add " + q(i) + " " + std::string(33, 'n') + " 0 0").status, 2);
}

}  // namespace
