#pragma once
// Benchmarks only: the peers of a file writer that replaces its file durably. Plain fwrite of the
// bytes, and the fair floor of a durable write: the same bytes into a temporary file beside the
// target, flushed to disk, renamed over it, and the folder flushed after the rename, which is what
// the library's writers do besides encoding.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "zelsupport/replacing_file.h"

namespace zelbench {

inline bool fwrite_file(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline bool durable_fwrite_file(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
              ::fsync(::fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok && std::rename(temp.c_str(), path.c_str()) == 0;
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
    }
    return ok;
}

// The same bytes through the system's own replacement (an unnamed temporary file, flushed, linked
// in, the folder flushed): what a library writer pays besides its encoding.
inline bool replacement_fwrite_file(const std::string& path, const std::string& bytes)
{
    return zelsupport::write_file_atomically(path, bytes);
}

}  // namespace zelbench
