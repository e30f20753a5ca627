/*
 * Runs the node and triangle readers and writers against real files in a temporary folder and
 * compares nodes, reports and bytes with expected values. The small cases fix the line rules and
 * what happens to the output on failure. The large ones exceed the block and stretch sizes, so the
 * threaded paths run and are compared with results built one line at a time. Some tests change
 * process-wide state such as resource limits, locale or environment variables and put it back, so
 * tests must not run side by side in one process.
 */
#include "zelcommon/node_files.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets its own fixture and with it its own folder, so file names can repeat between
// tests and entries() counts only what the current test left there.
class NodeFiles : public testing::Test {
protected:
    std::string path(const char* name) const { return tmp_.file(name); }
    std::string write(const char* name, const std::string& content) const { return tmp_.write(name, content); }
    static std::string slurp(const std::string& p) { return zel_test::slurp(p); }
    // Names starting with a dot are listed too, except those starting with two, so a hidden
    // temporary file such as ".x" would show up in the counts.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        DIR* d = opendir(dir_.c_str());
        // A folder that cannot be opened looks the same as an empty one.
        if (!d) return out;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) out.emplace_back(e->d_name);
        closedir(d);
        return out;
    }
    zel_test::TempDir tmp_{"nodefiles"};
    // Must stay below tmp_: members are initialised in declaration order, and this one reads the
    // path from it.
    std::string dir_ = tmp_.path();
};

// An expected node as a plain aggregate, so that the case tables can use brace lists.
struct Node {
    int id;
    double x, y, z;
};

// Compares exactly, without a tolerance, so expected values must be what the decimal text converts
// to. A NaN would fail here, as it is unequal to itself.
void expect_nodes(const std::vector<Cp_dbl3>& got, const std::vector<Node>& want, const std::string& what)
{
    // A size mismatch ends only this helper, not the calling test, but it prevents indexing past
    // the end of got.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id) << what << " node " << i;
        EXPECT_EQ(got[i].x, want[i].x) << what << " node " << i;
        EXPECT_EQ(got[i].y, want[i].y) << what << " node " << i;
        EXPECT_EQ(got[i].z, want[i].z) << what << " node " << i;
    }
}

std::string printf_nodes(const std::vector<Cp_dbl3>& pts)
{
    std::string out;
    // Room for the largest doubles: 1e308 prints 309 digits, a point and 6 decimals. Three such
    // numbers with signs, separators and the final zero take 955 bytes.
    char buf[1100];
    for (const auto& p : pts) {
        std::snprintf(buf, sizeof buf, "%f,%f,%f\n", p.x, p.y, p.z);
        out += buf;
    }
    return out;
}

}  // namespace

TEST_F(NodeFiles, ReadingRules)
{
    const std::string long_tail(300, 'x');
    // In the skipping case "7" has a single field and the blank lines have none, so "8,9" becomes
    // node 1. In the NUL case "7\0,8" is read as just "7" and skipped; its explicit length of 18
    // keeps the embedded zeros in the string.
    struct Case {
        const char* what;
        std::string content;
        std::vector<Node> want;
    } cases[] = {
        {"empty file", "", {}},
        {"two fields give z 0", "1.5,2.5\n", {{0, 1.5, 2.5, 0}}},
        {"fourth field ignored", "1,2,3,4\n", {{0, 1, 2, 3}}},
        {"skipped lines take no index", "\n7\n  \n1,2,3\n\t\n8,9\n", {{0, 1, 2, 3}, {1, 8, 9, 0}}},
        {"CR LF", "1.5,2.5,3\r\n\r\n4,5\r\n", {{0, 1.5, 2.5, 3}, {1, 4, 5, 0}}},
        {"no final line feed", "1,2,3\n4,5,6", {{0, 1, 2, 3}, {1, 4, 5, 6}}},
        {"blanks and tabs after commas", " \t1.25,\t 2 ,  -3e2\n", {{0, 1.25, 2, -300}}},
        {"trailing junk and fields without a number",
         "1.5abc,2x,3 m\na,b,c\n,,\n",
         {{0, 1.5, 2, 3}, {1, 0, 0, 0}, {2, 0, 0, 0}}},
        {"an overlong line is one line", "1,2,3," + long_tail + "\n4,5,6\n", {{0, 1, 2, 3}, {1, 4, 5, 6}}},
        {"a NUL ends the text of its line", std::string("1,2\0,9\n7\0,8\n3,4,5\n", 18), {{0, 1, 2, 0}, {1, 3, 4, 5}}},
    };
    for (const Case& c : cases) {
        const std::string p = write("in.nod", c.content);
        // Starts with one node, so the empty file also shows that a successful read replaces the
        // list and does not append to it.
        std::vector<Cp_dbl3> got = {Cp_dbl3(1, 1, 1)};
        ASSERT_TRUE(bLoadNodeFile_TRI(p.c_str(), &got)) << c.what;
        expect_nodes(got, c.want, c.what);
    }
}

TEST_F(NodeFiles, CrLfReadsLikeLf)
{
    // Five lines, of which the empty one and the lone "5" give no node, leaving three.
    const std::string lf = "0.3,6.1,870\n1.4,6.2\n\n5\n2.4, 6.1, 755\n";
    std::string crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::vector<Cp_dbl3> a, b;
    ASSERT_TRUE(bLoadNodeFile_TRI(write("lf.nod", lf).c_str(), &a));
    ASSERT_TRUE(bLoadNodeFile_TRI(write("crlf.nod", crlf).c_str(), &b));
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].z, b[i].z);
    }
    std::vector<Cp_dtri> ta, tb;
    // The middle line has two fields and is dropped in both files. The last field sits right
    // before the carriage return, so the check of node3 shows that the return does not spoil the
    // number.
    ASSERT_TRUE(bLoadTriFile_TRI(write("lf.tri", "0,1,2\n1,2\n2,3,4\n").c_str(), &ta));
    ASSERT_TRUE(bLoadTriFile_TRI(write("crlf.tri", "0,1,2\r\n1,2\r\n2,3,4\r\n").c_str(), &tb));
    ASSERT_EQ(ta.size(), 2u);
    ASSERT_EQ(tb.size(), 2u);
    EXPECT_EQ(tb[1].node3, 4);
}

TEST_F(NodeFiles, OpenFailuresLeaveTheOutputUntouched)
{
    // Recognisable ids in lists of one element: a reader that cleared or filled its output before
    // failing would change them.
    std::vector<Cp_dbl3> spatial = {Cp_dbl3(5, 1, 2, 3)};
    std::vector<Cp_dbl2> planar = {Cp_dbl2(6, 1, 2)};
    std::vector<Cp_dtri> tris = {Cp_dtri(7, 1, 2, 3)};
    const std::string missing = path("missing.nod");
    EXPECT_FALSE(bLoadNodeFile_TRI(missing.c_str(), &spatial));
    EXPECT_FALSE(bLoadNodeFile_TRI(missing.c_str(), &planar));
    EXPECT_FALSE(bLoadTriFile_TRI(missing.c_str(), &tris));
    EXPECT_FALSE(bLoadNodeFile_TRI(dir_.c_str(), &spatial));  // a directory opens but cannot be read
    ASSERT_EQ(spatial.size(), 1u);
    EXPECT_EQ(spatial[0].id, 5);
    ASSERT_EQ(planar.size(), 1u);
    EXPECT_EQ(planar[0].id, 6);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].id, 7);

    // The folder of the target does not exist, so no replacement can be created. The empty folder
    // at the end shows that the failed reads and writes created nothing.
    EXPECT_FALSE(bSaveNodeFile_TRI(path("no/such/dir.nod").c_str(), spatial));
    EXPECT_FALSE(bSaveTriFile_TRI(path("no/such/dir.tri").c_str(), &tris));
    EXPECT_TRUE(entries().empty());
}

TEST_F(NodeFiles, PlanarReaderDropsZAndKeepsIds)
{
    std::vector<Cp_dbl2> planar;
    ASSERT_TRUE(bLoadNodeFile_TRI(write("p.nod", "1,2,3\nx\n4,5,6\n").c_str(), &planar));
    ASSERT_EQ(planar.size(), 2u);
    // The line "x" has one field and takes no index, so the node behind it has id 1 and not 2.
    EXPECT_EQ(planar[1].id, 1);
    EXPECT_EQ(planar[1].x, 4);
    EXPECT_EQ(planar[1].y, 5);
}

TEST_F(NodeFiles, WritersMatchPrintfAndRenumberOnReload)
{
    // Chosen for hard rounding and range: -0.0078125 is exactly halfway between two six-decimal
    // results, 1e20 does not fit 64-bit integers, 1e308 has 309 digits and -0.0 must keep its
    // sign.
    std::vector<Cp_dbl3> pts = {Cp_dbl3(40, 0.3, 6.1, 870), Cp_dbl3(41, -0.0078125, 1e-7, 0.0000005),
                                Cp_dbl3(9, 50000.1234565, 1e20, -1.5), Cp_dbl3(3, 1e308, -0.0, 123456.0000005)};
    const std::string p = path("out.nod");
    ASSERT_TRUE(bSaveNodeFile_TRI(p.c_str(), pts));
    EXPECT_EQ(slurp(p), printf_nodes(pts));
    EXPECT_EQ(pts[0].id, 40);  // the caller's list is not changed
    std::vector<Cp_dbl3> back;
    ASSERT_TRUE(bLoadNodeFile_TRI(p.c_str(), &back));
    ASSERT_EQ(back.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // The ids 40, 41, 9 and 3 are not in the file, so the reload numbers the nodes 0 to 3.
        EXPECT_EQ(back[i].id, static_cast<int>(i));
        // Six decimals allow an error of half a unit, 5e-7. For large x the bound grows with the
        // value, as neighbouring doubles near 1e308 lie far more than that apart.
        EXPECT_NEAR(back[i].x, pts[i].x, 5e-7 * std::max(1.0, std::abs(pts[i].x) * 1e-9));
        EXPECT_NEAR(back[i].z, pts[i].z, 5e-7);
    }

    std::vector<Cp_dbl2> planar = {Cp_dbl2(5, 1.5, 2.25), Cp_dbl2(2, -3, 4)};
    ASSERT_TRUE(bSaveNodeFile_TRI(p.c_str(), planar));
    EXPECT_EQ(slurp(p), "1.500000,2.250000,0.000000\n-3.000000,4.000000,0.000000\n");

    // The extremes of a 32-bit index. The lowest is written as a subtraction because 2147483648 on
    // its own does not fit an int.
    std::vector<Cp_dtri> tris = {Cp_dtri(9, 0, 1, 2), Cp_dtri(3, 2147483647, -1, -2147483647 - 1)};
    const std::string t = path("out.tri");
    ASSERT_TRUE(bSaveTriFile_TRI(t.c_str(), &tris));
    EXPECT_EQ(slurp(t), "0,1,2\n2147483647,-1,-2147483648\n");
}

TEST_F(NodeFiles, TriangleLinesNeedExactlyThreeFields)
{
    std::vector<Cp_dtri> tris;
    // Lines with two, four and no fields are dropped without taking an id; blanks and a tab before
    // numbers and a missing last line feed do no harm.
    ASSERT_TRUE(bLoadTriFile_TRI(write("t.tri", "0,1\n0,1,2\n1,2,3,4\n 3, 4,\t5\n\n9,8,7").c_str(), &tris));
    ASSERT_EQ(tris.size(), 3u);
    // Columns are id, node1, node2 and node3.
    const int want[3][4] = {{0, 0, 1, 2}, {1, 3, 4, 5}, {2, 9, 8, 7}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tris[i].id, want[i][0]);
        EXPECT_EQ(tris[i].node1, want[i][1]);
        EXPECT_EQ(tris[i].node2, want[i][2]);
        EXPECT_EQ(tris[i].node3, want[i][3]);
    }
}

TEST_F(NodeFiles, ReplacingKeepsModeLinksAndNoTemporaryFiles)
{
    const std::string target = write("target.nod", "old\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // The link target is relative, so the writer has to resolve it from the folder of the link and
    // not from the working directory.
    ASSERT_EQ(symlink("target.nod", path("link.nod").c_str()), 0);
    std::vector<Cp_dbl3> pts = {Cp_dbl3(1, 2, 3)};
    ASSERT_TRUE(bSaveNodeFile_TRI(path("link.nod").c_str(), pts));
    struct stat st;
    // lstat looks at the link itself: a replacement renamed over the link's own name would have
    // turned it into a regular file.
    ASSERT_EQ(lstat(path("link.nod").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // A freshly created replacement would carry default permissions, so 0640 shows that the mode
    // of the old file was carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(target), "1.000000,2.000000,3.000000\n");
    // The target and its link, and no temporary file besides them.
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(NodeFiles, AFailedWriteLeavesTheOldFile)
{
    const std::string target = write("keep.nod", "0.3,6.1,870\n");
    const std::string tri = write("keep.tri", "0,1,2\n");
    // About 37 bytes a line make some 185000 bytes of nodes, and 24 bytes a line make 120000 of
    // triangles, both far beyond the limit set below.
    std::vector<Cp_dbl3> pts(5000, Cp_dbl3(12345.678, 23456.789, 345.678));
    std::vector<Cp_dtri> tris(5000, Cp_dtri(0, 1000000, 2000000, 3000000));
    // Let the file system refuse everything beyond 4 KiB.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = bSaveNodeFile_TRI(target.c_str(), pts);
    const bool saved_tri = bSaveTriFile_TRI(tri.c_str(), &tris);
    // Limit and handler go back before the checks, so they do not carry over into later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved_tri);
    EXPECT_EQ(slurp(target), "0.3,6.1,870\n");
    EXPECT_EQ(slurp(tri), "0,1,2\n");
    EXPECT_EQ(entries().size(), 2u);  // no temporary file left behind
}

// A German locale turns "%f" into decimal commas; the files must not notice.
TEST_F(NodeFiles, IndependentOfTheProcessLocale)
{
    const std::string locdir = path("locales");
    ASSERT_EQ(mkdir(locdir.c_str(), 0755), 0);
    // Builds the locale inside the test folder, so it need not be installed on the system; LOCPATH
    // then points the C library there.
    const std::string cmd = "localedef -i de_DE -f ISO-8859-1 '" + locdir + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef could not build de_DE (package 'locales' missing?)";
    const char* old_locpath = std::getenv("LOCPATH");
    // Copied because setenv may invalidate the pointer from getenv. Later that pointer is only
    // tested for null, to tell an unset variable from an empty one.
    const std::string saved_locpath = old_locpath ? old_locpath : "";
    setenv("LOCPATH", locdir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.ISO-8859-1"), nullptr);
    // Records what printf makes of 1.5 while the locale is active; without this proof the test
    // could pass under a locale that still uses points.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 1.5);
    const std::string in_locale = probe;

    const std::string p = path("de.nod");
    std::vector<Cp_dbl3> pts = {Cp_dbl3(1.5, -2.25, 3.125)};
    const bool saved = bSaveNodeFile_TRI(p.c_str(), pts);
    std::vector<Cp_dbl3> back;
    const bool loaded = bLoadNodeFile_TRI(write("in.nod", "1.5,2.75,-0.5e1\n").c_str(), &back);

    // Locale and LOCPATH are reset before the results are checked, which is why the results are
    // kept in variables first.
    std::setlocale(LC_ALL, "C");
    if (old_locpath)
        setenv("LOCPATH", saved_locpath.c_str(), 1);
    else
        unsetenv("LOCPATH");

    ASSERT_EQ(in_locale, "1,500000");  // the locale was really in effect
    ASSERT_TRUE(saved);
    EXPECT_EQ(slurp(p), "1.500000,-2.250000,3.125000\n");
    ASSERT_TRUE(loaded);
    expect_nodes(back, {{0, 1.5, 2.75, -5}}, "de_DE");
}

// What a program learns besides the nodes: the lines it could not use, with the first of each
// kind, and the nodes that are no finite numbers. The library's own reading rules stay.
TEST_F(NodeFiles, TheReportNamesWhatTheRulesSkipped)
{
    // A semicolon or tab does not separate fields, so "8;9;10" counts as one field and is skipped
    // like "7". "x,y,z" has three fields without numbers and still gives a node of zeros, reported
    // as unclean. 1e999 overflows to infinity and counts as not finite.
    const struct {
        const char* what;
        std::string content;
        int64_t lines, skipped, first_skipped, unclean, first_unclean, not_finite, first_not_finite;
        size_t nodes;
    } cases[] = {
        {"clean, blank lines aside", "1,2,3\n\n  \r\n4,5\n", 4, 0, 0, 0, 0, 0, 0, 2},
        {"a line of one field", "1,2,3\n4,5,6\n7\n8;9;10\n", 4, 2, 3, 0, 0, 0, 0, 2},
        {"fields with more than a number", "x,y,z\n1,2,3\n1.5m,2,3\n,,\n", 4, 0, 0, 3, 1, 0, 0, 4},
        {"carriage returns inside a line", "1,2,3\r4,5,6\r7,8,9\r", 1, 0, 0, 1, 1, 0, 0, 1},
        {"tabs between the fields", "1\t2\t3\n", 1, 1, 1, 0, 0, 0, 0, 0},
        {"not finite", "1,2,3\n4,nan,5\n6,7,inf\n1e999,1,1\n", 4, 0, 0, 0, 0, 3, 2, 4},
    };
    for (const auto& c : cases) {
        std::vector<Cp_dbl3> nodes;
        ZelNodeFileReport r;
        ASSERT_TRUE(bReadNodeFile_TRI(write("r.nod", c.content).c_str(), &nodes, &r)) << c.what;
        EXPECT_EQ(nodes.size(), c.nodes) << c.what;
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.skipped, c.skipped) << c.what;
        EXPECT_EQ(r.first_skipped, c.first_skipped) << c.what;
        EXPECT_EQ(r.unclean, c.unclean) << c.what;
        EXPECT_EQ(r.first_unclean, c.first_unclean) << c.what;
        EXPECT_EQ(r.not_finite, c.not_finite) << c.what;
        EXPECT_EQ(r.first_not_finite, c.first_not_finite) << c.what;
        EXPECT_TRUE(r.error.empty()) << c.what << ": " << r.error;
    }
}

// A byte order mark no longer turns the first x into 0; UTF-16 is recognised for a message.
TEST_F(NodeFiles, ByteOrderMarks)
{
    std::vector<Cp_dbl3> nodes;
    ZelNodeFileReport r;
    // The literal is split after the mark because a hex escape takes all hex digits that follow,
    // and "\xBF12" would be read as one escape.
    ASSERT_TRUE(bReadNodeFile_TRI(write("bom.nod",
                                        "\xEF\xBB\xBF"
                                        "12.5,3,4\n")
                                      .c_str(),
                                  &nodes, &r));
    expect_nodes(nodes, {{0, 12.5, 3, 4}}, "UTF-8 mark");
    EXPECT_TRUE(r.byte_order_mark);
    // Reads the file written above once more through the loader without a report.
    ASSERT_TRUE(bLoadNodeFile_TRI(path("bom.nod").c_str(), &nodes));
    expect_nodes(nodes, {{0, 12.5, 3, 4}}, "UTF-8 mark, library reader");
    // The explicit length of 10 keeps the zero bytes: two for the mark and two for each of the
    // four characters.
    ASSERT_TRUE(bReadNodeFile_TRI(write("u16.nod", std::string("\xFF\xFE"
                                                               "1\0,\0"
                                                               "2\0\n\0",
                                                               10))
                                      .c_str(),
                                  &nodes, &r));
    // The read itself succeeds with an empty list, so a caller has to look at this flag to explain
    // the missing nodes.
    EXPECT_TRUE(r.utf16);
    EXPECT_TRUE(nodes.empty());
    EXPECT_GT(r.skipped, 0);
}

// Lines are bounded: a line over 1 MiB (or an endless device) fails at once and names its line,
// instead of taking all memory; the output stays as it was.
TEST_F(NodeFiles, OverlongLinesFailAndNameTheLine)
{
    std::vector<Cp_dbl3> nodes = {Cp_dbl3(9, 9, 9, 9)};
    ZelNodeFileReport r;
    // The second line has 1048577 characters, one more than the limit, between two good lines.
    const std::string big = "1,2,3\n" + std::string((1 << 20) + 1, '7') + "\n4,5,6\n";
    EXPECT_FALSE(bReadNodeFile_TRI(write("big.nod", big).c_str(), &nodes, &r));
    EXPECT_EQ(r.error, "line 2 is longer than 1 MiB");
    ASSERT_EQ(nodes.size(), 1u);
    // The device delivers zero bytes without end and never a line feed, so the read can stop only
    // through the bound on the line length.
    EXPECT_FALSE(bReadNodeFile_TRI("/dev/zero", &nodes, &r));
    EXPECT_EQ(r.error, "line 1 is longer than 1 MiB");
    std::vector<Cp_dtri> tris;
    EXPECT_FALSE(bLoadTriFile_TRI("/dev/zero", &tris));
    // Exactly 1 MiB is still a line.
    const std::string edge = std::string((1 << 20) - 4, ' ') + "1,2\n";
    ASSERT_TRUE(bReadNodeFile_TRI(write("edge.nod", edge).c_str(), &nodes, &r)) << r.error;
    EXPECT_EQ(nodes.size(), 1u);
}

// The file is opened once, so a FIFO is read like a file.
TEST_F(NodeFiles, APipeIsReadOnce)
{
    const std::string fifo = path("pipe.nod");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
    // thread. A reader that opened the file twice could lose data or wait forever.
    std::thread writer([&] { std::ofstream(fifo) << "1,2,3\n4,5,6\n"; });
    std::vector<Cp_dbl3> nodes;
    ZelNodeFileReport r;
    EXPECT_TRUE(bReadNodeFile_TRI(fifo.c_str(), &nodes, &r)) << r.error;
    writer.join();
    expect_nodes(nodes, {{0, 1, 2, 3}, {1, 4, 5, 6}}, "pipe");
    EXPECT_FALSE(bReadNodeFile_TRI(dir_.c_str(), &nodes, &r));
    EXPECT_EQ(r.error, "it is a folder");
    EXPECT_FALSE(bReadNodeFile_TRI(path("missing.nod").c_str(), &nodes, &r));
    EXPECT_EQ(r.error, "No such file or directory");
}

// Progress comes at the start, block by block and at the end, so that a long read or write
// shows movement at once; false from it stops the work and a written file stays as it was.
TEST_F(NodeFiles, ProgressMovesBlockByBlockAndStopsWhenAsked)
{
    std::vector<Cp_dbl3> pts;
    // Enough lines for several MiB of text, so that the reader needs more than one step.
    for (int i = 0; i < 150000; ++i) pts.emplace_back(i, i * 0.25, 1e5 - i, i % 7);
    const std::string nod = write("many.nod", printf_nodes(pts));
    const uint64_t size = slurp(nod).size();
    ASSERT_GT(size, 3u << 20);

    std::vector<std::pair<uint64_t, uint64_t>> calls;
    std::vector<Cp_dbl3> nodes;
    ZelNodeFileReport r;
    ASSERT_TRUE(bReadNodeFile_TRI(nod.c_str(), &nodes, &r, [&](uint64_t done, uint64_t total) {
        calls.emplace_back(done, total);
        return true;
    }));
    EXPECT_EQ(nodes.size(), pts.size());
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), std::make_pair(uint64_t{0}, size));
    EXPECT_EQ(calls.back(), std::make_pair(size, size));
    // Strictly rising values also rule out a repeated final call, and the upper bound keeps a
    // single step from covering most of the file.
    for (size_t k = 1; k < calls.size(); ++k) {
        EXPECT_GT(calls[k].first, calls[k - 1].first);
        EXPECT_LE(calls[k].first - calls[k - 1].first, 3u << 20) << "a step of more than a few MiB";
    }

    // Stopped at the second step: a failure, and the output untouched.
    std::vector<Cp_dbl3> kept{{7, 1, 2, 3}};
    int seen = 0;
    // The first call, at 0 bytes, returns true and the second returns false, so the read has begun
    // when it is stopped.
    EXPECT_FALSE(bReadNodeFile_TRI(nod.c_str(), &kept, &r, [&](uint64_t, uint64_t) { return ++seen < 2; }));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.error, "cancelled");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, 7);

    std::vector<Cp_dtri> tris;
    // 200000 lines fill three blocks of 65536 and part of a fourth, which gives five calls: four
    // before the blocks and one at the end.
    for (int i = 0; i < 200000; ++i) tris.emplace_back(i, i, i + 1, i + 2);
    const std::string plain = path("plain.tri"), stepped = path("stepped.tri");
    ASSERT_TRUE(bSaveTriFile_TRI(plain.c_str(), &tris));
    std::vector<uint64_t> lines;
    ASSERT_TRUE(bSaveTriFile_TRI(stepped.c_str(), &tris, [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, tris.size());
        lines.push_back(done);
        return true;
    }));
    EXPECT_EQ(slurp(stepped), slurp(plain));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), 0u);
    EXPECT_EQ(lines.back(), tris.size());

    const std::string old = write("old.tri", "0,1,2\n");
    // Stopping at call 1 refuses before any line is written. Stopping at call 3 comes after two
    // blocks, 131072 lines, have gone to the replacement, which must then be dropped.
    for (int stop_at : {1, 3}) {
        seen = 0;
        // Cleared so that ECANCELED can only come from this call.
        errno = 0;
        EXPECT_FALSE(bSaveTriFile_TRI(old.c_str(), &tris, [&](uint64_t, uint64_t) { return ++seen < stop_at; }));
        EXPECT_EQ(errno, ECANCELED);
        EXPECT_EQ(slurp(old), "0,1,2\n") << "stopped at step " << stop_at;
    }
    // many.nod, plain.tri, stepped.tri and old.tri.
    EXPECT_EQ(entries().size(), 4u) << "a temporary file was left";
}

// A large file is parsed in stretches on several threads: the nodes, their ids and the report
// (counts and first lines) are those of one thread reading line after line.
TEST_F(NodeFiles, StretchesOnThreadsReadLikeOneThread)
{
    std::string text;
    std::vector<Node> want;
    // About 2 MB of text, many times the 64 KiB from which a run of lines is split.
    const int lines = 120000;
    for (int i = 1; i <= lines; ++i) {
        // Special lines are spread over the file so that different stretches meet them: two
        // without a node, one blank, one NaN, and the unclean ones at the multiples 30011, 60022
        // and 90033.
        if (i == 5000 || i == 90001) {
            text += "no node here\n";
        } else if (i == 70000) {
            text += "\n";
        } else if (i % 30011 == 0) {
            text += "1.5m,2\r3,4\n";  // a node with fields that hold more than numbers
            // The field "2\r3" reads as 2 and the next one gives z = 4.
            want.push_back({static_cast<int>(want.size()), 1.5, 2, 4});
        } else if (i == 100000) {
            text += "nan,1,2\n";
            want.push_back({static_cast<int>(want.size()), std::nan(""), 1, 2});
        } else {
            text += std::to_string(i) + ".25," + std::to_string(2 * i) + ",7\n";
            want.push_back({static_cast<int>(want.size()), i + 0.25, 2.0 * i, 7});
        }
    }
    text += "9,8";  // a last line without a line feed
    want.push_back({static_cast<int>(want.size()), 9, 8, 0});
    const std::string nod = write("stretches.nod", text);
    for (const char* threads : {"1", "3", "8"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        // Sets the thread count for the next read. All three runs must match the same expected
        // list, which was built without the reader.
        setenv("ZEL_TIN_THREADS", threads, 1);
        std::vector<Cp_dbl3> nodes;
        ZelNodeFileReport r;
        ASSERT_TRUE(bReadNodeFile_TRI(nod.c_str(), &nodes, &r)) << r.error;
        unsetenv("ZEL_TIN_THREADS");
        ASSERT_EQ(nodes.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(nodes[i].id, want[i].id) << i;
            ASSERT_EQ(nodes[i].y, want[i].y) << i;
            ASSERT_EQ(nodes[i].z, want[i].z) << i;
            // NaN is unequal to itself, so the x of that node is left out here and covered by the
            // not finite count.
            if (!std::isnan(want[i].x)) ASSERT_EQ(nodes[i].x, want[i].x) << i;
        }
        EXPECT_EQ(r.lines, lines + 1);
        EXPECT_EQ(r.skipped, 2);
        EXPECT_EQ(r.first_skipped, 5000);
        EXPECT_EQ(r.unclean, 3);
        EXPECT_EQ(r.first_unclean, 30011);
        EXPECT_TRUE(r.carriage_returns_inside);
        EXPECT_EQ(r.not_finite, 1);
        EXPECT_EQ(r.first_not_finite, 100000);
    }
    // A line too long in the middle of a stretch is named by its number.
    const std::string longer = write("long.nod", text.substr(0, 2000000) + std::string(1 << 21, '5') + "\n1,2\n");
    std::vector<Cp_dbl3> nodes;
    ZelNodeFileReport r;
    EXPECT_FALSE(bReadNodeFile_TRI(longer.c_str(), &nodes, &r));
    // The text is cut at byte 2000000, usually inside a line, and the run of fives continues that
    // line. Its number is therefore the count of line feeds before the cut plus one.
    const int64_t before = std::count(text.begin(), text.begin() + 2000000, '\n');
    EXPECT_EQ(r.error, "line " + std::to_string(before + 1) + " is longer than 1 MiB");
}

// Large lists are formatted in blocks on several threads: the bytes are printf's, in order.
TEST_F(NodeFiles, LargeListsAreWrittenAsPrintfWritesThem)
{
    std::vector<Cp_dtri> tris;
    std::string tri_text;
    std::vector<Cp_dbl3> pts;
    char buf[64];
    for (int i = 0; i < 300000; ++i) {
        // Mixes signs and widths so that line lengths vary: i = 0 gives "-1000000,2147483647,0"
        // and i = 1 gives "-992081,-1,1".
        const int a = (i % 1000) * 7919 - 1000000, b = i % 3 == 0 ? INT32_MAX - i : -i, c = i;
        tris.emplace_back(i, a, b, c);
        std::snprintf(buf, sizeof buf, "%d,%d,%d\n", a, b, c);
        tri_text += buf;
        pts.emplace_back(i, i * 0.001 - 50, 1e6 / (i + 1), -i * 1.0000001);
    }
    const std::string node_text = printf_nodes(pts);
    // 300000 items make five blocks, the last of 37856 lines. One thread writes them in five
    // rounds, while eight threads can format them in a single round.
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        setenv("ZEL_TIN_THREADS", threads, 1);
        const std::string tri = path("large.tri"), nod = path("large.nod");
        EXPECT_TRUE(bSaveTriFile_TRI(tri.c_str(), &tris));
        EXPECT_TRUE(bSaveNodeFile_TRI(nod.c_str(), pts));
        unsetenv("ZEL_TIN_THREADS");
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
        EXPECT_TRUE(slurp(tri) == tri_text);
        EXPECT_TRUE(slurp(nod) == node_text);
    }
}
