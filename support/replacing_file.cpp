#include "zelsupport/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "zelsupport/file_access.h"
#include "zelsupport/paths.h"
#include "zelsupport/temporary_files.h"

namespace zelsupport {

namespace {

constexpr char kTempSuffix[] = ".part";  // a temporary file with the new contents
constexpr char kCopySuffix[] = ".old";   // the old contents of a file with several links
constexpr size_t kTokenSize = 12;        // unpredictable_token()

// Temporary files of a target are named .NAME.<token>.part beside it; a long name is cut so that
// the temporary name still fits the file system's limit.
std::string temporary_prefix(const std::string& target) { return "." + name_of(target).substr(0, 200) + "."; }

// Follows symbolic links to the file a write lands in (which need not exist yet). False, errno
// set, for a loop or an unreadable link.
bool resolve_links(const char* path, std::string* out)
{
    std::string at = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = at;
            return true;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) == link.size()) {  // grew meanwhile
            errno = ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        at = link.front() == '/' || at.find('/') == std::string::npos ? link : directory_of(at) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// A rename is on disk only once its folder is. Some file systems cannot flush a folder (EINVAL).
bool sync_directory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// Devices and pipes cannot always be flushed; their writes are done once write() returned.
bool sync_written(int fd, bool regular)
{
    if (::fsync(fd) == 0) return true;
    return !regular && (errno == EINVAL || errno == EROFS || errno == ENOTSUP);
}

bool copy_contents(int from, int to)
{
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

bool is_token(std::string_view s)
{
    if (s.size() != kTokenSize) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Removes the named temporary files of target that a writer left when it was killed: ours, and no
// longer locked by the process that made them.
void remove_stale_temporaries(const std::string& target)
{
    const std::string dir = directory_of(target);
    const std::string prefix = temporary_prefix(target);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        const size_t suffix = sizeof kTempSuffix - 1;
        if (name.size() != prefix.size() + kTokenSize + suffix || name.substr(0, prefix.size()) != prefix ||
            name.substr(name.size() - suffix) != kTempSuffix || !is_token(name.substr(prefix.size(), kTokenSize)))
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, now;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// A named temporary file beside target, locked for as long as this process has it open, so that
// remove_stale_temporaries() leaves it alone.
int create_locked_temporary(const std::string& target, std::string* path)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = create_exclusive(directory_of(target), temporary_prefix(target), kTempSuffix, 0666, path);
        if (fd < 0) return -1;
        struct stat st;
        // Between the creation and the lock another process may have taken it for a stale one.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// An unnamed file in dir (O_TMPFILE); -1 with errno set. ENOTSUP-like errors mean the file system
// has none, and a named one is used instead.
int create_unnamed_temporary(const std::string& dir)
{
#ifdef O_TMPFILE
    // Linking it in later goes through /proc; without /proc it could never get a name.
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
#else
    (void)dir;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool unnamed_unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT; }

// The old file's owner, group and mode on the new one, as far as this process may set them (the
// owner first: changing it clears set-id bits).
void keep_attributes(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target, Temporaries temporaries)
{
    if (!target || !*target) {
        fail(ENOENT);
        return;
    }
    if (!resolve_links(target, &target_)) {
        fail(errno);
        return;
    }
    struct stat st;
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        fail(errno);
        return;
    }
    target_existed_ = exists;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR);
        return;
    }
    if (exists && !may_write(target_.c_str(), st)) {
        fail(::access(target_.c_str(), W_OK) == 0 ? EACCES : errno);  // root, but no write bit set
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written to, never replaced by a regular file.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || !open_stream(fd)) {
            fail(errno);
            if (fd >= 0) ::close(fd);
            return;
        }
        way_ = Way::direct;
        return;
    }
    const bool begun = (exists && st.st_nlink > 1) ? begin_in_place() : begin_temporary(exists, st, temporaries);
    if (!begun) abandon();
}

bool ReplacingFile::begin_temporary(bool exists, const struct stat& old, Temporaries temporaries)
{
    remove_stale_temporaries(target_);
    int fd = -1;
    errno = EOPNOTSUPP;
    if (temporaries == Temporaries::unnamed_where_possible) fd = create_unnamed_temporary(directory_of(target_));
    unnamed_ = fd >= 0;
    if (fd < 0 && unnamed_unsupported(errno)) fd = create_locked_temporary(target_, &temp_);
    if (fd < 0) {
        fail(errno);  // no room, no inode, a folder closed to us: the old file stays as it is
        return false;
    }
    way_ = Way::temporary;
    if (exists) keep_attributes(fd, old);
    if (!open_stream(fd)) {
        fail(errno);
        ::close(fd);
        return false;
    }
    return true;
}

bool ReplacingFile::begin_in_place()
{
    way_ = Way::in_place;
    const int in = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    int copy =
        in < 0 ? -1 : create_exclusive(directory_of(target_), temporary_prefix(target_), kCopySuffix, 0600, &temp_);
    bool ok = copy >= 0 && copy_contents(in, copy) && ::fsync(copy) == 0 && sync_directory(directory_of(target_));
    const int err = errno;
    if (in >= 0) ::close(in);
    if (copy >= 0) ::close(copy);
    if (!ok) {
        fail(err);
        if (copy >= 0) ::unlink(temp_.c_str());
        temp_.clear();
        way_ = Way::none;
        return false;
    }
    const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {  // untouched: only the copy goes
        fail(errno);
        ::unlink(temp_.c_str());
        temp_.clear();
        way_ = Way::none;
        return false;
    }
    if (!open_stream(fd)) {
        fail(errno);
        ::close(fd);
        return false;  // abandon() puts the old contents back
    }
    return true;
}

ReplacingFile::~ReplacingFile() { abandon(); }

// A buffer of our own: glibc ignores the size setvbuf is given without one, and its default of a
// block a write makes a large file cost tens of thousands of system calls. Untouched pages of it
// cost nothing, so small files pay no more.
bool ReplacingFile::open_stream(int fd)
{
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) return false;
    buffer_.reset(new char[kStreamBufferBytes]);
    std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBufferBytes);
    return true;
}

void ReplacingFile::write_behind()
{
    if (!stream_ || way_ == Way::direct || !synced_) return;  // a remakeable file is not waited for
    const off_t at = ::ftello(stream_);
    if (at < written_behind_ + kWriteBehindBytes) return;
    // A failed flush stays on the stream for commit() to report.
    if (std::fflush(stream_) != 0) return;
    (void)::sync_file_range(::fileno(stream_), written_behind_, at - written_behind_, SYNC_FILE_RANGE_WRITE);
    written_behind_ = at;
}

void ReplacingFile::fail(int err)
{
    if (error_ == 0) error_ = err ? err : EIO;
    errno = error_;
}

// Also run by the destructor after a writer's own failure: errno stays what the writer saw.
void ReplacingFile::abandon()
{
    const int err = errno;
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (way_ == Way::in_place && !temp_.empty()) {
        // Back to the old contents; if even that fails, the copy stays beside the file.
        const int from = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        const int to = from < 0 ? -1 : ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool restored = to >= 0 && copy_contents(from, to) && ::fsync(to) == 0;
        if (from >= 0) ::close(from);
        if (to >= 0) ::close(to);
        if (restored) ::unlink(temp_.c_str());
    } else if (!temp_.empty()) {
        ::unlink(temp_.c_str());
    }
    temp_.clear();
    way_ = Way::none;
    errno = error_ ? error_ : err;
}

// The flushed temporary file becomes the target: an unnamed one gets a name first.
bool ReplacingFile::link_in()
{
    const int fd = ::fileno(stream_);
    if (unnamed_) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        if (!target_existed_ && ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        for (int attempt = 0;; ++attempt) {
            temp_ = directory_of(target_) + "/" + temporary_prefix(target_) + unpredictable_token() + kTempSuffix;
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            const int err = errno;
            temp_.clear();
            if (err != EEXIST || attempt == 10) {
                errno = err;
                return false;
            }
        }
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

bool ReplacingFile::finish_in_place()
{
    if (::unlink(temp_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

bool ReplacingFile::commit()
{
    if (!stream_) {
        if (way_ != Way::none) fail(EBADF);
        abandon();
        return false;
    }
    const int fd = ::fileno(stream_);
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (!ok && errno == 0) errno = EIO;
    // The contents reach the disk before the name does.
    ok = ok && (!synced_ || sync_written(fd, way_ != Way::direct));
    if (ok && way_ == Way::temporary) ok = link_in();
    if (ok && way_ == Way::in_place) ok = finish_in_place();
    if (!ok) {
        fail(errno);
        abandon();
        return false;
    }
    const Way way = way_;
    way_ = Way::none;
    ok = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (ok && way != Way::direct && synced_) ok = sync_directory(directory_of(target_));
    if (!ok) fail(errno);
    return ok;
}

namespace {

bool write_whole(const std::string& path, std::string_view text, bool synced)
{
    ReplacingFile out(path.c_str());
    if (!out.stream()) return false;
    if (!synced) out.skip_disk_sync();
    if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size()) return false;
    return out.commit();
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view text) { return write_whole(path, text, true); }

bool write_remakeable_file(const std::string& path, std::string_view text) { return write_whole(path, text, false); }

std::string describe_write_failure(const std::string& path, int err)
{
    std::string target;
    if (!resolve_links(path.c_str(), &target)) target = path;
    struct stat st;
    if (err == EISDIR) return "it is a folder";
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !may_write(target.c_str(), st))
        return "it is read-only";
    if (err == EACCES || err == EPERM) {
        const std::string dir = directory_of(target);
        if (::access(dir.c_str(), W_OK) != 0)
            return "folder '" + dir + "' does not take new files (" + std::strerror(err) + ")";
    }
    return std::strerror(err ? err : EIO);
}

}  // namespace zelsupport
