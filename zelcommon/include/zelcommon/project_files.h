#pragma once
// The files of a photogrammetric job: the job file with its images and stereo models, the paths of
// one model, the file set of one tiled image, the camera file and the orientation files.
//
// Text fields are fixed-size. A field that is full holds no NUL and is read as that many bytes;
// setters NUL-pad the whole field, so equal records give equal files. A path or name that does not
// fit its field is refused with ZEL_NAME_TOO_LONG (49), never truncated. Paths composed from stored
// parts leave out the drive (there are no drives here) and take '\' in stored directories as '/'.
//
// Every writer replaces its file through a temporary file beside it: a failure leaves the old file.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/language.h"
#include "zelcommon/value_types.h"

inline constexpr int ZEL_JOB_TEXT_SIZE = 256;  // drive, directory, names and paths
inline constexpr int ZEL_MODEL_NAME_SIZE = 32;
inline constexpr int ZEL_NO_MODEL = 11;  // no model of that index or name; a negative model count
inline constexpr int ZEL_NO_IMAGE = 12;  // no image of that index; a model's images not both found
inline constexpr int ZEL_NOTHING_TO_REMOVE = 2;
inline constexpr int ZEL_CAMERA_FILE_MISSING = 60;
inline constexpr int ZEL_IMAGE_HEADER_UNREADABLE = 85;

// ---- job, model and image definitions ----------------------------------------------------------

// One image of a job; its file is directory + name + ".pp2".
class ZELCOMMON_API C_img_data {
public:
    char drive[ZEL_JOB_TEXT_SIZE];
    char directory[ZEL_JOB_TEXT_SIZE];  // with its trailing separator
    char name[ZEL_JOB_TEXT_SIZE];

    C_img_data();
    // A part longer than its field leaves that field empty.
    C_img_data(const char* drive, const char* directory, const char* name);

    // 1, or 49 with the record unchanged when a part does not fit.
    int func_set_image_data(const char* drive, const char* directory, const char* name);
    // The ".pp2" path into a buffer of ZEL_JOB_TEXT_SIZE bytes: 1, or 49 (path empty).
    int func_image_data_file(char* path) const;
    // One entry of the job file (three widened names of 256): 1; 41 or 40 after closing the stream.
    int func_write_image_data(FILE* stream) const;
    int func_read_image_data(FILE* stream, int order);
    // The image of 0-based index from a job file: 1; 12 (index outside the list, entry unreadable);
    // 42 cannot open; 40, 44 or 48 for the header and counts.
    int func_read_job_nth_image(const char* job_path, int index);
    int func_read_job_nth_image(const char* job_drive, const char* job_directory, const char* job_name, int index);
    // The image of that exact name: 1 found, 0 not, or the job reader's code.
    int func_image_with_name(const char* job_drive, const char* job_directory, const char* job_name,
                             const char* image_name);
};

// One stereo model: a name and the names of its left and right images.
class ZELCOMMON_API C_mdl_data {
public:
    char name[ZEL_MODEL_NAME_SIZE];
    char left_image[ZEL_JOB_TEXT_SIZE];
    char right_image[ZEL_JOB_TEXT_SIZE];

    C_mdl_data();
    C_mdl_data(const char* name, const char* left_image, const char* right_image);

    // 1, or 49 with the record unchanged.
    int func_set_model_data(const char* name, const char* left_image, const char* right_image);
    int func_write_model_data(FILE* stream) const;
    int func_read_model_data(FILE* stream, int order);
    // 1; 11 for an index outside the list; else the job reader's code.
    int func_read_job_nth_model(const char* job_drive, const char* job_directory, const char* job_name, int index);
    // 1 when a model of exactly that name exists (loaded), else 11, or the job reader's code.
    int func_read_job_model(const char* job_drive, const char* job_directory, const char* job_name,
                            const char* model_name);
};

// A job and its lists. Copies share the two arrays, which stay owned by the record copied from;
// func_release_job_data frees them, nulls the pointers and zeroes the counts (a second call is harmless).
class ZELCOMMON_API C_job_data {
public:
    char drive[ZEL_JOB_TEXT_SIZE];
    char directory[ZEL_JOB_TEXT_SIZE];
    char name[ZEL_JOB_TEXT_SIZE];  // the job file is directory + name + ".job"
    int image_count;
    C_img_data* images;
    int model_count;
    C_mdl_data* models;

    C_job_data();
    C_job_data(const char* drive, const char* directory, const char* name);

    int func_set_job_data(const char* drive, const char* directory, const char* name);
    // The ".job" path into a buffer of ZEL_JOB_TEXT_SIZE bytes: 1, or 49.
    int func_job_file(char* path) const;

    // The job file (id 2050, no tags): the image count, the images, the model count, the models.
    // Writing: 1; 42 cannot create; 40 header; 41 write failed; 48 for a negative count or a missing
    // array. Reading replaces the lists: 1; -1 when the file cannot be opened, is no job file or its
    // image count cannot be read; 48 for a negative image count or counts beyond the file's bytes;
    // 11 for a negative model count; 51 (that count -1) out of memory; 40 for a short entry.
    int func_write_job_data();
    int func_read_job_data();
    // The counts alone; -1 when the file, its header or the count cannot be read or is impossible.
    int func_read_job_image_number();
    int func_read_job_model_number();

    // Index of the entry of exactly that name, or -1.
    int func_find_image(const char* image_name) const;
    int func_find_model(const char* model_name) const;
    // Replace the entry of the same name, or append: 1; 51.
    int func_add_image(const C_img_data* image);
    int func_add_model(const C_mdl_data* model);
    // Remove the entry, keeping the order of the others: 1; 2 when there is none.
    int func_remove_image(const char* image_name);
    int func_remove_model(const char* model_name);
    // The same on the job file: read, change, write (one read and one write); the first failing
    // step's code.
    int func_add_image_to_file(const C_img_data* image);
    int func_remove_image_from_file(const char* image_name);
    int func_add_model_to_file(const C_mdl_data* model);
    int func_remove_model_from_file(const char* model_name);
    // Store into an existing slot: 1; 12 / 11 for an index outside the list.
    int func_copy_image_data(int index, const C_img_data* image);
    int func_copy_model_data(int index, const C_mdl_data* model);
    // 1 with the model of exactly that name, else 11.
    int func_read_job_model(const char* model_name, C_mdl_data* model) const;
    // Both images of the model by name: 1, else 12.
    int func_read_job_model_image(const C_mdl_data* model, C_img_data* left, C_img_data* right) const;
    void func_release_job_data();
    // The listing of the job, its images and its models.
    void func_print_job_definition(FILE* stream) const;
};

ZELCOMMON_API int ModelOrientationStatus(C_mdl_data* model);

// Every path of one model. status is 2 from clearing until a successful pp_set_model_related_files.
class ZELCOMMON_API C_mdl_files {
public:
    int status;
    char job_drive[ZEL_JOB_TEXT_SIZE];
    char job_directory[ZEL_JOB_TEXT_SIZE];
    char job_name[ZEL_MODEL_NAME_SIZE];
    char model_name[ZEL_MODEL_NAME_SIZE];
    char job_file[ZEL_JOB_TEXT_SIZE];
    char gcp_file[ZEL_JOB_TEXT_SIZE];
    char environment_file[ZEL_JOB_TEXT_SIZE];
    char obj_file[ZEL_JOB_TEXT_SIZE];
    char data_directory[ZEL_JOB_TEXT_SIZE];
    char rpt_file[ZEL_JOB_TEXT_SIZE];
    char relative_file[ZEL_JOB_TEXT_SIZE];
    char absolute_file[ZEL_JOB_TEXT_SIZE];
    char reference_file[ZEL_JOB_TEXT_SIZE];
    char image_name[2][ZEL_JOB_TEXT_SIZE];  // [0] left, [1] right
    char image_drive[2][ZEL_JOB_TEXT_SIZE];
    char image_directory[2][ZEL_JOB_TEXT_SIZE];
    char image_file[2][ZEL_JOB_TEXT_SIZE];
    char index_file[2][ZEL_JOB_TEXT_SIZE];
    char fdl_file[2][ZEL_JOB_TEXT_SIZE];
    char icp_file[2][ZEL_JOB_TEXT_SIZE];
    char igc_file[2][ZEL_JOB_TEXT_SIZE];
    char camera_file[2][ZEL_JOB_TEXT_SIZE];
    char rectified_name[2][ZEL_JOB_TEXT_SIZE];
    char rectified_file[2][ZEL_JOB_TEXT_SIZE];
    char rectified_index_file[2][ZEL_JOB_TEXT_SIZE];

    C_mdl_files();
    C_mdl_files(const char* job_drive, const char* job_directory, const char* job_name, const char* model_name);

    // From the job file: 1 (status 1); the job reader's code; 11 no such model; 0 when an image of
    // the model is missing or its header cannot be read; 48 for a camera name that is no plain file
    // name; 49 for a path or name that does not fit (status stays 2).
    int pp_set_model_related_files();
    int pp_set_model_related_files(const char* job_drive, const char* job_directory, const char* job_name,
                                   const char* model_name);
    void pp_clear_model_related_files();
    // True when both equal the record's (first 32 characters).
    bool pp_check_model_name(const char* job_name, const char* model_name) const;
    // 1 both rectified images exist, else 0 both images exist, else 2.
    int pp_is_model_rectified() const;
};

// The files of one tiled image: the image, its index and the three pyramid levels.
class ZELCOMMON_API Cpp_img_files {
public:
    int type;  // 2021 or 2023
    char drive[ZEL_JOB_TEXT_SIZE];
    char directory[ZEL_JOB_TEXT_SIZE];
    char name[ZEL_JOB_TEXT_SIZE];
    char image_file[ZEL_JOB_TEXT_SIZE];  // ".pp2"
    char index_file[ZEL_JOB_TEXT_SIZE];  // ".in2"
    char pps_file[ZEL_JOB_TEXT_SIZE];    // level 1/2
    char ppt_file[ZEL_JOB_TEXT_SIZE];    // level 1/4
    char ppu_file[ZEL_JOB_TEXT_SIZE];    // level 1/8

    Cpp_img_files();
    explicit Cpp_img_files(const char* path);

    // Splits the path, rebuilds the five paths (the image always ".pp2") and reads that image's
    // header: 1 with type 2021 or 2023; 44 other kinds; 42 cannot open; 40 header unreadable; 49.
    int set_image_file_names(const char* path);
    int set_image_file_names();
    // The five paths from drive, directory and name: 1; 0 unless type is 2021 or 2023; 49.
    int set_image_related_files();
    // Deletes the files that exist. The ".ppt" file only when its header makes it this image's 1/4
    // level (a 1994 image of that name is left alone). 1, or 41 when a file could not be removed.
    int remove_all_files();
    // Renames each file in place to the new plain name, replacing what is there (atomically); to the
    // present name a no-op. 1; 48 for a name with a separator or "."/".."; 49; 41 failed.
    int rename_all_files(const char* new_name);
    // Moves each file into the directory, name and extension kept; across file systems a copy,
    // flushed, then the original removed. 1; 49; 42/43/41 when a copy fails (the original kept).
    int move_all_files(const char* drive, const char* directory);
};

// ---- camera information --------------------------------------------------------------------------

inline constexpr int ZEL_CAMERA_MAX_MARKS = 24;

struct _orvane_camera_information_ {
    char name[16] = {};
    double focal_length = 0;
    int32_t flag = 0;
    int32_t mark_count = 0;  // 0 .. 24
    Cp_dbl2 marks[ZEL_CAMERA_MAX_MARKS];
    Cp_dbl2 ref_point;
    double coefficients[4] = {};
};

// Camera file (id 2004): 1; 43 cannot create; 41 write failed; 48 a mark count outside 0 .. 24
// (nothing created).
ZELCOMMON_API int WriteCameraInfo(const char* path, const _orvane_camera_information_* camera);
// 1; 42, 40, 44, 47; 48 for a mark count outside 0 .. 24 (the marks use the count read before them).
ZELCOMMON_API int ReadCameraInfo(const char* path, _orvane_camera_information_* camera);
// Name empty, focal length 0, flag -1, 4 marks with ids 1 to 24 at (0, 0), reference point id -1.
ZELCOMMON_API int ClearCameraInfo(_orvane_camera_information_* camera);
// The camera name of a tiled image (16 bytes, NUL-padded into out): 1, or 85 when the image's
// header cannot be read.
ZELCOMMON_API int pp_read_image_camera_name(const char* image_path, char* out);
// The camera file of the model's left (0) or right (1) image (low 24 bits of index): the result of
// ReadCameraInfo; 12 for another index; 60 when the file is missing. A file missing under the
// stored name is looked up in its directory without regard to ASCII case.
ZELCOMMON_API int pp_read_image_camera_data(const C_mdl_files* files, int index, _orvane_camera_information_* camera);

// ---- orientation records -------------------------------------------------------------------------

inline constexpr int ZEL_ORIENTATION_ALLOCATED = 1681;
inline constexpr int ZEL_RELATIVE_RELEASED = 1680;

// A relative orientation (angles in degrees). Matrices are 3 x 3 used of 4 x 4 allocated rows.
struct _Relative_Ori {
    int32_t alloc_marker = 0;  // 1681 while the four matrices are allocated, 1680 after release
    int32_t status = 0;        // not stored
    char name[32] = {};
    char texts[4][256] = {};  // not stored
    double kappa[2] = {};     // left, right
    double phi[2] = {};
    double omega[2] = {};
    double** model_rotation_left = nullptr;
    double** model_rotation_right = nullptr;
    double nominal_depth = 0;
    double base_sign = 0;
    double centre_left[3] = {};
    double centre_right[3] = {};
    double** rectification_left = nullptr;
    double** rectification_right = nullptr;
};

// Clears texts and angles, allocates the matrices unless the marker says they exist, sets the
// marker 1681 and zeroes the rest: 1, or 51.
ZELCOMMON_API int ClearRelativeParameters(_Relative_Ori* ori);
// Frees the matrices when the marker is 1681 (then nulls them); the marker becomes 1680.
ZELCOMMON_API void ReleaseRelativeParameters(_Relative_Ori* ori);

struct _orvane_absolute_orientation_params_ {
    int32_t alloc_marker = 0;  // 1681 while the three matrices are allocated
    char computed = 0;
    char name[32] = {};
    double** transformation = nullptr;  // 3 x 4 used of 4 x 5: rows (R[i][0..2], T[i])
    double scale = 0;
    double** rotation_left = nullptr;  // 3 x 3 used of 4 x 4
    double station_left[3] = {};
    double** rotation_right = nullptr;
    double station_right[3] = {};
    int32_t angle_case_left = 0;
    int32_t angle_case_right = 0;
    double angles_left[3] = {};  // degrees
    double angles_right[3] = {};
    int32_t trailing = 0;
};

ZELCOMMON_API int ClearAbsoluteOrientation(_orvane_absolute_orientation_params_* params);
// Frees the matrices when the marker is 1681; the marker becomes 0.
ZELCOMMON_API void ReleaseAbsoluteOrientation(_orvane_absolute_orientation_params_* params);

struct _orvane_ground_control_point_ {
    int32_t id = 0;
    double x = 0, y = 0, z = 0;
    double wx = 0, wy = 0, wz = 0;
};

struct _orvane_ground_control_points_ {
    int32_t count = 0;
    _orvane_ground_control_point_* entries = nullptr;
};

struct Cpp_gcp_residual {
    char name[32] = {};
    double dx = ZEL_UNSET, dy = ZEL_UNSET, dz = ZEL_UNSET;
};

inline constexpr int ZEL_ABSOLUTE_M43 = 4441;
inline constexpr int ZEL_ABSOLUTE_SVD = 4442;

// Residuals of an absolute orientation. Copies share the entries; release_list frees them.
class ZELCOMMON_API Cpp_absolute_results {
public:
    int32_t gcp_count = 0;  // residual entries in gcp_res
    int32_t plan_count = 0;
    int32_t height_count = 0;
    double plan_rms = 0;
    double height_rms = 0;
    double plan_max = 0;
    double height_max = 0;
    int32_t method = 0;  // 4441 M43, 4442 SVD
    Cpp_gcp_residual* gcp_res = nullptr;

    Cpp_absolute_results() = default;
    // Allocates count entries (count 0 when it is not positive or memory runs out).
    explicit Cpp_absolute_results(int count);
    void release_list();
};

// ---- orientation files (1; 43, 41 writing; 42, 40, 44, 47, 48 reading) ---------------------------

// Relative orientation (id 2005). Both need the record's matrices (marker 1681), else 48 untouched.
ZELCOMMON_API int pp_write_relative_ori(const char* path, const _Relative_Ori* ori);
ZELCOMMON_API int pp_read_relative_ori(const char* path, _Relative_Ori* ori);

// Absolute orientation (id 2006); marker 1681 needed, else 48.
ZELCOMMON_API int WriteAbsoluteOrientation(const char* path, const _orvane_absolute_orientation_params_* params);
ZELCOMMON_API int ReadAbsoluteOrientation(const char* path, _orvane_absolute_orientation_params_* params);

// Reference file (id 2008): the first list's count sizes all three arrays. The writer refuses (48) a
// second list or results shorter than the first. The reader fills the caller's arrays: their counts
// on entry are capacities (a stored count above one is 48) and on return the counts read.
ZELCOMMON_API int WriteAbsoluteRefference(const char* path, const char* name,
                                          const _orvane_ground_control_points_* first,
                                          const _orvane_ground_control_points_* second,
                                          const Cpp_absolute_results* results);
ZELCOMMON_API int ReadAbsoluteRefference(const char* path, char* name, _orvane_ground_control_points_* first,
                                         _orvane_ground_control_points_* second, Cpp_absolute_results* results);

// Image rectification parameters (id 2013). Texts of 32, 256, 32, 256 and 256 bytes: written up to
// their NUL and NUL-padded; read into buffers of those sizes.
ZELCOMMON_API int WriteImageRectifParams(const char* path, const char* text1, const char* text2, const char* text3,
                                         const char* text4, const char* text5, const Cp_dbl2 points[2],
                                         const double* value1, const double* value2);
ZELCOMMON_API int ReadImageRectifParams(const char* path, char* text1, char* text2, char* text3, char* text4,
                                        char* text5, Cp_dbl2 points[2], double* value1, double* value2);

// Affine parameters (id 2077): rows 0 and 1, columns 0 to 2 of matrix. A kind other than 1 writes a
// whole file without the matrix and returns 0; the reader returns 0 for such a file.
ZELCOMMON_API int pp_write_affin_params(const char* path, int kind, double** matrix);
ZELCOMMON_API int pp_read_affin_params(const char* path, int* kind, double** matrix);
// The inverse transformation: 1; the read's code; 48 for a singular matrix.
ZELCOMMON_API int pp_read_affin_get_invers(const char* path, int* kind, double** inverse);

// A point of a relative orientation: id -1 and coordinates unset when new.
class ZELCOMMON_API C_relative_pnt {
public:
    int32_t id;
    double coords[4];

    C_relative_pnt();
    // 1 found, 0 not, or the reader's code.
    int pp_read_single_pnt(const char* path, int id);
};

class ZELCOMMON_API C_relative_pnts {
public:
    int32_t count = 0;
    C_relative_pnt* items = nullptr;

    // Relative point list (id 2081).
    int pp_write_list(const char* path) const;
    // Replaces the list: 1, the reader's codes, 51.
    int pp_read_alloc_list(const char* path);
    void pp_release();
};

// Replace the entry of the same id or append; a file that does not exist becomes a list of one.
ZELCOMMON_API int pp_add_relative_pnts(const char* path, const C_relative_pnt* point);
// 1; 2 when there is no such entry.
ZELCOMMON_API int pp_delete_relative_pnts(const char* path, int id);
