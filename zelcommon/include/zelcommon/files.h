#pragma once
// Files, paths and temporary files.
//
// Paths are split into drive, directory (with its trailing separator), name and extension (with its
// dot). The drive is always empty here. '/' separates; '\' separates too, since paths stored in
// project files may come from Windows. A path or part that does not fit its field is refused with an
// error code: nothing is ever truncated or written past a field.
#include <cstdint>
#include <string>

#include "zelcommon/export.h"

inline constexpr int ZEL_PATH_PART_SIZE = 256;  // drive, directory, name and extension fields
inline constexpr int ZEL_PATH_SIZE = 256;       // a whole path composed into a caller's buffer

// ---- checks ----

inline constexpr int ZEL_FILE_MISSING = 10004;
inline constexpr int ZEL_FILE_IS_DIRECTORY = 10005;
inline constexpr int ZEL_FILE_WRITE_ONLY = 10006;
inline constexpr int ZEL_FILE_READ_ONLY = 10007;
inline constexpr int ZEL_FILE_NO_ACCESS = 10008;

ZELCOMMON_API unsigned char file_exi(const char* path);
ZELCOMMON_API unsigned char IsPathDir(const char* path);
// 1 readable and writable; 10004 to 10008 as named above; else the errno of a failed status query.
// A file counts as not writable when none of its write bits is set or the process cannot write it
// (and likewise for reading), so the answer is the same for root.
ZELCOMMON_API int file_check(const char* path);
// -1 when the path does not exist, else 1 (readable) plus 2 (writable).
ZELCOMMON_API int ppc_dir_access(const char* path);
// 1 when the tagged file holds the expected id, 44 for another id, 42 when it cannot be probed.
ZELCOMMON_API int filetype(const char* path, int expected_id);
// Joins drive and directory, drops trailing separators and creates the directory when it does not
// exist: 1 on success or when it is a directory already, else 0.
ZELCOMMON_API short sCheckCreateDir(const char* drive, const char* directory);

// ---- copies (the destination is replaced whole, or left as it was) ----

// 1; 42 cannot open the source; 43 cannot create the destination, or it is the source itself;
// 41 write failed; 40 read failed.
ZELCOMMON_API int pp_copy_file(const char* source, const char* destination);
ZELCOMMON_API int pp_copy_txt_file(const char* source, const char* destination);
// Lines of a text file, read 255 characters at the most at a time (a longer line counts once per
// 255 characters); -1 when it cannot be opened.
ZELCOMMON_API int pp_file_lines(const char* path);

// ---- path parts: outputs are fields of ZEL_PATH_PART_SIZE bytes ----

// The name part (no directory, no extension): 1, or ZEL_NAME_TOO_LONG with out empty.
ZELCOMMON_API int pp_path_file(const char* path, char* out);
// The same in a buffer of the function's own (valid until the next call on this thread).
ZELCOMMON_API char* pp_progname(const char* path);
ZELCOMMON_API int pp_file_dir(const char* path, char* out);
// The extension with its dot: 1, or ZEL_NAME_TOO_LONG.
ZELCOMMON_API int pp_file_escape(const char* path, char* out);
// The name part cut before its last dot ("a" for a.b.c); returns the length, -1 when too long.
ZELCOMMON_API int pp_file_entry(const char* path, char* out);
// directory + "/" + name + extension into a buffer of ZEL_PATH_SIZE bytes: 1, or ZEL_NAME_TOO_LONG.
ZELCOMMON_API int pp_form_file_name(char* out, const char* name, const char* directory, const char* extension);
// 1 when the path ends with the extension text.
ZELCOMMON_API unsigned char pp_only_check_file_escape(const char* path, const char* extension);
// 1 when the path (a field of ZEL_PATH_SIZE bytes) ends with the extension; else appends it and
// returns 0; ZEL_NAME_TOO_LONG, the path unchanged, when it would not fit.
ZELCOMMON_API unsigned char pp_check_file_escape(char* path, const char* extension);
// No dot in the path: appends the extension (when it fits) and returns 1. Else 1 when the text after
// the last dot equals the extension exactly, else 0.
ZELCOMMON_API unsigned char ExtenChk(char* path, const char* extension);
// Sorts rows of 256 bytes byte-wise, ascending when the flag is nonzero.
ZELCOMMON_API void SortFNameList(int count, char (*names)[256], int ascending);
// The first free "%s/%s%d_%d.%s" (directory, name, number, counter, extension) into a buffer of
// ZEL_PATH_SIZE bytes; returns the counter, or -1 (empty directory or name, directory missing,
// not a directory, not readable and writable, or the name does not fit).
ZELCOMMON_API int zel_parameter_file_name(const char* directory, const char* name, const char* extension, int number,
                                          char* out);

// ---- disk space ----

// Bytes available on the file system holding the path (or its nearest existing parent); -1 unknown.
ZELCOMMON_API int64_t pp_get_disk_space(const char* path);

// ---- temporary files: under TMPDIR, else TMP, else /tmp; names nobody can predict ----

// The temporary directory into a buffer of ZEL_PATH_SIZE bytes: 1, or ZEL_NAME_TOO_LONG.
ZELCOMMON_API int GetTemporaryPath(char* out);
// A fresh name "<tmp>/orvane_<second>_<first>_<random>.tmp" (not created): 1, or ZEL_NAME_TOO_LONG.
ZELCOMMON_API int GetTemporaryFileName(int first, int second, char* out);
// Creates such a file exclusively (mode 0600) and puts its name in out: 1; 43 when the directory
// is missing or the file cannot be created.
ZELCOMMON_API int CreateTemporaryFile(int first, int second, char* out);
// The place for working files: drive empty, directory the temporary directory (fields of 256 bytes).
ZELCOMMON_API void TmpFileLoc(char* drive, char* directory);
// 1 when drive + directory is a directory in which a file can be created and removed again.
ZELCOMMON_API short sCheckTemporaryPath(const char* drive, const char* directory);

// ---- split paths ----

class ZELCOMMON_API CDT_File {
public:
    char drive[ZEL_PATH_PART_SIZE];
    char directory[ZEL_PATH_PART_SIZE];
    char name[ZEL_PATH_PART_SIZE];
    char extension[ZEL_PATH_PART_SIZE];

    CDT_File();
    explicit CDT_File(const char* path);
    void clear();
    // 1, or ZEL_NAME_TOO_LONG with the record cleared.
    int set(const char* path);
    void set(const CDT_File& other);
    void set(const CDT_File* other) { set(*other); }
    // The joined path into a buffer of ZEL_PATH_SIZE bytes; null (out empty) when it does not fit.
    char* file_name(char* out) const;
};

class ZELCOMMON_API CDT_Files {
public:
    int count;
    CDT_File* files;  // count entries, owned

    CDT_Files();
    ~CDT_Files();
    CDT_Files(const CDT_Files& other);
    CDT_Files& operator=(const CDT_Files& other);

    int get_count() const { return count; }
    // 1, or 0 when memory runs out or the path does not split into its fields.
    unsigned char add(const CDT_File& file);
    unsigned char add(const char* path);
    unsigned char add(const std::string& path);
    // The joined path of entry index; null for an index outside 0 .. count - 1 or a path too long.
    char* get_file(int index, char* out) const;
    // The same in storage of the function's own, valid until the next call on this thread.
    char* get_file(int index) const;
};
