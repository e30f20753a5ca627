/*
 * Checks headers, works out raster sizes, lends scratch memory and decodes stored samples for the
 * tiled image code. Sizes are computed in 64 bits, and the size functions do not validate the
 * header themselves.
 */
#include "tiledimage/tiled_internal.h"

#include <cstring>
#include <new>

#include "zelcommon/language.h"

namespace internal::ppt {

int check_head(const PPT_IMAGE_Head& h)
{
    // The version goes first because the block width that later checks divide by depends on it.
    if (!is_known_version(h.version)) return ZEL_MALFORMED;
    if (h.nbands != 1 && h.nbands != 3) return ZEL_MALFORMED;
    if (h.nbits != 8 && h.nbits != 16) return ZEL_MALFORMED;
    if (h.nbits == 16 && (is_1994(h.version) || is_index(h.version))) return ZEL_MALFORMED;
    const int64_t size = ppt_block_width(h.version);
    // With 320-pixel blocks, an original side of 700 may be stored as 700 up to 960.
    auto side_ok = [size](int64_t original, int64_t stored) {
        return original >= 1 && original <= stored && stored <= PPT_MAX_SIDE &&
               stored <= ceil_div(original, size) * size;
    };
    if (!side_ok(h.original_ncols, h.ncols) || !side_ok(h.original_nrows, h.nrows)) return ZEL_MALFORMED;
    if (ceil_div(h.original_ncols, size) * ceil_div(h.original_nrows, size) > PPT_MAX_BLOCKS) return ZEL_MALFORMED;
    if (h.color_table == PPT_COLOR_TABLE && (!h.red || !h.green || !h.blue)) return ZEL_MALFORMED;
    return ZEL_OK;
}

int64_t stored_block_bytes(const PPT_IMAGE_Head& h)
{
    if (is_1994(h.version)) return int64_t{h.nbands} * PPT_TILE_SIZE_1994 * PPT_TILE_SIZE_1994;
    return int64_t{sample_bytes_of(h)} * h.nbands * PPT_BLOCK_SIZE_1995 * PPT_BLOCK_SIZE_1995;
}

int64_t stored_blocks_bytes(const PPT_IMAGE_Head& h)
{
    const int64_t size = ppt_block_width(h.version);
    if (size <= 0) return 0;
    // Counts whole blocks from the original size: 700 x 330 gives 3 x 2 blocks.
    return ceil_div(h.original_ncols, size) * ceil_div(h.original_nrows, size) * stored_block_bytes(h);
}

unsigned char* scratch(size_t bytes, int slot)
{
    thread_local std::vector<unsigned char> spaces[2];
    std::vector<unsigned char>& space = spaces[slot];
    // Space grows but never shrinks. Growing may move the buffer, so earlier pointers to the slot
    // become invalid. Only slots 0 and 1 exist.
    if (space.size() < bytes) {
        try {
            space.resize(bytes);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return space.data();
}

void upper_bytes(const unsigned char* stored, size_t n, bool big, unsigned char* out)
{
    // The upper byte comes first in big order and second in little order, so 0x1234 gives 0x12
    // from either.
    const unsigned char* p = stored + (big ? 0 : 1);
    for (size_t i = 0; i < n; ++i) out[i] = p[2 * i];
}

void whole_samples(const unsigned char* stored, size_t n, int sample_bytes, bool big, uint16_t* out)
{
    if (sample_bytes == 1) {
        for (size_t i = 0; i < n; ++i) out[i] = stored[i];
        return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = load_sample(stored + 2 * i, big);
}

}  // namespace internal::ppt
