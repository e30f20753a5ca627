/*
 * Checks the line parsers against the library's own splitter with the C conversions on random
 * short lines, and checks that read_lines reports a regular file cut short during reading. The
 * second test needs a sink that alters the file from inside its line() callback.
 */
#include "tin/node_text.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "zelcommon/strings_matrix.h"

using namespace internal;

namespace {
// Converts in the "C" locale, so the expected value has a decimal point whatever locale the
// process runs in.
double c_strtod(const std::string& s)
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s.c_str(), nullptr, loc);
}
}  // namespace

// A line reads as the field splitter plus strtod / strtol on each field would read it.
TEST(NodeText, LinesReadAsSplitterPlusConversion)
{
    std::mt19937 rng(3);
    const char alphabet[] = " \t,,,1a.\r-e5+";
    for (int i = 0; i < 30000; ++i) {
        std::string line;
        const int len = static_cast<int>(rng() % 14);
        // The - 1 leaves out the array's closing NUL; NULs are put in on purpose below.
        for (int k = 0; k < len; ++k) line += alphabet[rng() % (sizeof alphabet - 1)];
        if (i % 50 == 0) line.insert(line.size() / 2, 1, '\0');  // a NUL ends the text
        // The splitter gets a copy of its own with a closing NUL, while the parsers get the bare
        // range.
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        char* fields[2001];
        const int n = iDelimitStr_ZEL(buf.data(), fields, ',', 2000);

        double v[3] = {-1, -1, -1};
        // The parser stops counting at its cap, so a higher count from the splitter is cut to 3
        // here and to 4 below.
        ASSERT_EQ(parse_node_line(line.data(), line.data() + line.size(), v), n < 3 ? n : 3) << '"' << line << '"';
        int32_t t[3] = {-1, -1, -1};
        ASSERT_EQ(parse_tri_line(line.data(), line.data() + line.size(), t), n < 4 ? n : 4) << '"' << line << '"';
        for (int k = 0; k < n && k < 3; ++k) {
            const double want = c_strtod(fields[k]);
            // Comparing bytes tells -0.0 from 0.0, which == would not.
            ASSERT_EQ(std::memcmp(&v[k], &want, sizeof want), 0) << '"' << line << "\" field " << k;
            ASSERT_EQ(t[k], static_cast<int32_t>(std::strtol(fields[k], nullptr, 10)))
                << '"' << line << "\" field " << k;
        }
    }
}

namespace {

// Truncates the file it reads after the first line: a file that shrinks while it is read.
class ShrinkingSink : public LineSink {
public:
    explicit ShrinkingSink(std::string path) : path_(std::move(path)) {}
    bool line(const char*, const char*, std::string*) override
    {
        if (lines_++ == 0) {
            EXPECT_EQ(::truncate(path_.c_str(), 100), 0);
        }
        return true;
    }
    int lines_ = 0;

private:
    std::string path_;
};

}  // namespace

TEST(NodeText, AFileThatShrinksWhileReadIsAnError)
{
    zel_test::TempDir dir("shrink");
    // Three MiB is more than the reader's buffer of 2 MiB and one byte, so the first read cannot
    // take the whole file before the sink cuts it.
    std::string text;
    while (text.size() < (3u << 20)) text += "1234.5,2345.5,345.5\n";
    const std::string p = dir.write("s.nod", text);
    ShrinkingSink sink(p);
    LineReading reading;
    EXPECT_FALSE(read_lines(p.c_str(), &sink, &reading));
    EXPECT_EQ(reading.error.rfind("the file shrank while it was read (", 0), 0u) << reading.error;
    // Lines already in the buffer still arrive after the cut.
    EXPECT_GT(sink.lines_, 1);
}
