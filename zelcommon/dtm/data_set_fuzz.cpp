// libFuzzer target: a generated data set. The input is five files, each after its 32-bit
// little-endian length: the node, triangle, derived-table, index and lattice files of one set,
// written in that order (so the tables and the index are current). The set is loaded as a TIN and
// queried, its index built from the files, and its lattice loaded as triangles.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/dtm.h"

namespace {

const std::string& set_directory()
{
    static const std::string dir = [] {
        std::string d = zelfuzz::input_path() + ".d";
        ::mkdir(d.c_str(), 0700);
        std::freopen("/dev/null", "w", stdout);  // the loaders' progress
        return d;
    }();
    return dir;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data, 1, size, f);
    return std::fclose(f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = set_directory();
    static const char* const kExtensions[] = {".nod", ".tri", ".tex", ".dtx", ".plt"};
    for (const char* ext : kExtensions) {
        uint32_t n = 0;
        if (size >= 4) std::memcpy(&n, data, 4), data += 4, size -= 4;
        if (n > size) n = static_cast<uint32_t>(size);
        if (!write_file(dir + "/set" + ext, data, n)) return 0;
        data += n, size -= n;
    }
    Cp_tri_list l;
    if (ReadAllocDtmData("set", "", dir.c_str(), &l) == 1) {
        for (double x = l.min_corner.x, k = 0; k < 8; ++k, x += (l.max_corner.x - l.min_corner.x) / 7) {
            Cp_dbl3 p(x, (l.min_corner.y + l.max_corner.y) / 2, 0);
            l.including_tri(&p);
        }
        for (int t = 0; t < l.triangle_count; ++t)
            for (int k = 0; k < 3; ++k) {
                const int n = l.triangle_neighbours[k][t];
                if (n >= 0 && l.triangles[n].node1 < -1) return 1;
            }
    }
    l.release();
    dtm_create_index_from_tin_file("set", "", dir.c_str());
    ReadAllocDtmDataToLattice("set", "", dir.c_str(), &l);
    return 0;
}
