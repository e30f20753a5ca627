// Any bytes as a tiled image, shown at every zoom code it offers through the viewer's scroll path.
// Build and run with: scripts/fuzz view_path_fuzz SECONDS
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "view_path.h"

namespace {

std::string scratch_path()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp ? tmp : "/tmp") + "/view_path_fuzz_" + std::to_string(getpid()) + ".pp2";
        std::atexit([] { std::remove(scratch_path().c_str()); });
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(scratch_path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    zelview::show_every_code(scratch_path(), 200, 150);
    return 0;
}
