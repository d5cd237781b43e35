/*
 * Stores pixels as premultiplied 32-bit words and converts to and from straight colours at the
 * edges. Pack and Unpack do the conversion for single pixels, while SavePng does it in integers
 * for the whole image. Resize, Release and Fill work on the entire buffer, and the first two
 * invalidate pointers taken earlier from Pixels or Row.
 */
#include "render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "core/Log.h"

namespace Engine {

namespace {
// Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5, stored as 128.
inline uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }
}  // namespace

uint32_t Image::Pack(Color c) {
    float a = Mathf::Clamp01(c.a);
    // Colour is multiplied by the clamped alpha before rounding: (1, 0.5, 0, 0.5) is stored as
    // bytes 128, 64, 0, 128.
    uint32_t r = ToByte(c.r * a), g = ToByte(c.g * a), b = ToByte(c.b * a), al = ToByte(a);
    return r | (g << 8) | (b << 16) | (al << 24);
}

Color Image::Unpack(uint32_t p) {
    float a = static_cast<float>(p >> 24) / 255.f;
    // At zero alpha the original colour cannot be recovered, and the division below would fail.
    if (a <= 0.f) return Color::Clear();
    float k = 1.f / (255.f * a);
    return {std::min(1.f, static_cast<float>(p & 0xFF) * k), std::min(1.f, static_cast<float>((p >> 8) & 0xFF) * k),
            std::min(1.f, static_cast<float>((p >> 16) & 0xFF) * k), a};
}

Image::Image(int width, int height, Color fill) { Resize(width, height, fill); }

void Image::Resize(int width, int height, Color fill) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    // Widened before multiplying, so large dimensions do not overflow int. A negative side became
    // 0 above and gives an empty image.
    _pixels.assign(static_cast<size_t>(_width) * _height, Pack(fill));
}

void Image::Release() {
    _width = _height = 0;
    _pixels.clear();
    // clear alone keeps the allocation; this asks for the memory to be returned.
    _pixels.shrink_to_fit();
}

void Image::Fill(Color color) { std::fill(_pixels.begin(), _pixels.end(), Pack(color)); }

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
    return Unpack(_pixels[static_cast<size_t>(y) * _width + x]);
}

void Image::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * _width + x] = Pack(color);
}

bool Image::SavePng(const std::string& path) const {
    if (Empty()) {
        Log::Error("Image::SavePng: nothing to write to " + path);
        return false;
    }
    std::vector<uint32_t> straight(_pixels.size());
    for (size_t i = 0; i < _pixels.size(); ++i) {
        uint32_t p = _pixels[i];
        uint32_t a = p >> 24;
        if (a == 255 || a == 0) {
            straight[i] = a == 0 ? 0u : p;
            continue;
        }
        // Integer division rounded to nearest by adding a / 2: v = 64 with a = 128 gives (16320 +
        // 64) / 128 = 128. The minimum caps channels stored above their alpha.
        auto un = [a](uint32_t v) { return std::min<uint32_t>(255u, (v * 255u + a / 2) / a); };
        straight[i] = un(p & 0xFF) | (un((p >> 8) & 0xFF) << 8) | (un((p >> 16) & 0xFF) << 16) | (a << 24);
    }
    // The surface borrows the memory of straight instead of copying it, so the vector must outlive
    // the surface. Freeing the surface leaves the vector's memory alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), _width, _height, 32, Pitch(), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("Image::SavePng: ") + SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        Log::Error("Image::SavePng: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace Engine
