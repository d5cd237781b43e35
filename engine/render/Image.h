#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine {

// An RGBA pixel buffer, 8 bits a channel, premultiplied alpha, rows top to bottom. A pixel is a
// uint32 whose bytes in memory are R, G, B, A (SDL's RGBA32 format on every platform).
class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = Color::Clear());

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width <= 0 || _height <= 0; }
    // Keeps nothing of the old contents.
    void Resize(int width, int height, Color fill = Color::Clear());
    void Release();
    void Fill(Color color);

    uint32_t* Pixels() { return _pixels.data(); }
    const uint32_t* Pixels() const { return _pixels.data(); }
    uint32_t* Row(int y) { return _pixels.data() + static_cast<size_t>(y) * _width; }
    const uint32_t* Row(int y) const { return _pixels.data() + static_cast<size_t>(y) * _width; }
    int Pitch() const { return _width * 4; }

    // Straight (un-premultiplied) colour of a pixel; Clear outside the image. y counts from the top.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);

    // Writes a PNG with straight alpha. Returns false (and logs) on failure.
    bool SavePng(const std::string& path) const;

    static uint32_t Pack(Color straight);  // premultiplies
    static Color Unpack(uint32_t premultiplied);

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint32_t> _pixels;
};

}  // namespace Engine
