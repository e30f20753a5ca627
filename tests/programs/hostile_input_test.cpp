// quarnel construct over hostile node files: every run ends within its time, every triangle file
// it writes passes the exact check, and every failure exits non-zero with its cause on one line
// and leaves the old triangle file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "test_files.h"
#include "tin_check.h"
#include "zelcommon/node_files.h"

namespace {

using zel_test::count_lines;
using zel_test::slurp;

// in.tri holds this text before each run, so a failing run that touched its output file is caught
// by a plain comparison.
const char kOldTriangles[] = "old triangles\n";

enum class Expect { Tin, Failure, Either };  // Either: a valid TIN, or a failure with its cause

struct Row {
    const char* what;
    std::string nodes;
    std::vector<std::string> options;
    Expect expect;
    std::string cause;  // part of the failure's line
};

// 17 significant digits are enough to bring any finite double back exactly, so the program works
// on the very values chosen here. One number takes at most 24 characters, so a line of two fits
// well within the buffer.
std::string lines_of(const std::vector<std::pair<double, double>>& xy)
{
    std::string s;
    char buf[96];
    for (const auto& [x, y] : xy) {
        std::snprintf(buf, sizeof buf, "%.17g,%.17g,0\n", x, y);
        s += buf;
    }
    return s;
}

// Points in rows of 20, about ten units apart, with small shifts that break up the exact grid: x
// moves with the row and y with i % 7. For i = 45 that is x = 5 * 10 + 2 * 0.37 = 50.74 and y = 2
// * 10 + 3 * 0.11 = 20.33.
std::string ordinary(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::to_string(i % 20 * 10 + i / 20 * 0.37) + "," + std::to_string(i / 20 * 10 + i % 7 * 0.11) + ",1\n";
    return s;
}

std::vector<Row> rows()
{
    std::vector<Row> r;
    const std::string points = ordinary(200);
    size_t cut = 0;
    for (int line = 0; line < 100; ++line) cut = points.find('\n', cut) + 1;
    std::string garbage(64 * 1024, '\0');
    // The seed is fixed, so the rows repeat from run to run. The same generator also feeds the
    // random point sets further down, so an extra draw in between changes all the sets after it.
    std::mt19937 rng(7);
    for (char& c : garbage) c = static_cast<char>(rng());
    std::string crowd;  // more points than the staged engine's memory budget holds
    // The index serves as the fraction of x: i = 1000 gives "120.1000,5,0", since 1000 = 5 * 176 +
    // 120. Two points in the same row differ in the whole part of x, so no two coincide and all
    // 31000 count.
    for (int i = 0; i < 31000; ++i)
        crowd += std::to_string(i % 176) + "." + std::to_string(i) + "," + std::to_string(i / 176) + ",0\n";

    // Input the programs cannot use.
    r.push_back({"one NaN among 201 points",
                 points.substr(0, cut) + "1,nan,2\n" + points.substr(cut),
                 {},
                 Expect::Failure,
                 "201 points, 1 not a finite number (the first on line 101)"});
    // The length 14 is given because the text holds zero bytes, at which a plain C string would
    // end. The literal is split so that \xFE does not swallow the digit 1 and \0 does not join the
    // next digit into one octal escape.
    r.push_back({"UTF-16",
                 std::string("\xFF\xFE"
                             "1\0,\0"
                             "2\0,\0"
                             "3\0\n\0",
                             14),
                 {},
                 Expect::Failure,
                 "is UTF-16 text"});
    r.push_back(
        {"tab separators", "1\t2\t3\n4\t5\t6\n7\t8\t9\n", {}, Expect::Failure, "line 1: not x,y,z (3 such lines)"});
    r.push_back({"semicolons", "1,2,3\n4;5;6\n7;8;9\n", {}, Expect::Failure, "line 2: not x,y,z (2 such lines)"});
    r.push_back({"a header line", "x,y,z\n" + points, {}, Expect::Failure, "line 1: not x,y,z"});
    r.push_back({"CR-only line ends",
                 "1,2,3\r4,5,6\r7,8,9\r",
                 {},
                 Expect::Failure,
                 "line 1: not x,y,z (carriage returns inside"});
    r.push_back({"64 KB of binary garbage", garbage, {}, Expect::Failure, "not x,y,z"});
    r.push_back({"a line of 2 MiB",
                 points + std::string(2 << 20, '5') + "\n",
                 {},
                 Expect::Failure,
                 "line 201 is longer than 1 MiB"});
    r.push_back({"an empty file", "", {}, Expect::Failure, "fewer than three distinct points"});
    r.push_back({"two points", "1,2,3\n4,5,6\n", {}, Expect::Failure, "fewer than three distinct points"});
    // The three heights differ but x and y do not, so this is one distinct point, not three.
    r.push_back({"one place three times", "1,2,3\n1,2,4\n1,2,5\n", {}, Expect::Failure, "fewer than three distinct"});
    r.push_back(
        {"the staged engine over its budget", crowd, {"--engine", "staged"}, Expect::Failure, "over the 1 GiB budget"});
    // Input they must read.
    r.push_back({"a UTF-8 byte order mark", "\xEF\xBB\xBF" + points, {}, Expect::Tin, ""});
    r.push_back(
        {"CR LF line ends and blank lines", "0,0,1\r\n\r\n10,0,2\r\n0,10,3\r\n10,10,4\r\n", {}, Expect::Tin, ""});
    // Geometry at the edges of the double range.
    std::vector<std::pair<double, double>> thin;
    // The rounding of i * 0.1 and i * 0.3 takes some points slightly off the line: 3 * 0.1 is a
    // little above 0.3 and 3 * 0.3 a little below 0.9. Triangles therefore exist, but they are
    // extremely thin.
    for (int i = 0; i < 18; ++i) thin.emplace_back(i * 0.1, i * 0.3);
    r.push_back({"18 points on a thin line, convex hull", lines_of(thin), {"--convex-hull"}, Expect::Tin, ""});
    r.push_back({"18 points on a thin line", lines_of(thin), {}, Expect::Either, ""});
    thin.clear();
    for (int i = 0; i < 10000; ++i) thin.emplace_back(i * 0.1, i * 0.3);
    r.push_back({"10,000 points on a thin line, convex hull", lines_of(thin), {"--convex-hull"}, Expect::Tin, ""});
    // 1e-310 is below the smallest normal double, about 2.2e-308, and a product of two such
    // lengths underflows to zero. An area computed in plain doubles would call this triangle flat.
    r.push_back({"a subnormal triangle", lines_of({{0, 0}, {1e-310, 0}, {0, 1e-310}}), {}, Expect::Tin, ""});
    // 1e154 squared is 1e308, still under the largest double of about 1.8e308. The next row's
    // 1e155 squared is 1e310 and overflows, so the two rows sit on either side of that edge.
    r.push_back({"an outlier at 1e154", lines_of({{0, 0}, {1, 0}, {0, 1}, {1e154, 1e154}}), {}, Expect::Tin, ""});
    r.push_back({"an outlier at 1e155", lines_of({{0, 0}, {1, 0}, {0, 1}, {1e155, 1e155}}), {}, Expect::Tin, ""});
    // Ten ordinary points and one far away, from 1e150 to 1e300.
    std::uniform_real_distribution<double> unit(0.0, 10.0);
    for (double far : {1e150, 1e200, 1e250, 1e300}) {
        std::vector<std::pair<double, double>> xy;
        for (int i = 0; i < 10; ++i) xy.emplace_back(unit(rng), unit(rng));
        xy.emplace_back(far, 0.0);
        r.push_back({"ten points and an outlier", lines_of(xy), {}, Expect::Tin, ""});
        r.push_back({"ten points and an outlier, convex hull", lines_of(xy), {"--convex-hull"}, Expect::Tin, ""});
    }
    // Magnitudes mixed over the whole double range.
    std::uniform_int_distribution<int> exponent(-300, 300);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // Within one set the coordinates can differ by hundreds of powers of ten, so adding a small
    // one to a large one in doubles loses the small one entirely. Only the last set is run with
    // the convex hull option.
    for (int set = 0; set < 3; ++set) {
        std::vector<std::pair<double, double>> xy;
        for (int i = 0; i < 40; ++i)
            xy.emplace_back(mantissa(rng) * std::pow(10.0, exponent(rng)),
                            mantissa(rng) * std::pow(10.0, exponent(rng)));
        r.push_back({"40 points of magnitudes 1e-300 .. 1e300", lines_of(xy),
                     set == 2 ? std::vector<std::string>{"--convex-hull"} : std::vector<std::string>{}, Expect::Tin,
                     ""});
    }
    // Small whole numbers are exact in a double, so these points are truly collinear, unlike the
    // thin lines above, and no triangle exists.
    r.push_back({"points on one line",
                 lines_of({{0, 0}, {1, 1}, {2, 2}, {3, 3}}),
                 {},
                 Expect::Failure,
                 "all points on one line"});
    return r;
}

// The triangle file judged against its node file with exact predicates.
std::string exact_check(const std::string& nod, const std::string& tri, bool hull)
{
    // Both files are read back from disk, so the verdict covers what was really written. The
    // result is a description of the first problem, which the caller prints with the row.
    std::vector<Cp_dbl2> points;
    std::vector<Cp_dtri> triangles;
    if (!bLoadNodeFile_TRI(nod.c_str(), &points)) return "cannot read " + nod;
    if (!bLoadTriFile_TRI(tri.c_str(), &triangles)) return "cannot read " + tri;
    // An empty list is refused here, so a run that reports success without any triangle does not
    // pass.
    if (triangles.empty()) return "no triangles";
    zel_test::TinCheckOptions o;
    // The pockets closed along the hull turn either way and are not Delaunay; the hull is covered.
    o.clockwise_count = hull ? 0 : triangles.size();
    o.delaunay = !hull;
    o.cover_hull = hull;
    return zel_test::CheckTriangulation(points, triangles, o);
}

}  // namespace

// Runs each row in the same folder with fresh input and a fresh old triangle file, then splits on
// the exit code. Success needs a TIN that passes exact_check(); failure needs code 1, a single
// line with the row's cause, and the old file unchanged. A row marked Either may take one branch
// or the other but must meet that branch's conditions in full.
TEST(HostileInput, ConstructEndsInTimeWritesOnlyValidTinsAndFailsWithItsCause)
{
    zel_test::TempDir dir("hostile");
    for (const Row& row : rows()) {
        {
            // The temporary stream closes at the end of its statement, so all the bytes are in the
            // file before the program opens it.
            std::ofstream(dir.file("in.nod"), std::ios::binary) << row.nodes;
        }
        {
            std::ofstream(dir.file("in.tri")) << kOldTriangles;
        }
        std::vector<std::string> args = {"construct", dir.file("in.nod")};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const zel_test::ProgramRun run = zel_test::run_program(zel_test::quarnel_bin(), args, dir.path(), 120);
        // ASSERT leaves the test here, so after a hang the remaining rows do not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_FALSE(run.timed_out) << row.what << ": did not end within its time";
        // Only the first option is looked at. A row that puts --convex-hull after another option
        // would be judged by the rules for a run without it.
        const bool hull = !row.options.empty() && row.options[0] == "--convex-hull";
        if (run.code == 0) {
            EXPECT_NE(row.expect, Expect::Failure) << row.what << ": built a TIN\n" << run.out;
            EXPECT_EQ(exact_check(dir.file("in.nod"), dir.file("in.tri"), hull), "") << row.what;
        } else {
            EXPECT_NE(row.expect, Expect::Tin) << row.what << "\n" << run.err;
            EXPECT_EQ(run.code, 1) << row.what << "\n" << run.err;
            EXPECT_EQ(count_lines(run.err), 1) << row.what << "\n" << run.err;
            EXPECT_NE(run.err.find(row.cause), std::string::npos) << row.what << "\n" << run.err;
            EXPECT_EQ(slurp(dir.file("in.tri")), kOldTriangles) << row.what;
        }
    }
}

// The node file as a FIFO and as a link to an endless device: read once, or refused at once.
TEST(HostileInput, PipesAndDevicesAsNodeFiles)
{
    zel_test::TempDir dir("hostile");
    const std::string points = ordinary(100);
    ASSERT_EQ(::mkfifo(dir.file("pipe.nod").c_str(), 0600), 0);
    // Opening the FIFO for writing waits until the program opens it for reading, so the writer
    // needs its own thread. What was read from a pipe cannot be read again, so the program has to
    // manage with one pass.
    std::thread writer([&] { std::ofstream(dir.file("pipe.nod")) << points; });
    const zel_test::ProgramRun pipe =
        zel_test::run_program(zel_test::quarnel_bin(), {"construct", "pipe.nod"}, dir.path());
    writer.join();
    EXPECT_EQ(pipe.code, 0) << pipe.err;
    std::ofstream(dir.file("plain.nod")) << points;
    ASSERT_EQ(zel_test::run_program(zel_test::quarnel_bin(), {"construct", "plain.nod"}, dir.path()).code, 0);
    // The same points from an ordinary file must give the same triangles byte for byte, which
    // shows that nothing was lost or cut short in the pipe.
    EXPECT_EQ(slurp(dir.file("pipe.tri")), slurp(dir.file("plain.tri")));

    // /dev/zero never ends and never gives a newline, so only the limit on the length of a line
    // can stop the reading.
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.nod").c_str()), 0);
    const zel_test::ProgramRun zero =
        zel_test::run_program(zel_test::quarnel_bin(), {"construct", "zero.nod"}, dir.path());
    EXPECT_FALSE(zero.timed_out);
    EXPECT_EQ(zero.code, 1);
    EXPECT_NE(zero.err.find("cannot read node file 'zero.nod': line 1 is longer than 1 MiB"), std::string::npos)
        << zero.err;
    // The refused run must not leave even an empty triangle file beside the link.
    EXPECT_EQ(::access(dir.file("zero.tri").c_str(), F_OK), -1);
}
