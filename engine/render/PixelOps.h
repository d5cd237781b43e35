#pragma once
#include <cstdint>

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

inline void BlendAdd(uint32_t& dst, uint32_t src) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t v = ((dst >> s) & 0xFF) + ((src >> s) & 0xFF);
        out |= (v > 255 ? 255u : v) << s;
    }
    dst = out;
}

}  // namespace Engine::PixelOps
