#pragma once
// Writes a file by way of a temporary file beside it that is renamed over the target on
// commit, so a failed write leaves the old file as it was. Internal to the library.
#include <cstddef>
#include <string>
#include <vector>

namespace zel_internal {

class AtomicReplace {
public:
    AtomicReplace() = default;
    ~AtomicReplace();
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;

    // Creates the temporary file; false (errno set) when that is not possible.
    bool open(const char* path);
    // Room for at least n more bytes at the returned pointer; advance with commit_bytes.
    char* reserve(size_t n);
    void commit_bytes(size_t n) { used_ += n; }
    bool write(const char* data, size_t n);
    // Flushes, closes and renames over the target. False on any failure (the target is untouched).
    bool commit();
    // Removes the temporary file (also done by the destructor when commit was not reached).
    void abandon();

private:
    bool flush();

    int fd_ = -1;
    bool failed_ = false;
    std::string target_;
    std::string temp_;
    std::vector<char> buf_;
    size_t used_ = 0;
};

}  // namespace zel_internal
