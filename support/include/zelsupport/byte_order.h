#pragma once
// Values to and from bytes in a given byte order, whatever the host's order.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zelsupport {

enum class ByteOrder { little, big };

template <typename T>
using uint_of = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;

template <typename T>
T decode(const unsigned char* bytes, ByteOrder order)
{
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    uint_of<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        size_t k = order == ByteOrder::little ? sizeof(T) - 1 - i : i;
        u = static_cast<uint_of<T>>((u << 8) | bytes[k]);
    }
    T value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

// Writers always write little-endian.
template <typename T>
void encode_little(T value, unsigned char* bytes)
{
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    uint_of<T> u;
    std::memcpy(&u, &value, sizeof u);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Either order, for formats that are written in the order they announce (TIFF).
template <typename T>
void encode(T value, unsigned char* bytes, ByteOrder order)
{
    encode_little(value, bytes);
    if (order == ByteOrder::big)
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            const unsigned char b = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = b;
        }
}

}  // namespace zelsupport
