#pragma once
// DXF output of the core library: the opening HEADER section of a drawing and the
// nearest AutoCAD Color Index of a colour.

#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/platform_types.h"
#include "zelcommon/value_types.h"

// Writes the HEADER section ($ACADVER AC1009, $EXTMIN, $EXTMAX) to an open text stream,
// numbers with six decimals whatever the process locale. 1, or 41 when a write fails
// (the stream is flushed and stays open).
ZELCOMMON_API int DXFWriteHeader(FILE* fp, double xmin, double ymin, double zmin, double xmax, double ymax,
                                 double zmax);
ZELCOMMON_API int DXFWriteHeader(FILE* fp, Cp_dbl3 minimum, Cp_dbl3 maximum);
// Writes a file holding just the header (replacing an existing one); 1, 43 when the
// path cannot be created (a directory, a read-only file or folder), 41 when a write fails.
ZELCOMMON_API int DXFWriteHeader(const char* path, Cp_dbl3 minimum, Cp_dbl3 maximum);

// Colour index 1 ... 255 of the nearest colour of the index table; ties go to the lower index.
ZELCOMMON_API short sGetAciNumber(COLORREF colour);
