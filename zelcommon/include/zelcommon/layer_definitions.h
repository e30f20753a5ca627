#pragma once
// Layer definition files of vector annotations: a tagged binary file (id 2078) of drawing styles
// per layer number. The display library draws with them.
#include <cstdint>
#include <cstdio>

#include "zelcommon/export.h"

// One layer's style. Fields other than the number, the visibility, the name, the line type and
// width and the colour are carried unchanged.
struct _orvane_vector_II_layer_symbol_ {
    int32_t layer;             // the number entities carry
    int32_t parameter1;        // default 10
    int32_t visible;           // 0: not drawn
    char name[256];            // ends at byte 255 at the latest
    int32_t line_type;         // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 no line
    int32_t line_width;        // 0 ... 20
    int32_t red, green, blue;  // 0 ... 255 each
    int32_t parameter2;        // default 10
    int32_t parameter3;        // default 2
    int32_t second_colour[3];
    double factor1;  // default 1.7
    double factor2;  // default 1.5
    int32_t extra;   // not stored in the file (0 when read)
};

struct _orvane_vector_II_layer_symbols_ {
    int32_t count;
    _orvane_vector_II_layer_symbol_* layers;  // count entries, released by zel_release_vas_layers
};

inline constexpr int ZEL_LAYERS_PER_FILE_LIMIT = 1 << 20;

// One layer record (its tags and the end tag 9999) at the stream's position: 1, or 41 with the
// stream closed.
ZELCOMMON_API int pp_write_vas_layer(FILE* stream, const _orvane_vector_II_layer_symbol_* layer);
// Reads a layer record's tags, in any order, up to its end tag: 1; 40 on a short read (stream
// closed); 47 with the stream closed on a tag that is no layer field.
ZELCOMMON_API int pp_read_vas_layer(FILE* stream, int order, _orvane_vector_II_layer_symbol_* layer);

// The whole file, replaced only when written completely: 1; 43 cannot create; 41.
ZELCOMMON_API int pp_write_vas_layers(const char* path, const _orvane_vector_II_layer_symbols_* list);
// The whole file into a new array (the list's old array is not freed): 1; 42, 40, 44 (another file
// id), 47, 48 (a count the file cannot hold), 51. Line types outside 0 ... 5 become 0, widths are
// clamped to 0 ... 20 and colours to 0 ... 255.
ZELCOMMON_API int pp_read_alloc_vas_layers(const char* path, _orvane_vector_II_layer_symbols_* list);
// 1 and the first layer of that number in the file, 0 when there is none; reader errors as above.
ZELCOMMON_API int pp_read_vas_layer_definition(const char* path, int layer_number,
                                               _orvane_vector_II_layer_symbol_* layer);
// Replaces the first layer of the record's number, or appends it: 1; 2 for a number of 0 or
// below (the file untouched). A missing file counts as empty; an unreadable one gives its error
// and stays as it is. Writer errors as above.
ZELCOMMON_API int pp_add_vas_layer_definition(const char* path, const _orvane_vector_II_layer_symbol_* layer);
// Removes the layers of the record's number and writes the file when one was there: 1. A missing
// file counts as empty; an unreadable one gives its error.
ZELCOMMON_API int pp_remove_vas_layer_definition(const char* path, const _orvane_vector_II_layer_symbol_* layer);
// Drops later layers of a number already seen and sorts by ascending number: 1; 2 when the file
// cannot be read; writer errors.
ZELCOMMON_API int pp_sort_layer_definition(const char* path);
// Frees the array and empties the list (again and again, harmlessly).
ZELCOMMON_API void zel_release_vas_layers(_orvane_vector_II_layer_symbols_* list);
