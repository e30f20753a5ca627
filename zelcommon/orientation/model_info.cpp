// A stereo model loaded from its project files: the record, its allocation and its reading.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "orientation/rotations.h"
#include "projectfiles/camera_lookup.h"
#include "projectfiles/fixed_fields.h"
#include "zelcommon/files.h"
#include "zelcommon/orientation.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/vectors_matrices.h"

using orient::Mat3;
using orient::operator*;

namespace {

// Row-pointer matrices of the record: allocated once, zeroed.
bool allocate(double**& m, int last_row, int last_col)
{
    // The bounds are highest indices, as the inclusive loops show, so 3, 3 covers 4 x 4 elements.
    // An existing matrix is kept and only zeroed, so the pointer must be null before first use.
    if (!m) m = dmatrix(last_row, last_col);
    if (!m) return false;
    for (int r = 0; r <= last_row; ++r)
        for (int c = 0; c <= last_col; ++c) m[r][c] = 0.0;
    return true;
}

void release(double**& m, int last_row, int last_col)
{
    // Setting the pointer to null afterwards allows a second release and tells allocate to start
    // afresh.
    if (m) free_dmatrix(m, last_row, last_col);
    m = nullptr;
}

// A header whose allocations are in place (allocated once, cleared after).
bool allocate_head(PPT_IMAGE_Head& h)
{
    // The affin pointer serves as the sign that the header already has its storage.
    if (!h.affin) return ppt_alloc_img_head(&h) == ZEL_OK;
    ppt_clear_img_head(&h);
    return true;
}

// Reads the header of an image file into head: 1; 63 cannot open; 85 the header.
int read_head(const char* path, PPT_IMAGE_Head* head)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return PPT_HEAD_OPEN_FAILED;
    const int rc = ppt_read_image_head(f, head);
    std::fclose(f);
    return rc == ZEL_OK ? ZEL_OK : ZEL_IMAGE_HEADER_UNREADABLE;
}

// The image's affine into image -> photo and its inverse into photo -> image; false when the
// header has none or it cannot be inverted (an unset photo -> image matrix would be used as zero).
bool take_affine(const PPT_IMAGE_Head& h, double** to_photo, double** to_image)
{
    if (!pp_affin_given(&h)) return false;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) to_photo[r][c] = h.affin[r][c];
    return pp_invs_affin_mtx(to_photo, to_image) == 1;
}

// Splits a job path into its directory (with the separator) and its name without ".job".
void split_job(const std::string& job, std::string* directory, std::string* name)
{
    const size_t slash = job.rfind('/');
    *directory = slash == std::string::npos ? std::string() : job.substr(0, slash + 1);
    *name = slash == std::string::npos ? job : job.substr(slash + 1);
    // "/work/area1.job" gives "/work/" and "area1". The size test keeps a file called just ".job"
    // from becoming an empty name.
    if (name->size() > 4 && name->compare(name->size() - 4, 4, ".job") == 0) name->resize(name->size() - 4);
}

}  // namespace

// Brings the record to an allocated, zeroed state and can be repeated, since existing storage is
// reused. It returns 0 when a header cannot be prepared; both callers turn that into
// ZEL_NO_MEMORY.
int C_mdl_info::func_clear()
{
    int rc = ClearRelativeParameters(&relative);
    if (rc != ZEL_OK) return rc;
    if ((rc = ClearAbsoluteOrientation(&absolute)) != ZEL_OK) return rc;
    for (_orvane_camera_information_& c : camera)
        if ((rc = ClearCameraInfo(&c)) != ZEL_OK) return rc;
    for (PPT_IMAGE_Head* h : {&image[0], &image[1], &rectified_image[0], &rectified_image[1]})
        if (!allocate_head(*h)) return 0;
    for (int i = 0; i < 2; ++i)
        if (!allocate(image_to_photo[i], 2, 3) || !allocate(photo_to_image[i], 2, 3)) return ZEL_NO_MEMORY;
    if (!allocate(ground_to_rectified, 3, 3) || !allocate(rectified_to_ground, 3, 3)) return ZEL_NO_MEMORY;
    rectified = 0;
    cr = 0.0;
    return ZEL_OK;
}

void C_mdl_info::func_release()
{
    for (int i = 0; i < 2; ++i) {
        release(image_to_photo[i], 2, 3);
        release(photo_to_image[i], 2, 3);
    }
    for (PPT_IMAGE_Head* h : {&image[0], &image[1], &rectified_image[0], &rectified_image[1]}) ppt_relse_img_head(h);
    ReleaseRelativeParameters(&relative);
    ReleaseAbsoluteOrientation(&absolute);
    release(ground_to_rectified, 3, 3);
    release(rectified_to_ground, 3, 3);
}

void C_mdl_info::func_set_exposure()
{
    // The ids here are 0 for left and 1 for right, unlike those pp_exposure_coo hands out.
    exposure[0] = Cp_dbl3(0, absolute.station_left[0], absolute.station_left[1], absolute.station_left[2]);
    exposure[1] = Cp_dbl3(1, absolute.station_right[0], absolute.station_right[1], absolute.station_right[2]);
}

int C_mdl_info::read_model_data(C_mdl_files files)
{
    // Lets a direct call on a fresh record allocate for itself, while a call from
    // initialize_models, which has just cleared the record, does not clear it again.
    const bool allocated = relative.alloc_marker == ZEL_ORIENTATION_ALLOCATED &&
                           absolute.alloc_marker == ZEL_ORIENTATION_ALLOCATED && image[0].affin && ground_to_rectified;
    if (!allocated) {
        const int rc = func_clear();
        if (rc != ZEL_OK) return rc == 0 ? ZEL_NO_MEMORY : rc;
    }
    for (int i = 0; i < 2; ++i) {
        int rc = read_head(files.image_file[i], &image[i]);
        if (rc != ZEL_OK) return rc;
        rc = pp_read_image_camera_data(&files, i, &camera[i]);
        // A missing camera file keeps its own code; other camera failures are merged into one.
        if (rc == ZEL_CAMERA_FILE_MISSING) return rc;
        if (rc != ZEL_OK) return ZEL_CAMERA_UNREADABLE;
        if (!take_affine(image[i], image_to_photo[i], photo_to_image[i])) return ZEL_IMAGE_HEADER_UNREADABLE;
    }
    if (pp_read_relative_ori(files.relative_file, &relative) != ZEL_OK) return ZEL_MODEL_NO_RELATIVE;
    // Rectified images are optional: a header that cannot be read only resets the flag and ends
    // the loop, so 1 means both were read.
    rectified = 1;
    for (int i = 0; i < 2 && rectified; ++i)
        if (read_head(files.rectified_file[i], &rectified_image[i]) != ZEL_OK) rectified = 0;
    if (ReadAbsoluteOrientation(files.absolute_file, &absolute) != ZEL_OK) return ZEL_MODEL_NO_ABSOLUTE;
    // Must follow the absolute orientation, whose station coordinates it copies.
    func_set_exposure();
    return ZEL_OK;
}

int C_mdl_info::initialize_models(const char* job, const char* model, const char* left, const char* right)
{
    // For callers that do not need the file names; the record is dropped on return.
    C_mdl_files files;
    return initialize_models(job, model, left, right, &files);
}

int C_mdl_info::initialize_models(const char* job, const char* model_name, const char* left, const char* right,
                                  C_mdl_files* files)
{
    std::string directory, name;
    split_job(job ? job : "", &directory, &name);
    const char* model_text = model_name ? model_name : "";
    if (files->pp_set_model_related_files("", directory.c_str(), name.c_str(), model_text) != ZEL_OK)
        return ZEL_NO_MODEL;
    // Image names that are given must be the model's.
    const char* given[2] = {left, right};
    // Null or empty names are not checked, so callers may leave them out.
    for (int i = 0; i < 2; ++i)
        if (given[i] && *given[i] && internal::field_view(files->image_name[i]) != given[i]) return ZEL_NO_MODEL;
    C_mdl_data definition;
    int rc = definition.func_read_job_model("", directory.c_str(), name.c_str(), model_text);
    if (rc != ZEL_OK) return rc;
    if ((rc = func_clear()) != ZEL_OK) return rc == 0 ? ZEL_NO_MEMORY : rc;
    // Runs after func_clear, so a model stopped here for a lacking orientation leaves a cleared
    // record, not the data of an earlier model. Other status values do not stop the loading.
    rc = ModelOrientationStatus(&definition);
    if (rc == ZEL_MODEL_NO_RELATIVE || rc == ZEL_MODEL_NO_ABSOLUTE) return rc;
    if ((rc = read_model_data(*files)) != ZEL_OK) return rc;
    cr = -camera[0].focal_length;
    const Mat3 ql = orient::from_rows(relative.rectification_left);
    Mat3 r = orient::from_rows(absolute.transformation);
    // Has to be formed before the loop below multiplies r by the scale. Ground to rectified is
    // thus a pure rotation product, while the way back carries the scale: with orthonormal
    // rotations and scale 1000, the two matrices multiply to 1000 times the identity.
    const Mat3 g2r = ql * orient::transpose(r);
    for (auto& row : r)
        for (double& e : row) e *= absolute.scale;
    orient::to_rows(g2r, ground_to_rectified);
    orient::to_rows(r * orient::transpose(ql), rectified_to_ground);
    return ZEL_OK;
}

int is_model_rectified(C_mdl_info* model) { return model->rectified; }

int pp_exposure_coo(C_mdl_info* model, Cp_dbl3* left, Cp_dbl3* right)
{
    // The left point gets id 1 and the right one keeps the id the caller put in it, so right must
    // be initialised before the call.
    const double* l = model->absolute.station_left;
    const double* r = model->absolute.station_right;
    *left = Cp_dbl3(1, l[0], l[1], l[2]);
    *right = Cp_dbl3(right->id, r[0], r[1], r[2]);
    return 1;
}

int pp_read_image_camera(const char* camera_directory, const char* image_path, _orvane_camera_information_* camera)
{
    PPT_IMAGE_Head head;
    if (ppt_alloc_img_head(&head) != ZEL_OK) return ZEL_IMAGE_HEADER_UNREADABLE;
    const int rc = read_head(image_path, &head);
    // One byte more than the 16 copied, and zeroed, so a name filling the whole field still ends
    // in a null.
    char name[17] = {};
    std::memcpy(name, head.camera, 16);
    // Released before rc is examined, so the failed read frees the header too.
    ppt_relse_img_head(&head);
    if (rc != ZEL_OK) return rc;
    // File names are looked up in lower case. The cast is needed because tolower is undefined for
    // negative char values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The header text becomes part of a path below, so anything but a plain file name ends here
    // with ZEL_MALFORMED.
    if (!internal::is_plain_file_name(name)) return ZEL_MALFORMED;
    char path[ZEL_PATH_SIZE];
    if (pp_form_file_name(path, name, camera_directory, ".cmr") != ZEL_OK) return ZEL_CAMERA_FILE_MISSING;
    std::string found;
    // Reading uses the path the lookup returned, which need not be spelled like the one formed
    // above.
    if (!internal::resolve_camera_file(path, &found)) return ZEL_CAMERA_FILE_MISSING;
    return ReadCameraInfo(found.c_str(), camera) == ZEL_OK ? ZEL_OK : ZEL_CAMERA_UNREADABLE;
}
