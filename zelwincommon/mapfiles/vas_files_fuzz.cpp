// libFuzzer target: any bytes as a vector file and a data file (the first two bytes tell where the
// data file starts): the header, every unit, its data and its text.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "zelwincommon/vector_annotations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
    std::vector<unsigned char> vec(data + 2, data + 2 + split), dat(data + 2 + split, data + size);
    vec.push_back(0), dat.push_back(0);  // fmemopen wants a buffer of at least a byte
    FILE* v = fmemopen(vec.data(), vec.size() - 1 ? vec.size() - 1 : 1, "rb");
    FILE* d = fmemopen(dat.data(), dat.size() - 1 ? dat.size() - 1 : 1, "rb");
    _orvane_VECHEAD_ head;
    if (v && d && zel_read_vr_head(v, &head) == 1) {
        for (int n = 0; n < head.units && n < 4096; ++n) {
            _orvane_VECTOR_II_UNIT_ unit;
            if (zel_read_nth_vr_unit(v, n, &unit) != 1) break;
            _orvane_VECTOR_II_DATA_ units_data;
            if (zel_read_alloc_data_for_unit(d, &unit, &units_data) == 1) {
                zel_vas_text_utf8(units_data.text, units_data.text_length);
                zel_release_vas_data(&units_data);
            }
        }
    }
    if (v) std::fclose(v);
    if (d) std::fclose(d);
    return 0;
}
