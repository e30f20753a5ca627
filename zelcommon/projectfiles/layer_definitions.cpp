// Layer definition files: id 2078, the layer count (28001), then (28002) one record per layer.
#include "zelcommon/layer_definitions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/tagged_file.h"

namespace {

using Layer = _orvane_vector_II_layer_symbol_;
using Layers = _orvane_vector_II_layer_symbols_;

// Both the reader and the writer pass this format; a file with another id, such as 2077, reads as
// 44.
constexpr internal::TaggedFormat kFormat{ZEL_FILEID_LAYER_DEFINITIONS};
constexpr int32_t kCountTag = 28001, kLayersTag = 28002;

// The 4-byte fields, by tag from 28101 on (28104, the name, and the factors excepted).
int32_t* int_field(Layer& l, int32_t tag)
{
    // One table serves reading and writing, so a field added here is stored and read under the
    // same number.
    switch (tag) {
        case 28101:
            return &l.layer;
        case 28102:
            return &l.parameter1;
        case 28103:
            return &l.visible;
        case 28105:
            return &l.line_type;
        case 28106:
            return &l.line_width;
        case 28107:
            return &l.red;
        case 28108:
            return &l.green;
        case 28109:
            return &l.blue;
        case 28110:
            return &l.parameter2;
        case 28111:
            return &l.parameter3;
        case 28112:
            return &l.second_colour[0];
        case 28113:
            return &l.second_colour[1];
        case 28114:
            return &l.second_colour[2];
        // Null also stands for 28104, 28115 and 28116, so read_layer has to test those itself
        // before it calls a tag unknown.
        default:
            return nullptr;
    }
}

// Tags go out in ascending order, 28101 to 28116. Nothing is returned; a failure has to be taken
// from the status of f.
void write_layer(internal::TaggedFile& f, const Layer& l)
{
    // int_field hands out pointers to non-const fields, so it works on a copy of the const layer.
    Layer copy = l;
    for (int32_t tag : {28101, 28102, 28103}) f.record(tag, *int_field(copy, tag));
    f.write_tag(28104);
    f.write_text(copy.name);
    // Each tag from 28105 to 28114 has a case in int_field. Widening this range without adding a
    // case would dereference null.
    for (int32_t tag = 28105; tag <= 28114; ++tag) f.record(tag, *int_field(copy, tag));
    f.record(28115, copy.factor1);
    f.record(28116, copy.factor2);
    f.write_tag(internal::kEndTag);
}

// A layer record's tags up to its end tag: 1, the file's failure, or 47 for a tag of no field.
int read_layer(internal::TaggedFile& f, Layer* out)
{
    // Fields whose tags are absent stay zero, a repeated tag overwrites the earlier value, and
    // *out is assigned only once the end tag is reached.
    Layer l{};
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        if (tag == internal::kEndTag) break;
        if (int32_t* field = int_field(l, tag)) {
            f.read(*field);
        } else if (tag == 28104) {
            f.read_text(l.name);
            l.name[sizeof l.name - 1] = '\0';
        } else if (tag == 28115) {
            f.read(l.factor1);
        } else if (tag == 28116) {
            f.read(l.factor2);
        } else {
            return ZEL_UNKNOWN_TAG;
        }
        // The reads above drop their results, so this one check catches a file that ends inside
        // any field.
        if (!f.ok()) return f.status();
    }
    *out = l;
    return ZEL_OK;
}

// An unknown line type falls back to 0, not to the nearest valid one, while numbers are clamped:
// width 35 becomes 20, red -4 becomes 0. second_colour is left as read. Only whole-file reads come
// through here; pp_read_vas_layer returns the values as stored.
void keep_in_range(Layer& l)
{
    if (l.line_type < 0 || l.line_type > 5) l.line_type = 0;
    l.line_width = std::clamp(l.line_width, 0, 20);
    for (int32_t* c : {&l.red, &l.green, &l.blue}) *c = std::clamp(*c, 0, 255);
}

// The count record sizes the list and the layers record then fills exactly that many entries.
// After a failure the list may be partly filled, so callers use it only on ZEL_OK.
int read_layers(const char* path, std::vector<Layer>* out)
{
    out->clear();
    return internal::read_tagged_file(path, kFormat, [&](internal::TaggedFile& f, int32_t tag) {
        if (tag == kCountTag) {
            int32_t count = 0;
            // Each record takes at least its end tag.
            if (!f.read_count(count, 4, ZEL_LAYERS_PER_FILE_LIMIT)) return true;
            try {
                out->assign(static_cast<size_t>(count), Layer{});
            } catch (const std::bad_alloc&) {
                f.fail(ZEL_NO_MEMORY);
            }
            return true;
        }
        if (tag != kLayersTag) return false;
        for (Layer& l : *out) {
            const int rc = read_layer(f, &l);
            // False reports an unknown tag to the outer reader, so one inside a layer gives 47
            // just as one between records does.
            if (rc == ZEL_UNKNOWN_TAG) return false;
            // Here the failure is already held by f, so the tag counts as handled and the file's
            // own status is what comes back.
            if (rc != ZEL_OK) return true;
            keep_in_range(l);
        }
        return true;
    });
}

// With a count of 0 the pointer is not dereferenced, so the data() of an empty vector will do.
int write_layers(const char* path, const Layer* layers, int32_t count)
{
    return internal::write_tagged_file(path, kFormat, [&](internal::TaggedFile& f) {
        f.record(kCountTag, count);
        f.write_tag(kLayersTag);
        for (int32_t i = 0; i < count; ++i) write_layer(f, layers[i]);
    });
}

bool file_missing(const char* path)
{
    struct stat st;
    // Only ENOENT counts as missing. Any other stat failure, or a null path, goes on to
    // read_layers and gives its error, so that an edit does not replace an unreadable file with a
    // fresh list.
    return path && stat(path, &st) != 0 && errno == ENOENT;
}

// The file's layers; a missing file is an empty list.
int read_or_empty(const char* path, std::vector<Layer>* out)
{
    out->clear();
    return file_missing(path) ? ZEL_OK : read_layers(path, out);
}

}  // namespace

int pp_write_vas_layer(FILE* stream, const Layer* layer)
{
    internal::TaggedFile f(stream, internal::ByteOrder::little, internal::TaggedFile::Ownership::borrowed,
                           internal::TaggedFile::OnFailure::close);
    write_layer(f, *layer);
    return f.status();
}

// On 1 the stream stays open for the caller; on any other result it has been closed. *layer
// changes only on 1.
int pp_read_vas_layer(FILE* stream, int order, Layer* layer)
{
    internal::ByteOrder byte_order;
    if (!internal::TaggedFile::order_from_code(order, &byte_order)) {
        // No TaggedFile exists yet to close the stream on failure, so it is closed by hand.
        std::fclose(stream);
        return ZEL_READ_FAILED;
    }
    internal::TaggedFile f(stream, byte_order, internal::TaggedFile::Ownership::borrowed,
                           internal::TaggedFile::OnFailure::close);
    const int rc = read_layer(f, layer);
    // read_layer returns this code without marking f as failed; marking it here is what makes the
    // stream close.
    if (rc == ZEL_UNKNOWN_TAG) f.fail(ZEL_UNKNOWN_TAG);
    return rc;
}

int pp_write_vas_layers(const char* path, const Layers* list)
{
    // An empty list may have a null array; a positive count may not.
    if (!list || list->count < 0 || (list->count > 0 && !list->layers)) return ZEL_WRITE_FAILED;
    return write_layers(path, list->layers, list->count);
}

// A failed read leaves *list untouched. A successful one overwrites the pointer without freeing
// it, so release an earlier array first.
int pp_read_alloc_vas_layers(const char* path, Layers* list)
{
    std::vector<Layer> layers;
    const int rc = read_layers(path, &layers);
    if (rc != ZEL_OK) return rc;
    list->count = 0;
    list->layers = nullptr;
    if (layers.empty()) return ZEL_OK;
    // Allocated with malloc because zel_release_vas_layers gives it back with free.
    list->layers = static_cast<Layer*>(std::malloc(sizeof(Layer) * layers.size()));
    if (!list->layers) return ZEL_NO_MEMORY;
    std::memcpy(list->layers, layers.data(), sizeof(Layer) * layers.size());
    list->count = static_cast<int32_t>(layers.size());
    return ZEL_OK;
}

// The first layer with the number wins. 0 means the file was read but has no such layer, and
// *layer is then unchanged.
int pp_read_vas_layer_definition(const char* path, int layer_number, Layer* layer)
{
    std::vector<Layer> layers;
    const int rc = read_layers(path, &layers);
    if (rc != ZEL_OK) return rc;
    for (const Layer& l : layers)
        if (l.layer == layer_number) {
            *layer = l;
            return ZEL_OK;
        }
    return 0;
}

int pp_add_vas_layer_definition(const char* path, const Layer* layer)
{
    // Refused before the file is opened, so its bytes stay as they were.
    if (layer->layer <= 0) return 2;
    std::vector<Layer> layers;
    int rc = read_or_empty(path, &layers);
    if (rc != ZEL_OK) return rc;
    // A match is replaced where it stands: adding 5 to 5, 2, 1 keeps that order. A new number goes
    // to the end.
    auto same = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.layer == layer->layer; });
    try {
        if (same != layers.end())
            *same = *layer;
        else
            layers.push_back(*layer);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    // The other layers were clamped when read, so the rewrite stores their clamped values; the
    // given layer is written as it is.
    return write_layers(path, layers.data(), static_cast<int32_t>(layers.size()));
}

int pp_remove_vas_layer_definition(const char* path, const Layer* layer)
{
    std::vector<Layer> layers;
    int rc = read_or_empty(path, &layers);
    if (rc != ZEL_OK) return rc;
    const size_t before = layers.size();
    // Only the number is compared, and every layer that has it goes.
    std::erase_if(layers, [&](const Layer& l) { return l.layer == layer->layer; });
    // No match means no write, so removing from a missing file does not create one.
    if (layers.size() == before) return ZEL_OK;
    return write_layers(path, layers.data(), static_cast<int32_t>(layers.size()));
}

int pp_sort_layer_definition(const char* path)
{
    std::vector<Layer> layers;
    // Every read failure becomes 2 here, a missing file included, unlike adding and removing.
    if (read_layers(path, &layers) != ZEL_OK) return 2;
    std::vector<Layer> kept;
    // The first of each number is kept before sorting: 5a, 2, 5b, 1 becomes 5a, 2, 1 and then 1,
    // 2, 5a.
    for (const Layer& l : layers)
        if (std::none_of(kept.begin(), kept.end(), [&](const Layer& k) { return k.layer == l.layer; }))
            kept.push_back(l);
    std::stable_sort(kept.begin(), kept.end(), [](const Layer& a, const Layer& b) { return a.layer < b.layer; });
    return write_layers(path, kept.data(), static_cast<int32_t>(kept.size()));
}

void zel_release_vas_layers(Layers* list)
{
    if (!list) return;
    // The reset below leaves a count of 0, so a second release frees nothing.
    if (list->count > 0) std::free(list->layers);
    list->layers = nullptr;
    list->count = 0;
}
