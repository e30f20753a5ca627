// libFuzzer target: any bytes as a TIFF file: the header, the whole image, windows and a tile.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "zelwincommon/tiff.h"

namespace {

// Images larger than this are read only as far as their header: their pixels would only measure
// memory, not the code.
constexpr uint64_t kLargestImage = uint64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    FILE* f = fmemopen(bytes.data(), bytes.size() ? bytes.size() : 1, "rb");
    if (!f) return 0;
    CDT_TifHead head;
    if (head.read(f) == 1 && uint64_t{head.width} * head.height * (head.samples_per_pixel + 1) <= kLargestImage) {
        CDT_Matrix<unsigned char> image;
        if (image.Alloc(head.height, head.width)) head.LoadInputBuff(f, image, nullptr);
        image.Release();
        // A window holds samples of up to two bytes for each pixel.
        std::vector<unsigned char> window(16 * 16 * 2 * size_t{head.samples_per_pixel ? head.samples_per_pixel : 1u});
        head.read_block(f, window.data(), -3, head.width / 2, 16, 16);
        head.tile_read_block(f, window.data(), head.height - 5, -2, 16, 16);
        if (!head.strip_flag && uint64_t{head.tile_width} * head.tile_length <= kLargestImage) {
            std::vector<unsigned char> tile(size_t{head.tile_width} * head.tile_length);
            std::vector<unsigned char*> rows(head.tile_length);
            for (uint32_t r = 0; r < head.tile_length; ++r) rows[r] = tile.data() + size_t{r} * head.tile_width;
            head.read_tile2(f, rows.data(), head.tiles_down - 1, 0);
        }
        CDT_TifHead copy(head);
        copy.copy_map_image(&head, 3, 2);
    }
    std::fclose(f);
    return 0;
}
