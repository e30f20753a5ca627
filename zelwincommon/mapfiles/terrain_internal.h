#pragma once
// Internal: what the terrain mesh files share: the kind from the extension, bounded line reading,
// the records, grid point positions and their projection.
#include <cstdio>
#include <string>

#include "zelwincommon/terrain_mesh.h"

namespace internal {

// 0 ".MEM", 1 ".SEM", 2 ".TEM" (any case); -1 for any other extension.
int mesh_kind_of(const char* path);

// One line without its line end (LF or CR LF): false at the end of the file, or for a line longer
// than any Xem line can be (it is not read into memory whole).
bool read_text_line(FILE* stream, std::string* line);

// The records of an open Xem file positioned after its header line into the point matrix: present
// records by Decompose50Buff, absent ones as no data (columns 0 ... last_column). 1, or 40.
int read_records(CDT_TerrainHead* mesh, FILE* stream, int last_column);

// A fresh matrix of (rows + 1) x (columns + 1) points, constructed unless the caller sets every
// one itself: 1 or 51.
int allocate_points(CDT_TerrainHead* mesh, bool construct = true);

// Every record of the Xem file itself into a fresh matrix (see read_records): 1, 40, 42 or 51.
int read_heights(CDT_TerrainHead* mesh, const char* path, int last_column);

// Latitude and longitude of grid point (row, column).
Cp_blcoo grid_position(const CDT_TerrainHead& mesh, int row, int column);

// x, y of a geographic position in a system (see ZEL_MESH_UTM ...); false when it does not convert.
bool project(const Cp_blcoo& position, int system, int zone, double* x, double* y);

// The longitude whose UTM zone is meant: zones 1 ... 60 by their central meridian, other values
// are such a longitude themselves.
int utm_zone_longitude(int zone);

// A file of that name in the temporary directory (sGetTepnorTempPath).
std::string temporary_path(const std::string& name);

// The absolute path of a file, empty when it cannot be resolved.
std::string absolute_path(const char* path);

}  // namespace internal
