// zel geo, run as a program: the binary comes from ZEL_BIN; PROJ judges the numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// rc is the exit status the command returned, or -1 when the shell itself did not exit normally;
// out and err hold the two captured streams whole.
struct Result {
    int rc;
    std::string out, err;
};

// mkstemp fills in the XXXXXX inside p and creates the file, so the name stays taken after the
// descriptor is closed. The caller has to remove the file. An empty TMPDIR counts as unset.
std::string temp_name(const char* tag)
{
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/zel_geo_" + tag + "_XXXXXX";
    int fd = mkstemp(p.data());
    if (fd >= 0) close(fd);
    return p;
}

// Reads in binary so that line ends reach the comparisons unchanged. A file that cannot be opened
// gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs `command` with `input` on standard input (command is shell text; "$ZEL" is the binary).
Result sh(const std::string& command, const std::string& input)
{
    // With ZEL_BIN unset the test is marked as failed but goes on, running whatever "zel" the
    // shell's PATH finds.
    const char* bin = std::getenv("ZEL_BIN");
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    std::string in = temp_name("in"), out = temp_name("out"), err = temp_name("err");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(in, std::ios::binary) << input;
    // The semicolon after the assignment matters: the shell expands "$ZEL" in the command before a
    // mere prefix assignment would take effect. The redirections bind to the last command in the
    // text, so callers pass a single one.
    std::string full =
        "ZEL='" + std::string(bin ? bin : "zel") + "'; " + command + " < '" + in + "' > '" + out + "' 2> '" + err + "'";
    int status = std::system(full.c_str());
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

// args is pasted into shell text, so an argument with a space needs its own quotes, as in 'tokyo
// mean'.
Result zel(const std::string& args, const std::string& input = "") { return sh("\"$ZEL\" " + args, input); }

// Gives one row per line, an empty line giving an empty row, so row indexes follow line numbers. A
// field counts by its leading number: "54N" becomes 54, which puts a UTM easting in column 1, and
// "35:40:00" would become just 35, so --dms output is compared as text instead.
std::vector<std::vector<double>> numbers(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        std::string f;
        while (fields >> f) {
            char* end;
            double v = std::strtod(f.c_str(), &end);
            // When nothing was parsed, strtod leaves end at the start of the field; such a word is
            // dropped and later numbers move one column left.
            if (end != f.c_str()) row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Counts line feeds, so a last line without one is not counted.
int count_lines(const std::string& s)
{
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(ZelGeo, HelpSaysHow)
{
    Result top = zel("--help");
    EXPECT_EQ(top.rc, 0);
    EXPECT_NE(top.out.find("geo"), std::string::npos);
    Result geo = zel("geo --help");
    EXPECT_EQ(geo.rc, 0);
    for (const char* op : {"to-plane", "from-plane", "to-utm", "from-utm", "datum", "mesh", "mesh-corners"})
        EXPECT_NE(geo.out.find(op), std::string::npos) << op;
}

TEST(ZelGeo, PlaneZonesAgreeWithProjAndRoundTrip)
{
    struct Case {
        int zone;
        const char* input;  // as a user types it
        double lat, lon;    // the same in decimal degrees for PROJ
    };
    // The inputs cover the accepted spellings: blank or comma between the values, decimal degrees
    // or degrees:minutes:seconds. For zone 9, 35:41:12.5 is 35 + 0.683333 + 0.003472 = 35.686806
    // degrees.
    const Case cases[] = {
        {1, "33.5 129.9", 33.5, 129.9},
        {9, "35:41:12.5 139:46:06.25", 35.0 + 41.0 / 60 + 12.5 / 3600, 139.0 + 46.0 / 60 + 6.25 / 3600},
        {12, "43.1,141.3", 43.1, 141.3},
        {18, "20.42 136.1", 20.42, 136.1}};
    for (const Case& c : cases) {
        Result fwd = zel("geo to-plane " + std::to_string(c.zone), std::string(c.input) + "\n");
        ASSERT_EQ(fwd.rc, 0) << fwd.err;
        char ll[96];
        std::snprintf(ll, sizeof ll, "%.12f %.12f\n", c.lat, c.lon);
        // The plane zones have consecutive EPSG codes, so zone 9 is 30169. cs2cs keeps the axis
        // order of the EPSG definitions, latitude first and northing first, so its columns line up
        // with zel's without swapping.
        Result ref = sh("cs2cs -f %.6f EPSG:4301 EPSG:" + std::to_string(30160 + c.zone), ll);
        ASSERT_EQ(ref.rc, 0) << ref.err;
        auto a = numbers(fwd.out), b = numbers(ref.out);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NEAR(a[0][0], b[0][0], 0.001) << c.zone;
        EXPECT_NEAR(a[0][1], b[0][1], 0.001) << c.zone;
        // The printed result goes back in untouched, so to-plane's output format must also be
        // valid input. The tolerance of 1e-8 degrees is about 1 mm on the ground.
        Result back = zel("geo from-plane " + std::to_string(c.zone), fwd.out);
        ASSERT_EQ(back.rc, 0) << back.err;
        auto d = numbers(back.out);
        EXPECT_NEAR(d[0][0], c.lat, 1e-8);
        EXPECT_NEAR(d[0][1], c.lon, 1e-8);
    }
    // Plane coordinates 0 0 are the zone's origin, so the exact text also catches rounding that
    // would print something like 35:59:60.
    Result dms = zel("geo from-plane 9 --dms", "0 0\n");
    EXPECT_EQ(dms.out, "36:00:00.000000 139:50:00.000000\n");
}

TEST(ZelGeo, UtmBothHemispheresAgreeWithProj)
{
    Result fwd = zel("geo to-utm", "35.6 139.7\n-33.9 151.2\n");
    ASSERT_EQ(fwd.rc, 0) << fwd.err;
    std::istringstream lines(fwd.out);
    std::string l1, l2;
    std::getline(lines, l1);
    std::getline(lines, l2);
    // Without a zone argument the longitude chooses it: 139.7 lies in 138 to 144, around zone 54's
    // meridian 6 * 54 - 183 = 141, and 151.2 lies within 3 degrees of zone 56's meridian 153.
    EXPECT_EQ(l1.substr(0, 4), "54N ");
    EXPECT_EQ(l2.substr(0, 4), "56S ");
    // cct takes longitude before latitude, then height and time, and prints easting and northing
    // first. zel prints the zone before them, hence the column shift in the comparisons below.
    Result north = sh("cct -d 4 +proj=utm +zone=54 +ellps=GRS80", "139.7 35.6 0 0\n");
    Result south = sh("cct -d 4 +proj=utm +zone=56 +south +ellps=GRS80", "151.2 -33.9 0 0\n");
    auto a = numbers(fwd.out), n = numbers(north.out), s = numbers(south.out);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_FALSE(n.empty());
    ASSERT_FALSE(s.empty());
    EXPECT_NEAR(a[0][1], n[0][0], 0.001);
    EXPECT_NEAR(a[0][2], n[0][1], 0.001);
    EXPECT_NEAR(a[1][1], s[0][0], 0.001);
    EXPECT_NEAR(a[1][2], s[0][1], 0.001);

    char line[128];
    // Four decimals round to 0.05 mm at most, well inside the 1e-8 degrees allowed after the way
    // back.
    std::snprintf(line, sizeof line, "%.4f %.4f\n", s[0][0], s[0][1]);
    for (const char* args : {"geo from-utm 56S", "geo from-utm 56 --south"}) {
        Result back = zel(args, line);
        ASSERT_EQ(back.rc, 0) << back.err;
        auto b = numbers(back.out);
        EXPECT_NEAR(b[0][0], -33.9, 1e-8);
        EXPECT_NEAR(b[0][1], 151.2, 1e-8);
    }
    // A zone on the command line overrides the one from the longitude: 139.7 is 4.7 degrees from
    // zone 53's meridian 135 and would otherwise go to 54.
    Result given = zel("geo to-utm 53", "35.6 139.7\n");
    EXPECT_EQ(given.out.substr(0, 4), "53N ");
}

TEST(ZelGeo, DatumShiftAgreesWithProjMolodensky)
{
    // The second line has no height; the reference gives it height 0, and a third output column is
    // expected for it all the same.
    Result ours = zel("geo datum 'tokyo mean' 'WGS 84'", "35.6 139.7 10\n26.2,127.7\n");
    ASSERT_EQ(ours.rc, 0) << ours.err;
    // da and df are target minus source: 6378137 - 6377397.155 = 739.845 for the semi-major axis,
    // and likewise for the flattening.
    Result ref =
        sh("cct -d 10 +proj=molodensky +a=6377397.155 +rf=299.1528128 +da=739.845 "
           "+df=0.000010037482646 +dx=-128 +dy=481 +dz=664",
           "139.7 35.6 10 0\n127.7 26.2 0 0\n");
    auto a = numbers(ours.out), b = numbers(ref.out);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // The first two columns are compared crosswise because cct prints longitude first.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(a[i][0], b[i][1], 1e-8);
        EXPECT_NEAR(a[i][1], b[i][0], 1e-8);
        EXPECT_NEAR(a[i][2], b[i][2], 0.001);
    }
    Result rows = zel("geo datum 112 118", "35.6 139.7 10\n");
    EXPECT_EQ(rows.out, ours.out.substr(0, ours.out.find('\n') + 1));  // rows and names alike
    // The same datum on both sides must hand back the input exactly, with no shift and no rounding
    // drift.
    Result same = zel("geo datum 112 'Tokyo mean' --dms", "35:41:12.5 139:46:06.25 3\n");
    EXPECT_EQ(same.out, "35:41:12.500000 139:46:06.250000 3.0000\n");
    Result list = zel("geo datums");
    EXPECT_EQ(list.rc, 0);
    EXPECT_EQ(count_lines(list.out), 122);
}

TEST(ZelGeo, MeshCodesAndCorners)
{
    Result codes = zel("geo mesh", "35:41 139:46\n");
    // 35:41 times 1.5 is 53.5 and 139 less 100 is 39, giving 5339. That square starts at 35:20
    // 139:00; the remaining 21 minutes hold four steps of 5, and 46 minutes hold six steps of 7.5,
    // giving 46.
    EXPECT_EQ(codes.out, "533946\n");
    EXPECT_EQ(zel("geo mesh --level 1", "35:41 139:46\n").out, "5339\n");
    // This point lies beyond the north and east edges of the level 2 mesh 533946 (35:45 and
    // 139:52:30), yet gets the same code: a level 50 cell is larger.
    EXPECT_EQ(zel("geo mesh --level 50", "35:46 139:53\n").out, "533946\n");
    Result corners = zel("geo mesh-corners --dms", "533946\n");
    // The corners run clockwise from the south-west, each as latitude then longitude.
    EXPECT_EQ(corners.out,
              "35:40:00.000000 139:45:00.000000 35:45:00.000000 139:45:00.000000 35:45:00.000000 139:52:30.000000 "
              "35:40:00.000000 139:52:30.000000\n");
    // A corner read back names its own mesh.
    Result sw = zel("geo mesh", "35:40:00 139:45:00\n35:39:59.999 139:45:00\n");
    EXPECT_EQ(sw.out, "533946\n533936\n");
}

TEST(ZelGeo, ReadsAFileAndKeepsCommentsBlankLinesAndLineEnds)
{
    std::string path = temp_name("file");
    std::ofstream(path) << "# points\n35.6 139.7\r\n\n36 139.833333333333333\n";
    // Standard input is empty here, so the four lines can come only from the named file. Its last
    // point is zone 9's origin, 36 and 139:50, which gives the zeros checked below.
    Result r = zel("geo to-plane 9 '" + path + "'");
    std::remove(path.c_str());
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(count_lines(r.out), 4);
    EXPECT_EQ(r.out.substr(0, 9), "# points\n");
    EXPECT_NE(r.out.find("\n\n"), std::string::npos);
    EXPECT_NE(r.out.find("0.0000 0.0000\n"), std::string::npos);
}

TEST(ZelGeo, ErrorsStopWithOneLineAndNonZeroStatus)
{
    struct Case {
        const char* args;
        const char* input;
        int rc;
        const char* reason;
        int lines_out;
    };
    // Status 2 stands for a wrong command line, where nothing is written even if the input is
    // good; status 1 is for a line or file that fails while running. Mesh 533948 does not exist
    // because eight steps of 7.5 minutes make a full degree, so the last digit ends at 7.
    const Case cases[] = {
        {"geo to-plane 19", "35 139\n", 2, "zone 1 to 18", 0},
        {"geo to-plane", "35 139\n", 2, "missing arguments", 0},
        {"geo to-plane 9", "35 139\n95 139\n35 139\n", 1, "line 2: latitude '95' outside", 1},
        {"geo to-plane 9", "35 abc\n", 1, "line 1: bad longitude 'abc'", 0},
        {"geo to-plane 9", "35 139 12\n", 1, "expected 2 values, found 3", 0},
        {"geo to-utm", "85 139\n", 1, "outside UTM", 0},
        {"geo from-utm 61", "500000 0\n", 2, "UTM zone 1 to 60", 0},
        {"geo datum Indian 118", "35 139\n", 2, "has no shift values", 0},
        {"geo datum Nowhere 118", "35 139\n", 2, "unknown datum 'Nowhere'", 0},
        {"geo mesh", "-35 139\n", 1, "outside the mesh grid", 0},
        {"geo mesh-corners", "533948\n", 1, "does not exist", 0},
        {"geo mesh --level 3", "", 2, "--level takes", 0},
        {"geo rotate", "", 2, "unknown operation 'rotate'", 0},
        {"geo to-plane 9 /nonexistent/file", "", 1, "cannot open", 0},
        {"geo", "", 2, "no operation", 0},
    };
    for (const Case& c : cases) {
        Result r = zel(c.args, c.input);
        EXPECT_EQ(r.rc, c.rc) << c.args;
        EXPECT_EQ(count_lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(count_lines(r.out), c.lines_out) << c.args;
    }
}

// Each input of the hostile-input report, and the edges of the domains: refused for its line, with
// nothing written for it and no nonsense before it.
TEST(ZelGeo, RefusesWhatIsOutsideTheDomain)
{
    struct Case {
        const char* args;
        const char* input;
        const char* reason;
        int lines_out;
    };
    // Distances from a meridian are taken the short way round: zone 1's is -177, so longitude 139
    // is 44 degrees away, not 316. For zone 9, 175 less 139:50 is 35:10, just over the limit.
    // Latitude 66:40 times 1.5 is 100, one more than two digits can hold.
    const Case cases[] = {
        {"geo from-plane 9", "0 0\n1e7 -1e7\n", "line 2: '1e7' '-1e7' outside zone 9's projection", 1},
        {"geo from-plane 9 --dms", "-1e10 1e10\n", "line 1: '-1e10' '1e10' outside zone 9's projection", 0},
        {"geo from-plane 9", "0 4300000\n", "outside zone 9's projection", 0},  // 36 degrees east
        {"geo datum 'Tokyo mean' 'WGS 84'", "90 0\n", "line 1: latitude '90' too near a pole", 0},
        {"geo datum 'WGS 84' 'Tokyo mean'", "-89.9 10\n", "latitude '-89.9' too near a pole", 0},
        {"geo from-utm 54", "-1e9 0\n", "line 1: '-1e9' '0' outside zone 54's projection", 0},
        {"geo from-utm 54", "500000 1e9\n", "outside zone 54's projection", 0},
        {"geo to-utm 1", "35 139\n", "line 1: longitude '139' more than 35 degrees from zone 1's central meridian", 0},
        {"geo to-plane 9", "35 175\n", "longitude '175' more than 35 degrees from zone 9's central meridian 139:50", 0},
        {"geo to-utm", "-80.0001 139\n", "latitude '-80.0001' outside UTM", 0},
        {"geo to-utm", "84 139\n", "latitude '84' outside UTM", 0},
        {"geo mesh", "66:40 139\n", "outside the mesh grid", 0},
        {"geo mesh --level 1", "66.7 139\n", "outside the mesh grid", 0},
        {"geo mesh", "35 180\n", "outside the mesh grid", 0},
    };
    for (const Case& c : cases) {
        Result r = zel(c.args, c.input);
        EXPECT_EQ(r.rc, 1) << c.args << " " << c.input;
        EXPECT_EQ(count_lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(count_lines(r.out), c.lines_out) << c.args << ": " << r.out;
        EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
    }
}

// The edges the help states are the edges of what is accepted.
TEST(ZelGeo, HelpRangesAreWhatIsAccepted)
{
    const std::string help = zel("geo --help").out;
    EXPECT_NE(help.find("latitude -80 up to 84"), std::string::npos);
    EXPECT_NE(help.find("latitude 0 up to 66:40"), std::string::npos);
    EXPECT_NE(help.find("within 35 degrees"), std::string::npos);
    // The lower limit is included and the upper is not: -80 passes, while 84 is refused in the
    // test above.
    Result south = zel("geo to-utm", "-80 139\n83.99999 139\n");
    EXPECT_EQ(south.rc, 0) << south.err;
    EXPECT_EQ(count_lines(south.out), 2);
    EXPECT_EQ(zel("geo to-plane 9", "35 174.8\n").rc, 0);  // 34:58 from 139:50
    // Every code mesh prints at the grid's edges, mesh-corners takes back.
    for (const char* level : {"1", "2", "50"}) {
        // The first point is just inside the grid's north-east end, in mesh 997977 at level 2; the
        // second sits exactly on its south-west corner.
        Result codes = zel(std::string("geo mesh --level ") + level, "66:39:59.999 179:59:59\n0 100\n");
        ASSERT_EQ(codes.rc, 0) << codes.err;
        Result corners = zel(std::string("geo mesh-corners --level ") + level, codes.out);
        EXPECT_EQ(corners.rc, 0) << level << ": " << codes.out << corners.err;
        EXPECT_EQ(count_lines(corners.out), 2);
    }
}

// A zone given with N or S holds that hemisphere's false northing for every point, as PROJ's
// +south does; --south and an N zone disagree.
TEST(ZelGeo, ZoneSuffixesAreHonoured)
{
    // Longitude 147 is zone 55's own meridian, and the two points straddle the equator, so a
    // hemisphere fixed by the suffix differs from the one by latitude for exactly one point in
    // each run.
    Result plain = zel("geo to-utm 55", "1 147\n-1 147\n");
    Result south = zel("geo to-utm 55S", "1 147\n-1 147\n");
    Result north = zel("geo to-utm 55n", "1 147\n-1 147\n");
    ASSERT_EQ(plain.rc + south.rc + north.rc, 0) << plain.err << south.err << north.err;
    auto p = numbers(plain.out), s = numbers(south.out), n = numbers(north.out);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(south.out.substr(0, 4), "55S ");
    EXPECT_EQ(north.out.substr(north.out.find('\n') + 1, 4), "55N ");
    EXPECT_NEAR(s[0][2], p[0][2] + 1e7, 1e-3);
    EXPECT_NEAR(s[1][2], p[1][2], 1e-9);
    // Held to the north, the southern point loses the 10,000,000 m false northing, so its northing
    // is negative.
    EXPECT_NEAR(n[1][2], p[1][2] - 1e7, 1e-3);
    Result ref = sh("cct -d 4 +proj=utm +zone=55 +south +ellps=GRS80", "147 1 0 0\n");
    auto r = numbers(ref.out);
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(s[0][1], r[0][0], 0.001);
    EXPECT_NEAR(s[0][2], r[0][1], 0.001);
    // Back again with the same zone text.
    char line[96];
    std::snprintf(line, sizeof line, "%.4f %.4f\n", s[0][1], s[0][2]);
    // The northing is above 10,000,000 here, and reading it in 55S must give latitude 1 north of
    // the equator, not a refusal or a southern latitude.
    auto back = numbers(zel("geo from-utm 55S", line).out);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0][0], 1.0, 1e-8);
    Result both = zel("geo from-utm 55N --south", line);
    EXPECT_EQ(both.rc, 2);
    EXPECT_NE(both.err.find("disagree"), std::string::npos) << both.err;
}

TEST(ZelGeo, MessagesBoundWhatTheyEchoAndSayWhereToLookOnce)
{
    // The line has 1,000,004 characters, below the limit of 1,048,576, so it reaches the number
    // parser and its message rather than the check on length.
    Result huge = zel("geo to-plane 9", "35 " + std::string(1000000, '7') + "x\n");
    EXPECT_EQ(huge.rc, 1);
    EXPECT_LT(huge.err.size(), 300u) << huge.err.substr(0, 300);
    EXPECT_NE(huge.err.find("line 1: bad longitude '777"), std::string::npos);
    for (const char* args : {"geo datum Nowhere 118", "geo to-plane 19", "geo frobnicate"}) {
        Result r = zel(args, "35 139\n");
        EXPECT_EQ(r.rc, 2) << args;
        const size_t first = r.err.find("(see");
        EXPECT_NE(first, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("(see", first + 1), std::string::npos) << r.err;
    }
    // Empty input shows that the datum names are checked from the arguments alone, before a line
    // is needed.
    EXPECT_NE(zel("geo datum Nowhere 118", "").err.find("(see 'zel geo datums')"), std::string::npos);
}

// A long input is converted in slices on several threads: the same bytes as on one, in order, and
// a failure deep inside stops after exactly the lines before it. A line over 1 MiB is refused.
TEST(ZelGeo, ParallelSlicesKeepTheOrderAndStopAtTheFailingLine)
{
    std::string input;
    char line[96];
    // At 28 bytes a point the input is about 4.2 MB: far above the 64 KiB from which slices are
    // used, and within one 8 MiB read. The extra lines at i = 7, 1007 and so on number 150.
    for (int i = 0; i < 150000; ++i) {
        if (i % 1000 == 7) input += i % 2 ? "# note\n" : "\r\n";
        std::snprintf(line, sizeof line, "%.9f %.9f\r\n", 30.0 + (i % 997) * 0.01, 135.0 + (i % 1009) * 0.009);
        input += line;
    }
    Result one = sh("ZEL_GEO_THREADS=1 \"$ZEL\" geo to-plane 8", input);
    Result many = sh("ZEL_GEO_THREADS=8 \"$ZEL\" geo to-plane 8", input);
    ASSERT_EQ(one.rc, 0) << one.err;
    ASSERT_EQ(many.rc, 0) << many.err;
    EXPECT_EQ(count_lines(one.out), 150000 + 150);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(one.out == many.out);

    // Two thirds of the way in is the sixth of eight slices, so the reported line number is right
    // only if the counts of the five slices before it are added up.
    const size_t bad = input.find('\n', input.size() * 2 / 3) + 1;  // the start of a line
    std::string broken = input;
    broken.insert(bad, "35 east\n");
    const int before = count_lines(broken.substr(0, bad));
    Result stop = sh("ZEL_GEO_THREADS=8 \"$ZEL\" geo to-plane 8", broken);
    EXPECT_EQ(stop.rc, 1);
    EXPECT_NE(stop.err.find("line " + std::to_string(before + 1) + ": bad longitude 'east'"), std::string::npos)
        << stop.err;
    EXPECT_EQ(stop.out, one.out.substr(0, stop.out.size()));
    // The prefix check above would pass for empty output too; the count makes it exact. Comments
    // count as lines on both sides, so input and output line numbers agree.
    EXPECT_EQ(count_lines(stop.out), before);

    // One byte over the limit, and all blanks: the length is checked before blank lines are passed
    // through, so this line is refused, not copied.
    Result longline = zel("geo to-plane 9", "35 139\n" + std::string((1 << 20) + 1, ' ') + "\n35 139\n");
    EXPECT_EQ(longline.rc, 1);
    EXPECT_NE(longline.err.find("line 2: longer than 1 MiB"), std::string::npos) << longline.err.substr(0, 200);
    EXPECT_EQ(count_lines(longline.out), 1);
    // With 3 MiB and no line feed, the first read reaches the end of input, so the whole text
    // counts as one last line and is refused by its length.
    Result endless = zel("geo to-plane 9", std::string(3 << 20, '7'));
    EXPECT_EQ(endless.rc, 1);
    EXPECT_NE(endless.err.find("line 1: longer than 1 MiB"), std::string::npos) << endless.err.substr(0, 200);
}

}  // namespace
