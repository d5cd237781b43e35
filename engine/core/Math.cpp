/*
 * Converts colours to and from hex text and moves numbers, vectors and angles towards a target.
 * The stepping functions keep no state of their own: the caller passes the current value back in
 * each frame, and SmoothDamp also needs the same velocity variable handed back.
 */
#include "core/Math.h"

#include <cstdio>
#include <stdexcept>

namespace Engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Clamps first so the result fits two hex digits, then rounds to nearest: 0.5 becomes 127.5 and
// gives 128.
int ToByte(float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.f)); }
}  // namespace

Color Color::FromHex(const std::string& text) {
    std::string h = text;
    if (!h.empty() && h[0] == '#') h.erase(0, 1);
    // Doubles each digit of the short form: "F80" becomes "FF8800", which parses to 255, 136, 0.
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6 && h.size() != 8) throw std::invalid_argument("not a hex colour: \"" + text + "\"");
    // Alpha starts at 255, so six digits give an opaque colour.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < h.size() / 2; ++i) {
        int hi = HexDigit(h[2 * i]), lo = HexDigit(h[2 * i + 1]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("not a hex colour: \"" + text + "\"");
        bytes[i] = hi * 16 + lo;
    }
    return {bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, bytes[3] / 255.f};
}

std::string Color::ToHex(bool withAlpha) const {
    char buf[16];
    if (withAlpha)
        std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    else
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b));
    return buf;
}

namespace Mathf {

// Returns the target itself once it is within reach, so repeated steps end exactly on it: 9
// towards 10 by 3 gives 10, not 12. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 d = target - current;
    float dist = d.Magnitude();
    // The zero test matters for a negative step, which the first test lets through: it prevents
    // dividing by a zero distance.
    if (dist <= maxDistanceDelta || dist == 0.f) return target;
    return current + d / dist * maxDistanceDelta;
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float dist = d.Magnitude();
    if (dist <= maxDistanceDelta || dist == 0.f) return target;
    return current + d / dist * maxDistanceDelta;
}

float DeltaAngle(float current, float target) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
    // enough: 350 to 10 gives -340, then 20.
    float d = std::fmod(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

bool Approximately(float a, float b) {
    // The comparison is strict, so without this floor 0 would not equal 0.
    const float tiny = std::numeric_limits<float>::denorm_min() * 8.f;
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), tiny);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it: x = 1 gives about 0.368.
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Caps the speed by pulling the working target closer: with maxSpeed 5 and smoothTime 0.2,
    // going from 10 to 0 aims at 9.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Never overshoot the original target.
    if ((original - current > 0.f) == (result > original)) {
        result = original;
        // Result equals the target here, so velocity becomes zero; the dt test avoids 0 / 0.
        velocity = dt > 0.f ? (result - original) / dt : 0.f;
    }
    return result;
}

Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed, float dt) {
    // With z zero in position, target and velocity, the 3D version stays in the plane.
    Vector3 v{velocity};
    Vector3 r = SmoothDamp(Vector3{current}, Vector3{target}, v, smoothTime, maxSpeed, dt);
    velocity = v.XY();
    return r.XY();
}

Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 original = target;
    float maxChange = maxSpeed * smoothTime;
    float sq = change.SqrMagnitude();
    // Limits the length rather than each axis, which keeps the direction.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;
    Vector3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    Vector3 result = target + (change + temp) * e;
    // A positive dot product means the result lies beyond the target as seen from current.
    if (Vector3::Dot(original - current, result - original) > 0.f) {
        result = original;
        velocity = dt > 0.f ? (result - original) / dt : Vector3{};
    }
    return result;
}

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
float Round(float v) { return std::nearbyint(v); }

}  // namespace Mathf
}  // namespace Engine
