// The temporary directory and files in it. Names carry a random part and files are created with
// O_EXCL, so nobody can plant a file or a link under a name we are about to use.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelsupport/paths.h"
#include "zelsupport/temporary_files.h"

using zelsupport::temporary_directory;

namespace {

std::string numbered_prefix(int first, int second)
{
    return "orvane_" + std::to_string(second) + "_" + std::to_string(first) + "_";
}

// drive and directory as one path; the drive is empty on Linux.
std::string joined_place(const char* drive, const char* directory)
{
    std::string d = drive ? drive : "";
    std::string dir = directory ? directory : "";
    if (d.empty()) return dir;
    return dir.empty() ? d : d + "/" + dir;
}

}  // namespace

int GetTemporaryPath(char* out)
{
    return zelsupport::compose_field(out, ZEL_PATH_SIZE, {temporary_directory()}) ? 1 : ZEL_NAME_TOO_LONG;
}

int GetTemporaryFileName(int first, int second, char* out)
{
    std::string dir = temporary_directory();
    std::string name = numbered_prefix(first, second) + zelsupport::unpredictable_token() + ".tmp";
    return zelsupport::compose_field(out, ZEL_PATH_SIZE, {dir, "/", name}) ? 1 : ZEL_NAME_TOO_LONG;
}

int CreateTemporaryFile(int first, int second, char* out)
{
    std::string dir = temporary_directory();
    std::string shown = dir + "/" + numbered_prefix(first, second) + "*.tmp";
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        std::fprintf(stderr, "DIRECTORY %s does not EXIST ( %s ).\n", dir.c_str(), shown.c_str());
        return ZEL_CANNOT_CREATE;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "%s is not DIRECTORY ( %s ).\n", dir.c_str(), shown.c_str());
        return ZEL_CANNOT_CREATE;
    }
    std::string path;
    int fd = zelsupport::create_exclusive(dir, numbered_prefix(first, second), ".tmp", 0600, &path);
    if (fd < 0) return ZEL_CANNOT_CREATE;
    ::close(fd);
    if (!zelsupport::compose_field(out, ZEL_PATH_SIZE, {path})) {
        ::unlink(path.c_str());
        return ZEL_CANNOT_CREATE;
    }
    return 1;
}

void TmpFileLoc(char* drive, char* directory)
{
    drive[0] = '\0';
    if (!zelsupport::compose_field(directory, ZEL_PATH_PART_SIZE, {temporary_directory()}))
        zelsupport::compose_field(directory, ZEL_PATH_PART_SIZE, {"/tmp"});
}

short sCheckTemporaryPath(const char* drive, const char* directory)
{
    std::string place = joined_place(drive, directory);
    struct stat st;
    if (place.empty() || ::stat(place.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    // A probe of our own making: created exclusively, so the file removed is the one we made.
    std::string probe;
    int fd = zelsupport::create_exclusive(place, "_test_2361_temp_", ".gbg", 0600, &probe);
    if (fd < 0) return 0;
    ::close(fd);
    return ::unlink(probe.c_str()) == 0 ? 1 : 0;
}
