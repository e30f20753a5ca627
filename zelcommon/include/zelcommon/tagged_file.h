#pragma once
// Tagged binary files: a 32-bit file id and the byte-order letter (I little-endian, M big-endian),
// then records of a tag and its values, ended by the end tag 9999. Files are written little-endian.
//
// Primitives take an open binary stream. A write primitive returns 1, or on a short write closes
// the stream and returns 0. A read primitive takes the byte-order code (16 little-endian,
// 17 big-endian); on a short read, or with any other code, it closes the stream and returns 0.
// A caller never closes a stream after a primitive failed.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

inline constexpr int ZEL_ORDER_LITTLE = 16;  // marker I
inline constexpr int ZEL_ORDER_BIG = 17;     // marker M
inline constexpr int32_t ZEL_END_TAG = 9999;

// The registry of file ids.
inline constexpr int32_t ZEL_FILEID_ANY = 2002;  // pp_read_file_id accepts it without reading
inline constexpr int32_t ZEL_FILEID_GROUND_POINTS = 2003;
inline constexpr int32_t ZEL_FILEID_CAMERA = 2004;
inline constexpr int32_t ZEL_FILEID_RELATIVE_ORIENTATION = 2005;
inline constexpr int32_t ZEL_FILEID_ABSOLUTE_PARAMETERS = 2006;
inline constexpr int32_t ZEL_FILEID_IMAGE_POINTS = 2007;
inline constexpr int32_t ZEL_FILEID_ABSOLUTE_REFERENCE = 2008;
inline constexpr int32_t ZEL_FILEID_TRIANGLES = 2010;
inline constexpr int32_t ZEL_FILEID_INTERVAL_MATCHING = 2012;
inline constexpr int32_t ZEL_FILEID_RECTIFICATION = 2013;
inline constexpr int32_t ZEL_FILEID_POINT_MATCHING = 2014;
inline constexpr int32_t ZEL_FILEID_POINT_MATCH_RESULTS = 2015;
inline constexpr int32_t ZEL_FILEID_AUTO_POLYLINES = 2017;
inline constexpr int32_t ZEL_FILEID_MOVE_PASS = 2018;
inline constexpr int32_t ZEL_FILEID_IMAGE_MOVE = 2019;
inline constexpr int32_t ZEL_FILEID_TILED_IMAGE_2020 = 2020;
inline constexpr int32_t ZEL_FILEID_TILED_IMAGE_2021 = 2021;
inline constexpr int32_t ZEL_FILEID_TILED_IMAGE_2022 = 2022;
inline constexpr int32_t ZEL_FILEID_TILED_IMAGE_2023 = 2023;
inline constexpr int32_t ZEL_FILEID_GROUND_CONTROL = 2024;
inline constexpr int32_t ZEL_FILEID_IMAGE_CONTROL = 2025;
inline constexpr int32_t ZEL_FILEID_PATCH_IMAGE = 2030;
inline constexpr int32_t ZEL_FILEID_GRID_DTM = 2041;
inline constexpr int32_t ZEL_FILEID_LATTICE_DTM = 2042;
inline constexpr int32_t ZEL_FILEID_RENDER = 2044;
inline constexpr int32_t ZEL_FILEID_POLYLINES_3D = 2046;
inline constexpr int32_t ZEL_FILEID_JOB = 2050;
inline constexpr int32_t ZEL_FILEID_DTM_INDEX = 2051;
inline constexpr int32_t ZEL_FILEID_TIN_CONTAINER = 2052;
inline constexpr int32_t ZEL_FILEID_EDIT_ENVIRONMENT = 2053;  // tags from 1000, end tag 1999
inline constexpr int32_t ZEL_FILEID_AFFINE = 2077;
inline constexpr int32_t ZEL_FILEID_LAYER_DEFINITIONS = 2078;
inline constexpr int32_t ZEL_FILEID_IMAGE_TAGS = 2079;
inline constexpr int32_t ZEL_FILEID_XY_BL_POINTS = 2080;
inline constexpr int32_t ZEL_FILEID_RELATIVE_POINTS = 2081;
inline constexpr int32_t ZEL_FILEID_CONTROL_POINT_MAP = 2090;

// ---- writers: 1, or 0 after closing the stream ----
ZELCOMMON_API unsigned char pp_write_file_tag(FILE* stream, int tag);
ZELCOMMON_API short sWriteShortTag_PC(FILE* stream, short tag);
ZELCOMMON_API unsigned char pp_write_strs(const char* bytes, int length, FILE* stream);
ZELCOMMON_API unsigned char pp_write_unsigned_strs(const unsigned char* bytes, int length, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_short(const short* value, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_int(const int* value, FILE* stream);
// "long" values are 32 bits in the file.
ZELCOMMON_API unsigned char pp_write_single_long(const int32_t* value, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_flt(const float* value, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_dbl(const double* value, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_int2(const Cp_int2* value, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_pnt2(const Cp_dbl2* value, FILE* stream);
ZELCOMMON_API unsigned char pp_write_single_pnt3(const Cp_dbl3* value, FILE* stream);

// ---- readers: 1, or 0 after closing the stream ----
// Exactly length raw bytes into the buffer; fewer is a failure.
ZELCOMMON_API unsigned char pp_read_strs(char* buffer, int length, FILE* stream);
ZELCOMMON_API unsigned char pp_read_unsigned_strs(unsigned char* buffer, int length, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_short(short* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_int(int* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_long(int32_t* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_flt(float* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_dbl(double* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_int_pnt2(Cp_int2* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_pnt2(Cp_dbl2* value, int order, FILE* stream);
ZELCOMMON_API unsigned char pp_read_single_pnt3(Cp_dbl3* value, int order, FILE* stream);

// ---- widened names: one 32-bit integer per character ----
ZELCOMMON_API void char_to_int(const char* text, int32_t* wide, int n);
ZELCOMMON_API void pp_int_buff_char(const int32_t* wide, char* text, int n);

// ---- the header ----
// Seeks to 0 and writes the id and 'I': 1; 41 after closing the stream.
ZELCOMMON_API int pp_write_file_id(FILE* stream, int id);
// 2 at once for ZEL_FILEID_ANY. Else reads the header and sets *order (16 or 17): 1 with the stream
// at offset 5; 40 when short or the marker is not I, i, M or m; 44 for another id. Never closes.
ZELCOMMON_API int pp_read_file_id(FILE* stream, int expected_id, int* order);
// The id of the file at path; -1 when it cannot be opened, -2 when its header is unreadable.
ZELCOMMON_API int pp_get_fileid(const char* path);
// The first length bytes of a file: 1; 40 when fewer; 42 when it cannot be opened.
ZELCOMMON_API int pp_load_plane_buffer(const char* path, int length, void* buffer);
