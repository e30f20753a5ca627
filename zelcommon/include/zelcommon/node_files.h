#pragma once
// Node files (.nod: "x,y,z" per line, a node's index is its position among the accepted lines)
// and triangle files (.tri: three node indices per line). Text is read and written the same
// whatever the process locale; CR LF line ends read like LF.
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// Lines with two fields get z = 0, lines with fewer are skipped and take no index, fields beyond
// the third are ignored; a field without a leading number reads as 0. False when the file cannot
// be opened or read; the output is then untouched.
ZELCOMMON_API bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes);
ZELCOMMON_API bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl2>* nodes);

// Writes "%f,%f,%f\n" per point (z = 0 for planar points); ids are not written. The file is
// replaced only when the whole list was written; false otherwise.
ZELCOMMON_API bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl3> nodes);
ZELCOMMON_API bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl2> nodes);

// Only lines with exactly three fields are triangles, numbered by position from 0.
ZELCOMMON_API bool bLoadTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles);
// Writes "%d,%d,%d\n" per triangle (its nodes, not its id).
ZELCOMMON_API bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* triangles);
