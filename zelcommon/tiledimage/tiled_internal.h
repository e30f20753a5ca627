#pragma once
// Internal helpers of the tiled image functions: generations, header checks, samples, scratch space.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zelcommon/tiled_image.h"

namespace internal::ppt {

inline bool is_known_version(int v) { return v >= PPT_INDEX_1994 && v <= PPT_IMAGE_1995; }
inline bool is_1994(int v) { return v == PPT_INDEX_1994 || v == PPT_IMAGE_1994; }
inline bool is_1995(int v) { return v == PPT_INDEX_1995 || v == PPT_IMAGE_1995; }
inline bool is_index(int v) { return v == PPT_INDEX_1994 || v == PPT_INDEX_1995; }

inline int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

// 1 when the header describes an image that can exist, else 48: 1 <= original <= stored <= whole
// blocks of the original; 1 or 3 bands; 8 or 16 bits (8 in the 1994 generation and in index files);
// at most PPT_MAX_SIDE pixels a side and PPT_MAX_BLOCKS blocks; a colour flag with its table.
int check_head(const PPT_IMAGE_Head& head);

// Bytes of one sample in a file of this header.
inline int sample_bytes_of(const PPT_IMAGE_Head& head) { return head.nbits == 16 ? 2 : 1; }

// Bytes of one stored block, and of the whole raster of blocks (the image file without its header).
int64_t stored_block_bytes(const PPT_IMAGE_Head& head);
int64_t stored_blocks_bytes(const PPT_IMAGE_Head& head);

// A byte buffer of this thread's own that grows as needed (null when memory runs out). Its contents
// last until the next call for the same slot on the same thread; nested users take other slots.
unsigned char* scratch(size_t bytes, int slot = 0);

// 16-bit samples from and to the file's bytes.
inline uint16_t load_sample(const unsigned char* p, bool big)
{
    return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
inline void store_sample(uint16_t v, unsigned char* p, bool big)
{
    p[big ? 0 : 1] = static_cast<unsigned char>(v >> 8);
    p[big ? 1 : 0] = static_cast<unsigned char>(v);
}
// The upper byte of each of n stored 16-bit samples.
void upper_bytes(const unsigned char* stored, size_t n, bool big, unsigned char* out);
// n stored samples of sample_bytes each as 16-bit values.
void whole_samples(const unsigned char* stored, size_t n, int sample_bytes, bool big, uint16_t* out);

// The fill value of a caller buffer: 128, or 0x8000 for a 16-bit buffer of a 16-bit image.
inline uint16_t fill_value16(const Cp_blk_access& a) { return a.nbits == 16 ? 0x8000 : PPT_FILL; }

}  // namespace internal::ppt
