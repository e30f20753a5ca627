// The camera information record and its file (id 2004).
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "projectfiles/camera_lookup.h"
#include "projectfiles/fixed_fields.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/project_files.h"
#include "zelsupport/paths.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kCameraFile{2004};

enum Tag : int32_t {
    kName = 4001,
    kFocalLength = 4002,
    kFlag = 4003,
    kMarkCount = 4004,
    kMarks = 4005,
    kRefPoint = 4006,
    kCoefficients = 4007,
};

// Zero marks are valid; the upper bound is the length of marks, so this check must pass before
// mark_count sizes a read or write.
bool valid_mark_count(int32_t n) { return n >= 0 && n <= ZEL_CAMERA_MAX_MARKS; }

bool read_camera_record(TaggedFile& f, int32_t tag, _orvane_camera_information_* c)
{
    switch (tag) {
        case kName:
            f.read_name(c->name);
            return true;
        case kFocalLength:
            f.read(c->focal_length);
            return true;
        case kFlag:
            f.read(c->flag);
            return true;
        case kMarkCount: {
            // The count goes through a local so that a rejected or short one leaves the record's
            // mark_count unchanged.
            int32_t n = 0;
            if (f.read(n) && !valid_mark_count(n)) return f.fail(ZEL_MALFORMED), true;
            if (f.ok()) c->mark_count = n;
            return true;
        }
        case kMarks:
            // Marks before their count use the count the record held.
            if (!valid_mark_count(c->mark_count)) return f.fail(ZEL_MALFORMED), true;
            f.read_array(c->marks, c->mark_count);
            return true;
        case kRefPoint:
            f.read(c->ref_point);
            return true;
        case kCoefficients:
            f.read_array(c->coefficients, 4);
            return true;
        default:
            return false;
    }
}

bool is_file(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a file counts and a dangling one does not;
    // whatever is not a directory passes.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

namespace internal {

bool resolve_camera_file(const char* path, std::string* resolved)
{
    std::string given(text_arg(path));
    // The name exactly as given wins, whatever other spellings the directory holds.
    if (is_file(given)) {
        *resolved = given;
        return true;
    }
    zelsupport::PathParts parts = zelsupport::split_path(given, zelsupport::PathSyntax::native);
    // dir is later joined to an entry name without adding a separator, so it relies on
    // parts.directory keeping its trailing one.
    std::string dir(parts.directory), base = given.substr(parts.directory.size());
    if (base.empty()) return false;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    std::string best;
    // readdir gives no fixed order, so the whole directory is scanned and the smallest name kept:
    // RC30.CMR beats rc30.cmr, as 'R' (0x52) sorts before 'r' (0x72).
    while (dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, base.c_str()) == 0 && is_file(dir + e->d_name) &&
            (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0))
            best = e->d_name;
    ::closedir(d);
    if (best.empty()) return false;
    *resolved = dir + best;
    return true;
}

}  // namespace internal

int ClearCameraInfo(_orvane_camera_information_* c)
{
    std::memset(c->name, 0, sizeof c->name);
    c->focal_length = 0.0;
    c->flag = -1;
    c->mark_count = 4;
    // Marks get ids from 1 upwards over the whole array, also beyond the four that count, so
    // raising mark_count exposes numbered marks at zero.
    for (int i = 0; i < ZEL_CAMERA_MAX_MARKS; ++i) c->marks[i] = Cp_dbl2(i + 1, 0.0, 0.0);
    c->ref_point = Cp_dbl2(-1, 0.0, 0.0);
    for (double& k : c->coefficients) k = 0.0;
    return ZEL_OK;
}

int WriteCameraInfo(const char* path, const _orvane_camera_information_* c)
{
    if (!valid_mark_count(c->mark_count)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kCameraFile, [&](TaggedFile& f) {
        f.write_tag(kName) && f.write_name(c->name);
        f.record(kFocalLength, c->focal_length);
        f.record(kFlag, c->flag);
        // The count must precede the marks, which read_camera_record would otherwise read with the
        // count already in the record.
        f.record(kMarkCount, c->mark_count);
        f.write_tag(kMarks) && f.write_array(c->marks, c->mark_count);
        f.record(kRefPoint, c->ref_point);
        f.write_tag(kCoefficients) && f.write_array(c->coefficients, 4);
    });
}

int ReadCameraInfo(const char* path, _orvane_camera_information_* c)
{
    return internal::read_tagged_file(path, kCameraFile,
                                      [&](TaggedFile& f, int32_t tag) { return read_camera_record(f, tag, c); });
}

int pp_read_image_camera_data(const C_mdl_files* files, int index, _orvane_camera_information_* c)
{
    // The top eight bits are masked off, so 0x7000001 selects image 1.
    int image = index & 0xFFFFFF;
    if (image != 0 && image != 1) return ZEL_NO_IMAGE;
    // Copied into a string because the lookup takes a terminated path, which a fixed field filled
    // to its end would not be.
    std::string stored(internal::field_view(files->camera_file[image]));
    std::string path;
    if (!internal::resolve_camera_file(stored.c_str(), &path)) return ZEL_CAMERA_FILE_MISSING;
    return ReadCameraInfo(path.c_str(), c);
}
