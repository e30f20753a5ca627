#include "tiledimage/rgb_planes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace internal::ppt {

namespace {

template <typename T>
void split_scalar(const T* in, T* b0, T* b1, T* b2, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        b0[i] = in[3 * i];
        b1[i] = in[3 * i + 1];
        b2[i] = in[3 * i + 2];
    }
}

#if defined(__x86_64__)
// 16 pixels (48 bytes) a step: each plane gathers its bytes from the three loads with one byte
// shuffle each (pshufb puts 0 where the index has its top bit set).
__attribute__((target("ssse3"))) void split_ssse3(const unsigned char* in, unsigned char* b0, unsigned char* b1,
                                                  unsigned char* b2, size_t n)
{
    const __m128i r_a = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i r_b = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i r_c = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i g_a = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i g_b = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i g_c = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i b_a = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b_b = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i b_c = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i + 32));
        const __m128i r =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, r_a), _mm_shuffle_epi8(b, r_b)), _mm_shuffle_epi8(c, r_c));
        const __m128i g =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, g_a), _mm_shuffle_epi8(b, g_b)), _mm_shuffle_epi8(c, g_c));
        const __m128i bl =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, b_a), _mm_shuffle_epi8(b, b_b)), _mm_shuffle_epi8(c, b_c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b0 + i), r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b1 + i), g);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b2 + i), bl);
    }
    split_scalar(in + 3 * i, b0 + i, b1 + i, b2 + i, n - i);
}
#endif

}  // namespace

void split_rgb(const unsigned char* in, unsigned char* b0, unsigned char* b1, unsigned char* b2, size_t n)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return split_ssse3(in, b0, b1, b2, n);
#endif
    split_scalar(in, b0, b1, b2, n);
}

void split_rgb(const uint16_t* in, uint16_t* b0, uint16_t* b1, uint16_t* b2, size_t n)
{
    split_scalar(in, b0, b1, b2, n);
}

}  // namespace internal::ppt
