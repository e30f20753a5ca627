// The images and models of a job as records of their own.
#include <cstring>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/job_file.h"

using internal::field_view;
using internal::set_field;
using internal::text_arg;

namespace {

// A temporary record of the job named by its stored parts, read whole; released on leaving.
struct ReadJob {
    // Reading happens in the constructor, so rc must be checked before the lists in job are used.
    ReadJob(const char* drive, const char* directory, const char* name) : job(drive, directory, name)
    {
        rc = job.func_read_job_data();
    }
    // Runs on each way out of the methods below, after the wanted entry has been copied out. It
    // also frees what a failed read had allocated. Copying a ReadJob would free the same arrays
    // twice.
    ~ReadJob() { job.func_release_job_data(); }
    C_job_data job;
    int rc;
};

}  // namespace

C_img_data::C_img_data()
{
    // The job file stores each field at its full size, so the bytes after the text must be defined
    // too.
    std::memset(drive, 0, sizeof drive);
    std::memset(directory, 0, sizeof directory);
    std::memset(name, 0, sizeof name);
}

C_img_data::C_img_data(const char* drive_, const char* directory_, const char* name_) : C_img_data()
{
    set_field(drive, text_arg(drive_));
    set_field(directory, text_arg(directory_));
    set_field(name, text_arg(name_));
}

int C_img_data::func_set_image_data(const char* drive_, const char* directory_, const char* name_)
{
    // Checked before anything is assigned: a name of 257 characters is refused and the old values
    // stay, while one of 256 fills the field exactly.
    if (!internal::fits_field(text_arg(drive_), sizeof drive) ||
        !internal::fits_field(text_arg(directory_), sizeof directory) ||
        !internal::fits_field(text_arg(name_), sizeof name))
        return ZEL_NAME_TOO_LONG;
    *this = C_img_data(drive_, directory_, name_);
    return ZEL_OK;
}

int C_img_data::func_image_data_file(char* path) const
{
    // The drive is not part of the path. A name of 256 characters plus ".pp2" makes 260, too long
    // for the buffer, and gives ZEL_NAME_TOO_LONG.
    return internal::compose_path(path, ZEL_JOB_TEXT_SIZE, {field_view(directory), field_view(name), ".pp2"})
               ? ZEL_OK
               : ZEL_NAME_TOO_LONG;
}

int C_img_data::func_image_with_name(const char* job_drive, const char* job_directory, const char* job_name,
                                     const char* image_name)
{
    ReadJob r(job_drive, job_directory, job_name);
    if (r.rc != ZEL_OK) return r.rc;
    int i = r.job.func_find_image(image_name);
    // A job that was read but lacks the image gives 0 here, not the ZEL_NO_IMAGE of the lookup by
    // index; the record stays as it was.
    if (i < 0) return 0;
    *this = r.job.images[i];
    return ZEL_OK;
}

C_mdl_data::C_mdl_data()
{
    std::memset(name, 0, sizeof name);
    std::memset(left_image, 0, sizeof left_image);
    std::memset(right_image, 0, sizeof right_image);
}

C_mdl_data::C_mdl_data(const char* name_, const char* left_, const char* right_) : C_mdl_data()
{
    set_field(name, text_arg(name_));
    set_field(left_image, text_arg(left_));
    set_field(right_image, text_arg(right_));
}

int C_mdl_data::func_set_model_data(const char* name_, const char* left_, const char* right_)
{
    // As with images, one part that does not fit refuses all three and changes nothing.
    if (!internal::fits_field(text_arg(name_), sizeof name) ||
        !internal::fits_field(text_arg(left_), sizeof left_image) ||
        !internal::fits_field(text_arg(right_), sizeof right_image))
        return ZEL_NAME_TOO_LONG;
    *this = C_mdl_data(name_, left_, right_);
    return ZEL_OK;
}

int C_mdl_data::func_read_job_nth_model(const char* job_drive, const char* job_directory, const char* job_name,
                                        int index)
{
    ReadJob r(job_drive, job_directory, job_name);
    if (r.rc != ZEL_OK) return r.rc;
    // The index counts from 0 in file order, so with two models 1 is the last and 2 gives
    // ZEL_NO_MODEL.
    if (index < 0 || index >= r.job.model_count) return ZEL_NO_MODEL;
    *this = r.job.models[index];
    return ZEL_OK;
}

int C_mdl_data::func_read_job_model(const char* job_drive, const char* job_directory, const char* job_name,
                                    const char* model_name)
{
    ReadJob r(job_drive, job_directory, job_name);
    if (r.rc != ZEL_OK) return r.rc;
    // Copies the model into this record before r is destroyed and its arrays are freed; an unknown
    // name gives ZEL_NO_MODEL and leaves the record alone.
    return r.job.func_read_job_model(model_name, this);
}

int ModelOrientationStatus(C_mdl_data*) { return ZEL_OK; }
