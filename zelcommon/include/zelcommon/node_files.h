#pragma once
// Node files (.nod: "x,y,z" per line, a node's index is its position among the accepted lines)
// and triangle files (.tri: three node indices per line). Text is read and written the same
// whatever the process locale; CR LF line ends read like LF.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// Lines with two fields get z = 0, lines with fewer are skipped and take no index, fields beyond
// the third are ignored; a field without a leading number reads as 0. A UTF-8 byte order mark at
// the start is skipped. False when the file cannot be opened or read to its end (also for a line
// longer than 1 MiB); the output is then untouched. The file is opened once, so a FIFO works.
ZELCOMMON_API bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes);

// What a node file held besides its nodes, for a program that tells its user; line numbers count
// from 1, and 0 stands for none.
struct ZelNodeFileReport {
    int64_t lines = 0;    // lines read
    int64_t skipped = 0;  // lines that gave no node (fewer than two fields), blank ones aside
    int64_t first_skipped = 0;
    int64_t unclean = 0;  // nodes with a field that holds more than a number ("1.5m", "", "3\r4")
    int64_t first_unclean = 0;
    int64_t not_finite = 0;  // nodes with a coordinate that is no finite number (nan, inf, 1e999)
    int64_t first_not_finite = 0;
    bool carriage_returns_inside = false;  // a carriage return within a line (line ends of CR alone?)
    bool byte_order_mark = false;          // a UTF-8 byte order mark was skipped
    bool utf16 = false;                    // the file starts with a UTF-16 byte order mark
    bool cancelled = false;                // progress asked to stop (error: "cancelled")
    std::string error;                     // why the file could not be read to its end; empty when it was
};

// Called while a file is read (bytes done and the file's size, 0 when unknown, as for a pipe)
// or written (lines done and their number): at the start, after each block of about a MiB and
// at the end, so that a long job shows movement at once. false stops the work: it then fails,
// and a file being written stays as it was.
using ZelFileProgress = std::function<bool(uint64_t done, uint64_t total)>;

// bLoadNodeFile_TRI (spatial) with its report; report may be null.
ZELCOMMON_API bool bReadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes, ZelNodeFileReport* report);
ZELCOMMON_API bool bReadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes, ZelNodeFileReport* report,
                                     const ZelFileProgress& progress);
ZELCOMMON_API bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl2>* nodes);

// Writes "%f,%f,%f\n" per point (z = 0 for planar points); ids are not written. The file is
// replaced only when the whole list was written; false otherwise.
ZELCOMMON_API bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl3> nodes);
ZELCOMMON_API bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl2> nodes);

// Only lines with exactly three fields are triangles, numbered by position from 0.
ZELCOMMON_API bool bLoadTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles);
// Writes "%d,%d,%d\n" per triangle (its nodes, not its id). Stopped by progress, it fails with
// errno ECANCELED.
ZELCOMMON_API bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles);
ZELCOMMON_API bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles, const ZelFileProgress& progress);
