// zel geom, run as a program: the binary comes from ZEL_BIN.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "test_files.h"
#include "zelcommon/geometry.h"

namespace {

// End-to-end checks of the geometry command: a test hands geom() an argument string and the text
// for standard input, then compares exit status, standard output and standard error. Expected
// output is either literal text or worked out in the test by calling the geometry library
// directly, so program and library must agree to the last digit. Status 0 means success, 1 bad
// data and 2 a bad command line. Arguments go into the command line unquoted, so tests put quotes
// around file paths themselves. An unset ZEL_BIN marks the test as failed, but the run goes on
// with plain "zel".
zel_test::ProgramRun geom(const std::string& args, const std::string& input = "")
{
    const char* bin = std::getenv("ZEL_BIN");
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    return zel_test::run_program("'" + std::string(bin ? bin : "zel") + "' geom " + args, input);
}

// The newline that ends the text adds no empty element: "a\nb\n" gives two lines and "" gives
// none. A '\r' would stay in its line and show up in a comparison.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The kept vertices come back as their input lines, exactly as written: extra blanks, commas
// and heights included; blank and comment lines are skipped.
TEST(ZelGeom, SimplifyWritesTheKeptInputLines)
{
    // The fixed seed repeats the same walk on each run. Standard libraries may implement
    // normal_distribution differently, so the expected lines are computed below, not written out.
    std::mt19937_64 rng(3);
    std::normal_distribution<double> step(0, 1);
    std::vector<Cp_dbl2> walk;
    std::vector<std::string> lines;
    std::string input = "# a walk\n\n";
    double x = 0, y = 0;
    for (int i = 0; i < 300; ++i) {
        char xs[32], ys[32], line[96];
        std::snprintf(xs, sizeof xs, "%.3f", x);
        std::snprintf(ys, sizeof ys, "%.3f", y);
        // Odd lines use commas, even ones a leading blank, a tab and a double blank. The index
        // serves as the height.
        std::snprintf(line, sizeof line, i % 2 ? "%s,%s, %d" : " %s\t%s  %d", xs, ys, i);
        lines.push_back(line);
        input += lines.back() + (i % 50 == 0 ? "\r\n" : "\n");
        // The coordinates are parsed back from the rounded text, so the library works on the
        // values the program reads. Passing x and y themselves would differ past the third decimal
        // and could change which vertices are kept.
        walk.emplace_back(i, std::strtod(xs, nullptr), std::strtod(ys, nullptr));
        x += step(rng);
        y += step(rng);
    }
    std::vector<Cp_dbl2> kept(walk.size());
    const int n = zel_generalize_polyline(300, walk.data(), kept.data(), 2.5);
    // With only the two ends kept, the comparison would say nothing about the vertices between
    // them.
    ASSERT_GT(n, 2);
    std::vector<std::string> expected;
    // The id set when the walk was built leads from a kept vertex to its input line.
    for (int i = 0; i < n; ++i) expected.push_back(lines[kept[i].id]);

    const zel_test::ProgramRun r = geom("simplify --tolerance 2.5", input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), expected);
    EXPECT_EQ(r.err, "");
}

// The polygon is an L: the full width up to y = 2, then only x from 2 to 4 up to y = 4. So 1 3
// lies in the notch and gets 0, while 0,0.5 and 2.5 4 lie on edges and count as inside. The
// polygon's first vertex is not repeated at its end.
TEST(ZelGeom, InsideAppendsOneOrZero)
{
    const zel_test::TempDir dir("zelgeom");
    const std::string polygon = dir.write("stairs.txt", "# staircase\n0 0\n4 0\n4 4\n2 4\n2 2\n0 2\n");
    const zel_test::ProgramRun r = geom("inside '" + polygon + "'", "3 2\n1 3\n# skipped\n0,0.5\n5 5 100\n2.5 4\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 2 1\n1 3 0\n0,0.5 1\n5 5 100 0\n2.5 4 1\n");
    // With a second path the points come from that file instead of standard input.
    const std::string points = dir.write("points.txt", "1 1\n");
    EXPECT_EQ(geom("inside '" + polygon + "' '" + points + "'").out, "1 1 1\n");
}

// A line holds two segments, four numbers each. The rows show a proper crossing at (1, 1), an end
// of one touching the other (3), parallel segments (0), and lines that meet only at (2, 2), past
// the end of the first segment (2). Only relation 1 is followed by a point.
TEST(ZelGeom, IntersectGivesTheRelationAndTheCrossing)
{
    const zel_test::ProgramRun r = geom("intersect",
                                        "0 0 2 2 0 2 2 0\n"
                                        "0 0 2 0 1 0 1 2\n"
                                        "0 0 1 1 1 0 2 1\n"
                                        "0 0 1 1 0 1 2 2\n"
                                        "0,0,3,1  1 0 1 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The crossing in full, as "%.17g" writes it.
    const Cp_dbl2 p1(0, 0), p2(3, 1), p3(1, 0), p4(1, 1);
    Cp_dbl2 x;
    ASSERT_EQ(segments_intersect(&p1, &p2, &p3, &p4, &x), 1);
    char crossing[64];
    std::snprintf(crossing, sizeof crossing, "1 %.17g %.17g", x.x, x.y);
    // The second segment is x = 1, where the first has y = 1/3. The literal also guards against
    // the library and the program going wrong together.
    EXPECT_EQ(std::string(crossing), "1 1 0.33333333333333331");
    EXPECT_EQ(r.out, "1 1 1\n3\n0\n2\n" + std::string(crossing) + "\n");
}

// The outline is 3 by 4, so the area is 12. Without --closed the perimeter adds three sides, 3 + 4
// + 3 = 10.
TEST(ZelGeom, MeasureCircleAndFacet)
{
    const std::string square = "0 0 0\n3 0 1\n3 4 1\n0 4 5\n";
    zel_test::ProgramRun r = geom("measure", square);
    ASSERT_EQ(r.status, 0) << r.err;
    char length[64];
    // The length counts heights too: sides (3, 0, 1), (0, 4, 0) and (3, 0, 4) give the root of 10,
    // 4 and 5.
    std::snprintf(length, sizeof length, "%.16g", std::sqrt(10.0) + 4 + 5);
    EXPECT_EQ(r.out, "area 12\nperimeter 10\nlength " + std::string(length) + "\nzrange 5\n");
    // Closing adds the side from (0, 4) back to the start, 10 + 4 = 14.
    r = geom("measure --closed", square);
    EXPECT_EQ(Lines(r.out)[1], "perimeter 14");

    r = geom("circle", "0 0 2 0 0 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 1 1.4142135623730951\n");
    r = geom("circle", "0 0 2 0 0 2\n0 0 1 1 2 2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1 1 1.4142135623730951\n");  // the lines before the bad one are done
    EXPECT_EQ(r.err, "zel geom: line 2: the three points lie on one line\n");

    // Both lines describe the plane z = x, with the last two points swapped. Equal answers show
    // that the order of the corners does not matter.
    r = geom("facet", "0 0 0 1 0 1 0 1 0\n0 0 0 0 1 0 1 0 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "45 180\n45 180\n");
    // Three points on one line span no plane.
    EXPECT_EQ(geom("facet", "0 0 0 1 1 1 2 2 2\n").status, 1);
}

TEST(ZelGeom, SmoothResampleSplineAndHull)
{
    // At 5.1 30 the two sides meet at about 14 degrees, under the limit of 17, so that spike is
    // dropped. The right-angled corners stay.
    zel_test::ProgramRun r = geom("smooth --angle 17", "0 0\n10 0\n10 10\n5.1 30\n5 10\n0 10\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 0\n10 0\n10 10\n5 10\n0 10\n");

    // Steps of 3 along a length of 10 end at 9; --keep-vertices adds the end at 10.
    r = geom("resample --step 3 --keep-vertices", "0 0\n10 0\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 0\n3 0\n6 0\n9 0\n10 0\n");
    // The outline is 16 long, so the steps of 4 fall on the corners and the last one returns to
    // the start.
    r = geom("resample --step 4 --closed", "0 0\n4 0\n4 4\n0 4\n");
    EXPECT_EQ(r.out, "0 0\n4 0\n4 4\n0 4\n0 0\n");

    r = geom("spline --step 0.5", "0 0 1\n1 1 2\n2 0 3\n3 1 4\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> pts = Lines(r.out);
    // Each of the three input sides is the root of 3 long, heights included. That makes 5.196 in
    // all, so 10 whole steps of 0.5 and 11 points with the start.
    ASSERT_EQ(pts.size(), static_cast<size_t>(std::floor(3 * std::sqrt(3.0) / 0.5)) + 1);
    EXPECT_EQ(pts.front(), "0 0 1");

    r = geom("hull", "1 1 a\n0 0 b\n# note\n4 0 c\n2 -1 d\n4 4 e\n0 4 f\n2 2 g\n");
    EXPECT_EQ(r.status, 1);  // letters are not numbers
    // The inner points 1 1 and 2 2 disappear, and the rest run counterclockwise from 0 0.
    r = geom("hull", "1 1\n0 0\n4 0\n2 -1\n4 4\n0 4\n2 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 0\n2 -1\n4 0\n4 4\n0 4\n");
}

TEST(ZelGeom, WrongCommandLinesExitTwo)
{
    // The cases cover a missing or unknown operation, a missing, out-of-range or non-numeric
    // option value, an option the operation does not take, and a wrong number of paths.
    const char* cases[] = {
        "",
        "bogus",
        "simplify",
        "simplify --tolerance -1",
        "simplify --tolerance abc",
        "smooth --angle 181",
        "resample --step 0",
        "spline --step -2",
        "hull --closed",
        "measure --tolerance 1",
        "inside",
        "inside -",
        "intersect a b",
        "simplify --tolerance 1 --frobnicate",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        const zel_test::ProgramRun r = geom(args, "0 0\n1 1\n2 0\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Lines(r.err).size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind("zel geom: ", 0), 0u) << r.err;
    }
    const zel_test::ProgramRun help = geom("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* op : {"simplify", "smooth", "resample", "spline", "hull", "inside", "intersect", "measure",
                           "circle", "facet", "--tolerance", "--keep-vertices"})
        EXPECT_NE(help.out.find(op), std::string::npos) << op;
}

TEST(ZelGeom, BadDataExitsOneWithTheLine)
{
    const zel_test::TempDir dir("zelgeom");
    const std::string two = dir.write("two.txt", "0 0\n1 1\n");
    // An empty err marks a case that must fail as a command line error, with status 2.
    const struct {
        std::string args, input, err;
    } cases[] = {
        {"simplify --tolerance 1", "0 0\n1 x\n", "zel geom: line 2: bad number 'x'\n"},
        {"measure", "0 0 0\n\n1 1\n", "zel geom: line 3: expected 3 values, found 2\n"},
        {"measure", "0\n", "zel geom: line 1: expected 2 or 3 values, found 1\n"},
        {"intersect", "0 0 1 1 2 2 3\n", "zel geom: line 1: expected 8 values, found 7\n"},
        {"hull", "0 0\n1 1\n", "zel geom: a hull needs 3 points or more\n"},
        {"resample --step 1", "0 0\n", "zel geom: resampling needs 2 vertices or more\n"},
        {"spline --step 1", "0 0\n0 0\n0 0\n", "zel geom: a spline needs 3 vertices or more, apart from each other\n"},
        {"inside '" + two + "'", "0 0\n", "zel geom: polygon '" + two + "': 3 vertices or more are needed\n"},
        {"measure '" + dir.file("missing.txt") + "'", "",
         "zel geom: cannot open '" + dir.file("missing.txt") + "': No such file or directory\n"},
        {"simplify --tolerance 1 '" + two + "' -", "", ""},  // too many arguments: exit 2, checked below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const zel_test::ProgramRun r = geom(c.args, c.input);
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 2);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // Nothing may reach standard output before the error is found in these cases.
        EXPECT_EQ(r.out, "");
    }
    const zel_test::ProgramRun r = geom("measure '" + two + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("area 0\n", 0), 0u);
}

}  // namespace
