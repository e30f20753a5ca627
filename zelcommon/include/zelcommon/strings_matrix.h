#pragma once
// Range matrices (row-pointer arrays with free, inclusive index ranges), point copies and
// the small string helpers that work on fixed-size character buffers.
#include <cstddef>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// ---- range matrices ----
// Element [r][c] is valid for nrl <= r <= nrh and ncl <= c <= nch. The two-bound forms cover
// rows 0..nrh and columns 0..nch. Every allocator returns null on failure (an empty or inverted
// range, a size that does not fit, no memory) and, where noted, writes its message with the
// system error text to standard error. Release with the matching free function and the same bounds.

ZELCOMMON_API double** dmatrix(int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API double** dmatrix(int nrh, int nch);
ZELCOMMON_API void free_dmatrix(double** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_dmatrix(double** m, int nrh, int nch);

ZELCOMMON_API float** fmatrix(int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API float** fmatrix(int nrh, int nch);
ZELCOMMON_API void free_fmatrix(float** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_fmatrix(float** m, int nrh, int nch);

ZELCOMMON_API int** imatrix(int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API int** imatrix(int nrh, int nch);
ZELCOMMON_API void free_imatrix(int** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_imatrix(int** m, int nrh, int nch);

ZELCOMMON_API unsigned char** cmatrix(int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API unsigned char** cmatrix(int nrh, int nch);
ZELCOMMON_API void free_cmatrix(unsigned char** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_cmatrix(unsigned char** m, int nrh, int nch);
ZELCOMMON_API void free_matrix(unsigned char** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_matrix(unsigned char** m, int nrh, int nch);

// No message on failure.
ZELCOMMON_API char** scmatrix(int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API char** scmatrix(int nrh, int nch);
ZELCOMMON_API void free_scmatrix(char** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_scmatrix(char** m, int nrh, int nch);

// Elements start as default points (unset coordinates).
ZELCOMMON_API Cp_dbl2** dbl2_matrix(int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API Cp_dbl2** dbl2_matrix(int nrh, int nch);
ZELCOMMON_API void free_dbl2_matrix(Cp_dbl2** m, int nrl, int nrh, int ncl, int nch);
ZELCOMMON_API void free_dbl2_matrix(Cp_dbl2** m, int nrh, int nch);

// Rows 0..nrh, columns 0..nch of elements of elsize bytes (the library uses 8: cast the result
// to double** or a table of other 8-byte elements). No message on failure. Release with
// free_matrix((void**)m, nrh, nch).
ZELCOMMON_API void** alloc_matrix(int elsize, int nrh, int nch);
ZELCOMMON_API void free_matrix(void** m, int nrh, int nch);

// ---- matrices and points ----

// Copies rows 0..rows-1, columns 0..cols-1; returns 1.
ZELCOMMON_API int copy_double_mtx(double** dst, double** src, int rows, int cols);
// Smallest and largest present value (above -99999989.0) and how many there were;
// with none, both outputs are -99999999.0 and the result 0.
ZELCOMMON_API int matrix_range(double** m, int rows, int cols, double* vmin, double* vmax);

ZELCOMMON_API Cp_int2 set_int2(int id, int x, int y);
ZELCOMMON_API Cp_int2* int2_cpy(Cp_int2* dst, const Cp_int2* src);
ZELCOMMON_API Cp_dbl2* dbl2_cpy(Cp_dbl2* dst, const Cp_dbl2* src);
ZELCOMMON_API Cp_dbl3* dbl3_cpy(Cp_dbl3* dst, const Cp_dbl3* src);
// Note the order: source first.
ZELCOMMON_API void CopyDoubleCoordinate2(const Cp_dbl2* src, Cp_dbl2* dst);
ZELCOMMON_API void CopyDoubleCoordinate3(const Cp_dbl3* src, Cp_dbl3* dst);

ZELCOMMON_API Cp_dbl2 dbl3_to_dbl2(const Cp_dbl3* p);
// z becomes the unset value.
ZELCOMMON_API Cp_dbl3 dbl2_to_dbl3(const Cp_dbl2* p);
// x and y truncated toward zero.
ZELCOMMON_API Cp_int2 dbl2_to_int2(const Cp_dbl2* p);
ZELCOMMON_API Cp_int2 dbl3_to_int2(const Cp_dbl3* p);

// ---- strings ----

ZELCOMMON_API void clear_strings(char* buf, int len);
ZELCOMMON_API void SetStrChr(char* buf, char c, int len);
ZELCOMMON_API void str_upper(char* buf, int len);
ZELCOMMON_API void str_lower(char* buf, int len);
ZELCOMMON_API void chr_translate(char* text, char from, char to);
ZELCOMMON_API void StrTrimRight_Pt(char* text, char c);

// 1 when the first n characters are equal (stopping at a terminator, like strncmp).
ZELCOMMON_API unsigned char StrCompr(const char* a, const char* b, int n);
ZELCOMMON_API unsigned char str_compr(const char* a, const char* b, int n);
ZELCOMMON_API unsigned char str_compr_nocase(const char* a, const char* b, int n);

// Pads with blanks to width - 1 characters (the buffer must hold width bytes).
ZELCOMMON_API void str_space(char* text, int width);
// first: the text up to its first blank; rest: what follows, with all white space removed.
// Each output needs room for the whole text.
ZELCOMMON_API void space_cut_str(const char* text, char* first, char* rest);
// Swaps the bytes of each pair among the first len bytes (at most 2048), copies them to dst
// as strncpy(dst, swapped, len) does.
ZELCOMMON_API void j_bi_swap(const char* src, char* dst, int len);

ZELCOMMON_API int check_int(const char* text);
ZELCOMMON_API int isint(const char* text);
ZELCOMMON_API int isfloat(const char* text);
// Drops the last two characters, then up to count - 1 trailing '0's.
ZELCOMMON_API void float_adjst(char* text, int count);

// Splits text in place at delim: blanks and tabs at the start and after each delimiter are
// skipped, each delimiter becomes a terminator. Stores at most capacity field pointers, then a
// null when there is room. Once capacity fields are stored the rest of the text stays in the last
// field unsplit. Returns the number of fields stored (0 for an empty or blank text).
ZELCOMMON_API int iDelimitStr_ZEL(char* text, char** fields, char delim, int capacity);

// The same over a field table whose size the compiler knows, so it cannot be overrun.
template <std::size_t N>
inline int zel_delimit_str(char* text, char* (&fields)[N], char delim)
{
    static_assert(N > 0 && N <= 0x7fffffff, "field table size");
    return iDelimitStr_ZEL(text, fields, delim, static_cast<int>(N));
}

// ---- byte planes ----
// A nearest-sample stretch of 1 or 3 row-pointer byte planes from w x h to W x H: target column i
// takes source column trunc(rx / 2 - 0.5 + rx * i) with rx = w / W, clamped to the source (rows
// likewise). 1 (another band count copies nothing); 2 for a size that is not positive or a missing
// plane; 51 out of memory.
ZELCOMMON_API int zel_stretch_image_buffer2(int bands, int w, int h, unsigned char** src1, unsigned char** src2,
                                            unsigned char** src3, int W, int H, unsigned char** dst1,
                                            unsigned char** dst2, unsigned char** dst3);
