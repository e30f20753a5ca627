/*
 * Writes a file through a temporary neighbour that is renamed over the target, so on that route a
 * reader finds either the old content or the complete new one. The constructor picks the route: a
 * temporary file beside the target, or the target itself when it is no regular file or its
 * directory takes no new files. commit() publishes the result, while abandon(), which the
 * destructor also runs, closes and deletes what is left. An empty temp_ means there is nothing to
 * rename or unlink.
 */
#include "runtime/replacing_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace internal {

std::string unpredictable_token()
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[12];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // asks again for the remainder.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            std::abort();  // no random source: refuse to make guessable names
    }
    std::string token;
    for (unsigned char b : bytes) token += alphabet[b % 36];
    return token;
}

int create_exclusive(const std::string& dir, const std::string& prefix, const std::string& suffix, mode_t mode,
                     std::string* path)
{
    std::string base = dir.empty() ? std::string(".") : dir;
    if (base.back() != '/') base += '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = base + prefix + unpredictable_token() + suffix;
        // O_EXCL fails on a name that already exists, even a dangling link, so the descriptor
        // belongs to a file made by this call.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        // Only a name clash is worth a new token; an error such as a missing directory would just
        // repeat.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

namespace {

// The file that a write to target lands in: the end of a symbolic link, so the link stays.
std::string resolved_target(const char* target)
{
    char buf[PATH_MAX];
    struct stat st;
    if (::lstat(target, &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(target, buf)) return buf;
    return target;
}

std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a.txt" the slash is at 0 and substr would give an empty string, so the root is
    // returned by name.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target) : target_(resolved_target(target))
{
    struct stat st;
    bool exists = ::stat(target_.c_str(), &st) == 0;
    // A device or a pipe is written to, never replaced by a regular file.
    if (exists && !S_ISREG(st.st_mode)) {
        stream_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    std::string prefix(1, '.');
    prefix += name_of(target_);
    prefix += '.';
    // The temporary file sits in the target's own directory because rename cannot cross file
    // systems.
    int fd = create_exclusive(directory_of(target_), prefix, ".part", 0666, &temp_);
    if (fd < 0) {
        // A writable file in a directory we may not add to: written in place, as before.
        temp_.clear();
        if (exists && ::access(target_.c_str(), W_OK) == 0) stream_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    // After the rename the target has the new file's mode, so the old permission bits are carried
    // over first.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

ReplacingFile::~ReplacingFile() { abandon(); }

void ReplacingFile::abandon()
{
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool ReplacingFile::commit()
{
    if (!stream_) {
        abandon();
        return false;
    }
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // fclose stands first in the expression so that the stream is closed even when the flush has
    // failed; a late write error can also surface here.
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (ok && !temp_.empty()) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    // Once renamed, the temporary name is no longer ours to delete. After a failure it stays set
    // and abandon() removes the file.
    if (ok) temp_.clear();
    abandon();
    return ok;
}

}  // namespace internal
