// Path parts, path composition and extension checks.
#include <cstring>

#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelsupport/paths.h"

using zelsupport::compose_field;
using zelsupport::field_text;
using zelsupport::split_path;

namespace {

// Turns the outcome of compose_field into the return code shared by the functions for directory,
// name and extension. The out buffer must have room for ZEL_PATH_PART_SIZE bytes.
int part_into(std::string_view part, char* out)
{
    return compose_field(out, ZEL_PATH_PART_SIZE, {part}) ? 1 : ZEL_NAME_TOO_LONG;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// tail. An empty tail matches every text.
bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

int pp_path_file(const char* path, char* out) { return part_into(split_path(field_text(path)).name, out); }

// The result lives in one buffer per thread and is overwritten by the next call on that thread, so
// copy it to keep it. The return code is dropped here.
char* pp_progname(const char* path)
{
    thread_local char name[ZEL_PATH_PART_SIZE];
    pp_path_file(path, name);
    return name;
}

int pp_file_dir(const char* path, char* out) { return part_into(split_path(field_text(path)).directory, out); }

int pp_file_escape(const char* path, char* out) { return part_into(split_path(field_text(path)).extension, out); }

// Cuts the name once more at its last remaining dot: "relative/a.b.c" has the name "a.b" and so
// the entry "a". Returns the length of the entry, which is 0 for "/data/.x.y", or -1 when it does
// not fit.
int pp_file_entry(const char* path, char* out)
{
    std::string_view name = split_path(field_text(path)).name;
    size_t dot = name.rfind('.');
    std::string_view entry = dot == std::string_view::npos ? name : name.substr(0, dot);
    if (!compose_field(out, ZEL_PATH_PART_SIZE, {entry})) return -1;
    return static_cast<int>(entry.size());
}

// The slash is always inserted, but no dot is: the extension must bring its own, as in ".prm".
int pp_form_file_name(char* out, const char* name, const char* directory, const char* extension)
{
    return compose_field(out, ZEL_PATH_SIZE, {field_text(directory), "/", field_text(name), field_text(extension)})
               ? 1
               : ZEL_NAME_TOO_LONG;
}

unsigned char pp_only_check_file_escape(const char* path, const char* extension)
{
    return ends_with(field_text(path), field_text(extension)) ? 1 : 0;
}

// Gives 1 if the ending is already there and 0 after appending it. The path is changed in place,
// so its buffer must hold ZEL_PATH_SIZE bytes.
unsigned char pp_check_file_escape(char* path, const char* extension)
{
    if (ends_with(field_text(path), field_text(extension))) return 1;
    size_t len = std::strlen(path), add = std::strlen(extension);
    // The 1 is for the NUL. This check precedes the copy so that a refused path stays as it was.
    if (len + add + 1 > static_cast<size_t>(ZEL_PATH_SIZE)) return ZEL_NAME_TOO_LONG;
    std::memcpy(path + len, extension, add + 1);
    return 0;
}

unsigned char ExtenChk(char* path, const char* extension)
{
    // The dot is looked for in the last component only: a dot in a directory name is no extension.
    std::string_view file = field_text(path).substr(split_path(field_text(path)).directory.size());
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        size_t len = std::strlen(path), add = std::strlen(extension);
        if (len + add + 1 > static_cast<size_t>(ZEL_PATH_SIZE)) return 0;
        std::memcpy(path + len, extension, add + 1);
        return 1;
    }
    // The dot itself is left out of the comparison: "a.tri" matches "tri".
    return file.substr(dot + 1) == field_text(extension) ? 1 : 0;
}

void SortFNameList(int count, char (*names)[256], int ascending)
{
    // The exchange sort of the original: each row against every later row.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            // The order is by byte value, so "Alpha" sorts before "alpha". Equal rows are not
            // exchanged.
            int c = std::strncmp(names[i], names[j], 256);  // never past the row
            if (ascending ? c > 0 : c < 0) {
                char swap[256];
                std::memcpy(swap, names[i], 256);
                std::memcpy(names[i], names[j], 256);
                std::memcpy(names[j], swap, 256);
            }
        }
}
