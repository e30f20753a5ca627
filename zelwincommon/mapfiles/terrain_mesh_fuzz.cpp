// libFuzzer target: any bytes as a terrain mesh file (the header, the records, the edges from a
// neighbour, the coordinates and the caches written and read again), and as a cache of one.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zelwincommon/terrain_mesh.h"

namespace {

std::string g_folder;

// The folder and what the runs left in it go at exit.
void remove_folder()
{
    if (DIR* d = opendir(g_folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') unlink((g_folder + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(g_folder.c_str());
}

// A private folder for the files and the caches.
const std::string& folder()
{
    static const std::string dir = [] {
        char name[] = "/tmp/zel_mesh_fuzz_XXXXXX";
        const char* made = mkdtemp(name);
        if (!made) std::abort();
        g_folder = made;
        std::atexit(remove_folder);
        setenv("TMPDIR", made, 1);
        setenv("ZEL_SETTINGS_FILE", (std::string(made) + "/settings.txt").c_str(), 1);
        return std::string(made);
    }();
    return dir;
}

void put(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = folder();
    const std::string xem = dir + "/533945.MEM", east = dir + "/533946.MEM";
    unlink((dir + "/XemStat.csv").c_str());  // the range table would only grow
    // The first byte chooses: a mesh and its east neighbour, or a cache header.
    if (size > 0 && data[0] == 'C') {
        const std::string cache = dir + "/cache.tz2";
        put(cache, data + 1, size - 1);
        CDT_TerrainHead h;
        h.LoadHeaderPtoFile(cache.c_str());
        h.LoadPtzFile(cache.c_str());
        h.ReleaseXyz();
        return 0;
    }
    put(xem, data, size);
    put(east, data, size);
    CDT_TerrainHead mesh;
    if (mesh.AllocReadXyz(xem.c_str(), ZEL_MESH_PLANE, 9) == 1) {
        mesh.AllocSetTri(7);
        mesh.RangeXyz();
        mesh.ReleaseTri();
        // Again, from the caches.
        mesh.ReleaseXyz();
        mesh.AllocReadXyz(xem.c_str(), ZEL_MESH_PLANE, 9);
    }
    mesh.ReleaseXyz();
    CDT_TerrainHead range;
    range.RangeZ(xem.c_str());
    return 0;
}
