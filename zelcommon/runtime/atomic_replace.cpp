/*
 * Output collects in a memory buffer and goes to a dot-named temporary file in the target's own
 * directory, so the final rename stays within one file system. open must succeed first; bytes then
 * come through write, or through reserve followed by commit_bytes, and commit ends the sequence. A
 * write error stays in failed_ until the next successful open, so callers may go on writing and
 * test only the result of commit.
 */
#include "runtime/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel_internal {

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;

// A symbolic link is kept: the file it points to is the one replaced.
std::string resolve_target(const char* path)
{
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path, nullptr);
        if (real) {
            std::string out(real);
            std::free(real);
            return out;
        }
    }
    // Also reached for a link that realpath cannot resolve; the path is then used as given.
    return path;
}

std::string temp_name_for(const std::string& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    // "/a/b.txt" splits into "/a/" and "b.txt"; with process 123, number 0 and ticks 0x5f the
    // result is "/a/.b.txt.tmp123.0.5f".
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%d.%u.%llx", static_cast<int>(::getpid()),
                  counter.fetch_add(1) + attempt, ticks & 0xffffffull);
    return dir + "." + base + suffix;
}

}  // namespace

AtomicReplace::~AtomicReplace() { abandon(); }

bool AtomicReplace::open(const char* path)
{
    abandon();
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    target_ = resolve_target(path);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temp_ = temp_name_for(target_, attempt);
        // 0666 with the umask applied, as a plainly created file would get.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        if (errno != EEXIST) {
            // Forget the name: abandon would otherwise unlink a file this object did not create.
            temp_.clear();
            return false;
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    struct stat st;
    // An existing regular target passes on its permission bits; if fchmod fails, the mode from
    // creation stays.
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd_, st.st_mode & 07777);
    buf_.resize(kBufferSize);
    used_ = 0;
    failed_ = false;
    return true;
}

bool AtomicReplace::flush()
{
    size_t done = 0;
    while (done < used_) {
        // write may take only part of the data, so the loop goes on from done until all used_
        // bytes are out.
        const ssize_t n = ::write(fd_, buf_.data() + done, used_ - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    used_ = 0;
    return true;
}

char* AtomicReplace::reserve(size_t n)
{
    // With 6 bytes free and n = 10 the buffer is flushed first; a request larger than the whole
    // buffer then enlarges it. Either may move or reuse the memory, so a pointer from an earlier
    // reserve is no longer valid.
    if (buf_.size() - used_ < n) {
        if (fd_ < 0 || failed_ || !flush()) {
            // Keep callers writing into scratch; commit reports the failure.
            used_ = 0;
        }
        if (buf_.size() < n) buf_.resize(n);
    }
    return buf_.data() + used_;
}

bool AtomicReplace::write(const char* data, size_t n)
{
    char* p = reserve(n);
    std::memcpy(p, data, n);
    commit_bytes(n);
    return !failed_;
}

bool AtomicReplace::commit()
{
    if (fd_ < 0) return false;
    bool ok = !failed_ && flush();
    const int fd = fd_;
    // Reset before close, so that abandon cannot close the same descriptor again.
    fd_ = -1;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) {
        // unlink may overwrite errno, which the caller needs for the cause.
        const int err = errno;
        ::unlink(temp_.c_str());
        errno = err;
    }
    temp_.clear();
    buf_.clear();
    buf_.shrink_to_fit();
    return ok;
}

void AtomicReplace::abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace zel_internal
