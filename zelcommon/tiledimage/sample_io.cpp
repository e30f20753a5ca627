/*
 * Moves runs of samples between a file and caller buffers, converting width and byte order on the
 * way. When the stored form suits the buffer, bytes go directly; otherwise they pass through
 * scratch slot 0, so a pointer a caller still holds from that slot is overwritten. Reads leave the
 * whole output defined, even on failure.
 */
#include "tiledimage/sample_io.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "tiledimage/positioned_io.h"
#include "tiledimage/tiled_internal.h"

namespace internal::ppt {

namespace {

constexpr bool kHostLittle = std::endian::native == std::endian::little;

bool big_order(const Cp_blk_access& a) { return a.byte_order == 17; }

// The samples a read of got bytes delivered whole.
size_t whole(int64_t got, int sample_bytes) { return got <= 0 ? 0 : static_cast<size_t>(got) / sample_bytes; }

// Works whichever order the host has, since it just exchanges the two halves: 0x1234 becomes
// 0x3412.
void swap_in_place(uint16_t* v, size_t n)
{
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(v[i] << 8 | v[i] >> 8);
}

}  // namespace

bool read_samples(FILE* stream, const Cp_blk_access& a, int64_t offset, size_t n, unsigned char* out,
                  unsigned char fill, bool* no_memory)
{
    size_t done;
    if (a.sample_bytes == 1) {
        done = whole(read_at(stream, out, n, offset), 1);
    } else {
        unsigned char* stored = scratch(2 * n);
        if (!stored) {
            // The flag is set but never cleared here, so the caller must start it at false.
            if (no_memory) *no_memory = true;
            std::fill(out, out + n, fill);
            return false;
        }
        done = whole(read_at(stream, stored, 2 * n, offset), 2);
        upper_bytes(stored, done, big_order(a), out);
    }
    // A sample that came by half counts as missing: 7 bytes of 16-bit data make 3 samples, and the
    // fill starts at the fourth.
    if (done < n) std::fill(out + done, out + n, fill);
    return done == n;
}

bool read_samples(FILE* stream, const Cp_blk_access& a, int64_t offset, size_t n, uint16_t* out, uint16_t fill,
                  bool* no_memory)
{
    size_t done;
    if (a.sample_bytes == 2) {
        // Straight into the caller's buffer; only a foreign byte order costs a pass.
        done = whole(read_at(stream, out, 2 * n, offset), 2);
        // True when file and host differ: big file on a little host, or little file on a big host.
        if (big_order(a) == kHostLittle) swap_in_place(out, done);
    } else {
        unsigned char* stored = scratch(n);
        if (!stored) {
            if (no_memory) *no_memory = true;
            std::fill(out, out + n, fill);
            return false;
        }
        done = whole(read_at(stream, stored, n, offset), 1);
        for (size_t i = 0; i < done; ++i) out[i] = stored[i];
    }
    if (done < n) std::fill(out + done, out + n, fill);
    return done == n;
}

bool write_samples(FILE* stream, const Cp_blk_access& a, int64_t offset, size_t n, const unsigned char* in)
{
    return a.sample_bytes == 1 && write_at(stream, in, n, offset);
}

bool write_samples(FILE* stream, const Cp_blk_access& a, int64_t offset, size_t n, const uint16_t* in)
{
    if (a.sample_bytes != 2) return false;
    if (big_order(a) != kHostLittle) return write_at(stream, in, 2 * n, offset);
    // The input is const, so swapping is done in a copy.
    unsigned char* stored = scratch(2 * n);
    if (!stored) return false;
    for (size_t i = 0; i < n; ++i) store_sample(in[i], stored + 2 * i, big_order(a));
    return write_at(stream, stored, 2 * n, offset);
}

}  // namespace internal::ppt
