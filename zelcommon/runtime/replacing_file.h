#pragma once
// Internal: files created exclusively with unpredictable names, and whole-file replacement
// (write a temporary file beside the target, then rename it over the target).
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace internal {

// 12 characters from [0-9a-z] drawn from the system's random source.
std::string unpredictable_token();

// Creates dir/prefix<token>suffix with O_CREAT|O_EXCL (no symlink followed), retrying on a clash.
// Returns the open descriptor and sets *path, or -1 with errno set.
int create_exclusive(const std::string& dir, const std::string& prefix, const std::string& suffix, mode_t mode,
                     std::string* path);

// A replacement for the file at target. Nothing touches the target until commit() succeeds.
// Where no file can be added beside it (a directory closed to us, the target writable) and for
// targets that are no regular files (devices, pipes), the target itself is written.
class ReplacingFile {
public:
    explicit ReplacingFile(const char* target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Null when the temporary file could not be created.
    FILE* stream() const { return stream_; }
    // Someone else closed the stream (a failed primitive does): the replacement is abandoned.
    void stream_closed() { stream_ = nullptr; }
    // Flushes, closes and renames over the target; false leaves the target as it was.
    bool commit();

private:
    void abandon();

    std::string target_;
    std::string temp_;
    FILE* stream_ = nullptr;
};

}  // namespace internal
