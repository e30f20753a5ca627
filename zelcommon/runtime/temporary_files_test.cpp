/*
 * Tests where temporary files go, how they are named and created, and how a directory is probed
 * for writing. The environment variables TMPDIR and TMP steer the functions towards test
 * directories, so results can be compared with known paths. Failure cases check both the returned
 * code and the message on stderr.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "scoped_env.h"
#include "test_files.h"
#include "zelcommon/files.h"
#include "zelcommon/language.h"

using zeltest::ScopedEnv;

namespace {

// TMPDIR wins over TMP, an empty TMPDIR counts as not set, and with neither the place is "/tmp".
TEST(TemporaryFiles, PlaceFollowsTmpdirThenTmp)
{
    zel_test::TempDir a, b;
    struct {
        const char* tmpdir;
        const char* tmp;
        std::string expected;
    } cases[] = {{a.path().c_str(), b.path().c_str(), a.path()},
                 {nullptr, b.path().c_str(), b.path()},
                 {"", b.path().c_str(), b.path()},
                 {nullptr, nullptr, "/tmp"}};
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("TMPDIR", c.tmpdir).set("TMP", c.tmp);
        // drive starts as "x" so that the test notices if TmpFileLoc fails to empty it.
        char out[ZEL_PATH_SIZE], drive[ZEL_PATH_PART_SIZE] = "x", dir[ZEL_PATH_PART_SIZE];
        EXPECT_EQ(GetTemporaryPath(out), 1);
        EXPECT_EQ(out, c.expected);
        TmpFileLoc(drive, dir);
        EXPECT_STREQ(drive, "");
        EXPECT_EQ(dir, c.expected);
    }
}

TEST(TemporaryFiles, CreatedExclusivelyWithUnpredictableNames)
{
    zel_test::TempDir tmp;
    ScopedEnv env;
    env.set("TMPDIR", tmp.path().c_str());
    std::set<std::string> names;
    // The same two numbers are passed in each round, so only the random part can keep the names
    // apart.
    for (int k = 0; k < 20; ++k) {
        char out[ZEL_PATH_SIZE];
        ASSERT_EQ(CreateTemporaryFile(7, 3, out), 1);
        std::string path = out;
        // rfind with position 0 matches only at the start, which makes this a prefix test.
        EXPECT_EQ(path.rfind(tmp.path() + "/orvane_3_7_", 0), 0u) << path;  // second number, then first
        EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
        struct stat st;
        // lstat does not follow links, so the check below is about the path itself and not what a
        // link leads to.
        ASSERT_EQ(lstat(out, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        // Only the owner may read or write the new file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        names.insert(path);
    }
    // The set drops duplicates, so 20 entries mean 20 different paths.
    EXPECT_EQ(names.size(), 20u) << "every call makes a new file";
    char name1[ZEL_PATH_SIZE], name2[ZEL_PATH_SIZE];
    ASSERT_EQ(GetTemporaryFileName(7, 3, name1), 1);
    ASSERT_EQ(GetTemporaryFileName(7, 3, name2), 1);
    EXPECT_STRNE(name1, name2);
    // GetTemporaryFileName only composes a name; unlike CreateTemporaryFile it leaves nothing on
    // disk.
    EXPECT_EQ(file_exi(name1), 0);

    env.set("TMPDIR", tmp.file("missing").c_str());
    char out[ZEL_PATH_SIZE];
    testing::internal::CaptureStderr();
    // A missing directory gives 43, the value of ZEL_CANNOT_CREATE, and no other place is tried.
    EXPECT_EQ(CreateTemporaryFile(1, 2, out), 43);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message.rfind("DIRECTORY " + tmp.file("missing") + " does not EXIST ( ", 0), 0u) << message;
    // A regular file passes the existence check and so reaches the second message, the one for a
    // path that is no directory.
    std::string plain = tmp.file("plain");
    FILE* f = std::fopen(plain.c_str(), "w");
    std::fclose(f);
    env.set("TMPDIR", plain.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateTemporaryFile(1, 2, out), 43);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(plain + " is not DIRECTORY ( ", 0), 0u);
}

TEST(TemporaryFiles, CheckingAPlaceNeverTouchesTheUsersFiles)
{
    zel_test::TempDir tmp;
    // A user's file with the name the original probe used stays where it is.
    std::string users = tmp.file("_test_2361_temp.gbg");
    FILE* f = std::fopen(users.c_str(), "w");
    std::fputs("mine", f);
    std::fclose(f);
    EXPECT_EQ(sCheckTemporaryPath("", tmp.path().c_str()), 1);
    EXPECT_EQ(file_exi(users.c_str()), 1);
    // The one entry left is the user's file, which shows that the probe was deleted.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1) << "the probe is gone";
    EXPECT_EQ(sCheckTemporaryPath("", tmp.file("missing").c_str()), 0);
    // The path exists but is a regular file, so it is refused before a probe is tried.
    EXPECT_EQ(sCheckTemporaryPath("", users.c_str()), 0);
    // Two empty parts join to an empty path, which is refused without asking the file system.
    EXPECT_EQ(sCheckTemporaryPath("", ""), 0);
}

}  // namespace
