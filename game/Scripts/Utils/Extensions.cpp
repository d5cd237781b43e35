/*
 * Makes short display texts for numbers and colours, draws random offsets, and derives a hash that
 * identifies an object by scene, place and name. Number texts go through NumberFormat, in the
 * current culture for display but in the invariant one for the hash, so an id does not change with
 * the player's language.
 */
#include "Scripts/Utils/Extensions.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "Scripts/Utils/NumberFormat.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Transform.h"

namespace Utils {

namespace {
// 15349 becomes 15.349 and then "15.3k".
std::string Thousands(float value) { return NumberFormat::ToString(value / 1000.f, "0.#") + "k"; }

// Clamped before it is converted: a huge channel would not fit an int, and one that is not a
// number at all counts as 0.
int Channel(float c) {
    // The negated test sends NaN the same way as negative values.
    if (!(c > 0.f)) return 0;
    return Engine::Mathf::RoundToInt(std::min(c, 1.f) * 255.f);
}
}  // namespace

std::string Extensions::FormatNumber(int value) {
    if (value <= 999) return NumberFormat::ToString(value);
    return Thousands(static_cast<float>(value));
}

std::string Extensions::FormatNumber(float value) {
    if (value >= 1000.f) return Thousands(value);
    return NumberFormat::ToString(value);
}

std::string Extensions::ColorText(const std::string& text, Engine::Color color) {
    // Six digits and the terminator fit, because Channel keeps each value within 255 and so within
    // two hex digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", Channel(color.r), Channel(color.g), Channel(color.b));
    return "<color=#" + std::string(hex) + ">" + text + "</color>";
}

void Extensions::ColorLog(const std::string& text, Engine::Color color) {
    (void)text;
    (void)color;
}

Engine::Vector2 Extensions::Random(Engine::Vector2 v, float min, float max) {
    (void)v;
    float x = Engine::Random::Range(min, max);
    float y = Engine::Random::Range(min, max);
    return {x, y};
}

Engine::Vector3 Extensions::RandomXY(Engine::Vector3 v, float min, float max) {
    // Separate statements fix the order of the draws, which a repeatable random sequence depends
    // on.
    float x = Engine::Random::Range(min, max);
    float y = Engine::Random::Range(min, max);
    return {v.x + x, v.y + y, 0.f};
}

std::string Extensions::GenerateHashedString(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char* hexDigits = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0x3A is written "3a".
        out.push_back(hexDigits[digest[i] >> 4]);
        out.push_back(hexDigits[digest[i] & 0xF]);
    }
    return out;
}

std::string Extensions::GenerateUID(const Engine::Transform& transform) {
    Engine::Vector3 p = transform.Position();
    const auto& invariant = CultureInfo::Invariant();
    // Two decimals mean that positions equal after rounding share an id if scene and object name
    // match too. Any change to this text changes the ids it produces.
    std::string position = "(" + NumberFormat::ToString(p.x, "F2", invariant) + ", " +
                           NumberFormat::ToString(p.y, "F2", invariant) + ", " +
                           NumberFormat::ToString(p.z, "F2", invariant) + ")";
    std::string sceneName;
    // Without an application the scene part stays empty and the hash is still made.
    if (auto* app = Engine::Application::CurrentOrNull()) sceneName = app->Scenes().ActiveScene().Name();
    return GenerateHashedString(sceneName + "|" + position + "|" + transform.gameObject().Name());
}

}  // namespace Utils
