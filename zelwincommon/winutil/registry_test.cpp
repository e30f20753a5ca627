/*
 * Checks the registry functions against a text file that stands in for the registry and is named
 * by ZEL_SETTINGS_FILE. The fixture gives a test an empty temporary folder and points that
 * variable into it, so values set with sSetRegValue can be read back with sGetRegValue or looked
 * up in the file's text. A getter call usually comes first, even where its result is ignored,
 * because a setter refuses a key that does not exist yet. Two tests start further processes on the
 * same file, to check persistence and concurrent writing.
 */
#include "zelwincommon/registry.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/settings_store.h"
#include "test_files.h"
#include "zelcommon/files.h"

namespace {

const char* kKey = "Software\\Tepnor\\Quarnel";

class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Returning before the setenv below leaves the inherited ZEL_SETTINGS_FILE in place, which
        // is how the child reaches the file of its parent.
        if (std::getenv("ZEL_REG_ROLE"))
            return;  // a child of ValuesSurviveARestartOfTheProcess works on its parent's store
        tmp_.emplace("reg");
        dir_ = tmp_->path();
        path_ = dir_ + "/sub/registry.txt";  // the folder does not exist yet
        setenv("ZEL_SETTINGS_FILE", path_.c_str(), 1);
    }
    void TearDown() override { unsetenv("ZEL_SETTINGS_FILE"); }
    // Reads the store's text past the API, so a test can check the written form. A file that
    // cannot be opened gives an empty string.
    std::string FileText() const
    {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::optional<zel_test::TempDir> tmp_;  // none in a child that works on its parent's store
    std::string dir_, path_;
};

}  // namespace

TEST_F(RegistryTest, SetterNeedsAKeyThatAGetterCreated)
{
    // Refused, since nothing has asked for this key yet.
    EXPECT_EQ(sSetRegValue(kKey, "Left", 120), 0);
    int32_t v = 7;
    EXPECT_EQ(sGetRegValue(kKey, "Left", &v), 0);  // creates the key, no value yet
    // A missing value leaves the output untouched, so a caller can put its default there before
    // the call.
    EXPECT_EQ(v, 7);
    EXPECT_EQ(sSetRegValue(kKey, "Left", 120), 1);
    EXPECT_EQ(sGetRegValue(kKey, "Left", &v), 1);
    EXPECT_EQ(v, 120);
    // Parents of a created key exist too; names compare without case.
    EXPECT_EQ(sSetRegValue("software\\tepnor", "Top", -50), 1);
    EXPECT_EQ(sGetRegValue("Software\\Tepnor\\", "TOP", &v), 1);
    EXPECT_EQ(v, -50);
    // Creating a key creates its parents but not its siblings, so this one is still unknown.
    EXPECT_EQ(sSetRegValue("Software\\Tepnor\\Other", "x", 1), 0);
}

TEST_F(RegistryTest, DwordsAreSigned32Bit)
{
    int32_t v = 0;
    sGetRegValue(kKey, "Width", &v);
    // The literal 2147483648 does not fit an int, so the cast brings the last element back to
    // int32_t and the list keeps a single element type.
    for (int32_t x : {0, 1, -1, 2147483647, static_cast<int32_t>(-2147483648)}) {
        ASSERT_EQ(sSetRegValue(kKey, "Width", x), 1);
        ASSERT_EQ(sGetRegValue(kKey, "Width", &v), 1);
        EXPECT_EQ(v, x);
    }
    // The loop ends with the smallest value, whose two's complement bits are 80000000.
    EXPECT_NE(FileText().find("\"Width\"=dword:80000000"), std::string::npos);
}

TEST_F(RegistryTest, DoublesKeepThreeDecimalsRounded)
{
    double d = 0;
    sGetRegValue(kKey, "Scale", &d);
    // The expected values are thousandths rounded half away from zero: 2.7505 is 2750.5
    // thousandths and becomes 2751, -0.0015 is -1.5 and becomes -2. The last case is 2147483647
    // thousandths, the largest signed 32-bit number.
    struct Case {
        double in, out;
    } cases[] = {{2.75, 2.75},   {2.7505, 2.751},   {2.7504, 2.75},
                 {1.001, 1.001}, {-0.0015, -0.002}, {2147483.647, 2147483.647}};
    for (const Case& c : cases) {
        ASSERT_EQ(sSetRegValue(kKey, "Scale", c.in), 1) << c.in;
        ASSERT_EQ(sGetRegValue(kKey, "Scale", &d), 1);
        EXPECT_EQ(d, c.out) << c.in;
    }
    EXPECT_EQ(sSetRegValue(kKey, "Scale", 2147484.0), 0);  // beyond a DWORD
    EXPECT_EQ(sSetRegValue(kKey, "Scale", std::nan("")), 0);
    // The two refused writes must leave the last accepted value in place.
    EXPECT_EQ(sGetRegValue(kKey, "Scale", &d), 1);
    EXPECT_EQ(d, 2147483.647);
}

TEST_F(RegistryTest, StringsFitTheirBufferAndKeepTheirType)
{
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(sGetRegValue(kKey, "Name", buf, sizeof buf), 0);
    // Quote, backslash and newline would each break a quoted value on one line if stored as they
    // are, so this checks that they survive the round trip.
    const char* tricky = "a \"q\" \\ b\nc";
    ASSERT_EQ(sSetRegValue(kKey, "Name", tricky), 1);
    char big[64];
    ASSERT_EQ(sGetRegValue(kKey, "Name", big, sizeof big), 1);
    EXPECT_STREQ(big, tricky);
    // Seven characters and the terminating zero fill the 8 bytes exactly. The eight characters
    // tried next need 9 bytes, and the getter must report 0 for them.
    ASSERT_EQ(sSetRegValue(kKey, "Name", "1234567"), 1);
    EXPECT_EQ(sGetRegValue(kKey, "Name", buf, 8), 1);
    EXPECT_STREQ(buf, "1234567");
    ASSERT_EQ(sSetRegValue(kKey, "Name", "12345678"), 1);
    EXPECT_EQ(sGetRegValue(kKey, "Name", buf, 8), 0);
    int32_t v;
    EXPECT_EQ(sGetRegValue(kKey, "Name", &v), 0);  // a string is not a DWORD
    // Setting a number over a string changes the type of the value, so the string getter no longer
    // finds it.
    ASSERT_EQ(sSetRegValue(kKey, "Name", 5), 1);
    EXPECT_EQ(sGetRegValue(kKey, "Name", big, sizeof big), 0);
}

TEST_F(RegistryTest, TemporaryPathFromStoreOrDefault)
{
    char drive[256], dir[256];
    char want_drive[256], want_dir[256];
    TmpFileLoc(want_drive, want_dir);
    EXPECT_EQ(sGetTepnorTempPath(drive, dir), 0);
    EXPECT_STREQ(drive, want_drive);
    EXPECT_STREQ(dir, want_dir);
    const char* key = "Software\\Tepnor\\Tepnor";
    // This set can succeed without a getter call for the key here, because sGetTepnorTempPath
    // above has already created it.
    ASSERT_EQ(sSetRegValue(key, "Temporary Drive", ""), 1);
    EXPECT_EQ(sGetTepnorTempPath(drive, dir), 0);  // only one of the two
    ASSERT_EQ(sSetRegValue(key, "Temporary Dir", "/data/work"), 1);
    EXPECT_EQ(sGetTepnorTempPath(drive, dir), 1);
    EXPECT_STREQ(dir, "/data/work");
}

TEST_F(RegistryTest, DamagedLinesCostOnlyThemselves)
{
    int32_t v;
    sGetRegValue(kKey, "A", &v);
    ASSERT_EQ(sSetRegValue(kKey, "A", 1), 1);
    ASSERT_EQ(sSetRegValue(kKey, "B", 2), 1);
    std::string text = FileText();
    // The 18 characters replaced are the whole entry without its newline, so the damage stays
    // within A's line and B's line remains intact.
    text.replace(text.find("\"A\"=dword:00000001"), 18, "\"A\"=dword:zz\x01");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next read.
    std::ofstream(path_) << text << "garbage without key\n[unterminated\n";
    EXPECT_EQ(sGetRegValue(kKey, "A", &v), 0);
    EXPECT_EQ(sGetRegValue(kKey, "B", &v), 1);
    EXPECT_EQ(v, 2);
}

TEST_F(RegistryTest, DefaultLocationFollowsXdgConfigHome)
{
    unsetenv("ZEL_SETTINGS_FILE");
    setenv("XDG_CONFIG_HOME", "/cfg/home", 1);
    EXPECT_EQ(internal::SettingsStore::DefaultPath(), "/cfg/home/Tepnor/registry.txt");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: the base-directory rules say to ignore it
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(internal::SettingsStore::DefaultPath(), "/home/someone/.config/Tepnor/registry.txt");
    // An unset variable must lead to the same fallback under HOME as a relative one.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(internal::SettingsStore::DefaultPath(), "/home/someone/.config/Tepnor/registry.txt");
}

namespace {

// Runs this test program again as a new process in the given role.
int run_role(const char* role)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ZEL_REG_ROLE", role, 1);
        // Replacing the process image drops everything held in memory, so the child can know the
        // values only from the file. The filter limits it to the one test that looks at the role.
        execl("/proc/self/exe", "child", "--gtest_filter=RegistryTest.ValuesSurviveARestartOfTheProcess", nullptr);
        // Reached only if execl fails. _exit skips the exit handlers copied from the parent, and
        // 127 makes the caller's check for 0 fail.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code; -1 keeps it apart from success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(RegistryTest, ValuesSurviveARestartOfTheProcess)
{
    const char* role = std::getenv("ZEL_REG_ROLE");
    if (role && std::string(role) == "write") {
        int32_t v;
        sGetRegValue(kKey, "Left", &v);
        int ok = sSetRegValue(kKey, "Left", 321) + sSetRegValue(kKey, "Title", "from the first run") +
                 sSetRegValue(kKey, "Scale", 0.125);
        // Each successful set returns 1, so 3 means that all were stored. Exiting here also keeps
        // the child from going on to run_role and starting children of its own.
        std::exit(ok == 3 ? 0 : 1);
    }
    if (role && std::string(role) == "read") {
        int32_t v = 0;
        char text[64];
        double d = 0;
        // The && order matters: text has no initial value and is looked at only after its getter
        // succeeded. 0.125 is exact in binary and has three decimals, so == is fine.
        bool ok = sGetRegValue(kKey, "Left", &v) == 1 && v == 321 &&
                  sGetRegValue(kKey, "Title", text, sizeof text) == 1 && std::string(text) == "from the first run" &&
                  sGetRegValue(kKey, "Scale", &d) == 1 && d == 0.125;
        std::exit(ok ? 0 : 1);
    }
    // The settings file is the parent's (the children inherit ZEL_SETTINGS_FILE).
    ASSERT_EQ(run_role("write"), 0);
    ASSERT_EQ(run_role("read"), 0);
    int32_t v = 0;
    EXPECT_EQ(sGetRegValue(kKey, "Left", &v), 1);
    EXPECT_EQ(v, 321);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothingAndLeaveNoTemporaries)
{
    const int kProcs = 4, kValues = 40;
    int32_t v;
    // Creates the key before the forks, so that no child's first set is refused.
    sGetRegValue(kKey, "Shared", &v);
    std::vector<pid_t> pids;
    for (int p = 0; p < kProcs; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int bad = 0;
            for (int i = 0; i < kValues; ++i) {
                // Names differ between processes, so a lost update shows up as a missing value.
                // Process 2 with i = 5 writes P2_5 = 2005.
                std::string name = std::string("P").append(std::to_string(p)).append("_").append(std::to_string(i));
                bad += sSetRegValue(kKey, name.c_str(), p * 1000 + i) != 1;
                // All processes fight over this one value. The 200 equal letters give it a known
                // length before the number.
                bad += sSetRegValue(kKey, "Shared", (std::string(200, 'a' + p) + std::to_string(i)).c_str()) != 1;
            }
            // Leaves without returning from the test body, so the child never runs the fixture's
            // cleanup on the folder the others still use.
            _exit(bad == 0 ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcs; ++p)
        for (int i = 0; i < kValues; ++i) {
            std::string name = std::string("P").append(std::to_string(p)).append("_").append(std::to_string(i));
            ASSERT_EQ(sGetRegValue(kKey, name.c_str(), &v), 1) << name;
            EXPECT_EQ(v, p * 1000 + i);
        }
    char shared[300];
    ASSERT_EQ(sGetRegValue(kKey, "Shared", shared, sizeof shared), 1);
    std::string s = shared;
    EXPECT_EQ(s.size(), 200u + std::to_string(kValues - 1).size());
    // Each process writes its numbers in rising order, so whichever wrote last overall must have
    // written 39, giving 202 characters in total.
    EXPECT_EQ(s.substr(200), std::to_string(kValues - 1));
    DIR* d = opendir((dir_ + "/sub").c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
    closedir(d);
    EXPECT_EQ(entries, 2);  // the store and its lock file, no temporary file (hidden or not)
}

// A file that does not parse is never lost: the first change keeps it as <file>.bad and says so
// once; the values that did parse go on. A file far too large to be ours is not even read.
TEST_F(RegistryTest, AFileThatDoesNotParseIsKeptAsBad)
{
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0700), 0);
    std::string garbage(4096, '\0');
    uint32_t state = 11;
    // A fixed seed and unsigned arithmetic that wraps give the same bytes on every run.
    for (char& c : garbage) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    const std::string text = "[" + std::string(kKey) + "]\n\"Left\"=dword:00000007\n" + garbage;
    std::ofstream(path_, std::ios::binary) << text;
    int32_t v = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(sGetRegValue(kKey, "Left", &v), 1);
    EXPECT_EQ(sSetRegValue(kKey, "Top", 9), 1);
    EXPECT_EQ(sGetRegValue(kKey, "Left", &v), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v, 7);
    EXPECT_EQ(zel_test::slurp(path_ + ".bad"), text);
    // Comparing the whole output, gathered over three calls, also proves that the message came
    // only once.
    EXPECT_EQ(said, "settings file '" + path_ + "' could not be read whole; it is kept as '" + path_ +
                        ".bad', the values read go on\n");

    // One byte more than 16 MiB.
    std::ofstream(path_, std::ios::binary) << std::string((16 << 20) + 1, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(sSetRegValue(kKey, "Top", 10), 0) << "the new file has no such key";
    EXPECT_EQ(sGetRegValue(kKey, "Top", &v), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kept as"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((path_ + ".bad").c_str(), &st), 0);
    // The size shows that the .bad file of the first part has been replaced by the new one.
    EXPECT_EQ(st.st_size, (16 << 20) + 1);
}

TEST_F(RegistryTest, ASymlinkedFileIsWrittenThroughAndOnlyItsFolderIsMade)
{
    ASSERT_EQ(::mkdir((dir_ + "/real").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0700), 0);
    // The relative target is resolved from the link's own folder, sub, and does not exist until
    // the first write.
    ASSERT_EQ(::symlink("../real/registry.txt", path_.c_str()), 0);
    int32_t v;
    sGetRegValue(kKey, "Left", &v);
    ASSERT_EQ(sSetRegValue(kKey, "Left", 5), 1);
    struct stat st;
    // lstat looks at the link itself. Replacing the file by a rename onto this path would have
    // turned it into a regular file.
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(zel_test::slurp(dir_ + "/real/registry.txt").find("\"Left\"=dword:00000005"), std::string::npos);

    // A mistyped place makes no chain of folders; the folder of the file itself is made.
    setenv("ZEL_SETTINGS_FILE", (dir_ + "/typo/deeper/registry.txt").c_str(), 1);
    EXPECT_EQ(sGetRegValue(kKey, "Left", &v), 0);
    EXPECT_NE(::access((dir_ + "/typo").c_str(), F_OK), 0);
    // Only one folder is missing here, against two in the path before, so this one is made.
    setenv("ZEL_SETTINGS_FILE", (dir_ + "/new/registry.txt").c_str(), 1);
    sGetRegValue(kKey, "Left", &v);
    EXPECT_EQ(sSetRegValue(kKey, "Left", 6), 1);
}

// Reading is linear in the file: one key with 50,000 values takes a moment, not minutes.
TEST_F(RegistryTest, ManyValuesInOneKey)
{
    ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0700), 0);
    std::string text = "[" + std::string(kKey) + "]\n";
    // Seven zeros and one digit make the eight hex digits of a dword, so V49999 holds 9.
    for (int i = 0; i < 50000; ++i)
        text += "\"V" + std::to_string(i) + "\"=dword:" + "0000000" + std::to_string(i % 10) + "\n";
    std::ofstream(path_) << text;
    int32_t v = -1;
    // The wanted entry is the last line and is asked for in the other case, so the lookup has to
    // get through the whole file.
    EXPECT_EQ(sGetRegValue(kKey, "v49999", &v), 1);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(sSetRegValue(kKey, "V0", 3), 1);
    EXPECT_EQ(sGetRegValue(kKey, "V0", &v), 1);
    EXPECT_EQ(v, 3);
}
