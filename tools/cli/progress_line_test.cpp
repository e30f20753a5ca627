/*
 * Captures the progress line in a temporary file and compares the exact bytes, carriage returns
 * and erase sequence included. The inner blocks matter: the destructor writes the final clearing,
 * so the line must be gone before the file is read.
 */
#include "zelcli/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Flushes and rewinds first, so the whole output is read from its start.
std::string contents(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

TEST(ProgressLine, RedrawnOncePerPercentAndStageThenCleared)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        zelcli::ProgressLine line(f, true);
        line.range(0, 200);
        line.position(50);
        line.draw();  // no stage yet: nothing
        line.stage("Neighbour listing");
        // With a range of 200, two positions share each percentage: 50 and 51 both give 25, and
        // the second draws nothing.
        for (int i = 0; i <= 200; ++i) {
            line.position(i);
            line.draw();
        }
        line.stage("Post Processing");
        line.draw();
        // Neither stage nor figure has changed since the last draw, so only force writes this one.
        line.draw(true);
    }
    const std::string out = contents(f);
    std::fclose(f);
    EXPECT_EQ(out.rfind("\rNeighbour listing      0%\rNeighbour listing      1%", 0), 0u) << out;
    EXPECT_NE(out.find("\rNeighbour listing    100%\rPost Processing      100%\rPost Processing      100%\r\033[K"),
              std::string::npos)
        << out;
    size_t draws = 0;
    // Each draw and the clearing start with one carriage return, so counting them counts the
    // writes.
    for (char c : out) draws += c == '\r';
    EXPECT_EQ(draws, 101u + 2u + 1u);  // 0 ... 100 %, the new stage, the forced one, the clearing
    EXPECT_EQ(out.substr(out.size() - 4), "\r\033[K");
}

TEST(ProgressLine, QuietWhenNotShownOrNotATerminal)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        zelcli::ProgressLine quiet(f, false);
        quiet.stage("Loading");
        quiet.range(0, 10);
        quiet.position(5);
        // Even a forced draw must write nothing when the line is not shown.
        quiet.draw(true);
    }
    EXPECT_EQ(contents(f), "");
    std::fclose(f);
    // The default line looks at standard error: a test's standard error is a file or a pipe.
    testing::internal::CaptureStderr();
    {
        zelcli::ProgressLine line;
        EXPECT_FALSE(line.shown());
        line.stage("Loading");
        line.draw(true);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ProgressLine, FiguresStayInRange)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        zelcli::ProgressLine line(f, true);
        line.stage("x");
        // The span is 0, and the draw must not divide by it.
        line.range(10, 10);  // an empty range shows 0 %
        line.draw();
        line.range(0, 4'000'000'000'000LL);  // beyond 32 bits, no overflow
        line.position(3'000'000'000'000LL);
        line.draw();
        // A position past the end would be 125 % and is held at 100.
        line.position(5'000'000'000'000LL);
        line.draw();
    }
    const std::string out = contents(f);
    std::fclose(f);
    EXPECT_EQ(out, "\rx                      0%\rx                     75%\rx                    100%\r\033[K");
}

}  // namespace
