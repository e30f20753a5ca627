// meta_load_file on any bytes: it reads them through without reading out of bounds or leaking.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zelcommon/matching.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/meta_polylines_fuzz." + std::to_string(::getpid());
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int rc = meta_load_file(path.c_str(), 0);
    if (rc != 0 && rc != 1) std::abort();
    return 0;
}
