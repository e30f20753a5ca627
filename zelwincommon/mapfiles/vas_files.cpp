// Vector and data files of annotations, read field by field, little-endian.
#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mapfiles/tiff_stream.h"
#include "zelsupport/byte_order.h"
#include "zelwincommon/vector_annotations.h"

namespace {

// Fields from a block of bytes read at once.
class Fields {
public:
    explicit Fields(const unsigned char* bytes) : p_(bytes) {}
    int16_t i16() { return take<int16_t>(); }
    uint16_t u16() { return take<uint16_t>(); }
    int32_t i32() { return take<int32_t>(); }
    float f32() { return take<float>(); }
    double f64() { return take<double>(); }
    void bytes(void* out, size_t n)
    {
        // A zero count skips the copy, since an empty vector's data() may be null and memcpy must
        // not get a null pointer.
        if (n) std::memcpy(out, p_, n);
        p_ += n;
    }

private:
    // Decodes at p_ and steps past the value, so calls must follow the order of the fields in the
    // file. The end of the block is not checked here: the caller must have read enough bytes
    // first.
    template <typename T>
    T take()
    {
        const T v = zelsupport::decode<T>(p_, zelsupport::ByteOrder::little);
        p_ += sizeof(T);
        return v;
    }
    const unsigned char* p_;
};

constexpr size_t kHeadBytes = 316;

}  // namespace

int zel_read_vr_head(FILE* stream, _orvane_VECHEAD_* head)
{
    unsigned char bytes[kHeadBytes];
    // The seek makes the result independent of where the stream stood, and a short read returns 40
    // before head is touched.
    if (!stream || fseeko(stream, 0, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes)
        return 40;
    Fields f(bytes);
    head->value1 = f.i32();
    f.bytes(head->text, sizeof head->text);
    head->value2 = f.i32();
    head->width = f.f32();
    head->height = f.f32();
    head->units = f.i32();
    head->value3 = f.i32();
    head->value4 = f.i16();
    // The comma operator fixes the order of the two reads: p[0] first, then p[1].
    for (auto& p : head->points4) p[0] = f.f64(), p[1] = f.f64();
    for (auto& p : head->points8) p[0] = f.f64(), p[1] = f.f64();
    for (auto& p : head->pairs) p[0] = f.i32(), p[1] = f.i32();
    for (int32_t& v : head->values6) v = f.i32();
    return 1;
}

int zel_read_vr_unit(FILE* stream, _orvane_VECTOR_II_UNIT_* unit)
{
    unsigned char bytes[ZEL_VAS_UNIT_BYTES];
    if (!stream || std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes) return 40;
    Fields f(bytes);
    unit->layer = f.i16();
    unit->type = f.i16();
    unit->data_position = f.i32();
    unit->point_count = f.u16();
    for (auto& corner : unit->box) corner[0] = f.i16(), corner[1] = f.i16();
    unit->text_length = f.u16();
    unit->value1 = f.i32();
    unit->attribute = f.i32();
    for (int32_t& v : unit->values2_4) v = f.i32();
    for (int16_t& v : unit->values5_6) v = f.i16();
    return 1;
}

int zel_read_nth_vr_unit(FILE* stream, int n, _orvane_VECTOR_II_UNIT_* unit)
{
    // Worked out in 64 bits so that a large n does not overflow an int.
    const int64_t at = ZEL_VAS_FIRST_UNIT + int64_t{ZEL_VAS_UNIT_BYTES} * n;
    if (!stream || n < 0 || fseeko(stream, static_cast<off_t>(at), SEEK_SET) != 0) return 40;
    return zel_read_vr_unit(stream, unit);
}

// Returns 1, 40 when the data can't be read, or 51 when memory runs out. After 1 the caller owns
// points and text and gives them back through zel_release_vas_data.
int zel_read_alloc_data_for_unit(FILE* data_stream, const _orvane_VECTOR_II_UNIT_* unit, _orvane_VECTOR_II_DATA_* data)
{
    data->attribute = unit->attribute;
    data->point_count = unit->point_count;
    data->text_length = unit->text_length;
    // Nulled before the checks, so that a release after a failure finds no stale pointers.
    data->points = nullptr;
    data->text = nullptr;
    // What the unit asks for must be in the data file before anything is allocated for it.
    const int64_t at = int64_t{8} * unit->data_position;
    const int64_t size = internal::stream_size(data_stream);
    const int64_t need = 8 * int64_t{unit->point_count} + unit->text_length;
    // at > size is tested first so that size - at can't go negative. In a 64-byte file, position 7
    // with one point needs exactly the 8 bytes left and passes; position 9 starts at 72 and fails.
    if (unit->data_position < 0 || size < 0 || at > size || need > size - at) return 40;
    // The extra byte keeps the request above zero for a unit without points, where malloc could
    // return null and look like a failure.
    data->points = static_cast<_orvane_VECTOR_II_POINT_*>(std::malloc(8 * size_t{unit->point_count} + 1));
    // The extra byte stays zero and terminates the text.
    data->text = static_cast<char*>(std::calloc(size_t{unit->text_length} + 1, 1));
    if (!data->points || !data->text) {
        zel_release_vas_data(data);
        return 51;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(need));
    if (fseeko(data_stream, static_cast<off_t>(at), SEEK_SET) != 0 ||
        (need > 0 && std::fread(bytes.data(), 1, bytes.size(), data_stream) != bytes.size())) {
        zel_release_vas_data(data);
        data->point_count = data->text_length = 0;
        return 40;
    }
    Fields f(bytes.data());
    // A braced list is evaluated left to right, which keeps the two reads in file order.
    for (int i = 0; i < data->point_count; ++i) data->points[i] = {f.f32(), f.f32()};
    f.bytes(data->text, static_cast<size_t>(data->text_length));
    return 1;
}

void zel_release_vas_data(_orvane_VECTOR_II_DATA_* data)
{
    if (!data) return;
    std::free(data->points);
    std::free(data->text);
    // With the pointers nulled, a second release frees nothing.
    data->points = nullptr;
    data->text = nullptr;
}
