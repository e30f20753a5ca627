#pragma once
// Control point lists: the numbered 2-D image coordinate list (file 2007), the numbered 3-D point
// list (file 2003), and the named ground (2024) and image (2025) control point lists.
//
// Every change through a file reads the whole list, changes it in memory and writes it back
// through a temporary file beside it (one read, one write). A missing file starts an empty list
// only where it says so, and then only a file that does not exist: any other failure is returned
// and the file left alone.
//
// Readers into a caller's array fill at most the count of the first count record (what the count
// functions report); the capacity overloads take the array's size instead. A later count that
// differs, an array before its count, a count after its array or a count beyond the bytes left is
// ZEL_MALFORMED (48).
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/language.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/project_files.h"
#include "zelcommon/value_types.h"

inline constexpr int ZEL_CONTROL_NAME_SIZE = 32;

// Control point types: which coordinates are given (above ZEL_PRESENT_LIMIT).
inline constexpr int ZEL_GCP_UNUSABLE = 0;
inline constexpr int ZEL_GCP_FULL = 100;         // x, y and z
inline constexpr int ZEL_GCP_PLANIMETRIC = 101;  // x and y
inline constexpr int ZEL_GCP_HEIGHT = 102;       // z only

ZELCOMMON_API int get_gcptype(const Cp_dbl3* p);

// Names of control points are equal when their first 32 bytes are, ASCII letters of single-byte
// characters compared without regard to case; the two bytes of a Shift-JIS character compare
// exactly (so that katakana that differ only in a byte that looks like a letter stay apart).
ZELCOMMON_API bool zel_control_names_equal(const char* a, const char* b);

// ---- named control points ----------------------------------------------------------------------

// An image control point. New: empty name, coordinates unset.
class ZELCOMMON_API Cpp_icp {
public:
    char name[ZEL_CONTROL_NAME_SIZE];
    double x;
    double y;

    Cpp_icp();
    unsigned char operator==(const char* text) const;
    unsigned char operator==(const Cpp_icp& other) const;

    // One entry (name widened, x, y) on the caller's stream: 1; 41 / 40 after closing the stream.
    // The reader presets the coordinates to unset before reading them.
    int write_single_icp(FILE* stream) const;
    int read_single_icp(int order, FILE* stream);
};

// A ground control point. New: empty name, coordinates and weights unset.
class ZELCOMMON_API Cpp_gcp {
public:
    char name[ZEL_CONTROL_NAME_SIZE];
    double x;
    double y;
    double z;
    double weight_x;
    double weight_y;
    double weight_z;

    Cpp_gcp();

    // The control point type of the coordinates.
    int get_type() const;
    // From the positive weights: 100 all three, 101 x and y alone, 102 z alone, else 0.
    int get_mode() const;
    // (1, 1, 1) for type 100, (1, 1, 0) for 101, (0, 0, 1) for 102, else (0, 0, 0).
    void set_default_weight();
    // The weights of a mode the type allows (100: type 100; 101: 100 or 101; 102: 100 or 102): 1.
    // A mode the type does not allow changes nothing: 0. Any other mode value zeroes the weights: 1.
    int set_weight(int mode);
    unsigned char operator==(const char* text) const;
    unsigned char operator==(const Cpp_gcp& other) const;

    int write_single_gcp(FILE* stream) const;
    int read_single_gcp(int order, FILE* stream);
    // The entry at that position of a list file: 1; 0 for a position outside the list; else the
    // reader's code (it seeks to the entry).
    int read_nth_gcp(const char* path, int position);
};

// Lists own their items (new[]); copies share them. release_list frees, nulls and zeroes.
class ZELCOMMON_API Cpp_icp_list {
public:
    int32_t count = 0;
    Cpp_icp* items = nullptr;

    Cpp_icp_list() = default;
    // count new items (count 0 when it is not positive or memory runs out).
    explicit Cpp_icp_list(int count);
    void release_list();

    // File 2025: 21001 count, 21002 entries. Reading replaces the list: 1; 42, 40, 44, 47, 48, 51.
    int write_icp_list(const char* path) const;
    int read_icp_list(const char* path);
};

class ZELCOMMON_API Cpp_gcp_list {
public:
    int32_t count = 0;
    Cpp_gcp* items = nullptr;

    Cpp_gcp_list() = default;
    explicit Cpp_gcp_list(int count);
    void release_list();

    // File 2024: 17001 count, 17002 entries.
    int write_gcp_list(const char* path) const;
    // A 3-D point list (file 2003) at path is first upgraded in place to a control point list
    // (names "%d" of the ids, weights by type), then the path is read as a control point list.
    int read_gcp_list(const char* path);
};

// Replace the entry of the same name or append; a file that does not exist becomes a list of one.
ZELCOMMON_API int pp_add_to_gcp_list(const char* path, const Cpp_gcp* point);
ZELCOMMON_API int pp_add_to_igc_list(const char* path, const Cpp_icp* point);
// Remove the entry of that name: 1; 2 when there is none.
ZELCOMMON_API int pp_delete_from_gcp_list(const char* path, const char* name);
ZELCOMMON_API int pp_delete_from_icp_list(const char* path, const char* name);

// ---- image coordinate lists (file 2007: 5002 count, 5003 points, 5004 type; 5001 only read) -------

// Cp_list_dbl2::sWrite and sRead are the list's file (point_lists.h). Their codes.
ZELCOMMON_API int WriteImageControlPoints(const char* path, const Cp_list_dbl2* list);
ZELCOMMON_API int ReadImageControlPoints(const char* path, Cp_list_dbl2* list);

// 5002, 5003 and the end tag.
ZELCOMMON_API int pp_write_image_coo(const char* path, int count, const Cp_dbl2* points);
// The count of the first record, which must be 5002; -1 on any failure.
ZELCOMMON_API int pp_read_image_coo_count(const char* path);
ZELCOMMON_API int pp_read_image_coo(const char* path, Cp_dbl2* points);
ZELCOMMON_API int pp_read_image_coo(const char* path, Cp_dbl2* points, int capacity);

// Replace the point of the same id or append (a file that does not exist becomes a list of one).
ZELCOMMON_API int AddImageControlPoints(const char* path, const Cp_dbl2* point);
ZELCOMMON_API int pp_add_to_icp_file(const char* path, const Cp_dbl2* point);
// Remove the point of that id, the others kept in order: 1; 2 when there is none.
ZELCOMMON_API int DeleteImageControlPoints(const char* path, int id);
ZELCOMMON_API int pp_remove_from_icp_file(const char* path, int id);
ZELCOMMON_API bool ReadSingleImageControlPoints(const char* path, int id, Cp_dbl2* point);
// Frees the points; count 0.
ZELCOMMON_API void pp_release_icps(Cp_list_dbl2* list);

// ---- 3-D point lists (file 2003: 7001 count, 7003 name of 32 bytes, 7002 points) ----------------

ZELCOMMON_API int pp_write_dbl3_list(const char* path, const Cp_list_dbl3* list);
// Replaces the list's points and computes its extent. 1; 42, 40, 44 for the header; 41 when the
// name record is short; 48 for the counts; 47 for any other failure inside the records.
ZELCOMMON_API int pp_read_dbl3_list(const char* path, Cp_list_dbl3* list);
// 7001, 7002 and the end tag (no name).
ZELCOMMON_API int pp_write_gcp(const char* path, int count, const Cp_dbl3* points);
// The count of the first record, which must be 7001; -1 on any failure.
ZELCOMMON_API int pp_read_ground_coo_count(const char* path);
ZELCOMMON_API int ReadGroundCoordinate(const char* path, Cp_dbl3* points);
ZELCOMMON_API int ReadGroundCoordinate(const char* path, Cp_dbl3* points, int capacity);
// The points without their z (type and extent of the file's list).
ZELCOMMON_API int pp_read_dbl3_list_dbl2(const char* path, Cp_list_dbl2* list);

// Replace the point of the same id (all coordinates) or append; a file that does not exist becomes
// a list of one. pp_add_to_gcp_file refuses a negative id with 2.
ZELCOMMON_API int pp_add_dbl3_list(const char* path, const Cp_dbl3* point);
ZELCOMMON_API int pp_add_to_gcp_file(const char* path, const Cp_dbl3* point);
// 1; 2 when no point has that id.
ZELCOMMON_API int pp_delete_dbl3_list(const char* path, int id);
// Removes the point at that position and returns its id; -1 when the file cannot be read or
// written or the position is not below the count; a negative position changes nothing: 1.
ZELCOMMON_API int pp_remove_from_gcp_file(const char* path, int position);
// By ascending id (equal ids keep their order), written back.
ZELCOMMON_API int pp_sort_dbl3_list(const char* path);

// 0 when the file does not exist; -1 on other failures.
ZELCOMMON_API int pp_get_gcp_count(const char* path);
// The point at that position: 1; 0 for a negative position or one not below the count; else the
// reader's code.
ZELCOMMON_API int pp_get_gcp_from_file(const char* path, int position, Cp_dbl3* point);
// 1 found, 2 not, 0 when the file cannot be read.
ZELCOMMON_API int pp_get_gcp_from_id_from_file(const char* path, int id, Cp_dbl3* point);
// 1; 3 for a negative position or one not below the count; else the reader's code. It seeks to
// the point rather than reading those before it.
ZELCOMMON_API int pp_read_nth_gcp(const char* path, int position, Cp_dbl3* point);
// The count, and the smallest and largest x, y, z of the points (streamed); -1 on failure.
ZELCOMMON_API int zel_read_gcp_extent(const char* path, Cp_dbl3* min, Cp_dbl3* max);
// Grows the point array by one default point: the array, or null (list unchanged) without memory.
ZELCOMMON_API Cp_dbl3* pp_realloc_dbl3_list(Cp_list_dbl3* list);
