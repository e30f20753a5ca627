/*
 * Tests how a start with a node file is recognised and how the window start fails without OpenGL.
 * The first test calls NamesNodeFile() directly on a table of argument lists; the second runs the
 * program named by QUARNEL_BIN as a separate process and checks its exit status and standard
 * error.
 */
#include "app_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_program.h"
#include "test_files.h"

namespace {

TEST(WindowStart, ALoneNodeFileArgumentOpensTheWindow)
{
    const struct {
        std::vector<const char*> args;
        bool window;
    } cases[] = {
        {{"quarnel", "site.nod"}, true},   {{"quarnel", "/data/Site.NOD"}, true},
        {{"quarnel", "draw"}, false},      {{"quarnel", "-x.nod"}, false},
        {{"quarnel", ".nod"}, false},      {{"quarnel", "site.nod", "x"}, false},
        {{"quarnel", "site.node"}, false}, {{"quarnel"}, false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        // NamesNodeFile() takes char** as main() does but just reads the strings, so casting const
        // away changes no literal.
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(NamesNodeFile(static_cast<int>(argv.size()), argv.data()), c.window)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(WindowStart, APlatformWithoutOpenGLGivesAClearMessageInsteadOfACrash)
{
    const char* bin = std::getenv("QUARNEL_BIN");
    ASSERT_TRUE(bin) << "QUARNEL_BIN names the program";
    zel_test::TempDir dir("quarnel_start");
    // timeout ends a hung run with status 124, so a hang fails the status check below as well.
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ZEL_SETTINGS_FILE=" + dir.file("registry.txt") +
        " timeout 60 " + bin;
    for (const std::string& args : {std::string(), " " + dir.file("site.nod")}) {
        SCOPED_TRACE(args);
        const zel_test::ProgramRun r = zel_test::run_program(env + args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("quarnel: the display platform 'offscreen' offers no OpenGL"), std::string::npos) << r.err;
    }
}

}  // namespace
