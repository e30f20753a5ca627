#pragma once
// The files of stereo matching: the point matching parameters (2014) and results (2015), the
// interval matching parameters (2012) and the automatic polyline results (2017), with their
// defaults, their work-file names and the printed forms of the point matching parameters.
//
// Readers that allocate use calloc: what they leave, also after a failure, is freed by the
// record's release function. Counts are checked against the bytes left in the file before
// anything is allocated; an array before its count or a count after its array is ZEL_MALFORMED.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/language.h"
#include "zelcommon/project_files.h"
#include "zelcommon/value_types.h"

inline constexpr int ZEL_MATCH_TEXT_SIZE = 256;
inline constexpr int ZEL_MATCH_NAME_SIZE = 32;

// ---- point matching --------------------------------------------------------------------------------

struct _zel_pmatch_params_ {
    char job_directory[ZEL_MATCH_TEXT_SIZE] = {};
    char job_name[ZEL_MATCH_NAME_SIZE] = {};
    char model_name[ZEL_MATCH_NAME_SIZE] = {};
    char data_name[ZEL_MATCH_NAME_SIZE] = {};       // the DTM data name
    char data_directory[ZEL_MATCH_TEXT_SIZE] = {};  // the DTM data path
    char fphoto[2][ZEL_MATCH_TEXT_SIZE] = {};       // left and right photo patch files
    char fmasks[2][ZEL_MATCH_TEXT_SIZE] = {};       // left and right mask patch files
    int32_t rectangle = 0;                          // not carried by the file
    Cp_dbl2 photo_left[4];                          // the area's corners on the left photo
    Cp_dbl2 photo_right[4];                         // on the right photo
    Cp_dbl2 ground_rect[4];                         // on the ground: 0 origin, 1 column, 3 row direction
    int32_t npoints = 0;                            // target points
    int32_t nrows = 0, ncols = 0;                   // target point rows and columns
    int32_t orig_nrows = 0, orig_ncols = 0;         // the original ones
    int32_t nstep = 0;
    int32_t window_size = 0;
    int32_t normalized = 0;   // 1 when pixel values are normalised
    double lattice_size = 0;  // grid interval on the ground
    int32_t use_mask = 0;     // 1 when mask images are used
    double z_range = 0;       // range of Z within the area
    double max_angle = 0;     // radians
    double average_height = 0;
    double z_accuracy = 0;
};

// Empty texts; corners id -1, coordinates unset; -1 counts; 4 steps, window 32, normalised, grid
// 20.0, no mask, Z range 50.0, 45 degrees, mean height 0.0, Z accuracy 0.05. Returns 1.
ZELCOMMON_API int set_default_ppp(_zel_pmatch_params_* params);
ZELCOMMON_API int copy_zel_pmatch_params(_zel_pmatch_params_* destination, const _zel_pmatch_params_* source);

// File 2014. The reader prints each record's value on standard output as it reads it.
ZELCOMMON_API int pp_write_zel_pmatch_params(const char* path, const _zel_pmatch_params_* params);
ZELCOMMON_API int pp_read_zel_pmatch_params(const char* path, _zel_pmatch_params_* params);

// The patch files of a model's matching: "DIR/ppp{a}_{b}_pht{i}.pch" and "..._msk{i}.pch" in the job
// directory, with the job and model names of the file set. 1; 49 when a name does not fit its 256
// bytes (that name is left cleared).
ZELCOMMON_API int pmatch_file_names(const C_mdl_files* files, _zel_pmatch_params_* params, int a, int b);
// Deletes each of the four patch files that exists and has such a name; a path of another form is
// left, and said so on standard error. Returns 1.
ZELCOMMON_API int pmatch_remove_files(const _zel_pmatch_params_* params);
// A free parameter file name "DIR/zel_match{number}_{n}.pmp" into out (256 bytes, cleared first):
// zel_parameter_file_name's result.
ZELCOMMON_API int pmatch_info_file_name(const char* directory, int number, char* out);

// The parameters printed on standard output. Returns 1.
ZELCOMMON_API int pmatch_print_pmp_para(const _zel_pmatch_params_* params);
// "** para. file = ..." and the file's parameters on standard output: 1; when the file cannot be
// read, "FAILED IN READING ..." on standard error and 0.
ZELCOMMON_API int pmatch_print_pmp_file(const char* path);

// One matched point of the point matching results.
struct _auto_dtm_point_ {
    Cp_dbl3 ground;
    Cp_dbl2 photo[2];
    Cp_int2 pixel[2];
    double value = 0;
};

// count rows of ncols points each.
struct _auto_dtm_results_ {
    int32_t count = 0;
    int32_t ncols = 0;
    _auto_dtm_point_** rows = nullptr;
};

// File 2015: 15011 count, 15012 ncols, 15002 and every point as 15003 ... 15006 and 15007.
ZELCOMMON_API int WriteZelPmatchResults(const char* path, const _auto_dtm_results_* results);
// Allocates the rows: 1; 42, 40, 44, 47, 48; 51 without memory (what was allocated stays).
// Unknown tags inside a point are passed over.
ZELCOMMON_API int ReadZelPmatchResults(const char* path, _auto_dtm_results_* results);
// Frees the rows and the row array and nulls them; the sizes stay. A second call frees nothing.
ZELCOMMON_API void ReleaseZelPmatchResults(_auto_dtm_results_* results);

// ---- interval matching -----------------------------------------------------------------------------

inline constexpr int ZEL_INTMATCH_LIST_SLOTS = 5;

// Members are named by the record of the interval matching parameter file that carries them.
struct _int_match_parameters_ {
    int32_t i1305 = 0;
    char job_directory[ZEL_MATCH_TEXT_SIZE] = {};   // 1325
    char job_name[ZEL_MATCH_NAME_SIZE] = {};        // 1326
    char model_name[ZEL_MATCH_NAME_SIZE] = {};      // 1327
    char photo_files[2][ZEL_MATCH_TEXT_SIZE] = {};  // 1310: work files
    char mask_files[2][ZEL_MATCH_TEXT_SIZE] = {};   // 1311
    char ground_file[ZEL_MATCH_TEXT_SIZE] = {};     // 1328: the ground result file
    char vector_file[ZEL_MATCH_TEXT_SIZE] = {};     // 1314: the vector result file
    int32_t i1308 = 0, i1309 = 0, i1315 = 0, i1316 = 0, i1319 = 0, i1320 = 0, i1321 = 0;
    int32_t list_count = 0;  // 1317: 0 ... 5 of the slots in use
    int32_t list[ZEL_INTMATCH_LIST_SLOTS] = {};
    int32_t i1318 = 0, i1322 = 0, i1330 = 0;
    double square_1318 = 0;  // i1318 squared, set by the reader
    int32_t i1365 = 0, i1366 = 0;
    double d1329 = 0, d1363 = 0, d1364 = 0, d1332 = 0, d1333 = 0;
    double d1334 = 0;  // length difference
    double d1335 = 0;  // slope difference
    double d1336 = 0;  // length ratio
    double d1337 = 0;  // overlap ratio
    int32_t i1338 = 0;
    double d1339 = 0, d1340 = 0, d1341 = 0;
    Cp_dbl3 points_1360[2];
    double d1362 = 0;
    Cp_dbl2 pairs_1361[2][2];  // pair A, pair B; each a first and a second point
    // Buffers a caller may give for records that only the reader knows (null: read and dropped).
    int32_t caller_count = 0;  // 1324: capacity on entry, the count read after
    Cp_dbl2* caller_points[2] = {nullptr, nullptr};
    char (*caller_texts)[ZEL_MATCH_TEXT_SIZE] = nullptr;  // four texts: 1312 fills 0, 1, and 1313 2, 3
};

// The defaults of the settings that have one. Returns 1.
ZELCOMMON_API int IntmatchParameters(_int_match_parameters_* params);
// The numeric settings (not texts, points, 1305, 1308, 1309); at most five list slots. Returns 1.
ZELCOMMON_API int CopyIntmatchParameters(_int_match_parameters_* destination, const _int_match_parameters_* source);

// File 2012. A list count outside 0 ... 5 is 48 (the writer creates nothing).
ZELCOMMON_API int WriteIntmatchInfo(const char* path, const _int_match_parameters_* params);
// Sets the ids of the 1360 and 1361 points to -1 first; stores the square of 1318 at the end tag.
ZELCOMMON_API int ReadIntmatchInfo(const char* path, _int_match_parameters_* params);

// The work files "DIR/IM{a}_{b}_photo{i}.tmp", "..._vmask{i}.tmp" and the result files
// "DIR/orvane{a}_{b}.im_grnd" and ".im_vctr" in the job directory of the file set (the model is
// named on standard error). 1; 49 when a name does not fit (that name is left cleared).
ZELCOMMON_API int IntmatchFileNames(const C_mdl_files* files, _int_match_parameters_* params, int a, int b);
// Deletes each of those six files that exists and has such a name; others are left and said so on
// standard error. Returns 1.
ZELCOMMON_API int RemoveIntmatchFileNames(const _int_match_parameters_* params);
// "DIR/orvane{number}_{n}.im_para" into out (256 bytes, cleared first): zel_parameter_file_name's.
ZELCOMMON_API int IntmatchInfoFile(const char* directory, int number, char* out);

// ---- automatic polylines ---------------------------------------------------------------------------

struct _int_match_interval_ {
    int32_t values[4] = {};  // the first is not carried by the file
};

struct _int_match_common_interval_ {
    int32_t first = 0;                  // 1503
    int32_t second = 0;                 // 1504
    _int_match_interval_ intervals[2];  // 1505, 1506
    int32_t kind = 0;                   // 1507
    double value = 0;                   // 1508
    Cp_dbl3 points[4];                  // 1509 ... 1512
    double extras[2] = {};              // 1513, 1514
};

// Two arrays of count integers, stored as alternating pairs.
struct _auto_poly_pair_ {
    int32_t count = 0;
    int32_t* first = nullptr;
    int32_t* second = nullptr;
};

struct _auto_poly_results_ {
    int32_t count = 0;          // lines
    int32_t* counts = nullptr;  // intervals of each line
    _int_match_common_interval_** lines = nullptr;
    int32_t npairs = 0;
    _auto_poly_pair_* pairs = nullptr;
};

// File 2017. The writer refuses (48) counts and arrays that do not agree.
ZELCOMMON_API int WriteAutopolyResults(const char* path, const _auto_poly_results_* results);
// Allocates what it reads: 1; 40 also when the file cannot be opened; 44, 47, 48; 51.
ZELCOMMON_API int ReadAutopolyResults(const char* path, _auto_poly_results_* results);
// One interval from the caller's stream, up to its closing 1530: 1; 47 for another tag (the
// stream left open); 40 for a short read (the stream closed).
ZELCOMMON_API int ReadAutopolySingleResults(FILE* stream, _int_match_common_interval_* interval, int order);
// Frees every array by its pointer and nulls it; the counts stay. Returns 1; a second call frees
// nothing.
ZELCOMMON_API int ReleaseAutopolyResults(_auto_poly_results_* results);

ZELCOMMON_API void ClearInterval(_int_match_interval_* interval);
ZELCOMMON_API void ClearCommonInterval(_int_match_common_interval_* interval);
ZELCOMMON_API void CopyInterval(_int_match_interval_* destination, const _int_match_interval_* source);
ZELCOMMON_API void CopyCommonInterval(_int_match_common_interval_* destination,
                                      const _int_match_common_interval_* source);
