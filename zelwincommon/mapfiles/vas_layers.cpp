// Layer styles for drawing annotations: the default layer, pens and text colours, and a layer
// list completed from the layer numbers a vector file uses.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zelcommon/files.h"
#include "zelwincommon/vector_annotations.h"

namespace {

using Layer = _orvane_vector_II_layer_symbol_;
using Layers = _orvane_vector_II_layer_symbols_;

// Returns the first layer with this number, or null when there is none or no list was given. The
// pointer goes into the array, so append may leave it dangling.
const Layer* find_layer(int number, const Layers* layers)
{
    for (int i = 0; layers && i < layers->count; ++i)
        if (layers->layers[i].layer == number) return &layers->layers[i];
    return nullptr;
}

uint32_t colour_of(const Layer& l)
{
    // Values outside a byte are clamped so they can't spill into a neighbouring channel: 300
    // becomes 255 and -5 becomes 0.
    return RGB(std::clamp(l.red, 0, 255), std::clamp(l.green, 0, 255), std::clamp(l.blue, 0, 255));
}

bool append(Layers* layers, const Layer& layer)
{
    // With a count of 0 the old pointer is ignored and realloc acts as malloc.
    auto* grown = static_cast<Layer*>(std::realloc(layers->count > 0 ? layers->layers : nullptr,
                                                   sizeof(Layer) * (static_cast<size_t>(layers->count) + 1)));
    // A failed realloc leaves the old block in place, so the list is still whole.
    if (!grown) return false;
    grown[layers->count] = layer;
    layers->layers = grown;
    ++layers->count;
    return true;
}

}  // namespace

void zel_vas_set_default_layer(Layer* layer)
{
    // The number is the one field kept; it is saved because the whole struct is reset next.
    const int32_t number = layer->layer;
    *layer = Layer{};
    layer->layer = number;
    layer->parameter1 = 10;
    layer->visible = 1;
    std::strcpy(layer->name, "UNKNOWN");
    layer->line_width = 1;
    layer->parameter2 = 10;
    layer->parameter3 = 2;
    layer->factor1 = 1.7;
    layer->factor2 = 1.5;
}

int zel_vas_set_layer_pen(int layer_number, const Layers* layers, CPen* pen)
{
    const Layer* l = find_layer(layer_number, layers);
    if (!l) {
        // An unknown layer is still drawn, with a thin black pen.
        pen->CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        return 1;
    }
    // 2 tells the caller that the layer is hidden; the pen is left as it was.
    if (!l->visible) return 2;
    // Line types outside 0 to 5 are drawn solid.
    const int style = l->line_type >= 0 && l->line_type <= 5 ? l->line_type : PS_SOLID;
    pen->CreatePen(style, std::clamp(l->line_width, 0, 20), colour_of(*l));
    return 1;
}

int zel_vas_set_layer_text(int layer_number, const Layers* layers, uint32_t* colour)
{
    const Layer* l = find_layer(layer_number, layers);
    if (!l) {
        *colour = 0;
        return 1;
    }
    if (!l->visible) return 2;
    *colour = colour_of(*l);
    return 1;
}

// Returns 1 when layers were added and 2 when the list already had them. Failures give 42 for a
// vector file that won't open, 43 for no scratch file, 51 for no memory, or the code of the step
// that failed. The layers array may be moved or replaced, so pointers into it must not be kept
// across the call.
int zel_set_vas_layer_list(const char* vector_path, Layers* layers)
{
    FILE* stream = vector_path ? std::fopen(vector_path, "rb") : nullptr;
    if (!stream) return 42;
    _orvane_VECHEAD_ head;
    int rc = zel_read_vr_head(stream, &head);
    int added = 0;
    for (int n = 0; rc == 1 && n < head.units; ++n) {
        _orvane_VECTOR_II_UNIT_ unit;
        if ((rc = zel_read_nth_vr_unit(stream, n, &unit)) != 1) break;
        // Layers added earlier in this loop are found too, so units numbered 5, 2, 5, 1 add 5
        // once.
        if (find_layer(unit.layer, layers)) continue;
        Layer fresh{};
        fresh.layer = unit.layer;
        zel_vas_set_default_layer(&fresh);
        if (!append(layers, fresh)) rc = 51;
        ++added;
    }
    std::fclose(stream);
    // Layers appended before the failure stay in the list.
    if (rc != 1) return rc;
    // Sorted and cleaned by way of a layer file of our own, removed afterwards.
    char scratch[ZEL_PATH_SIZE];
    if (CreateTemporaryFile(2078, getpid(), scratch) != 1) return 43;
    rc = pp_write_vas_layers(scratch, layers);
    if (rc == 1) rc = pp_sort_layer_definition(scratch);
    if (rc == 1) {
        // The old array is freed before the sorted one is read into the same struct.
        zel_release_vas_layers(layers);
        rc = pp_read_alloc_vas_layers(scratch, layers);
    }
    // Reached whichever step failed, so the scratch file does not stay behind.
    unlink(scratch);
    if (rc != 1) return rc;
    return added ? 1 : 2;
}
