#pragma once
// Point transfer files that the library stores and returns without interpreting: the move-pass
// record (2018), the image move parameters (2019), the image tag file (2079) and the list of
// coordinate pairs (2080) whose records pair plane coordinates with latitude and longitude.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/geodesy.h"
#include "zelcommon/language.h"
#include "zelcommon/value_types.h"

// ---- move-pass data (2018) ----------------------------------------------------------------------

struct _move_pass_data_ {
    int32_t first_form = 0;      // 18014: 0 name and text, 1 points A and B, 2 the second text
    char name[32] = {};          // 18002
    char text[256] = {};         // 18003
    Cp_dbl3 point_a;             // 18015
    Cp_dbl3 point_b;             // 18016
    char second_text[256] = {};  // 18017
    int32_t second_form = 0;     // 18004: which of point C, point D and the lists the file carries
    double values[3] = {};       // 18005, 18006, 18008
    int32_t integer = 0;         // 18009
    double more_values[4] = {};  // 18010 ... 18013
    Cp_dbl3 point_c;             // 18030 (second form 0)
    Cp_dbl3 point_d;             // 18031 (second form 2)
    int32_t count1 = 0;          // 18032
    int32_t count2 = 0;          // 18033
    Cp_dbl3* list1 = nullptr;    // 18035: count1 points
    Cp_dbl3* list2 = nullptr;    // 18036: count2 points (second form 0 or 1)
    Cp_dbl3* list3 = nullptr;    // 18037: count2 points (second form 1 or 2)
};

// The writer refuses (48) a list it would write that is missing for its count.
ZELCOMMON_API int WriteMovepass(const char* path, const _move_pass_data_* data);
// Allocates (calloc) the lists the file carries; lists it does not carry stay as they were.
// 1; 42, 40, 44, 47; 48 for the counts; 51.
ZELCOMMON_API int ReadMovepass(const char* path, _move_pass_data_* data);
// Frees the three lists and nulls them; the counts stay.
ZELCOMMON_API void ReleaseMovepass(_move_pass_data_* data);

// ---- image move parameters (2019) ---------------------------------------------------------------

class ZELCOMMON_API C_move_image {
public:
    char name[256] = {};  // only the first 32 bytes are stored
    int32_t first = 0;    // 19002
    int32_t second = 0;   // 19003
    int32_t third = 0;    // 19007; 0 when the file has none
    int32_t fourth = 0;   // 19004

    // The parameter records and 19006, after which the caller appends its data: the data offset,
    // or -1 on any failure.
    int write_params(const char* path, const int* extra) const;
    // The data offset at 19006; -1 when the file cannot be opened, a value cannot be read or the
    // end tag comes first; 40 or 44 for a short or foreign header. Other tags are passed over.
    int read_params(const char* path, int* extra);
};

// ---- image tag file (2079) ------------------------------------------------------------------------

// 29001 and the two points of each pair.
ZELCOMMON_API int pp_write_image_tag_file(const char* path, const Cp_int2* first_pair, const Cp_int2* second_pair);
// Any other tag than 29001 and the end tag is 47.
ZELCOMMON_API int pp_read_image_tag_file(const char* path, Cp_int2* first_pair, Cp_int2* second_pair);

// ---- coordinate pairs (2080) -----------------------------------------------------------------------

struct _orvane_xybl_points_ {
    int32_t count = 0;
    _orvane_xybl_point_* items = nullptr;  // new[]; pp_release_xybls frees it
};

// One record on the caller's stream, closed by its own 9999: 1, or 41 after closing the stream.
ZELCOMMON_API int pp_write_xybl(FILE* stream, const _orvane_xybl_point_* record);
// Sets the fifth integer to 1 first. 1 at the record's 9999 (the stream left open); 47 for another
// tag and 40 for a short read (the stream closed either way).
ZELCOMMON_API int pp_read_xybl(FILE* stream, _orvane_xybl_point_* record, int order);
// 30001 count, 30002 and the records.
ZELCOMMON_API int pp_write_xybls(const char* path, const _orvane_xybl_points_* list);
// Replaces the list: 1; 42, 44, 47; 40 also for a record that cannot be read; 48; 51 (count 0).
ZELCOMMON_API int pp_read_alloc_xybls(const char* path, _orvane_xybl_points_* list);
// Replaces the first record of the same point id, or appends; a file that does not exist becomes a
// list of one. Any other failure to read is returned and the file left alone.
ZELCOMMON_API int pp_write_replace_xybl(const char* path, const _orvane_xybl_point_* record);
// 1 with the record of that point id, 2 when there is none, or the reader's code.
ZELCOMMON_API int pp_read_xybl_with_id(const char* path, int id, _orvane_xybl_point_* record);
// Frees the records and nulls them; count 0.
ZELCOMMON_API void pp_release_xybls(_orvane_xybl_points_* list);
