// The point matching parameters: defaults, copies and their file (id 2014), whose reader echoes
// every value on standard output as it reads it.
#include <cstdio>
#include <cstring>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/matching_files.h"

using internal::TaggedFile;

namespace {

// Keeps the point matching parameters: sets their defaults, copies them, and writes and reads them
// as tagged records. The writer puts out one record per tag in a fixed order. The reader takes
// each tag as it comes, lets read_record store the value in the caller's struct, and prints most
// values right after storing them. Reading therefore has a visible effect on standard output.
constexpr internal::TaggedFormat kPointMatchingFile{2014};

// The numbers are part of the file format and must not change. 14011 and 14025 have no entry, so
// read_record reports them as unknown.
enum Tag : int32_t {
    kJobDirectory = 14001,
    kJobName = 14002,
    kModelName = 14003,
    kDataName = 14004,
    kDataDirectory = 14005,
    kPhotos = 14006,
    kMasks = 14007,
    kPhotoLeft = 14008,
    kPhotoRight = 14009,
    kGround = 14010,
    kSteps = 14012,
    kWindowSize = 14013,
    kDropped1 = 14014,
    kDropped2 = 14015,
    kNormalized = 14016,
    kLatticeSize = 14017,
    kUseMask = 14018,
    kZRange = 14019,
    kMaxAngle = 14020,
    kAverageHeight = 14021,
    kPoints = 14022,
    kRows = 14023,
    kColumns = 14024,
    kZAccuracy = 14026,
    kOriginalRows = 14027,
    kOriginalColumns = 14028,
};

template <size_t N>
void echo_text(const char* format, const char (&field)[N])
{
    // The copy supplies the terminating zero that %s needs and the field may lack.
    std::string text(internal::field_view(field));
    std::printf(format, text.c_str());
}

void echo_corners(const char* format, const Cp_dbl2 (&corners)[4])
{
    // The format receives the corner's index, then x and y, so it needs one integer and two
    // floating conversions.
    for (int i = 0; i < 4; ++i) std::printf(format, i, corners[i].x, corners[i].y);
}

// One record into the parameters, then its echo.
bool read_record(TaggedFile& f, int32_t tag, _zel_pmatch_params_* p)
{
    // The four helpers print only what was read successfully, so a failed record leaves no
    // misleading echo. The parameter is auto& because the text fields are arrays of different
    // types, whose size has to reach read_text.
    auto text = [&](auto& field, const char* format) {
        if (f.read_text(field)) echo_text(format, field);
    };
    // The format is passed on unchecked, so it must suit the type: %d here, %f for the reals
    // below.
    auto integer = [&](int32_t& v, const char* format) {
        if (f.read(v)) std::printf(format, v);
    };
    auto real = [&](double& v, const char* format) {
        if (f.read(v)) std::printf(format, v);
    };
    auto corners = [&](Cp_dbl2(&c)[4], const char* format) {
        if (f.read_array(c, 4)) echo_corners(format, c);
    };
    switch (tag) {
        case kJobDirectory:
            text(p->job_directory, "JOB DIRECTORY: %s.\n");
            return true;
        case kJobName:
            text(p->job_name, "JOB NAME: %s.\n");
            return true;
        case kModelName:
            text(p->model_name, "MODEL NAME: %s.\n");
            return true;
        case kDataName:
            text(p->data_name, "DTM DATA NAME: %s.\n");
            return true;
        case kDataDirectory:
            text(p->data_directory, "DTM DATA PATH: %s.\n");
            return true;
        case kPhotos:
            // One record holds both texts, left before right, as the writer puts them.
            text(p->fphoto[0], "LEFT PATCH: %s.\n");
            text(p->fphoto[1], "RIGHT PATCH: %s.\n");
            return true;
        case kMasks:
            text(p->fmasks[0], "LEFT MASK: %s.\n");
            text(p->fmasks[1], "RIGHT MASK: %s.\n");
            return true;
        case kPhotoLeft:
            corners(p->photo_left, "AREA LEFT PHOTO %2d: %9.2f %9.2f.\n");
            return true;
        case kPhotoRight:
            corners(p->photo_right, "AREA RIGHT PHOTO %2d: %9.2f %9.2f.\n");
            return true;
        case kGround:
            corners(p->ground_rect, "AREA GROUND %2d: %9.2f %9.2f.\n");
            return true;
        case kSteps:
            integer(p->nstep, "ステップ数: %d.\n");
            return true;
        case kWindowSize:
            integer(p->window_size, "ウインドー・サイズ: %d.\n");
            return true;
        case kDropped1:
        case kDropped2: {
            // The value is not kept, but it has to be read so that the next tag is found behind
            // it. The writer no longer produces these two records.
            int32_t dropped;
            f.read(dropped);
            return true;
        }
        case kNormalized:
            integer(p->normalized, "画素値を正規化するか: %d.\n");
            return true;
        case kLatticeSize:
            real(p->lattice_size, "格子（地上）間隔: %f.\n");
            return true;
        case kUseMask:
            integer(p->use_mask, "マスク画像を使用するか: %d.\n");
            return true;
        case kZRange:
            real(p->z_range, "エリア内のＺ座標範囲: %f.\n");
            return true;
        case kMaxAngle:
            // Stored without an echo, unlike the other values that are kept.
            f.read(p->max_angle);
            return true;
        case kAverageHeight:
            real(p->average_height, "地域の平均標高: %f.\n");
            return true;
        case kZAccuracy:
            real(p->z_accuracy, "Z座標の精度: %f.\n");
            return true;
        case kPoints:
            integer(p->npoints, "対象ポイント数: %d.\n");
            return true;
        case kRows:
            integer(p->nrows, "対象ポイント行数: %d.\n");
            return true;
        case kColumns:
            integer(p->ncols, "対象ポイント列数: %d.\n");
            return true;
        case kOriginalRows:
            integer(p->orig_nrows, "オリジナル対象ポイント行数: %d.\n");
            return true;
        case kOriginalColumns:
            integer(p->orig_ncols, "オリジナル対象ポイント列数: %d.\n");
            return true;
        default:
            // False means an unknown tag. A known tag gives true even when its value could not be
            // read.
            return false;
    }
}

}  // namespace

int set_default_ppp(_zel_pmatch_params_* p)
{
    *p = _zel_pmatch_params_{};
    // All twelve corners, four in each of the three arrays, start with the same unset values.
    for (Cp_dbl2* corners : {p->photo_left, p->photo_right, p->ground_rect})
        for (int i = 0; i < 4; ++i) corners[i] = Cp_dbl2(-1, ZEL_UNSET, ZEL_UNSET);
    // No real number of points can be -1, so it marks the counts as not yet known.
    p->npoints = p->nrows = p->ncols = p->orig_nrows = p->orig_ncols = -1;
    p->nstep = 4;
    p->window_size = 32;
    p->normalized = 1;
    p->lattice_size = 20.0;
    p->use_mask = 0;
    p->z_range = 50.0;
    // pi/4 in radians, which is 45 degrees.
    p->max_angle = 0.7853981633974483;
    p->average_height = 0.0;
    p->z_accuracy = 0.05;
    return 1;
}

// The texts and corners are arrays inside the struct, so the assignment copies their contents and
// not pointers to them.
int copy_zel_pmatch_params(_zel_pmatch_params_* destination, const _zel_pmatch_params_* source)
{
    *destination = *source;
    return 1;
}

int pp_write_zel_pmatch_params(const char* path, const _zel_pmatch_params_* p)
{
    return internal::write_tagged_file(path, kPointMatchingFile, [&](TaggedFile& f) {
        // Throughout, && keeps a value from being written when its tag was not.
        f.write_tag(kJobDirectory) && f.write_text(p->job_directory);
        f.write_tag(kJobName) && f.write_text(p->job_name);
        f.write_tag(kModelName) && f.write_text(p->model_name);
        f.write_tag(kDataName) && f.write_text(p->data_name);
        f.write_tag(kDataDirectory) && f.write_text(p->data_directory);
        // Both names follow a single tag, so their order must stay that of the reader.
        f.write_tag(kPhotos) && f.write_text(p->fphoto[0]) && f.write_text(p->fphoto[1]);
        f.write_tag(kMasks) && f.write_text(p->fmasks[0]) && f.write_text(p->fmasks[1]);
        f.write_tag(kPhotoLeft) && f.write_array(p->photo_left, 4);
        f.write_tag(kPhotoRight) && f.write_array(p->photo_right, 4);
        f.write_tag(kGround) && f.write_array(p->ground_rect, 4);
        f.record(kSteps, p->nstep);
        f.record(kWindowSize, p->window_size);
        // The two tags before this one, kDropped1 and kDropped2, are accepted when reading but not
        // written.
        f.record(kNormalized, p->normalized);
        f.record(kLatticeSize, p->lattice_size);
        f.record(kUseMask, p->use_mask);
        f.record(kZRange, p->z_range);
        f.record(kMaxAngle, p->max_angle);
        f.record(kAverageHeight, p->average_height);
        f.record(kZAccuracy, p->z_accuracy);
        f.record(kPoints, p->npoints);
        f.record(kRows, p->nrows);
        f.record(kColumns, p->ncols);
        f.record(kOriginalRows, p->orig_nrows);
        f.record(kOriginalColumns, p->orig_ncols);
    });
}

// The struct is not reset first: a parameter without a record in the file keeps the value it had.
// A caller who wants defaults for those calls set_default_ppp beforehand.
int pp_read_zel_pmatch_params(const char* path, _zel_pmatch_params_* p)
{
    int rc = internal::read_tagged_file(path, kPointMatchingFile,
                                        [&](TaggedFile& f, int32_t tag) { return read_record(f, tag, p); });
    // Flushed after a failure as well, so the echo of the records read up to then comes out before
    // anything the caller prints elsewhere.
    std::fflush(stdout);
    return rc;
}
