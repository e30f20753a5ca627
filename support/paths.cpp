/*
 * Cuts a path's text at its last '/', without consulting the disk.
 */
#include "zelsupport/paths.h"

namespace zelsupport {

std::string directory_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a", substr(0, 0) would be empty.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a/b/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace zelsupport
