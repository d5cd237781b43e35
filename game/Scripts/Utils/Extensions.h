#pragma once
#include <string>

#include "core/Math.h"

namespace Engine {
class Transform;
}

namespace Utils {

// Number and colour texts and small random offsets shared by the screens and the level.
class Extensions {
public:
    // Up to 999 (and every negative value) in full; from 1000 the thousands with at most one
    // decimal and "k" ("1.1k", "15.3k", "1000k"); there is no larger suffix.
    static std::string FormatNumber(int value);
    // From 1000 as the integer overload; below it the float's default text ("999.5", "NaN").
    static std::string FormatNumber(float value);

    // "<color=#RRGGBB>" + text + "</color>"; alpha is dropped, channels clamped to 0..255 after
    // rounding half to even (0.5 gives 80).
    static std::string ColorText(const std::string& text, Engine::Color color);
    static std::string ColoredText(const std::string& text, Engine::Color color) { return ColorText(text, color); }
    static void ColorLog(const std::string& text, Engine::Color color);

    static Engine::Vector3 ToVector3(Engine::Vector2 v) { return {v.x, v.y, 0.f}; }
    // Two draws of the inclusive range, x first; v itself does not enter the result.
    static Engine::Vector2 Random(Engine::Vector2 v, float min, float max);
    // (v.x + r1, v.y + r2, 0), r1 drawn first; z is always 0.
    static Engine::Vector3 RandomXY(Engine::Vector3 v, float min, float max);

    // SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
    static std::string GenerateHashedString(const std::string& text);
    // A hash of the active scene's name, the world position and the object's name.
    static std::string GenerateUID(const Engine::Transform& transform);
};

}  // namespace Utils
