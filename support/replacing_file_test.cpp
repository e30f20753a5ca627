/*
 * Checks that a replacement through ReplacingFile either takes effect whole or leaves the target
 * as it was. The parameterized tests run once for each of two Temporaries values and work in a
 * folder the fixture owns. Most go through the fixture's replace(), which opens, writes and
 * commits in one call, then compare contents, mode bits, inode and the folder's list of names,
 * where a forgotten temporary file would show. The last test stands apart because it needs named
 * temporaries and a second process that dies in the middle of a write.
 */
#include "zelsupport/replacing_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <set>
#include <string>
#include <thread>

#include "test_files.h"

using zelsupport::ReplacingFile;
using Temporaries = zelsupport::ReplacingFile::Temporaries;

namespace {

class Replacing : public testing::TestWithParam<Temporaries> {
protected:
    std::set<std::string> names() const { return zel_test::names_in(tmp_.path()); }
    // Opens, writes and commits in that order and stops at the first step that fails. The cause is
    // read while the object still exists: its own error() comes first, and errno serves only when
    // error() is 0.
    bool replace(const std::string& path, const std::string& text, int* err = nullptr) const
    {
        ReplacingFile out(path.c_str(), GetParam());
        bool ok = out.stream() && std::fputs(text.c_str(), out.stream()) >= 0 && out.commit();
        if (err) *err = ok ? 0 : out.error() ? out.error() : errno;  // a failed fputs sets errno
        return ok;
    }
    static mode_t mode_of(const std::string& p)
    {
        struct stat st;
        // lstat does not follow a link, so a symbolic link reports its own type here. A path that
        // cannot be examined gives 0, which matches no file type and none of the modes expected
        // below.
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    zel_test::TempDir tmp_{"replacing"};
};

// Runs f with writes limited to `bytes` per file, as on a disk that fills up.
template <typename F>
void with_file_size_limit(rlim_t bytes, F f)
{
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the write
    // fail with EFBIG, which the caller can then check.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops. The hard limit stays as it was, so the old value can be put back
    // afterwards without privileges.
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
}

}  // namespace

TEST_P(Replacing, NewAndOldFilesKeepModeAndLeaveNothingBeside)
{
    const std::string fresh = tmp_.file("fresh.txt");
    // The umask belongs to the whole process, so it is fixed only around this one call and then
    // restored. With 022 an ordinary new file gets 0666 & ~022 = 0644, the mode expected below.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(replace(fresh, "one\n"));
    ::umask(mask);
    EXPECT_EQ(zel_test::slurp(fresh), "one\n");
    EXPECT_EQ(mode_of(fresh) & 07777, 0644u);

    const std::string old = tmp_.write("old.txt", "old contents\n");
    // 0640 differs from the 0644 of the fresh file above, so finding it after the replacement
    // shows that the mode was carried over from the old file.
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(::stat(old.c_str(), &before), 0);
    ASSERT_TRUE(replace(old, "two\n"));
    EXPECT_EQ(zel_test::slurp(old), "two\n");
    EXPECT_EQ(mode_of(old) & 07777, 0640u);
    struct stat after;
    ASSERT_EQ(::stat(old.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a new file, not rewritten";
    EXPECT_EQ(names(), (std::set<std::string>{"fresh.txt", "old.txt"}));
}

TEST_P(Replacing, RefusedTargetsAreLeftAsTheyWere)
{
    const std::string ro = tmp_.write("ro.txt", "keep\n");
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);  // read-only by its bits, even to root
    ASSERT_EQ(::mkdir(tmp_.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("ro.txt", tmp_.file("to_ro").c_str()), 0);
    // A link that points to itself can never be resolved, which gives ELOOP.
    ASSERT_EQ(::symlink("loop", tmp_.file("loop").c_str()), 0);
    const struct {
        const char* name;
        int err;
    } cases[] = {{"ro.txt", EACCES}, {"to_ro", EACCES}, {"folder", EISDIR}, {"loop", ELOOP}, {"missing/x.txt", ENOENT}};
    for (const auto& c : cases) {
        int err = 0;
        // replace() may fall back on errno, so a value left from the previous case must not pass
        // for this one's cause.
        errno = 0;
        EXPECT_FALSE(replace(tmp_.file(c.name), "new\n", &err)) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
    }
    EXPECT_EQ(zel_test::slurp(ro), "keep\n");
    EXPECT_EQ(mode_of(ro) & 07777, 0444u);
    EXPECT_EQ(zelsupport::describe_write_failure(ro, EACCES), "it is read-only");
    EXPECT_EQ(zelsupport::describe_write_failure(tmp_.file("folder"), EISDIR), "it is a folder");
    // The list also shows that no folder "missing" was created on the way to missing/x.txt.
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "loop", "ro.txt", "to_ro"}));
}

TEST_P(Replacing, AFailedWriteKeepsTheOldContentsUnderEveryName)
{
    const std::string single = tmp_.write("single.txt", "old single\n");
    const std::string linked = tmp_.write("linked.txt", "old linked\n");
    // A second hard link, because a file with several names is rewritten in place and not swapped
    // for a new one. A failure on that path has to spare the contents seen through both names.
    ASSERT_EQ(::link(linked.c_str(), tmp_.file("second.txt").c_str()), 0);
    const std::string big(64 * 1024, 'x');
    // The 65536 bytes of new text cannot fit under 4096, while the 11 bytes of old contents can.
    // Whether the error appears in fputs or only at commit depends on buffering; replace() returns
    // false for both.
    with_file_size_limit(4096, [&] {
        int err = 0;
        EXPECT_FALSE(replace(single, big, &err));
        EXPECT_EQ(err, EFBIG);
        EXPECT_FALSE(replace(linked, big, &err));
        EXPECT_EQ(err, EFBIG);
    });
    EXPECT_EQ(zel_test::slurp(single), "old single\n");
    EXPECT_EQ(zel_test::slurp(linked), "old linked\n");
    EXPECT_EQ(zel_test::slurp(tmp_.file("second.txt")), "old linked\n");
    EXPECT_EQ(names(), (std::set<std::string>{"linked.txt", "second.txt", "single.txt"}));
}

TEST_P(Replacing, LinksAreFollowedAndKept)
{
    ASSERT_EQ(::mkdir(tmp_.file("sub").c_str(), 0755), 0);
    const std::string target = tmp_.write("sub/target.txt", "old\n");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("sub/target.txt", tmp_.file("rel").c_str()), 0);
    // Two hops: chain leads to rel, and rel leads to sub/target.txt.
    ASSERT_EQ(::symlink(tmp_.file("rel").c_str(), tmp_.file("chain").c_str()), 0);
    // sub/new.txt does not exist yet, so writing through this link has to create the file where
    // the link points and keep the link itself.
    ASSERT_EQ(::symlink("sub/new.txt", tmp_.file("dangling").c_str()), 0);
    ASSERT_EQ(::link(target.c_str(), tmp_.file("hard.txt").c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    ASSERT_TRUE(replace(tmp_.file("chain"), "through two links\n"));
    EXPECT_TRUE(S_ISLNK(mode_of(tmp_.file("chain"))));
    EXPECT_TRUE(S_ISLNK(mode_of(tmp_.file("rel"))));
    // Several links: rewritten in place, so the other name sees it too.
    EXPECT_EQ(zel_test::slurp(tmp_.file("hard.txt")), "through two links\n");
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // The same inode and a link count of 2 show that hard.txt and the target are still one file. A
    // rename over the target would have split them and left hard.txt with the old text.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);

    ASSERT_TRUE(replace(tmp_.file("dangling"), "made at the link's end\n"));
    EXPECT_TRUE(S_ISLNK(mode_of(tmp_.file("dangling"))));
    EXPECT_EQ(zel_test::slurp(tmp_.file("sub/new.txt")), "made at the link's end\n");
    EXPECT_EQ(names(), (std::set<std::string>{"chain", "dangling", "hard.txt", "rel", "sub"}));
}

TEST_P(Replacing, APipeIsWrittenNotReplaced)
{
    const std::string fifo = tmp_.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string got;
    // Opening a FIFO blocks until the other end is opened too, so reader and writer need separate
    // threads. The reader sees the end of the data once the writing end is closed, which happens
    // before replace() returns.
    std::thread reader([&] { got = zel_test::slurp(fifo); });
    EXPECT_TRUE(replace(fifo, "through the pipe\n"));
    // got belongs to the reader thread until this join; reading it earlier would be a data race.
    reader.join();
    EXPECT_EQ(got, "through the pipe\n");
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
}

// Writing behind hands the temporary file to the disk early; it must not make it the target's
// before commit, nor lose or reorder what follows it in the stream's buffer.
TEST_P(Replacing, WritingBehindKeepsTheOldFileUntilCommitAndTheNewOneWhole)
{
    const std::string target = tmp_.write("big.bin", "old\n");
    std::string text;
    // Counts "0,1,2,..." until the text passes 3 MiB + 12345 = 3158073 bytes. The numbers never
    // repeat, so a lost or swapped piece shows up in the comparison. In steps of 100000 that makes
    // 31 full chunks and a shorter last one.
    for (int i = 0; text.size() < (3u << 20) + 12345; ++i) text += std::to_string(i) + ',';
    // With commit false, the object goes out of scope uncommitted after all the data was written.
    // That must discard the new contents and the temporary file, whatever write_behind() has
    // already sent to the disk.
    auto write = [&](bool commit) {
        ReplacingFile out(target.c_str(), GetParam());
        ASSERT_TRUE(out.stream());
        for (size_t at = 0; at < text.size(); at += 100000) {
            const size_t n = std::min<size_t>(100000, text.size() - at);
            ASSERT_EQ(std::fwrite(text.data() + at, 1, n, out.stream()), n);
            out.write_behind();
            if (!commit) EXPECT_EQ(zel_test::slurp(target), "old\n");
        }
        if (commit) ASSERT_TRUE(out.commit());
    };
    write(false);
    EXPECT_EQ(zel_test::slurp(target), "old\n");
    EXPECT_EQ(names(), (std::set<std::string>{"big.bin"}));
    write(true);
    EXPECT_EQ(zel_test::slurp(target), text);
    EXPECT_EQ(names(), (std::set<std::string>{"big.bin"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, Replacing,
                         testing::Values(Temporaries::unnamed_where_possible, Temporaries::named),
                         [](const auto& info) {
                             return info.param == Temporaries::named ? std::string("Named") : std::string("Unnamed");
                         });

// A writer killed while its named temporary file exists leaves it behind; the next replacement of
// the same file removes it, but never one whose writer still runs.
TEST(ReplacingNamed, TemporariesOfKilledWritersGoWithTheNextReplacement)
{
    zel_test::TempDir tmp("replacing");
    const std::string target = tmp.write("t.tri", "old\n");
    // The child sends one byte through this pipe once its temporary file exists, so the parent
    // does not count too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The object is still in scope during pause(), and SIGKILL runs no destructor, so nothing
        // in the child tidies up its file.
        ReplacingFile out(target.c_str(), Temporaries::named);
        std::fputs("half", out.stream());
        std::fflush(out.stream());
        (void)::write(ready[1], "r", 1);
        ::pause();  // killed here
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    auto temporaries = [&] {
        int n = 0;
        // rfind with position 0 can match only at the start, so this counts the names that begin
        // with ".t.tri.", the form a named temporary for t.tri takes.
        for (const std::string& name : zel_test::names_in(tmp.path())) n += name.rfind(".t.tri.", 0) == 0;
        return n;
    };
    ASSERT_EQ(temporaries(), 1);
    ASSERT_TRUE(zelsupport::write_file_atomically(target, "while it runs\n"));
    EXPECT_EQ(temporaries(), 1) << "a running writer's file stays";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned, so the writer is surely gone, yet its file is still there: only the
    // next replacement clears it.
    EXPECT_EQ(temporaries(), 1);
    ASSERT_TRUE(zelsupport::write_file_atomically(target, "after the kill\n"));
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(zel_test::slurp(target), "after the kill\n");
    ::close(ready[0]);
    ::close(ready[1]);
}
