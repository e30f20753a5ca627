// libFuzzer target: any bytes through the zel ppf decoder, its JSON form and back through the encoder.
#include <cstdint>
#include <vector>

#include "ppf_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    zelppf::Decoded d = zelppf::decode(bytes);
    zelppf::Json doc = zelppf::to_json(d);
    std::vector<unsigned char> encoded;
    int code;
    std::string why;
    // A sound file comes back as its little-endian twin, which decodes to the same records.
    if (d.error == 1 && zelppf::encode(doc, &encoded, &code, &why)) {
        zelppf::Decoded again = zelppf::decode(encoded);
        if (again.error != 1 || again.records.size() != d.records.size()) __builtin_trap();
    }
    (void)doc.dump();
    return 0;
}
