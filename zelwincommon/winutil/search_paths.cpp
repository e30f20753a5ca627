/*
 * Builds file names and wildcard patterns from separate drive, directory, subdirectory, name and
 * extension strings. The pieces are turned to '/' where needed, joined in a std::string and copied
 * out by put, whose result the callers return.
 */
#include <string>

#include "zelsupport/paths.h"
#include "zelwincommon/winutil.h"

namespace {

// Paths of the stored form may separate with '\'; this system separates with '/'.
std::string slashes(const char* s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// The size is checked before the cast, since a negative one would become a huge size_t.
int put(char* out, int size, const std::string& s)
{
    if (!out || size <= 0) return 0;
    return zelsupport::compose_field(out, static_cast<size_t>(size), {s}) ? 1 : 0;
}

std::string with_separator(std::string dir)
{
    // An empty directory becomes the root, not the current folder.
    if (dir.empty()) return "/";
    if (dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

int zel_search_strings(char* out, int outSize, const char* drive, const char* directory, const char* subDirectory,
                       const char* extension)
{
    std::string s = slashes(drive) + with_separator(slashes(directory)) + slashes(subDirectory) + "/*." +
                    (extension ? extension : "");
    return put(out, outSize, s);
}

int zel_set_sysfile_name(char* out, int outSize, const char* drive, const char* directory, const char* name,
                         const char* extension, const char* subDirectory)
{
    std::string s = slashes(drive) + with_separator(slashes(directory));
    std::string sub = slashes(subDirectory);
    if (!sub.empty()) s += sub + "/";
    s += name ? name : "";
    std::string ext = extension ? extension : "";
    // Both "txt" and ".txt" give "name.txt"; an empty extension adds no dot.
    if (!ext.empty()) s += (ext[0] == '.' ? "" : ".") + ext;
    return put(out, outSize, s);
}
