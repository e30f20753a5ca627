/*
 * Separates interleaved three-band pixels into three planes, with the widest byte shuffle the
 * processor offers. The 8-bit split_rgb picks a routine at run time, and each vector routine
 * handles whole steps and passes its remainder to the next narrower one, down to the scalar loop.
 * For 100 pixels the widest path does 64, the next 32 and the scalar loop the last 4. The 16-bit
 * form goes straight to the scalar loop. Input must hold 3 * n samples and each plane n.
 */
#include "tiledimage/rgb_planes.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace internal::ppt {

namespace {

// Finishes the tails of the vector routines and is the whole path for 16-bit samples and for other
// processors. With n at 0 it touches nothing.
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
    // Band 0 sits at bytes 0, 3, ... 45 of the 48. The first load holds six of them (0 to 15), the
    // second five (18 to 30, at its own offsets 2 to 14) and the third five (33 to 45, at 1 to
    // 13). The three masks fill separate lanes and leave zeros elsewhere, so OR joins them without
    // loss.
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
    // Testing for a full step keeps the 48-byte read within the 3 * n input bytes.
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

// Where the permutes of split_vbmi take each plane's 64 bytes from: byte 3i + band of the three
// loads, the first two (indices 0 .. 127) or the third (index - 128, lanes in from_c).
struct VbmiTables {
    // The 64-byte alignment is required by the aligned loads in split_vbmi.
    alignas(64) unsigned char low[3][64] = {};
    alignas(64) unsigned char high[3][64] = {};
    uint64_t from_c[3] = {};
    constexpr VbmiTables()
    {
        for (int band = 0; band < 3; ++band)
            for (int i = 0; i < 64; ++i) {
                // For band 0, pixel 43 lies at byte 129. That is past the first two loads, so high
                // gets 1 and bit 43 of the mask is set. low also gets 1, but that lane is replaced
                // by the masked permute.
                const int at = 3 * i + band;
                low[band][i] = static_cast<unsigned char>(at & 127);
                high[band][i] = static_cast<unsigned char>(at >= 128 ? at - 128 : 0);
                if (at >= 128) from_c[band] |= uint64_t{1} << i;
            }
    }
};
constexpr VbmiTables kVbmi;

// 64 pixels (192 bytes) a step: each plane takes its bytes from the first two loads with one
// two-source byte permute and the rest from the third with one masked permute.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void split_vbmi(const unsigned char* in, unsigned char* b0,
                                                                       unsigned char* b1, unsigned char* b2, size_t n)
{
    const __m512i lo[3] = {_mm512_load_si512(kVbmi.low[0]), _mm512_load_si512(kVbmi.low[1]),
                           _mm512_load_si512(kVbmi.low[2])};
    const __m512i hi[3] = {_mm512_load_si512(kVbmi.high[0]), _mm512_load_si512(kVbmi.high[1]),
                           _mm512_load_si512(kVbmi.high[2])};
    unsigned char* out[3] = {b0, b1, b2};
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i a = _mm512_loadu_si512(in + 3 * i);
        const __m512i b = _mm512_loadu_si512(in + 3 * i + 64);
        const __m512i c = _mm512_loadu_si512(in + 3 * i + 128);
        for (int band = 0; band < 3; ++band) {
            // Bit 6 of an index selects b over a, and the lower six bits select the byte. In the
            // second permute, lanes whose mask bit is clear keep what ab holds.
            const __m512i ab = _mm512_permutex2var_epi8(a, lo[band], b);
            _mm512_storeu_si512(out[band] + i, _mm512_mask_permutexvar_epi8(ab, kVbmi.from_c[band], hi[band], c));
        }
    }
    split_ssse3(in + 3 * i, b0 + i, b1 + i, b2 + i, n - i);
}
#endif

}  // namespace

void split_rgb(const unsigned char* in, unsigned char* b0, unsigned char* b1, unsigned char* b2, size_t n)
{
#if defined(__x86_64__)
    // Asked once per process. The check must come before the call, because these routines contain
    // instructions that an older processor cannot execute.
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    // Below 64 pixels the wide loop would not run even once, so the call goes directly to the
    // narrower routine.
    if (vbmi && n >= 64) return split_vbmi(in, b0, b1, b2, n);
    if (ssse3) return split_ssse3(in, b0, b1, b2, n);
#endif
    split_scalar(in, b0, b1, b2, n);
}

void split_rgb(const uint16_t* in, uint16_t* b0, uint16_t* b1, uint16_t* b2, size_t n)
{
    split_scalar(in, b0, b1, b2, n);
}

}  // namespace internal::ppt
