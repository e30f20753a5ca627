// The programs on a tiny file system of their own that has no inode or no byte left: every write
// fails with its cause, every old file stays whole, and nothing is left behind. And the order of
// a replacement's flushes, as strace sees them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "test_files.h"
#include "zelcommon/node_files.h"

namespace {

using zel_test::names_in;

using zel_test::slurp;

const char kOld[] = "old contents\n";

// A tmpfs mounted on a fresh folder for the life of the object (the tests run as root).
class TinyFileSystem {
public:
    explicit TinyFileSystem(const std::string& options) : dir_("tinyfs")
    {
        mounted_ = ::mount("zeltest", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~TinyFileSystem()
    {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    int error() const { return error_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& path() const { return dir_.path(); }

private:
    zel_test::TempDir dir_;
    bool mounted_ = false;
    int error_ = 0;
};

// Files "fill<n>" until the file system refuses: one byte each for inodes, all it takes for space.
void fill(const TinyFileSystem& fs, bool inodes)
{
    for (int n = 0;; ++n) {
        const int fd = ::open(fs.file("fill" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
            return;
        }
        const std::string block(inodes ? 1 : 4096, 'f');
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
            if (inodes) break;
        }
        ::close(fd);
    }
}

void remove_fill(const TinyFileSystem& fs)
{
    for (const std::string& n : names_in(fs.path()))
        if (n.rfind("fill", 0) == 0) ::unlink(fs.file(n).c_str());
}

void expect_writes_fail_and_keep_everything(const TinyFileSystem& fs, const char* what)
{
    const std::string quarnel = zel_test::quarnel_bin(), zel = zel_test::zel_bin();
    const struct {
        std::string bin;
        std::vector<std::string> args;
        const char* kept;
    } runs[] = {
        {quarnel, {"construct", "site.nod"}, "site.tri"},
        {quarnel, {"draw", "site.nod", "--style", "2d-nodes", "--picture", "pic.png"}, "pic.png"},
        {quarnel, {"sample", "random", "keep.nod"}, "keep.nod"},
        {zel, {"nodes", "renumber", "site.nod", "keep.nod"}, "keep.nod"},
    };
    for (const auto& r : runs) {
        const zel_test::ProgramRun run = zel_test::run_program(r.bin, r.args, fs.path());
        EXPECT_EQ(run.code, 1) << what << ": " << r.args[0] << " " << r.args[1] << "\n" << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << what << ": " << run.err;
        EXPECT_EQ(slurp(fs.file(r.kept)), kOld) << what << ": " << r.kept;
    }
    // A file with two links is copied aside before it is rewritten: no room for the copy, no change.
    std::vector<Cp_dtri> tris(100, Cp_dtri(0, 1, 2, 3));
    EXPECT_FALSE(bSaveTriFile_TRI(fs.file("twin.tri").c_str(), &tris)) << what;
    EXPECT_EQ(slurp(fs.file("twin.tri")), kOld) << what;
    EXPECT_EQ(slurp(fs.file("twin2.tri")), kOld) << what;
}

void run_on(const char* what, const std::string& options, bool inodes)
{
    TinyFileSystem fs(options);
    ASSERT_TRUE(fs.mounted()) << "cannot mount a tmpfs (" << std::strerror(fs.error()) << "); the test runs as root";
    ASSERT_EQ(zel_test::run_program(zel_test::quarnel_bin(), {"sample", "oskel", "site.nod"}, fs.path()).code, 0);
    for (const char* name : {"site.tri", "pic.png", "keep.nod", "twin.tri"}) std::ofstream(fs.file(name)) << kOld;
    ASSERT_EQ(::link(fs.file("twin.tri").c_str(), fs.file("twin2.tri").c_str()), 0);
    fill(fs, inodes);
    const std::set<std::string> before = names_in(fs.path());

    expect_writes_fail_and_keep_everything(fs, what);
    EXPECT_EQ(names_in(fs.path()), before) << what << ": nothing is left behind";

    // With room again, the same run replaces the old file and leaves nothing else.
    remove_fill(fs);
    const zel_test::ProgramRun run =
        zel_test::run_program(zel_test::quarnel_bin(), {"construct", "site.nod"}, fs.path());
    EXPECT_EQ(run.code, 0) << what << ": " << run.err;
    EXPECT_NE(slurp(fs.file("site.tri")), kOld) << what;
    EXPECT_EQ(names_in(fs.path()),
              (std::set<std::string>{"keep.nod", "pic.png", "site.nod", "site.tri", "twin.tri", "twin2.tri"}))
        << what;
}

}  // namespace

TEST(FullDisk, NoInodeLeft) { run_on("no inode left", "size=4m,nr_inodes=16", true); }

TEST(FullDisk, NoByteLeft) { run_on("no byte left", "size=256k,nr_inodes=1024", false); }

// The order that makes a replacement survive a power cut, seen by strace: the new contents are
// flushed before they get the file's name, and the folder is flushed after.
TEST(Durability, ContentsFlushedBeforeTheNameAndTheFolderAfter)
{
    zel_test::TempDir dir("durable");
    std::ofstream(dir.file("in.nod")) << "1,2,3\n4,5,6\n";
    std::ofstream(dir.file("old.nod")) << kOld;
    for (const char* out : {"new.nod", "old.nod"}) {
        const std::string trace = dir.file(std::string(out) + ".trace");
        const zel_test::ProgramRun run =
            zel_test::run_program("/usr/bin/env",
                                  {"ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", trace, "-e",
                                   "trace=openat,fsync,fdatasync,linkat,rename,renameat,renameat2", zel_test::zel_bin(),
                                   "nodes", "renumber", "in.nod", out},
                                  dir.path());
        ASSERT_EQ(run.code, 0) << "strace (package strace) and zel: " << run.err;
        // The events of the write, in order.
        std::vector<std::string> events;
        std::istringstream lines(slurp(trace));
        std::string line, temporary_fd, folder_fd;  // descriptors as strace prints them
        auto result = [&] { return line.substr(line.rfind("= ") + 2); };
        while (std::getline(lines, line)) {
            if (line.find("O_TMPFILE") != std::string::npos) {
                temporary_fd = result();
                folder_fd.clear();
            } else if (line.find("O_RDONLY|O_CLOEXEC|O_DIRECTORY") != std::string::npos) {
                folder_fd = result();
                if (folder_fd == temporary_fd) temporary_fd.clear();
            } else if (!folder_fd.empty() && line.find("fsync(" + folder_fd + ")") != std::string::npos) {
                events.push_back("flush folder");
            } else if (!temporary_fd.empty() && line.find("fsync(" + temporary_fd + ")") != std::string::npos) {
                events.push_back("flush contents");
            } else if (line.find("linkat(") != std::string::npos && line.find("= 0") != std::string::npos) {
                events.push_back("link");
            } else if (line.find("rename") != std::string::npos && line.find(out) != std::string::npos) {
                events.push_back("rename");
            }
        }
        const std::vector<std::string> want =
            std::string(out) == "new.nod"
                ? std::vector<std::string>{"flush contents", "link", "flush folder"}
                : std::vector<std::string>{"flush contents", "link", "rename", "flush folder"};
        EXPECT_EQ(events, want) << out << "\n" << slurp(trace);
    }
}
