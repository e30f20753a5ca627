#pragma once
// Internal: runs of stored samples read into and written from caller buffers of 8- or 16-bit
// samples, by position. An 8-bit buffer shows a 16-bit sample by its upper byte; a 16-bit buffer
// takes an 8-bit sample as it is. Reads are one call each; short reads leave the samples that did not
// come at the fill value.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zelcommon/tiled_image.h"

namespace internal::ppt {

// n samples (of access.sample_bytes each in the file) from offset. true when all came; false after
// a short read or when no scratch space could be had (*no_memory set, if given).
bool read_samples(FILE* stream, const Cp_blk_access& access, int64_t offset, size_t n, unsigned char* out,
                  unsigned char fill, bool* no_memory = nullptr);
bool read_samples(FILE* stream, const Cp_blk_access& access, int64_t offset, size_t n, uint16_t* out, uint16_t fill,
                  bool* no_memory = nullptr);

// n samples to offset, in the file's width and byte order. The caller has checked that the buffer's
// width is the image's. These use scratch slot 0.
bool write_samples(FILE* stream, const Cp_blk_access& access, int64_t offset, size_t n, const unsigned char* in);
bool write_samples(FILE* stream, const Cp_blk_access& access, int64_t offset, size_t n, const uint16_t* in);

// Whether a buffer of this width may be written into the image.
inline bool writable_width(const Cp_blk_access& a, int buffer_bytes) { return a.sample_bytes == buffer_bytes; }

}  // namespace internal::ppt
