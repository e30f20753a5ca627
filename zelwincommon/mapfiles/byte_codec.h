#pragma once
// Internal: unsigned numbers to and from bytes in either byte order, whatever the host's order.
// TIFF files are written in the order their mark names, so both orders are written here.
#include <cstdint>

namespace internal {

inline uint64_t get_uint(const unsigned char* p, int bytes, bool big)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[big ? i : bytes - 1 - i];
    return v;
}
inline uint16_t get_u16(const unsigned char* p, bool big) { return static_cast<uint16_t>(get_uint(p, 2, big)); }
inline uint32_t get_u32(const unsigned char* p, bool big) { return static_cast<uint32_t>(get_uint(p, 4, big)); }
inline uint64_t get_u64(const unsigned char* p, bool big) { return get_uint(p, 8, big); }

inline void put_uint(unsigned char* p, uint64_t v, int bytes, bool big)
{
    for (int i = 0; i < bytes; ++i) p[big ? bytes - 1 - i : i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put_u16(unsigned char* p, uint16_t v, bool big) { put_uint(p, v, 2, big); }
inline void put_u32(unsigned char* p, uint32_t v, bool big) { put_uint(p, v, 4, big); }

}  // namespace internal
