// libFuzzer target: any bytes as a layer definition file, read whole, searched and sorted, and as
// a single layer record of either byte order.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zelcommon/layer_definitions.h"

namespace {

std::string g_scratch;

void remove_scratch() { unlink(g_scratch.c_str()); }

// A file of our own for the runs, removed at exit.
const std::string& scratch()
{
    if (g_scratch.empty()) {
        char name[] = "/tmp/zel_vld_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        g_scratch = name;
        std::atexit(remove_scratch);
    }
    return g_scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(scratch().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    _orvane_vector_II_layer_symbols_ layers{};
    if (pp_read_alloc_vas_layers(scratch().c_str(), &layers) == 1) zel_release_vas_layers(&layers);
    _orvane_vector_II_layer_symbol_ one{};
    pp_read_vas_layer_definition(scratch().c_str(), 3, &one);
    pp_sort_layer_definition(scratch().c_str());
    for (int order : {16, 17}) {
        FILE* s =
            fmemopen(const_cast<uint8_t*>(size ? data : reinterpret_cast<const uint8_t*>("")), size ? size : 1, "rb");
        if (s && pp_read_vas_layer(s, order, &one) == 1) std::fclose(s);  // a failed read has closed it
    }
    return 0;
}
