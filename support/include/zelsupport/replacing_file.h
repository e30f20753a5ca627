#pragma once
// The one way every writer of the system replaces a file, so that a failure, a kill or a power cut
// leaves the old file or the new one whole, and the replaced file keeps what was true of it:
//
// - a regular file: the new contents go to an unnamed temporary file beside it (O_TMPFILE), or a
//   named, locked one where the file system has none (a later replacement of the same file removes
//   it once its writer is gone); it takes the old file's mode, and its owner and group where the
//   process may set them, is flushed to disk, linked in by a rename, and the folder is flushed;
// - a file with several hard links: its old contents are copied beside it first, then it is
//   rewritten in place and flushed, then the copy goes, so every link sees the new contents and the
//   old ones exist at every moment;
// - a symbolic link: the file it leads to is replaced, the link stays;
// - a FIFO or a device: written directly, never replaced;
// - a folder, or a file that is read-only by the system's rule (file_access.h): refused, nothing
//   touched. No file is ever rewritten in place because no temporary file fits beside it.
//
// On failure errno holds the cause (also kept in error()); describe_write_failure() says it in
// words for a user.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zelsupport {

class ReplacingFile {
public:
    // named: a named temporary file even where the file system has unnamed ones (the form used
    // where it has none).
    enum class Temporaries { unnamed_where_possible, named };
    explicit ReplacingFile(const char* target, Temporaries temporaries = Temporaries::unnamed_where_possible);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Where the new contents go; null when the replacement was refused or could not be begun.
    FILE* stream() const { return stream_; }
    // Someone else closed the stream (a failed primitive does): the replacement is abandoned.
    void stream_closed() { stream_ = nullptr; }
    // Hands what was written so far to the disk without waiting for it, so that commit() waits only
    // for the rest. A long writer calls it now and then; it does nothing until some megabytes are new.
    void write_behind();
    // A file that can be made again (a cache) need not reach the disk before its name: commit() then
    // does not wait for the disk, and a power cut may leave it empty or cut, never another's bytes.
    void skip_disk_sync() { synced_ = false; }
    // Makes the new contents the file's; false leaves the old contents in place.
    bool commit();
    // The errno of the first failure, 0 while there is none.
    int error() const { return error_; }

private:
    enum class Way { none, temporary, direct, in_place };

    static constexpr size_t kStreamBufferBytes = 1 << 20;
    static constexpr off_t kWriteBehindBytes = 1 << 20;

    bool open_stream(int fd);
    bool begin_temporary(bool exists, const struct stat& old, Temporaries temporaries);
    bool begin_in_place();
    bool link_in();
    bool finish_in_place();
    void abandon();
    void fail(int err);

    Way way_ = Way::none;
    std::string target_;  // the file written: the end of any symbolic links
    std::string temp_;    // a named temporary file, or the copy of the old contents (in place)
    bool unnamed_ = false;
    bool target_existed_ = false;
    std::unique_ptr<char[]> buffer_;  // the stream's; outlives it
    FILE* stream_ = nullptr;
    int error_ = 0;
    off_t written_behind_ = 0;  // the contents up to here are on their way to the disk
    bool synced_ = true;
};

// The whole text as the new contents of path, by the rule above. False on any failure, errno set.
bool write_file_atomically(const std::string& path, std::string_view text);
// The same for a file that can be made again (see skip_disk_sync).
bool write_remakeable_file(const std::string& path, std::string_view text);

// Why path could not be written, for a message: "it is read-only", "folder 'd' does not take new
// files (Permission denied)", or the system's text for err.
std::string describe_write_failure(const std::string& path, int err);

}  // namespace zelsupport
