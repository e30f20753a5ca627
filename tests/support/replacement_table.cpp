/*
 * Runs each writer against ten kinds of target, as root and then as uid 65534, and checks what
 * every write left behind. prepare() makes the targets as root, act() does the writes in the role
 * under test, and verify() judges codes, contents, modes and owners as root again. The
 * unprivileged act() runs in a child process, so the folder reaches it in ZEL_TABLE_DIR and the
 * result codes come back in the file "results". Each role needs a fresh folder, because making a
 * link, FIFO or device fails when the name exists.
 */
#include "replacement_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "test_files.h"

namespace zel_test {

namespace {

constexpr uid_t kUnprivileged = 65534;  // nobody / nogroup
const char kOld[] = "old contents\n";
constexpr rlim_t kFullDisk = 64;  // bytes a file may have on the "full disk"; every writer writes more

// The kinds of target, each a file "<writer>.<kind>" in the table's folder.
enum Kind { kNew, kRegular, kReadOnly, kOtherOwner, kSymlink, kHardLink, kFifo, kCharDevice, kFull, kClosedFolder };
// Indexed by Kind, so the order must follow the enum. The names are also part of the file names.
const char* const kKindNames[] = {"new",      "regular", "read-only", "other-owner", "symlink",
                                  "hardlink", "fifo",    "chardev",   "full",        "closed-folder"};
// Must equal the number of kinds: act() writes and verify() checks the kinds below it.
constexpr int kKinds = 10;

std::string target(const std::string& dir, const std::string& writer, int kind)
{
    // This file gets a subfolder of its own, so that the folder's owner can differ from that of
    // the table's folder: writer "a" gives "a.closed/file".
    if (kind == kClosedFolder) return dir + "/" + writer + ".closed/file";
    return dir + "/" + writer + "." + kKindNames[kind];
}

std::string describe(const struct stat& st)
{
    std::ostringstream s;
    s << "mode " << std::oct << (st.st_mode & 07777) << std::dec << " owner " << st.st_uid << ":" << st.st_gid;
    return s.str();
}

void make_file(const std::string& path, mode_t mode, uid_t owner)
{
    std::ofstream(path, std::ios::binary) << kOld;
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    // Set explicitly, because the umask filters the mode a file is created with.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Every target for every writer, owned by the actor unless the kind says otherwise.
void prepare(const std::vector<TableWriter>& writers, const std::string& dir, uid_t actor)
{
    struct statvfs fs;
    ASSERT_EQ(::statvfs(dir.c_str(), &fs), 0);
    // Device nodes cannot be opened on a nodev mount, so the character device row would fail
    // whatever the writer did.
    ASSERT_FALSE(fs.f_flag & ST_NODEV) << dir << " is on a file system mounted nodev: set TMPDIR elsewhere";
    const uid_t other = actor == 0 ? kUnprivileged : 0;
    for (const TableWriter& w : writers) {
        make_file(target(dir, w.name, kRegular), 0644, actor);
        make_file(target(dir, w.name, kReadOnly), 0444, actor);
        make_file(target(dir, w.name, kOtherOwner), 0640, other);
        make_file(target(dir, w.name, kSymlink) + ".target", 0600, actor);
        // The link text is relative and resolves in the folder that holds the link, so it carries
        // no folder name.
        ASSERT_EQ(::symlink((w.name + ".symlink.target").c_str(), target(dir, w.name, kSymlink).c_str()), 0);
        make_file(target(dir, w.name, kHardLink), 0644, actor);
        ASSERT_EQ(::link(target(dir, w.name, kHardLink).c_str(), (target(dir, w.name, kHardLink) + ".other").c_str()),
                  0);
        ASSERT_EQ(::mkfifo(target(dir, w.name, kFifo).c_str(), 0644), 0);
        ASSERT_EQ(::chmod(target(dir, w.name, kFifo).c_str(), 0644), 0);
        ASSERT_EQ(::chown(target(dir, w.name, kFifo).c_str(), actor, actor), 0);
        // Device 1,3 is the null device on Linux: writes to it succeed and store nothing.
        ASSERT_EQ(::mknod(target(dir, w.name, kCharDevice).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
            << "mknod of a character device (needs root with CAP_MKNOD)";
        ASSERT_EQ(::chmod(target(dir, w.name, kCharDevice).c_str(), 0666), 0);
        make_file(target(dir, w.name, kFull), 0644, actor);
        // A folder the actor may not add to, holding a file the actor may write.
        const std::string closed = dir + "/" + w.name + ".closed";
        ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
        make_file(target(dir, w.name, kClosedFolder), 0644, actor);
    }
}

// The writes, as the actor: results go to "<dir>/results" (writer, kind, code per line), what a
// FIFO's reader got to "<writer>.fifo.read".
void act(const std::vector<TableWriter>& writers, const std::string& dir)
{
    // The stream is closed when act() returns, so the codes are on disk before verify() reads
    // them.
    std::ofstream results(dir + "/results");
    for (const TableWriter& w : writers)
        for (int kind = 0; kind < kKinds; ++kind) {
            const std::string path = target(dir, w.name, kind);
            std::thread reader;
            std::atomic<bool> read{false};
            // Opening a FIFO for writing normally blocks until someone opens it for reading, so
            // the reader needs a thread of its own, started before the write.
            if (kind == kFifo)
                reader = std::thread([&] {
                    std::ofstream(path + ".read", std::ios::binary) << slurp(path);
                    // Set after the statement above has closed its file, so the copy is complete
                    // once the flag is seen.
                    read = true;
                });
            rlimit old;
            ::getrlimit(RLIMIT_FSIZE, &old);
            // Writing past the size limit raises SIGXFSZ, which by default ends the process.
            // Ignored, it lets the write fail with an error the writer can report.
            auto handler = std::signal(SIGXFSZ, SIG_IGN);
            if (kind == kFull) {
                rlimit full = old;
                // Only the soft limit drops; the hard limit stays, so an unprivileged process can
                // raise it again after the write.
                full.rlim_cur = kFullDisk;
                ::setrlimit(RLIMIT_FSIZE, &full);
            }
            const int code = w.write(path);
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
            // A writer that never opened the pipe would leave its reader waiting: give it an end.
            while (kind == kFifo && !read) {
                // With O_NONBLOCK this open fails at once while no reader has the pipe open, hence
                // the retries. Once it succeeds, closing it lets a waiting reader see the end of
                // the file.
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (reader.joinable()) reader.join();
            // Read back with >>, so a writer's name must contain no white space.
            results << w.name << ' ' << kind << ' ' << code << '\n';
        }
}

// What the table expects, checked as root after the writes.
void verify(const std::vector<TableWriter>& writers, const std::string& dir, uid_t actor, const char* role)
{
    std::map<std::pair<std::string, int>, int> codes;
    {
        std::ifstream results(dir + "/results");
        std::string name;
        int kind, code;
        while (results >> name >> kind >> code) codes[{name, kind}] = code;
    }
    std::set<std::string> expected_names = {"results"};
    for (const TableWriter& w : writers) {
        auto at = [&](int kind) { return target(dir, w.name, kind); };
        auto code = [&](int kind) { return codes[std::make_pair(w.name, kind)]; };
        auto where = [&](int kind) { return std::string(role) + ", " + w.name + ", " + kKindNames[kind] + ": "; };
        for (int kind = 0; kind < kKinds; ++kind) {
            // Checked before code() is used, because operator[] would quietly supply 0 for a
            // missing entry, which is also the default refused_code.
            ASSERT_TRUE(codes.count(std::make_pair(w.name, kind))) << where(kind) << "not written";
            const std::string n = w.name + "." + kKindNames[kind];
            if (kind != kClosedFolder) expected_names.insert(n);
        }
        expected_names.insert(w.name + ".symlink.target");
        expected_names.insert(w.name + ".hardlink.other");
        expected_names.insert(w.name + ".fifo.read");
        expected_names.insert(w.name + ".closed");

        // What the writer put into the new file is the reference for its other targets, so it must
        // write the same bytes every time.
        const std::string contents = slurp(at(kNew));
        EXPECT_EQ(code(kNew), w.ok_code) << where(kNew);
        ASSERT_GT(contents.size(), kFullDisk) << where(kNew) << "the writer must write more than the full disk holds";
        struct stat st;
        // st is shared with the code below: the link count check after the hard link row reads
        // what this lstat left there.
        auto expect_replaced = [&](int kind, const std::string& path, mode_t mode, uid_t owner) {
            EXPECT_EQ(code(kind), w.ok_code) << where(kind);
            EXPECT_EQ(slurp(path), contents) << where(kind);
            ASSERT_EQ(::lstat(path.c_str(), &st), 0) << where(kind);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << where(kind);
            EXPECT_EQ(st.st_mode & 07777, mode) << where(kind) << describe(st);
            EXPECT_EQ(st.st_uid, owner) << where(kind) << describe(st);
            EXPECT_EQ(st.st_gid, owner) << where(kind) << describe(st);
        };
        // Asks only for some code other than success. The rows that need the exact refusal code
        // compare it separately; the full disk row does not.
        auto expect_kept = [&](int kind, int code_seen, mode_t mode, uid_t owner) {
            EXPECT_NE(code_seen, w.ok_code) << where(kind);
            EXPECT_EQ(slurp(at(kind)), kOld) << where(kind);
            ASSERT_EQ(::lstat(at(kind).c_str(), &st), 0) << where(kind);
            EXPECT_EQ(st.st_mode & 07777, mode) << where(kind) << describe(st);
            EXPECT_EQ(st.st_uid, owner) << where(kind) << describe(st);
        };
        expect_replaced(kRegular, at(kRegular), 0644, actor);
        // Root is expected to be refused as well. The system normally lets root open a 0444 file
        // for writing, so the refusal has to come from the writer.
        EXPECT_EQ(code(kReadOnly), w.refused_code) << where(kReadOnly);
        expect_kept(kReadOnly, code(kReadOnly), 0444, actor);
        const uid_t other = actor == 0 ? kUnprivileged : 0;
        if (actor == 0) {
            // Root may replace the file, but it must keep its owner and mode 0640 and not become
            // root's.
            expect_replaced(kOtherOwner, at(kOtherOwner), 0640, other);
        } else {
            EXPECT_EQ(code(kOtherOwner), w.refused_code) << where(kOtherOwner);
            expect_kept(kOtherOwner, code(kOtherOwner), 0640, other);
        }
        expect_replaced(kSymlink, at(kSymlink) + ".target", 0600, actor);
        ASSERT_EQ(::lstat(at(kSymlink).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << where(kSymlink) << "the link stays";
        expect_replaced(kHardLink, at(kHardLink), 0644, actor);
        EXPECT_EQ(slurp(at(kHardLink) + ".other"), contents) << where(kHardLink) << "the other name sees it";
        // Both names must still share one file: renaming a new file over the target would leave a
        // count of 1 and the old contents under the other name.
        EXPECT_EQ(st.st_nlink, 2u) << where(kHardLink);
        EXPECT_EQ(code(kFifo), w.ok_code) << where(kFifo);
        EXPECT_EQ(slurp(at(kFifo) + ".read"), contents) << where(kFifo);
        ASSERT_EQ(::lstat(at(kFifo).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << where(kFifo);
        EXPECT_EQ(code(kCharDevice), w.ok_code) << where(kCharDevice);
        ASSERT_EQ(::lstat(at(kCharDevice).c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) << where(kCharDevice);
        // The old contents must survive a write that runs out of room, so a writer that truncates
        // the target first fails here.
        expect_kept(kFull, code(kFull), 0644, actor);
        if (actor == 0) {
            expect_replaced(kClosedFolder, at(kClosedFolder), 0644, actor);
        } else {
            EXPECT_EQ(code(kClosedFolder), w.refused_code) << where(kClosedFolder);
            expect_kept(kClosedFolder, code(kClosedFolder), 0644, actor);
        }
        EXPECT_EQ(names_in(dir + "/" + w.name + ".closed"), std::set<std::string>{"file"})
            << where(kClosedFolder) << "nothing left beside the file";
    }
    // Reports extra names only, such as a temporary file left by a failed write.
    for (const std::string& n : names_in(dir)) EXPECT_TRUE(expected_names.count(n)) << role << ": stray file " << n;
}

}  // namespace

void ExpectReplacementTable(const std::vector<TableWriter>& writers)
{
    // Tested before the root check below, which the child could not pass.
    if (const char* dir = std::getenv("ZEL_TABLE_DIR")) {  // the unprivileged child
        act(writers, dir);
        return;
    }
    ASSERT_EQ(::geteuid(), 0u) << "the table needs root: it makes devices and files of other owners";
    {
        TempDir as_root("table_root");
        prepare(writers, as_root.path(), 0);
        act(writers, as_root.path());
        verify(writers, as_root.path(), 0, "root");
    }
    TempDir as_user("table_user");
    // The child must be able to create files here, "results" among them.
    ASSERT_EQ(::chown(as_user.path().c_str(), kUnprivileged, kUnprivileged), 0);
    prepare(writers, as_user.path(), kUnprivileged);
    for (const TableWriter& w : writers)
        ASSERT_EQ(::chown((as_user.path() + "/" + w.name + ".closed").c_str(), 0, 0), 0);
    // Restricts the child to the current test, as in "Suite.Name", so no other test runs without
    // root.
    const std::string filter = std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                               testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string log = as_user.file("child.log");
    char self[PATH_MAX] = {};
    // readlink() adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The ids must match kUnprivileged. Clearing the groups keeps root's supplementary groups from
    // granting the child extra access.
    const std::string cmd = "ZEL_TABLE_DIR='" + as_user.path() +
                            "' setpriv --reuid=65534 --regid=65534 --clear-groups '" + self +
                            "' --gtest_filter=" + filter + " >'" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    // The log lies in the table's folder, so it is read and removed before verify() would count it
    // as a stray file.
    const std::string child = slurp(log);
    ::unlink(log.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed:\n" << child;
    verify(writers, as_user.path(), kUnprivileged, "unprivileged");
}

}  // namespace zel_test
