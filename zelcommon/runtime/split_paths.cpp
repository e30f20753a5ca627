// Records of split paths.
#include <cstdlib>
#include <cstring>

#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelsupport/paths.h"

using zelsupport::compose_field;

CDT_File::CDT_File() { clear(); }

// The result of set() is dropped here, so a path that does not fit shows only as an empty record.
CDT_File::CDT_File(const char* path) { set(path); }

// Zeroes the whole arrays, not just their first bytes, so nothing of an earlier path is left
// behind in the record.
void CDT_File::clear()
{
    std::memset(drive, 0, sizeof drive);
    std::memset(directory, 0, sizeof directory);
    std::memset(name, 0, sizeof name);
    std::memset(extension, 0, sizeof extension);
}

// All or nothing: returns 1 when the four parts fit their fields, otherwise empties the record and
// returns ZEL_NAME_TOO_LONG. The fields are cleared before path is read, so path must not point
// into this record.
int CDT_File::set(const char* path)
{
    clear();
    zelsupport::PathParts p = zelsupport::split_path(zelsupport::field_text(path));
    if (compose_field(drive, sizeof drive, {p.drive}) && compose_field(directory, sizeof directory, {p.directory}) &&
        compose_field(name, sizeof name, {p.name}) && compose_field(extension, sizeof extension, {p.extension}))
        return 1;
    clear();
    return ZEL_NAME_TOO_LONG;
}

void CDT_File::set(const CDT_File& other)
{
    if (&other != this) *this = other;
}

// Directory "a/b", name "c" and extension "txt" give "a/b/c.txt", and so do "a/b/" and ".txt". out
// needs ZEL_PATH_SIZE bytes; null means the joined path did not fit.
char* CDT_File::file_name(char* out) const
{
    // As the joiner does it: a separator after a directory that lacks one, a dot before an
    // extension that lacks one.
    std::string_view dir = zelsupport::field_text(directory);
    std::string_view ext = zelsupport::field_text(extension);
    // An empty directory gets no separator, which would turn a relative name into one at the root.
    bool add_separator = !dir.empty() && !zelsupport::is_separator(dir.back(), zelsupport::PathSyntax::stored);
    bool add_dot = !ext.empty() && ext.front() != '.';
    if (!compose_field(out, ZEL_PATH_SIZE,
                       {zelsupport::field_text(drive), dir, add_separator ? "/" : "", zelsupport::field_text(name),
                        add_dot ? "." : "", ext}))
        return nullptr;
    return out;
}

CDT_Files::CDT_Files() : count(0), files(nullptr) {}

CDT_Files::~CDT_Files()
{
    std::free(files);
    files = nullptr;
    count = 0;
}

// A copy owns its own entries: two lists freeing one array would free it twice.
CDT_Files::CDT_Files(const CDT_Files& other) : count(0), files(nullptr) { *this = other; }

// The new array is complete before the old one is freed. An empty source leaves files null and
// count 0.
CDT_Files& CDT_Files::operator=(const CDT_Files& other)
{
    if (&other == this) return *this;
    CDT_File* copy = nullptr;
    if (other.count > 0) {
        copy = static_cast<CDT_File*>(std::malloc(sizeof(CDT_File) * static_cast<size_t>(other.count)));
        if (!copy) return *this;  // out of memory: the list stays as it was
        // The memory from malloc is raw, with no constructor run on it, so the entries are copied
        // in as bytes.
        std::memcpy(static_cast<void*>(copy), other.files, sizeof(CDT_File) * static_cast<size_t>(other.count));
    }
    std::free(files);
    files = copy;
    count = copy ? other.count : 0;
    return *this;
}

// Grows the array by one entry per call. realloc may move it, so pointers to earlier entries must
// not be kept across an add. On failure the old array and count stay valid and 0 is returned.
unsigned char CDT_Files::add(const CDT_File& file)
{
    // With files still null, realloc acts as malloc, so the first entry needs no special case.
    void* grown = std::realloc(static_cast<void*>(files), sizeof(CDT_File) * (static_cast<size_t>(count) + 1));
    if (!grown) return 0;
    files = static_cast<CDT_File*>(grown);
    std::memcpy(static_cast<void*>(&files[count]), &file, sizeof(CDT_File));
    ++count;
    return 1;
}

unsigned char CDT_Files::add(const char* path)
{
    CDT_File file;
    // A path that does not fit is refused before the list is touched.
    if (file.set(path) != 1) return 0;
    return add(file);
}

unsigned char CDT_Files::add(const std::string& path) { return add(path.c_str()); }

char* CDT_Files::get_file(int index, char* out) const
{
    if (index < 0 || index >= count) return nullptr;
    return files[index].file_name(out);
}

char* CDT_Files::get_file(int index) const
{
    // One buffer per thread, overwritten by that thread's next call: copy the text before asking
    // for another entry.
    thread_local char path[ZEL_PATH_SIZE];
    return get_file(index, path);
}
