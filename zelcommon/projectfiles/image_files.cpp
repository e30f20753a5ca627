// The file set of one tiled image: its paths, and removing, renaming and moving it whole.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/image_header_summary.h"
#include "zelcommon/files.h"
#include "zelcommon/project_files.h"
#include "zelsupport/paths.h"
#include "zelsupport/replacing_file.h"

using internal::compose_path;
using internal::field_view;
using internal::text_arg;

namespace {

// Derives the five paths of an image from its directory and base name, then removes, renames or
// moves those files as a set. set_image_file_names splits a path, has set_image_related_files
// build the paths, and reads the header to settle the type. Renaming and moving prepare a copy
// with the new paths, work through both path lists in step, and assign the copy to the object only
// after the last file. The ".ppt" file takes part only if the headers show it to be this image's
// own level.
constexpr int kImage1994 = 2021;
constexpr int kImage1995 = 2023;

bool exists(const char* path)
{
    struct stat st;
    // lstat looks at a symbolic link itself, so a link whose target is gone still counts; rename
    // and unlink act on the link in the same way.
    return ::lstat(path, &st) == 0;
}

// The 1/4 pyramid level of a 1995 image is itself a 1995 image of a quarter of its size. Anything
// else under that name (a 1994 image, another file) is not ours to touch.
bool is_quarter_level(const Cpp_img_files& files)
{
    internal::ImageHeaderSummary image, level;
    if (internal::read_image_header_summary(files.image_file, &image) != ZEL_OK) return false;
    if (internal::read_image_header_summary(files.ppt_file, &level) != ZEL_OK) return false;
    // The division drops the remainder: an image of 1001 rows needs a level of 250.
    return level.version == kImage1995 && level.original_nrows == image.original_nrows / 4 &&
           level.original_ncols == image.original_ncols / 4;
}

bool is_1994_image(const char* path)
{
    internal::ImageHeaderSummary head;
    return internal::read_image_header_summary(path, &head) == ZEL_OK && (head.version == 2020 || head.version == 2021);
}

// The five paths in the order they are handled; the ".ppt" level is the fourth.
std::array<char*, 5> paths_of(Cpp_img_files& f)
{
    return {f.image_file, f.index_file, f.pps_file, f.ppt_file, f.ppu_file};
}
// Index of ppt_file in paths_of; the two must change together.
constexpr int kLevelQuarter = 3;

// A copy that lands whole or not at all, flushed to the disk before the original may go.
int copy_durably(const char* from, const char* to)
{
    FILE* in = std::fopen(from, "rb");
    if (!in) return ZEL_CANNOT_OPEN;
    zelsupport::ReplacingFile out(to);
    if (!out.stream()) {
        std::fclose(in);
        return ZEL_CANNOT_CREATE;
    }
    char chunk[1 << 16];
    size_t got;
    bool ok = true;
    // A read of 0 bytes means either the end or an error, which is why ferror is asked afterwards,
    // before fclose makes the stream unusable.
    while (ok && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        ok = std::fwrite(chunk, 1, got, out.stream()) == got;
    bool read_failed = std::ferror(in);
    std::fclose(in);
    if (read_failed) return ZEL_READ_FAILED;
    // fflush has to come first, since fsync only reaches what has already left the stdio buffer.
    ok = ok && std::fflush(out.stream()) == 0 && ::fsync(fileno(out.stream())) == 0;
    return ok && out.commit() ? ZEL_OK : ZEL_WRITE_FAILED;
}

int move_file(const char* from, const char* to)
{
    if (std::rename(from, to) == 0) return ZEL_OK;
    // A rename cannot cross file systems and reports EXDEV; only then is copying worth trying.
    if (errno != EXDEV) return ZEL_WRITE_FAILED;
    int rc = copy_durably(from, to);
    if (rc != ZEL_OK) return rc;
    // The original goes only after the copy is committed. If it cannot be removed, both files
    // exist and the result is an error.
    return ::unlink(from) == 0 ? ZEL_OK : ZEL_WRITE_FAILED;
}

}  // namespace

// Clears every field bytewise, leaving empty texts and type 0, which works only while the class
// holds nothing but plain data.
Cpp_img_files::Cpp_img_files() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

Cpp_img_files::Cpp_img_files(const char* path) : Cpp_img_files() { set_image_file_names(path); }

int Cpp_img_files::set_image_related_files()
{
    // The type must be set first. The 0 returned here is not ZEL_OK, so callers that compare with
    // ZEL_OK treat it as a failure.
    if (type != kImage1994 && type != kImage1995) return 0;
    // Nothing is put between the parts, so the directory must bring its own separator: "/a/" and
    // "p" give "/a/p.pp2". The drive does not enter the paths.
    std::string_view dir = field_view(directory), base = field_view(name);
    bool fits = compose_path(image_file, {dir, base, ".pp2"}) && compose_path(index_file, {dir, base, ".in2"}) &&
                compose_path(pps_file, {dir, base, ".pps"}) && compose_path(ppt_file, {dir, base, ".ppt"}) &&
                compose_path(ppu_file, {dir, base, ".ppu"});
    return fits ? ZEL_OK : ZEL_NAME_TOO_LONG;
}

int Cpp_img_files::set_image_file_names(const char* path)
{
    zelsupport::PathParts parts = zelsupport::split_path(text_arg(path));
    // Filled apart from the object because path may point into one of its own fields; a part that
    // is too long also leaves the object unchanged.
    Cpp_img_files split;
    if (!internal::set_field(split.drive, parts.drive) || !internal::set_field(split.directory, parts.directory) ||
        !internal::set_field(split.name, parts.name))
        return ZEL_NAME_TOO_LONG;
    // A provisional type, needed for set_image_related_files to build any paths; the header's
    // version replaces it below.
    split.type = kImage1995;
    *this = split;
    if (int rc = set_image_related_files(); rc != ZEL_OK) return rc;

    internal::ImageHeaderSummary head;
    int rc = internal::read_image_header_summary(image_file, &head);
    if (rc == ZEL_CANNOT_OPEN) {
        std::fprintf(stderr, "file open error %s.\n", image_file);
        return ZEL_CANNOT_OPEN;
    }
    if (rc == ZEL_OK && (head.version == kImage1994 || head.version == kImage1995)) {
        type = head.version;
        return ZEL_OK;
    }
    // Reached by a tiled image of another version, such as 2020 or 2022, and by a file without
    // such a header, where version holds its id or 0.
    if (rc == ZEL_OK || rc == ZEL_WRONG_FILE) {
        std::printf("\aUNKNOWN IMAGE TYPE %d.\n", head.version);
        return ZEL_WRONG_FILE;
    }
    std::fprintf(stderr, "\afile read error %s.\n", image_file);
    return ZEL_READ_FAILED;
}

int Cpp_img_files::set_image_file_names()
{
    char path[ZEL_JOB_TEXT_SIZE];
    if (!compose_path(path, {field_view(directory), field_view(name), ".pp2"})) return ZEL_NAME_TOO_LONG;
    return set_image_file_names(path);
}

int Cpp_img_files::remove_all_files()
{
    // Has to be settled before the loop, which deletes the image file first and with it the header
    // used for the comparison.
    const bool level_is_ours = is_quarter_level(*this);
    int rc = ZEL_OK;
    std::array<char*, 5> paths = paths_of(*this);
    for (int i = 0; i < 5; ++i) {
        if (i == kLevelQuarter && !level_is_ours) continue;
        // A file that is already gone is no error. Any other failure is remembered while the
        // remaining files are still tried.
        if (::unlink(paths[i]) != 0 && errno != ENOENT) rc = ZEL_WRITE_FAILED;
    }
    return rc;
}

int Cpp_img_files::rename_all_files(const char* new_name)
{
    std::string_view wanted = text_arg(new_name);
    if (!internal::is_plain_file_name(wanted)) return ZEL_MALFORMED;
    if (wanted == field_view(name)) return ZEL_OK;
    Cpp_img_files renamed = *this;
    if (!internal::set_field(renamed.name, wanted) || renamed.set_image_related_files() != ZEL_OK)
        return ZEL_NAME_TOO_LONG;
    // Decided before anything moves: the image's own header tells whether the level is its own.
    const bool move_level = is_quarter_level(*this) && !is_1994_image(renamed.ppt_file);
    // Both arrays point into the two objects, so neither object may change until the loop is done.
    std::array<char*, 5> from = paths_of(*this), to = paths_of(renamed);
    for (int i = 0; i < 5; ++i) {
        if (i == kLevelQuarter && !move_level) continue;
        if (!exists(from[i])) continue;
        if (std::rename(from[i], to[i]) != 0) return ZEL_WRITE_FAILED;
    }
    *this = renamed;
    return ZEL_OK;
}

int Cpp_img_files::move_all_files(const char* drive_, const char* directory_)
{
    Cpp_img_files moved = *this;
    std::string dir(text_arg(directory_));
    // So "/b" becomes "/b/", while an empty directory stays empty and gives relative paths.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';  // a directory, not a name prefix
    if (!internal::set_field(moved.drive, text_arg(drive_)) || !internal::set_field(moved.directory, dir) ||
        moved.set_image_related_files() != ZEL_OK)
        return ZEL_NAME_TOO_LONG;
    // The level stays behind if a 1994 image already has its name at the destination.
    const bool move_level = is_quarter_level(*this) && !is_1994_image(moved.ppt_file);
    std::array<char*, 5> from = paths_of(*this), to = paths_of(moved);
    for (int i = 0; i < 5; ++i) {
        if (i == kLevelQuarter && !move_level) continue;
        // Equal paths are skipped, so moving an image to where it already is does nothing.
        if (!exists(from[i]) || std::strcmp(from[i], to[i]) == 0) continue;
        if (int rc = move_file(from[i], to[i]); rc != ZEL_OK) return rc;
    }
    *this = moved;
    return ZEL_OK;
}
