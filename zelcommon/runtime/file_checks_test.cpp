/*
 * Each test builds small files in a temporary directory, calls the library on them and compares
 * return codes, file contents and messages on standard error. The expected codes are written as
 * plain numbers, so a changed constant shows up as a failure. Failed writes are provoked with a
 * process-wide file-size limit, which FileSizeLimit sets and takes back. Tests that change a mode
 * or a limit must restore it before the later checks and the cleanup.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_files.h"
#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelcommon/tagged_file.h"

namespace {

// Binary mode keeps line ends and other bytes exactly as given. The stream is a temporary, so the
// file is closed before the caller goes on.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new fixture object is made for each test, so no test sees the files of another.
class FileChecks : public ::testing::Test {
protected:
    zel_test::TempDir dir;
};

TEST_F(FileChecks, AccessCodesByPermissionBitsEvenForRoot)
{
    std::string f = dir.file("f");
    write_text(f, "x");
    // The codes follow the mode bits: 0444 is read only (10007, access 1), 0222 write only (10006,
    // access 2) and 0000 neither (10008, access 0).
    struct {
        mode_t mode;
        int code;
        int dir_access;
    } cases[] = {{0644, 1, 3}, {0444, 10007, 1}, {0222, 10006, 2}, {0000, 10008, 0}, {0400, 10007, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(f.c_str(), c.mode), 0);
        EXPECT_EQ(file_check(f.c_str()), c.code) << std::oct << c.mode;
        EXPECT_EQ(ppc_dir_access(f.c_str()), c.dir_access) << std::oct << c.mode;
    }
    EXPECT_EQ(file_check(dir.path().c_str()), 10005);
    EXPECT_EQ(file_check(dir.file("missing").c_str()), 10004);
    // f is a plain file, so a path below it fails with ENOTDIR and gets the same code as a missing
    // file.
    EXPECT_EQ(file_check((f + "/below").c_str()), 10004);
    EXPECT_EQ(ppc_dir_access(dir.file("missing").c_str()), -1);
    EXPECT_EQ(ppc_dir_access(dir.path().c_str()), 3);
    EXPECT_EQ(file_exi(f.c_str()), 1);
    EXPECT_EQ(file_exi(dir.file("missing").c_str()), 0);
    EXPECT_EQ(IsPathDir(dir.path().c_str()), 1);
    EXPECT_EQ(IsPathDir(f.c_str()), 0);
}

TEST_F(FileChecks, FileTypeProbesTheId)
{
    std::string path = dir.file("cam.cmr");
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(pp_write_file_id(fp, ZEL_FILEID_CAMERA), 1);
    std::fclose(fp);
    EXPECT_EQ(filetype(path.c_str(), ZEL_FILEID_CAMERA), 1);
    // The id is readable but differs from the one asked for, hence 44 and not 42.
    EXPECT_EQ(filetype(path.c_str(), ZEL_FILEID_JOB), 44);
    EXPECT_EQ(filetype(dir.file("none").c_str(), ZEL_FILEID_JOB), 42);
    write_text(dir.file("text"), "hello");
    // The text file opens, but no id can be read from it, so the result is the same 42 as for a
    // missing file.
    EXPECT_EQ(filetype(dir.file("text").c_str(), ZEL_FILEID_JOB), 42);
}

TEST_F(FileChecks, CreateDirectory)
{
    EXPECT_EQ(sCheckCreateDir("", dir.file("new").c_str()), 1);
    EXPECT_EQ(IsPathDir(dir.file("new").c_str()), 1);
    EXPECT_EQ(sCheckCreateDir("", (dir.file("new2") + "//").c_str()), 1);  // trailing separators dropped
    EXPECT_EQ(IsPathDir(dir.file("new2").c_str()), 1);
    EXPECT_EQ(sCheckCreateDir("", (dir.file("new3") + "\\").c_str()), 1);
    EXPECT_EQ(IsPathDir(dir.file("new3").c_str()), 1);
    EXPECT_EQ(sCheckCreateDir("", dir.file("new").c_str()), 1);  // exists already
    write_text(dir.file("plain"), "x");
    // A plain file of that name is in the way; success requires a directory.
    EXPECT_EQ(sCheckCreateDir("", dir.file("plain").c_str()), 0);
    EXPECT_EQ(sCheckCreateDir("", dir.file("a/b/c").c_str()), 0);  // one level at a time
    // A single name of 300 characters is over the usual limit of 255, so mkdir refuses it even if
    // the joined path fits its field.
    EXPECT_EQ(sCheckCreateDir("", ("/" + std::string(300, 'd')).c_str()), 0);
}

TEST_F(FileChecks, CopiesAndTheirRefusals)
{
    std::string content;
    // 37 is odd, so any 256 consecutive values of i give every byte value once, NUL and line ends
    // included.
    for (int i = 0; i < 1000; ++i) content += static_cast<char>(i * 37);  // binary, not a multiple of 256
    std::string src = dir.file("src.bin"), dst = dir.file("dst.bin");
    write_text(src, content);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pp_copy_file(src.c_str(), dst.c_str()), 1);
    // 1000 bytes are three chunks of 256 and a last one of 232, the number in the first message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "END FILE 232.\nCOPIED 1000.\n");
    EXPECT_EQ(read_text(dst), content);

    // Onto itself, directly or through a link: refused, the source intact.
    std::string link = dir.file("link.bin");
    ASSERT_EQ(symlink(src.c_str(), link.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pp_copy_file(src.c_str(), src.c_str()), 43);
    EXPECT_EQ(pp_copy_file(src.c_str(), link.c_str()), 43);
    EXPECT_EQ(pp_copy_txt_file(link.c_str(), src.c_str()), 43);
    // Ends the capture; the wording of these refusals is not compared.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_text(src), content);

    testing::internal::CaptureStderr();
    EXPECT_EQ(pp_copy_file(dir.file("missing").c_str(), dst.c_str()), 42);
    EXPECT_EQ(pp_copy_file(src.c_str(), dir.file("no/dir").c_str()), 43);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("OPEN FAILED " + dir.file("missing") + ".\a\n"), std::string::npos);
    EXPECT_NE(messages.find("CREATE FAILED " + dir.file("no/dir") + ".\a\n"), std::string::npos);
    // Neither a missing source nor a destination that cannot be created has changed the earlier
    // copy.
    EXPECT_EQ(read_text(dst), content);

    std::string text = "first line\r\n" + std::string(6000, 'L') + "\nwith\0nul\nlast without newline";
    text[text.find("with") + 4] = '\0';
    write_text(src, text);
    EXPECT_EQ(pp_copy_txt_file(src.c_str(), dst.c_str()), 1);
    EXPECT_EQ(read_text(dst), text);
}

// Writes beyond a file-size limit fail (EFBIG): a disk that fills up half way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ would end the test process; when it is ignored, the write
        // returns an error instead.
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Nested objects unwind in reverse order: the inner one restores the limit of the outer one,
    // which then restores the original.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_;
    void (*old_handler_)(int);
};

TEST_F(FileChecks, AFailedCopyLeavesTheDestinationAsItWas)
{
    std::string src = dir.file("big.txt"), dst = dir.file("dst.txt");
    write_text(src, std::string(200000, 'a') + "\n");
    write_text(dst, "precious");
    {
        // The source has 200001 bytes, so both copies fail part of the way through. The limit
        // holds for every file the process writes, so source and destination are prepared before
        // it.
        FileSizeLimit limit(50000);
        testing::internal::CaptureStderr();
        EXPECT_EQ(pp_copy_file(src.c_str(), dst.c_str()), 41);
        EXPECT_EQ(pp_copy_txt_file(src.c_str(), dst.c_str()), 41);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find("WRITE FAILED"), std::string::npos);
        // Small enough to stay in the buffer until the end: the failure shows at the flush, and is
        // still said with the written and read counts of the last chunk.
        write_text(src, std::string(100, 'b'));
        // The source must be rewritten before this line, as its 100 bytes would not pass a limit
        // of 60. The expected message has 21 bytes and does.
        FileSizeLimit tiny(60);  // room for the message, not for the copy
        testing::internal::CaptureStderr();
        EXPECT_EQ(pp_copy_file(src.c_str(), dst.c_str()), 41);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "WRITE FAILED 0 100.\a\n");
    }
    // Read after the block, when both limits are gone; none of the failed copies may have touched
    // the old content.
    EXPECT_EQ(read_text(dst), "precious");
    // The two entries are the source and the destination.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary file left";
}

// A line counts once more for every 256 characters read beyond its first 256, so only lines
// longer than 255 characters count more than once.
TEST_F(FileChecks, LineCounts)
{
    // The last line has no newline and still counts: 2 for the short lines, 3 for the long one and
    // 1 for "last" make 6.
    write_text(dir.file("lines"), "a\nb\n" + std::string(600, 'x') + "\nlast");
    EXPECT_EQ(pp_file_lines(dir.file("lines").c_str()), 2 + 3 + 1);  // 601 characters read: 256 + 256 + 89
    // The newline is read as well: 255 characters make 256 and count once, 256 make 257 and count
    // twice, 511 make 512 and still count twice, 512 make 513 and count three times.
    for (const auto& [length, count] :
         {std::pair{255, 1}, std::pair{256, 2}, std::pair{510, 2}, std::pair{511, 2}, std::pair{512, 3}}) {
        write_text(dir.file("one"), std::string(static_cast<size_t>(length), 'y') + "\n");
        EXPECT_EQ(pp_file_lines(dir.file("one").c_str()), count) << length << " characters";
    }
    write_text(dir.file("empty"), "");
    EXPECT_EQ(pp_file_lines(dir.file("empty").c_str()), 0);
    EXPECT_EQ(pp_file_lines(dir.file("missing").c_str()), -1);
}

TEST_F(FileChecks, ParameterFileNames)
{
    write_text(dir.file("p3_0.prm"), "");
    write_text(dir.file("p3_1.prm"), "");
    char out[ZEL_PATH_SIZE];
    // Numbers 0 and 1 are taken for "p3_", so 2 is the first free one; it is both returned and
    // used in the name.
    EXPECT_EQ(zel_parameter_file_name(dir.path().c_str(), "p", "prm", 3, out), 2);
    EXPECT_EQ(std::string(out), dir.file("p3_2.prm"));
    // No file starts with "p4_", so numbering begins again at 0. That is a valid result, and
    // errors are therefore negative.
    EXPECT_EQ(zel_parameter_file_name(dir.path().c_str(), "p", "prm", 4, out), 0);
    EXPECT_EQ(zel_parameter_file_name("", "p", "prm", 3, out), -1);
    EXPECT_EQ(zel_parameter_file_name(dir.path().c_str(), "", "prm", 3, out), -1);
    EXPECT_EQ(zel_parameter_file_name(dir.file("missing").c_str(), "p", "prm", 3, out), -1);
    // The directory argument names an existing plain file, which is refused like a missing
    // directory.
    EXPECT_EQ(zel_parameter_file_name(dir.file("p3_0.prm").c_str(), "p", "prm", 3, out), -1);
    std::string long_name(300, 'n');
    EXPECT_EQ(zel_parameter_file_name(dir.path().c_str(), long_name.c_str(), "prm", 3, out), -1);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    EXPECT_EQ(zel_parameter_file_name(dir.path().c_str(), "p", "prm", 3, out), -1);  // not writable
    // Write permission is given back because entries cannot be removed from a directory without
    // it. The check before it is an EXPECT, so this line runs even when that check fails.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
}

TEST_F(FileChecks, DiskSpaceAgreesWithStatvfsAndDf)
{
    int64_t here = pp_get_disk_space(dir.path().c_str());
    EXPECT_GT(here, 0);
    // None of the three levels exists, so the query climbs to the temporary directory. Only the
    // sign is compared, as free space may change between calls.
    EXPECT_EQ(pp_get_disk_space(dir.file("not/yet/written.bin").c_str()) > 0, true);
    // df reports the same file system in 1K blocks; a colleague's build may change it a little.
    std::string cmd = "df -P -k '" + dir.path() + "' | tail -n 1";
    FILE* df = popen(cmd.c_str(), "r");
    ASSERT_NE(df, nullptr);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, df), nullptr);
    pclose(df);
    char fs[256];
    long long blocks, used, avail;
    // The fourth column is the space available to ordinary users, matching the f_bavail count used
    // by the library.
    ASSERT_EQ(std::sscanf(line, "%255s %lld %lld %lld", fs, &blocks, &used, &avail), 4);
    // df counts in units of 1024 bytes; the tolerance is 512 MiB.
    EXPECT_NEAR(static_cast<double>(here), static_cast<double>(avail) * 1024.0, 512.0 * 1024 * 1024);
}

}  // namespace
