// Every path of one stereo model, found by name rules from the job and the model's images.
#include <cstring>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/image_header_summary.h"
#include "zelcommon/files.h"
#include "zelcommon/project_files.h"

using internal::compose_path;
using internal::field_view;
using internal::text_arg;

namespace {

// The paths of one image of the model (0 left, 1 right).
int set_image_paths(C_mdl_files& m, int i, const C_img_data& image)
{
    // The three fields are copied at full size, whatever the length of the text in them, so the
    // model's fields must be at least ZEL_JOB_TEXT_SIZE bytes.
    std::memcpy(m.image_name[i], image.name, ZEL_JOB_TEXT_SIZE);
    std::memcpy(m.image_drive[i], image.drive, ZEL_JOB_TEXT_SIZE);
    std::memcpy(m.image_directory[i], image.directory, ZEL_JOB_TEXT_SIZE);
    std::string_view dir = field_view(image.directory), name = field_view(image.name);
    std::string_view job_dir = field_view(m.job_directory);
    // The image and its index go by the image's directory, the other three by the job's. The chain
    // stops at the first path that does not fit, and the later ones stay empty.
    bool fits =
        compose_path(m.image_file[i], {dir, name, ".pp2"}) && compose_path(m.index_file[i], {dir, name, ".in2"}) &&
        compose_path(m.fdl_file[i], {job_dir, name, ".fdl"}) && compose_path(m.icp_file[i], {job_dir, name, ".icp"}) &&
        compose_path(m.igc_file[i], {job_dir, name, ".igc"});
    if (!fits) return ZEL_NAME_TOO_LONG;

    char camera[16];
    // The camera name stands in the image file itself, so it can be had only once image_file is
    // composed. If it cannot be read the result is 0, and the five paths above stay set.
    if (pp_read_image_camera_name(m.image_file[i], camera) != ZEL_OK) return 0;
    std::string_view camera_name = field_view(camera);
    // The name comes out of a file and becomes part of a path, so it must be a plain file name
    // before it is joined to the job directory.
    if (!internal::is_plain_file_name(camera_name)) return ZEL_MALFORMED;

    // The model name is part of the rectified name, so one image used in two models gets two
    // rectified files: image "12" in model "12_13" gives "12_r12_13".
    std::string rectified = std::string(name) + "_r" + std::string(field_view(m.model_name));
    fits = compose_path(m.camera_file[i], {job_dir, camera_name, ".cmr"}) &&
           compose_path(m.rectified_name[i], {rectified}) &&
           compose_path(m.rectified_file[i], {dir, rectified, ".pp2"}) &&
           compose_path(m.rectified_index_file[i], {dir, rectified, ".in2"});
    return fits ? ZEL_OK : ZEL_NAME_TOO_LONG;
}

// Files shared by the whole job are named after the job, those of a single model after the model;
// all of them lie under the job directory.
int set_job_paths(C_mdl_files& m)
{
    std::string_view dir = field_view(m.job_directory), job = field_view(m.job_name), model = field_view(m.model_name);
    bool fits = compose_path(m.job_file, {dir, job, ".job"}) && compose_path(m.gcp_file, {dir, job, ".gcp"}) &&
                compose_path(m.environment_file, {dir, job, ".pev"}) && compose_path(m.obj_file, {dir, job, ".obj"}) &&
                compose_path(m.data_directory, {dir, "/data"}) && compose_path(m.rpt_file, {dir, model, ".rpt"}) &&
                compose_path(m.relative_file, {dir, model, ".rel"}) &&
                compose_path(m.absolute_file, {dir, model, ".abs"}) &&
                compose_path(m.reference_file, {dir, model, ".ref"});
    return fits ? ZEL_OK : ZEL_NAME_TOO_LONG;
}

// Clears everything but the four names the paths are made from.
void clear_paths(C_mdl_files& m)
{
    // The constructor has already zeroed this object and set its status to 2, so the assignment
    // below also takes back a status of 1 from an earlier call.
    C_mdl_files cleared;
    std::memcpy(cleared.job_drive, m.job_drive, sizeof m.job_drive);
    std::memcpy(cleared.job_directory, m.job_directory, sizeof m.job_directory);
    std::memcpy(cleared.job_name, m.job_name, sizeof m.job_name);
    std::memcpy(cleared.model_name, m.model_name, sizeof m.model_name);
    m = cleared;
}

}  // namespace

C_mdl_files::C_mdl_files() { pp_clear_model_related_files(); }

// A constructor has no result to return, so success shows in the status alone: 1 when every path
// was set, otherwise 2.
C_mdl_files::C_mdl_files(const char* job_drive_, const char* job_directory_, const char* job_name_,
                         const char* model_name_)
{
    pp_clear_model_related_files();
    pp_set_model_related_files(job_drive_, job_directory_, job_name_, model_name_);
}

void C_mdl_files::pp_clear_model_related_files()
{
    // Zeroing the raw bytes works only while the class is plain data; a std::string member or a
    // virtual function would be destroyed by it. The status must be set afterwards.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    status = 2;
}

int C_mdl_files::pp_set_model_related_files(const char* job_drive_, const char* job_directory_, const char* job_name_,
                                            const char* model_name_)
{
    // The fields are cleared before the arguments are read, so no argument may point into this
    // object's own names.
    pp_clear_model_related_files();
    if (!internal::set_field(job_drive, text_arg(job_drive_)) ||
        !internal::set_field(job_directory, text_arg(job_directory_)) ||
        !internal::set_field(job_name, text_arg(job_name_)) || !internal::set_field(model_name, text_arg(model_name_)))
        return ZEL_NAME_TOO_LONG;
    return pp_set_model_related_files();
}

// Works from the four names already in the fields. After a failure the paths composed so far
// remain, but the status stays 2.
int C_mdl_files::pp_set_model_related_files()
{
    clear_paths(*this);
    C_job_data job(job_drive, nullptr, nullptr);
    std::memcpy(job.directory, job_directory, sizeof job_directory);
    std::memcpy(job.name, job_name, sizeof job_name);
    int rc = job.func_read_job_data();
    if (rc != ZEL_OK) {
        job.func_release_job_data();
        return rc;
    }
    // From here on a failure only sets rc, which makes the later steps skip themselves, so that
    // the job is released in one place below.
    rc = set_job_paths(*this);
    C_mdl_data model;
    // A model name may fill all ZEL_MODEL_NAME_SIZE bytes with no terminator; the extra zero byte
    // supplies one.
    char wanted[ZEL_MODEL_NAME_SIZE + 1] = {};
    std::memcpy(wanted, model_name, ZEL_MODEL_NAME_SIZE);
    if (rc == ZEL_OK) rc = job.func_read_job_model(wanted, &model);
    C_img_data images[2];
    // Whatever code the image lookup fails with, the caller gets 0.
    if (rc == ZEL_OK && job.func_read_job_model_image(&model, &images[0], &images[1]) != ZEL_OK) rc = 0;
    for (int i = 0; i < 2 && rc == ZEL_OK; ++i) rc = set_image_paths(*this, i, images[i]);
    job.func_release_job_data();
    if (rc != ZEL_OK) return rc;
    status = 1;
    return ZEL_OK;
}

// Compares names only and looks at no file. Arguments longer than ZEL_MODEL_NAME_SIZE are cut to
// that length first.
bool C_mdl_files::pp_check_model_name(const char* job_name_, const char* model_name_) const
{
    auto first_32 = [](const char* text) { return text_arg(text).substr(0, ZEL_MODEL_NAME_SIZE); };
    return field_view(job_name) == first_32(job_name_) && field_view(model_name) == first_32(model_name_);
}

// Gives 1 when both rectified images exist, 0 when only the original pair is complete, and 2 when
// neither is. The rectified pair is tested first, so it wins when both pairs are there.
int C_mdl_files::pp_is_model_rectified() const
{
    if (file_exi(rectified_file[0]) && file_exi(rectified_file[1])) return 1;
    if (file_exi(image_file[0]) && file_exi(image_file[1])) return 0;
    return 2;
}
