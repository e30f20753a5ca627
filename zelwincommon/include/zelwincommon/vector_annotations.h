#pragma once
// Vector annotations over map images: a vector file (a header and 44-byte units, one per entity),
// a data file (the units' points and texts), layer definitions (the core library's layer files)
// and an affine transform from vector to image coordinates.
//
// Files are little-endian. Codes: 1 success, 2 where stated, 40 unreadable (or data outside the
// data file), 42 cannot open, 51 memory.

#include <cstdint>
#include <cstdio>
#include <string>

#include "zelcommon/layer_definitions.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/bitmap_geometry.h"
#include "zelwincommon/export.h"
#include "zelwincommon/gdi.h"
#include "zelwincommon/progress.h"

// The vector file's header (316 bytes; the first unit starts at byte 320).
struct _orvane_VECHEAD_ {
    int32_t value1;
    char text[10];
    int32_t value2;
    float width;   // of the covered area / 10, in vector units
    float height;  // of the covered area / 10
    int32_t units;
    int32_t value3;
    int16_t value4;
    double points4[4][2];
    double points8[8][2];
    int32_t pairs[8][2];
    int32_t values6[6];
};

inline constexpr int ZEL_VAS_LINE = 1;  // entity types
inline constexpr int ZEL_VAS_TEXT = 4;

// One entity (44 bytes in the file).
struct _orvane_VECTOR_II_UNIT_ {
    int16_t layer;
    int16_t type;           // 1 line figure, 4 alphanumeric text; others are not drawn
    int32_t data_position;  // in the data file, in units of 8 bytes
    uint16_t point_count;
    int16_t box[2][2];  // two corners (x, y) in vector units
    uint16_t text_length;
    int32_t value1;
    int32_t attribute;
    int32_t values2_4[3];
    int16_t values5_6[2];
};

struct _orvane_VECTOR_II_POINT_ {
    float x;
    float y;
};

// An entity's data. A text entity's point 0 is the character size, points 2 and 3 lie on the
// baseline, points 4 and on make a leader (more than 5 points).
struct _orvane_VECTOR_II_DATA_ {
    int32_t attribute;
    int32_t point_count;
    int32_t text_length;
    _orvane_VECTOR_II_POINT_* points;
    char* text;  // text_length bytes of Shift-JIS and a terminating zero
};

struct ZelChibanRecord {
    int32_t values[4];
};

struct _orvane_VECTOR_II_CHIBAN_SET_ {
    int32_t count;
    ZelChibanRecord* records;
};

inline constexpr int ZEL_VAS_FIRST_UNIT = 320;
inline constexpr int ZEL_VAS_UNIT_BYTES = 44;

// ---- files ----

ZELWINCOMMON_API int zel_read_vr_head(FILE* stream, _orvane_VECHEAD_* head);
// The unit at the stream's position.
ZELWINCOMMON_API int zel_read_vr_unit(FILE* stream, _orvane_VECTOR_II_UNIT_* unit);
// Unit n (from 0), at byte 320 + 44 n.
ZELWINCOMMON_API int zel_read_nth_vr_unit(FILE* stream, int n, _orvane_VECTOR_II_UNIT_* unit);
// The unit's points and text from the data file into new arrays: 1; 40 (nothing allocated) when
// they lie outside the file or cannot be read; 51.
ZELWINCOMMON_API int zel_read_alloc_data_for_unit(FILE* data_stream, const _orvane_VECTOR_II_UNIT_* unit,
                                                  _orvane_VECTOR_II_DATA_* data);
ZELWINCOMMON_API void zel_release_vas_data(_orvane_VECTOR_II_DATA_* data);
// A text of the files (Shift-JIS, half-width katakana too) as UTF-8; bytes that are no
// Shift-JIS become U+FFFD.
ZELWINCOMMON_API std::string zel_vas_text_utf8(const char* bytes, int length);
// UTF-8 text in the files' encoding: true, or false when a character has no Shift-JIS form or
// the text is no UTF-8.
ZELWINCOMMON_API bool zel_vas_text_from_utf8(const std::string& utf8, std::string* bytes);

// ---- positions: an affine matrix of rows 0 and 1, columns 0 ... 2 ----

ZELWINCOMMON_API int zel_vas_mode_offset(int mode);
ZELWINCOMMON_API Cp_dbl2 zel_vas_to_img_dblloc(const _orvane_VECTOR_II_POINT_* point, double** affine);
ZELWINCOMMON_API Cp_dbl2 zel_coo_to_img_dblloc(const Cp_dbl2* point, double** affine);
// Truncated toward zero; the input's id is carried where it has one.
ZELWINCOMMON_API Cp_int2 zel_vas_to_img_loc(const _orvane_VECTOR_II_POINT_* point, double** affine);
ZELWINCOMMON_API Cp_int2 zel_coo_to_img_loc(const Cp_dbl2* point, double** affine);
ZELWINCOMMON_API Cp_int2 zel_loc_to_img_loc(const Cp_int2* point, double** affine);
// A size through the transform's scales: (|column 0| x size.x, |column 1| x size.y).
ZELWINCOMMON_API Cp_dbl2 zel_vas_to_img_size(const Cp_dbl2* size, double** affine);

// ---- layers ----

// Parameters 10, 10 and 2, visible, "UNKNOWN", solid, width 1, black, factors 1.7 and 1.5; the
// number is left as it is.
ZELWINCOMMON_API void zel_vas_set_default_layer(_orvane_vector_II_layer_symbol_* layer);
// The layer's pen (style, width 0 ... 20, colour 0 ... 255 a channel): 1; 2 (no pen) when it is
// not visible; a solid black pen of width 1 and 1 when the layer is not listed.
ZELWINCOMMON_API int zel_vas_set_layer_pen(int layer_number, const _orvane_vector_II_layer_symbols_* layers, CPen* pen);
// The layer's colour: 1; 2 when it is not visible; 0 as the colour and 1 when it is not listed.
ZELWINCOMMON_API int zel_vas_set_layer_text(int layer_number, const _orvane_vector_II_layer_symbols_* layers,
                                            uint32_t* colour);
// Adds a default layer for every layer number the vector file's units use, then sorts the list
// (a later layer of a number already listed is dropped): 1; 2 when no layer was added; 40, 42, 51.
ZELWINCOMMON_API int zel_set_vas_layer_list(const char* vector_path, _orvane_vector_II_layer_symbols_* layers);

// ---- drawing: vector positions through the affine transform to image locations, and through
// the geometry to bitmap pixels ----

// The whole file: the covered area's outline, then every unit whose box reaches into the shown
// part, with the pens of the first 100 layers of the layer file (none drawn when it cannot be
// read). 1; 2 when the affine parameters cannot be read; 40 (a unit or an entity's data cannot be
// read: what can be is drawn), 42, 51.
ZELWINCOMMON_API int pw_plot_vas_entities(const char* vector_path, const char* data_path, const char* layer_path,
                                          const char* affine_path, CDC* dc, CFont* font,
                                          Cpp_image_bm_geometry* geometry, CProgressCtrl* progress);
// Unit index of the vector file: 1 (drawn, or culled by its box without reading its data); 2 when
// its layer is not among the drawn ones (invisible layers are listed as -1; a negative layer never
// draws); 40. pens[k] is the pen of layer_numbers[k].
ZELWINCOMMON_API int pw_read_plot_vas_entity(FILE* vector, FILE* data_stream, int index, double** affine, CDC* dc,
                                             Cpp_image_bm_geometry* geometry, int layer_count, const int* layer_numbers,
                                             CPen* pens, CFont* font);
// Lines through the line figure's points, labels for texts, nothing for other types; 1.
ZELWINCOMMON_API int pw_plot_vas_entity(const _orvane_VECTOR_II_UNIT_* unit, const _orvane_VECTOR_II_DATA_* data,
                                        double** affine, CDC* dc, Cpp_image_bm_geometry* geometry, CPen* pen,
                                        CFont* font);
ZELWINCOMMON_API int pw_plot_vas_entity_zukei(const _orvane_VECTOR_II_UNIT_* unit, const _orvane_VECTOR_II_DATA_* data,
                                              double** affine, CDC* dc, Cpp_image_bm_geometry* geometry, CPen* pen);
// A label in the pen's colour: the cell of point 0 in bitmap pixels, along the baseline from point
// 2 to point 3, starting at point 2; a leader through points 4 and on when there are more than 5.
// 1; 0 when the pen or the font cannot be read; 2 (nothing drawn) for fewer than 4 points or a
// cell under one pixel.
ZELWINCOMMON_API int pw_plot_vas_entity_ank(const _orvane_VECTOR_II_UNIT_* unit, const _orvane_VECTOR_II_DATA_* data,
                                            double** affine, CDC* dc, Cpp_image_bm_geometry* geometry, CPen* pen,
                                            CFont* font);
// Kanji entities are not drawn; 1.
ZELWINCOMMON_API int pw_plot_vas_entity_knj(const _orvane_VECTOR_II_UNIT_* unit, const _orvane_VECTOR_II_DATA_* data,
                                            double** affine, CDC* dc, Cpp_image_bm_geometry* geometry, CPen* pen,
                                            CFont* font);

// ---- lot-number sets ----

// By the first value ascending, then by the second; 1.
ZELWINCOMMON_API int pp_vas_sort_chiban_set(_orvane_VECTOR_II_CHIBAN_SET_* set);
ZELWINCOMMON_API void pp_vas_release_chiban_set(_orvane_VECTOR_II_CHIBAN_SET_* set);
