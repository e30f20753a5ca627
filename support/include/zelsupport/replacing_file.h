#pragma once
// Whole-file replacement: the new contents go to a temporary file beside the target, which is
// flushed to disk and renamed over the target, and the folder is flushed after the rename, so a
// failure or a power cut leaves the old file or the new one, never a part of either.
#include <cstdio>
#include <string>
#include <string_view>

namespace zelsupport {

// A replacement for the file at target. Nothing touches the target until commit() succeeds.
// Where no file can be added beside it (a directory closed to us, the target writable) and for
// targets that are no regular files (devices, pipes), the target itself is written.
class ReplacingFile {
public:
    // durable: the contents and the new name reach the disk before commit() returns. A file that can
    // be made again (a cache) may skip that; a power cut then leaves the old file, the new one, or
    // an empty or cut one, never another file's bytes.
    explicit ReplacingFile(const char* target, bool durable = true);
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
    bool durable_ = true;
};

// The whole text as the new contents of path. False when path is a folder or may not be written,
// or on any failure (the old file, if any, is left as it was).
bool write_file_atomically(const std::string& path, std::string_view text, bool durable = true);

}  // namespace zelsupport
