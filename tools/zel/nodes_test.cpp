/*
 * Runs the program named by ZEL_BIN through the shell and checks what its nodes command leaves
 * behind: the exit status, both output streams and the saved file. A test writes its input into
 * the fixture's temporary directory, calls run, and compares the returned texts. The streams are
 * captured in two files of that same directory, which the next run overwrites, so a Result carries
 * their contents and not their paths. SetUp has to find ZEL_BIN first; without it the test body is
 * not entered.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "test_files.h"

namespace {

struct Result {
    int code;
    std::string out, err;
};

class ZelNodes : public testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("ZEL_BIN");
        ASSERT_NE(bin, nullptr) << "ZEL_BIN is not set";
        bin_ = bin;
    }

    std::string path(const char* name) const { return tmp_.file(name); }
    static std::string slurp(const std::string& p) { return zel_test::slurp(p); }
    // The caller quotes its own arguments. The names stdout and stderr are taken in the temporary
    // directory, so a test must not use them for its files.
    Result run(const std::string& args) const
    {
        const std::string cmd = "'" + bin_ + "' " + args + " >'" + path("stdout") + "' 2>'" + path("stderr") + "'";
        const int status = std::system(cmd.c_str());
        // A command that did not end by exiting gives -1, which matches none of the expected
        // codes.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(path("stdout")), slurp(path("stderr"))};
    }
    // Newlines are counted, so an unfinished last line does not count: "abc" gives 0. Asking for 1
    // therefore also asks for a closing newline.
    static int lines(const std::string& s)
    {
        int n = 0;
        for (char c : s) n += c == '\n';
        return n;
    }
    std::string bin_;
    zel_test::TempDir tmp_{"zelnodes"};
};

}  // namespace

TEST_F(ZelNodes, RenumberLoadsRenumbersSavesAndSaysSo)
{
    const std::string in = path("in.nod");
    // The four lines cover two fields (height becomes 0), a blank line, a single field, and four
    // fields of which the last is dropped. Binary mode keeps the line ends as written here.
    std::ofstream(in, std::ios::binary) << "1.5,2.5\r\n\r\n7\r\n3, 4, 5.25, 99\r\n";
    const Result r = run("nodes renumber '" + in + "' '" + path("out.nod") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(path("out.nod")), "1.500000,2.500000,0.000000\n3.000000,4.000000,5.250000\n");
    EXPECT_NE(r.out.find("read 4 lines"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kept 2 nodes (ids 0..1)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped 2 lines (1 not x,y,z, the first on line 3)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + path("out.nod")), std::string::npos) << r.out;

    // In place: the file is replaced by its renumbered form.
    const Result again = run("nodes renumber '" + path("out.nod") + "' '" + path("out.nod") + "'");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(slurp(path("out.nod")), "1.500000,2.500000,0.000000\n3.000000,4.000000,5.250000\n");
}

TEST_F(ZelNodes, ErrorsExitNonZeroWithOneLine)
{
    const std::string in = path("in.nod");
    std::ofstream(in) << "1,2,3\n";
    struct Case {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"nodes renumber '" + path("missing.nod") + "' '" + path("o.nod") + "'", 1, "cannot read"},
        // An endless line is an error naming the line, not an abort for want of memory.
        {"nodes renumber /dev/zero '" + path("o.nod") + "'", 1, "cannot read '/dev/zero': line 1 is longer than 1 MiB"},
        {"nodes renumber '" + in + "' '" + path("no/dir/o.nod") + "'", 1, "cannot write"},
        {"nodes renumber '" + in + "'", 2, "expected IN.nod OUT.nod"},
        {"nodes", 2, "missing action"},
        {"nodes sort a b", 2, "unknown action 'sort'"},
    };
    // The codes separate failures of files (1) from wrong command lines (2). In both cases
    // standard output must stay empty and the reason must fit on one line.
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(slurp(in), "1,2,3\n");  // the input is never touched
}

TEST_F(ZelNodes, HelpGoesToStandardOutput)
{
    for (const char* args : {"nodes --help", "nodes renumber --help"}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 0) << args;
        EXPECT_NE(r.out.find("usage: zel nodes renumber IN.nod OUT.nod"), std::string::npos) << args;
        EXPECT_EQ(r.err, "");
    }
    // The program's general help has to mention the command, which shows that it was registered.
    const Result top = run("--help");
    EXPECT_NE(top.out.find("nodes"), std::string::npos);
}
