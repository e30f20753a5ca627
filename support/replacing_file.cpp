#include "zelsupport/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "zelsupport/paths.h"
#include "zelsupport/temporary_files.h"

namespace zelsupport {

namespace {

// The file that a write to target lands in: the end of a symbolic link, so the link stays.
std::string resolved_target(const char* target)
{
    char buf[PATH_MAX];
    struct stat st;
    if (::lstat(target, &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(target, buf)) return buf;
    return target;
}

// A rename is on disk only once its folder is.
bool sync_directory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    ::close(fd);
    return ok;
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target, bool durable) : target_(resolved_target(target)), durable_(durable)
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
    int fd = create_exclusive(directory_of(target_), prefix, ".part", 0666, &temp_);
    if (fd < 0) {
        // A writable file in a directory we may not add to: written in place, as before.
        temp_.clear();
        if (exists && ::access(target_.c_str(), W_OK) == 0) stream_ = std::fopen(target_.c_str(), "wb");
        return;
    }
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
    // The contents reach the disk before the name does.
    if (ok && !temp_.empty() && durable_) ok = ::fsync(::fileno(stream_)) == 0;
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (ok && !temp_.empty()) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (ok && !temp_.empty()) {
        temp_.clear();
        if (durable_) ok = sync_directory(directory_of(target_));
    }
    abandon();
    return ok;
}

bool write_file_atomically(const std::string& path, std::string_view text, bool durable)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) return false;
    ReplacingFile out(path.c_str(), durable);
    if (!out.stream()) return false;
    if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size()) return false;
    return out.commit();
}

}  // namespace zelsupport
