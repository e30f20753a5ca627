// Free space of the file system that holds a path.
#include <sys/statvfs.h>

#include <cstdint>
#include <string>

#include "zelcommon/files.h"

int64_t pp_get_disk_space(const char* path)
{
    // A file about to be written does not exist yet: ask for its nearest existing parent.
    std::string at = path && *path ? path : ".";
    for (;;) {
        struct statvfs vfs;
        if (::statvfs(at.c_str(), &vfs) == 0) {
            uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
            uint64_t blocks = vfs.f_bavail;
            if (unit && blocks > static_cast<uint64_t>(INT64_MAX) / unit) return INT64_MAX;
            return static_cast<int64_t>(blocks * unit);
        }
        while (at.size() > 1 && at.back() == '/') at.pop_back();
        size_t slash = at.rfind('/');
        if (slash == std::string::npos) {
            if (at == ".") return -1;
            at = std::string(1, '.');
        } else if (slash == 0) {
            if (at == "/") return -1;
            at = std::string(1, '/');
        } else {
            at.resize(slash);
        }
    }
}
