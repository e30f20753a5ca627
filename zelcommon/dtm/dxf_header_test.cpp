/*
 * Checks the DXF header writer by what ends up in the file, through the overloads for a path and
 * for an open stream. Files written to temporary paths are read back whole and compared as text,
 * also under a locale with a decimal comma. Failures are provoked with a full device, a folder in
 * place of a file and directories that cannot take a new file. The last test completes the header
 * to a whole drawing and lets a separate Python process read it.
 */
#include "zelcommon/dxf.h"

#include "comma_locale.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include "run_command.h"

#include <sys/stat.h>
#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using zel_test::temp_path;

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Restores the C locale however the test ends.
struct LocaleGuard {
    // A failed ASSERT returns from the test at once, so the reset sits in a destructor; otherwise
    // later tests would run with the decimal comma.
    ~LocaleGuard() { restore_c_locale(); }
};

}  // namespace

TEST(DxfHeader, WritesTheExactLines)
{
    std::string path = temp_path("exact.dxf");
    ASSERT_EQ(DXFWriteHeader(path.c_str(), Cp_dbl3(0, 0, 0), Cp_dbl3(100.5, 200, 10)), 1);
    EXPECT_EQ(read_text(path),
              "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n"
              "10\n0.000000\n20\n0.000000\n30\n0.000000\n9\n$EXTMAX\n"
              "10\n100.500000\n20\n200.000000\n30\n10.000000\n0\nENDSEC\n");
    std::remove(path.c_str());
}

TEST(DxfHeader, NumbersIgnoreTheProcessLocale)
{
    LocaleGuard guard;
    ASSERT_TRUE(use_decimal_comma_locale()) << "a decimal-comma locale is needed (package locales)";
    std::string path = temp_path("locale.dxf");
    ASSERT_EQ(DXFWriteHeader(path.c_str(), Cp_dbl3(-1.25, 2, 3), Cp_dbl3(4, 5, 6.5)), 1);
    std::string text = read_text(path);
    // The line breaks on both sides make sure that the number fills its line, with nothing before
    // or after it.
    EXPECT_NE(text.find("\n-1.250000\n"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
    std::remove(path.c_str());
}

TEST(DxfHeader, StreamOverloadLeavesStreamOpenAndReportsFullDisk)
{
    std::string path = temp_path("stream.dxf");
    FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(DXFWriteHeader(fp, 1, 2, 3, 4, 5, 6), 1);
    EXPECT_GT(std::fputs("0\nEOF\n", fp), -1);  // still open
    std::fclose(fp);
    EXPECT_NE(read_text(path).find("ENDSEC\n0\nEOF\n"), std::string::npos);
    std::remove(path.c_str());

    // On Linux this device opens normally and fails with "no space" once data is really written.
    // The short header fits the stream's buffer, so the error appears only at the flush inside the
    // writer.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(DXFWriteHeader(full, Cp_dbl3(0, 0, 0), Cp_dbl3(1, 1, 1)), 41);
    std::fclose(full);
}

TEST(DxfHeader, PathThatCannotBeCreatedGives43AndWritesNothing)
{
    std::string dir = temp_path("dir");
    mkdir(dir.c_str(), 0755);
    EXPECT_EQ(DXFWriteHeader(dir.c_str(), Cp_dbl3(0, 0, 0), Cp_dbl3(1, 1, 1)), 43);
    struct stat st;
    EXPECT_EQ(stat(dir.c_str(), &st), 0);
    // The folder must still be a folder, not replaced by a file of the same name.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(DXFWriteHeader("/nonexistent-dir/a.dxf", Cp_dbl3(0, 0, 0), Cp_dbl3(1, 1, 1)), 43);
    if (geteuid() != 0) {  // root writes anywhere
        std::string ro = dir + "/ro";
        mkdir(ro.c_str(), 0555);
        EXPECT_EQ(DXFWriteHeader((ro + "/a.dxf").c_str(), Cp_dbl3(0, 0, 0), Cp_dbl3(1, 1, 1)), 43);
        // Removing works on an empty folder only, and the inner one has to go before the outer.
        rmdir(ro.c_str());
    }
    rmdir(dir.c_str());
}

TEST(DxfHeader, ReadBackByEzdxf)
{
    std::string path = temp_path("ezdxf.dxf");
    ASSERT_EQ(DXFWriteHeader(path.c_str(), Cp_dbl3(-12.5, 3.25, 0), Cp_dbl3(100.5, 200, 10.125)), 1);
    {
        // The writer produces just the header section, so an entity and the end mark are appended
        // for the reader. The block closes the stream, which puts the text on disk before Python
        // opens the file.
        std::ofstream out(path, std::ios::app);
        out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n"
            << sGetAciNumber(RGB(255, 128, 0))
            << "\n10\n-12.5\n20\n3.25\n30\n0.0\n11\n100.5\n21\n200.0\n31\n10.125\n0\nENDSEC\n0\nEOF\n";
    }
    std::string script =
        "import ezdxf,sys\n"
        "doc=ezdxf.readfile(sys.argv[1])\n"
        "h=doc.header\n"
        "print(doc.dxfversion)\n"
        "print(*h['$EXTMIN'])\n"
        "print(*h['$EXTMAX'])\n"
        "e=list(doc.modelspace())\n"
        "print(len(e), e[0].dxftype(), e[0].dxf.color)\n";
    std::string py = temp_path("read.py");
    // The unnamed stream is closed at the end of this statement, so the script is complete when it
    // is run.
    std::ofstream(py) << script;
    // Error output is merged in, so a Python traceback shows up in the failed comparison.
    std::string out = run_command("/usr/bin/python3 " + py + " " + path + " 2>&1");
    EXPECT_EQ(out, "AC1009\n-12.5 3.25 0.0\n100.5 200.0 10.125\n1 LINE 30\n");
    std::remove(py.c_str());
    std::remove(path.c_str());
}
