// The render parameters of a 3-D view of a DTM (id 2044), printed as they are written and read.
#include <cstdio>
#include <cstring>
#include <string>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/terrain_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kRenderFile{2044};

// Each record sets fields of its own, so the reader takes them in any order, and a repeated tag
// overwrites the earlier value.
enum Tag : int32_t {
    kJobName = 26001,
    kJobDirectory = 26002,
    kModelName = 26003,
    kDtmType = 26004,
    kDtmName = 26005,
    kDtmPath = 26006,
    kRange = 26007,
    kEye = 26008,
    kReference = 26009,
    kAngle = 26010,
    kZMagnif = 26011,
    kExpDistance = 26012,
    kScreenSize = 26013,
    kLight = 26014,
    kShadeFactor = 26015,
    kShadeValues = 26016,
    kBlockMode = 26017,
};

// The fields are read at their full size and may be filled without a terminator; the copy in a
// std::string gives %s a terminated text.
template <size_t N>
std::string text(const char (&field)[N])
{
    return std::string(internal::field_view(field));
}

std::string point(const Cp_dbl3& p)
{
    // %f writes large values in full, 301 digits before the point for 1e300; snprintf cuts such a
    // line at 127 characters instead of running past the buffer.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d %f %f %f", p.id, p.x, p.y, p.z);
    return buf;
}

// The values of each group, one line each, after the prefix.
void print_names(const char* prefix, const _zel_model_names_* n)
{
    std::printf("%sjob_name = %s\n", prefix, text(n->job_name).c_str());
    std::printf("%sjob_directory = %s\n", prefix, text(n->job_directory).c_str());
    std::printf("%smodel_name = %s\n", prefix, text(n->model_name).c_str());
}

void print_dtm(const char* prefix, const pp_dtm_definition* d)
{
    std::printf("%sdtm_type = %d\n", prefix, d->kind);
    std::printf("%sdtm_name = %s\n", prefix, text(d->name).c_str());
    std::printf("%sdtm_path = %s\n", prefix, text(d->directory).c_str());
}

void print_view(const char* prefix, const Cp_dbl3* pmin, const Cp_dbl3* pmax, const _render_view_params_* v)
{
    std::printf("%spmin = %s\n%spmax = %s\n", prefix, point(*pmin).c_str(), prefix, point(*pmax).c_str());
    std::printf("%stheta = %f\n%sphi = %f\n%sradius = %f\n", prefix, v->theta, prefix, v->phi, prefix, v->radius);
    std::printf("%svref = %s\n%svref_z = %f\n", prefix, point(v->vref).c_str(), prefix, v->vref_z);
    std::printf("%sangle = %f\n%sz_magnif = %f\n", prefix, v->angle, prefix, v->z_magnif);
    std::printf("%sexp_distance = %f\n%sscreen_size = %f\n", prefix, v->exp_distance, prefix, v->screen_size);
    std::printf("%slight_src = %s\n", prefix, point(v->light_src).c_str());
    std::printf("%sshade_factor = %f %f %f\n", prefix, v->shade_factor[0], v->shade_factor[1], v->shade_factor[2]);
    std::printf("%sshade_nvalue = %d\n%sblock_mode = %d\n", prefix, v->shade_nvalue, prefix, v->block_mode);
}

// Put before each line that the writer prints; the reader prints one heading line instead.
const char kWritten[] = "W_RENDER --> ";

}  // namespace

// Writes the names and the DTM only when they are set, then the view records. Each group is
// printed once the stream has accepted its values, before the end tag and the rename, so only the
// return code tells whether the file was saved.
int pp_write_render_params(const char* path, const _zel_model_names_* names, const pp_dtm_definition* dtm,
                           const Cp_dbl3* pmin, const Cp_dbl3* pmax, const _render_view_params_* v)
{
    int rc = internal::write_tagged_file(path, kRenderFile, [&](TaggedFile& f) {
        // An empty job name leaves out all three names, even if the others are set; the reader
        // then returns them as zeroed fields.
        if (names->job_name[0] != '\0') {
            // write_text stores the whole array, bytes after a terminator included, so the
            // declared size of each text field is part of the file format.
            f.write_tag(kJobName) && f.write_text(names->job_name);
            f.write_tag(kJobDirectory) && f.write_text(names->job_directory);
            f.write_tag(kModelName) && f.write_text(names->model_name);
            if (f.ok()) print_names(kWritten, names);
        }
        // A kind of -1 stands for no DTM. The reader presets the same value, so a file without
        // this group gives -1 again.
        if (dtm->kind != -1) {
            f.record(kDtmType, dtm->kind);
            f.write_tag(kDtmName) && f.write_text(dtm->name);
            f.write_tag(kDtmPath) && f.write_text(dtm->directory);
            if (f.ok()) print_dtm(kWritten, dtm);
        }
        f.record(kRange, *pmin, *pmax);
        f.record(kEye, v->theta, v->phi, v->radius);
        f.record(kReference, v->vref, v->vref_z);
        f.record(kAngle, v->angle);
        f.record(kZMagnif, v->z_magnif);
        f.record(kExpDistance, v->exp_distance);
        f.record(kScreenSize, v->screen_size);
        f.record(kLight, v->light_src);
        // Three separate values give the same bytes as the array that the reader asks for, since
        // an array is stored without a count of its own.
        f.record(kShadeFactor, v->shade_factor[0], v->shade_factor[1], v->shade_factor[2]);
        f.record(kShadeValues, v->shade_nvalue);
        f.record(kBlockMode, v->block_mode);
        if (f.ok()) print_view(kWritten, pmin, pmax, v);
    });
    // Sends the printed lines out at once, after a failure too.
    std::fflush(stdout);
    return rc;
}

// The optional groups are cleared first, as the file may lack them. pmin, pmax and v are not: an
// absent view record leaves the caller's values, and those are printed as well.
int pp_read_render_params(const char* path, _zel_model_names_* names, pp_dtm_definition* dtm, Cp_dbl3* pmin,
                          Cp_dbl3* pmax, _render_view_params_* v)
{
    std::memset(names->job_name, 0, sizeof names->job_name);
    std::memset(names->job_directory, 0, sizeof names->job_directory);
    std::memset(names->model_name, 0, sizeof names->model_name);
    std::memset(dtm->name, 0, sizeof dtm->name);
    std::memset(dtm->directory, 0, sizeof dtm->directory);
    dtm->kind = -1;
    int rc = internal::read_tagged_file(path, kRenderFile, [&](TaggedFile& f, int32_t tag) {
        switch (tag) {
            case kJobName:
                // The comma drops the result of the read and returns true, meaning that the tag is
                // known. A failed read stays in the status of f, which read_records checks first.
                return f.read_text(names->job_name), true;
            case kJobDirectory:
                return f.read_text(names->job_directory), true;
            case kModelName:
                return f.read_text(names->model_name), true;
            case kDtmType:
                return f.read(dtm->kind), true;
            case kDtmName:
                return f.read_text(dtm->name), true;
            case kDtmPath:
                return f.read_text(dtm->directory), true;
            case kRange:
                return f.read(*pmin) && f.read(*pmax), true;
            case kEye:
                return f.read(v->theta) && f.read(v->phi) && f.read(v->radius), true;
            case kReference:
                return f.read(v->vref) && f.read(v->vref_z), true;
            case kAngle:
                return f.read(v->angle), true;
            case kZMagnif:
                return f.read(v->z_magnif), true;
            case kExpDistance:
                return f.read(v->exp_distance), true;
            case kScreenSize:
                return f.read(v->screen_size), true;
            case kLight:
                return f.read(v->light_src), true;
            case kShadeFactor:
                return f.read_array(v->shade_factor, 3), true;
            case kShadeValues:
                return f.read(v->shade_nvalue), true;
            case kBlockMode:
                return f.read(v->block_mode), true;
            default:
                return false;
        }
    });
    // Unlike the writer, prints nothing until the whole file has been read, so a partly read set
    // of values is not shown.
    if (rc == ZEL_OK) {
        std::fputs("R_RENDER---->\n", stdout);
        print_names("", names);
        print_dtm("", dtm);
        print_view("", pmin, pmax, v);
    }
    std::fflush(stdout);
    return rc;
}
