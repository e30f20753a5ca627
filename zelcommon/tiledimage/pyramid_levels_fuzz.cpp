// libFuzzer target: any bytes at the pyramid's level paths beside a small image. The bytes are cut into
// three files by their first two bytes (an empty piece leaves that level missing). When the pyramid is
// refused, every file there is left byte for byte; when it is set, its levels' headers are the image's
// levels.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zelcommon/tiled_image.h"

namespace {

std::string g_dir;

std::string path_of(const char* name) { return g_dir + "/" + name; }

void save(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::vector<uint8_t> load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// A 700 x 330 image of one band (3 x 2 blocks), made once.
void make_image()
{
    char tmpl[] = "/tmp/pyramid_fuzz.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_dir = tmpl;
    Cp_ppt_head h;
    h.version = PPT_IMAGE_1995;
    h.original_ncols = 700;
    h.original_nrows = 330;
    h.ncols = 960;
    h.nrows = 640;
    h.nbands = 1;
    h.nbits = 8;
    h.ulmap_x = 100;
    h.ulmap_y = 200;
    h.dim_x = h.dim_y = 1;
    FILE* f = std::fopen(path_of("a.pp2").c_str(), "wb");
    if (!f || h.write(f) != 1) std::abort();
    std::vector<unsigned char> blocks(size_t{960} * 640, 77);
    std::fwrite(blocks.data(), 1, blocks.size(), f);
    std::fclose(f);
    h.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_dir.empty()) make_image();
    const char* names[3] = {"a.pps", "a.ppt", "a.ppu"};
    size_t cut[4] = {2, 2, 2, size};
    if (size >= 2) {
        cut[1] = std::min(size, 2 + size_t{data[0]} * 16);
        cut[2] = std::min(size, cut[1] + size_t{data[1]} * 16);
    } else {
        cut[0] = cut[1] = cut[2] = cut[3] = size;
    }
    std::vector<uint8_t> before[3];
    for (int l = 0; l < 3; ++l) {
        const size_t n = cut[l + 1] - cut[l];
        if (n == 0) {
            std::remove(path_of(names[l]).c_str());
            continue;
        }
        save(path_of(names[l]), data + cut[l], n);
        before[l].assign(data + cut[l], data + cut[l] + n);
    }
    C_img_pyramid p;
    const int rc = p.set_compressed(path_of("a.pp2").c_str(), nullptr, 0);
    // Refused: nothing at the level paths was touched.
    for (int l = 0; l < 3 && rc != 1; ++l)
        if (!before[l].empty() && load(path_of(names[l])) != before[l]) std::abort();
    if (rc == 1)
        for (int l = 1; l <= 3; ++l)
            if (p.level_heads[l].original_ncols != 700 >> l || p.level_heads[l].original_nrows != 330 >> l ||
                p.level_heads[l].dim_x != float(1 << l))
                std::abort();
    p.release();
    return 0;
}
