#pragma once
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Arithmetic on packed premultiplied RGBA8 pixels, two channels per multiply.
namespace Engine::PixelOps {

// Every channel times k / 255, rounded.
[[gnu::always_inline]] inline uint32_t Scale(uint32_t c, uint32_t k) {
    uint32_t rb = (c & 0x00FF00FFu) * k;
    uint32_t ag = ((c >> 8) & 0x00FF00FFu) * k;
    rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + 0x00800080u + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Channel-wise product of two pixels.
inline uint32_t Multiply(uint32_t x, uint32_t y) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t v = ((x >> s) & 0xFF) * ((y >> s) & 0xFF);
        out |= ((v + 128 + (v >> 8)) >> 8) << s;
    }
    return out;
}

// src over dst, both premultiplied.
[[gnu::always_inline]] inline void BlendOver(uint32_t& dst, uint32_t src) {
    uint32_t sa = src >> 24;
    if (sa == 255) {
        dst = src;
        return;
    }
    if (src == 0) return;
    dst = src + Scale(dst, 255 - sa);
}

#if defined(__SSE2__)
// Scale for four pixels, each with its own k (in both 16-bit halves of its lane). Sixteen-bit
// lanes hold a channel's product exactly, so the rounding is Scale's to the bit.
[[gnu::always_inline]] inline __m128i Scale4(__m128i c, __m128i k) {
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(128);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi32(k, k));
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi32(k, k));
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, bias), _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, bias), _mm_srli_epi16(hi, 8)), 8);
    return _mm_packus_epi16(lo, hi);
}
#endif

// dst[i] = src[i] + Scale(dst[i], 255 - alpha of src[i]): src over dst, exact at both ends (a clear
// source keeps the pixel, an opaque one replaces it) without a branch.
inline void OverRun(uint32_t* dst, const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi16(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i a = _mm_srli_epi32(s, 24);
        a = _mm_sub_epi16(full, _mm_or_si128(a, _mm_slli_epi32(a, 16)));
        // The sum in 32 bits, as the scalar form adds packed pixels.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi32(s, Scale4(d, a)));
    }
#endif
    for (; i < n; ++i) dst[i] = src[i] + Scale(dst[i], 255 - (src[i] >> 24));
}

// OverRun with one source colour for the whole run.
inline void OverRun(uint32_t* dst, uint32_t src, int n) {
    const uint32_t keep = 255 - (src >> 24);
    int i = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(src)), k = _mm_set1_epi16(static_cast<short>(keep));
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi32(s, Scale4(d, k)));
    }
#endif
    for (; i < n; ++i) dst[i] = src + Scale(dst[i], keep);
}

inline void BlendAdd(uint32_t& dst, uint32_t src) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t v = ((dst >> s) & 0xFF) + ((src >> s) & 0xFF);
        out |= (v > 255 ? 255u : v) << s;
    }
    dst = out;
}

}  // namespace Engine::PixelOps
