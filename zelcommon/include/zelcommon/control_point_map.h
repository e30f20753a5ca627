#pragma once
// The control-point map file (id 2090): geodetic reference points with a name, latitude and
// longitude in degrees, minutes and seconds, a height and four short attributes. Unlike the other
// project files its tags are 16 bits: after the header, 31041 and the point count, then each
// point's records closed by 9999, then a final 9999.
//
// Functions on a caller's stream close it on a failure, as the primitives do (so a caller never
// closes it again after one); on success, and for a position outside the list, it stays open.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/geodesy.h"
#include "zelcommon/language.h"
#include "zelcommon/value_types.h"

inline constexpr int ZEL_MAP_NAME_SIZE = 64;

class ZELCOMMON_API CDT_MapKijunten {
public:
    int16_t attr1;  // the attributes are stored, read and copied, never interpreted
    int16_t attr2;
    int16_t attr3;
    int16_t attr4;
    char name[ZEL_MAP_NAME_SIZE];
    Cp_dms latitude;
    Cp_dms longitude;
    double height;

    CDT_MapKijunten();
    CDT_MapKijunten(const CDT_MapKijunten&) = default;
    CDT_MapKijunten& operator=(const CDT_MapKijunten&) = default;
    virtual ~CDT_MapKijunten();

    // Attributes 1, 2, 10, 3; empty name; 0 0' 0.0" twice; height unset.
    void Clear();
    // The point's records and its closing 9999: 1, or 41.
    short sWrite(FILE* stream) const;
    // One point from the present position, after a check of the file's header (the stream is put
    // back): 1; 40 short; 47 unknown tag; the header's code.
    int sRead(FILE* stream);
    // The point at that position (after the header and the count): 1; 0 for a position outside the
    // list or any failure.
    short sReadNthPoint(FILE* stream, int position);
    short sReadNthPoint(const char* path, int position);
    // x the easting, y the northing of plane rectangular zone: 1, or 0 for a zone outside 1 ... 18.
    short sToSokuryo(int zone, Cp_dbl2* out) const;
};

class ZELCOMMON_API CDT_MapSetKijunten {
public:
    int32_t count;
    CDT_MapKijunten* points;  // owned; copies are deep

    CDT_MapSetKijunten();
    CDT_MapSetKijunten(const CDT_MapSetKijunten& other);
    CDT_MapSetKijunten& operator=(const CDT_MapSetKijunten& other);
    virtual ~CDT_MapSetKijunten();

    // Frees the points; count 0.
    void Release();
    // The whole file: 1; 43 cannot create; 41.
    short sWrite(const char* path) const;
    // The header and the count record only: 1, or 41.
    short sWriteHead(FILE* stream) const;
    // The header and the count (into count): 1, else 0 (the stream closed).
    short sReadHead(FILE* stream);
    // Every point into a new array (a count of 0 gives an empty list): 1, else 0.
    short sAllocRead(FILE* stream);
    short sAllocRead(const char* path);
    // The points, in file order, whose latitude and longitude in degrees lie within the bounds
    // (inclusive): 1, else 0.
    short sAllocRangeRead(FILE* stream, Cp_dms lon_upper, Cp_dms lon_lower, Cp_dms lat_upper, Cp_dms lat_lower);
    short sAllocRangeRead(const char* path, Cp_dms lon_upper, Cp_dms lon_lower, Cp_dms lat_upper, Cp_dms lat_lower);
    // Over the points whose height is given: the smallest, largest and mean height, and their
    // number as result; with none, the three are unset and the result 0.
    int iZStat(double* smallest, double* largest, double* mean) const;
};
