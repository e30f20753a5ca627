// Existence and access checks, directory creation, the id probe of tagged files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelcommon/tagged_file.h"
#include "zelsupport/file_access.h"
#include "zelsupport/paths.h"

using zelsupport::may_read;
using zelsupport::may_write;

// stat follows links, so a link whose target is gone counts as missing.
unsigned char file_exi(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 ? 1 : 0;
}

unsigned char IsPathDir(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int file_check(const char* path)
{
    struct stat st;
    // ENOTDIR means that a parent in the path is a plain file, so it counts as missing too. Other
    // failures return the errno value itself.
    if (::stat(path, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? ZEL_FILE_MISSING : errno;
    if (S_ISDIR(st.st_mode)) return ZEL_FILE_IS_DIRECTORY;
    bool r = may_read(path, st), w = may_write(path, st);
    if (r && w) return 1;
    if (w) return ZEL_FILE_WRITE_ONLY;
    if (r) return ZEL_FILE_READ_ONLY;
    return ZEL_FILE_NO_ACCESS;
}

int ppc_dir_access(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0) return -1;
    // Reading adds 1 and writing adds 2, so 3 means both and 0 neither; -1 is kept for a failed
    // stat.
    return (may_read(path, st) ? 1 : 0) + (may_write(path, st) ? 2 : 0);
}

int filetype(const char* path, int expected_id)
{
    int id = pp_get_fileid(path);
    // A negative id also comes from a file that opens but holds no valid id, such as plain text.
    if (id < 0) return ZEL_CANNOT_OPEN;
    return id == expected_id ? ZEL_OK : ZEL_WRONG_FILE;
}

short sCheckCreateDir(const char* drive, const char* directory)
{
    char joined[ZEL_PATH_SIZE];
    if (!zelsupport::compose_field(joined, sizeof joined,
                                   {zelsupport::field_text(drive), zelsupport::field_text(directory)}))
        return 0;
    // Trailing separators are dropped, but a lone "/" is kept as the root.
    std::string path = joined;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    if (path.empty()) return 0;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    // mkdir makes the last level only, so a missing parent gives 0.
    return ::mkdir(path.c_str(), 0777) == 0 ? 1 : 0;
}
