/*
 * Turns linear progress into eased progress with closed-form curves, and converts between the enum
 * and its text names. Evaluate clamps its input and settles both ends before the switch, so the
 * formulas work strictly between 0 and 1. Both name functions go through one table whose positions
 * double as enum values. Nothing here keeps state between calls.
 */
#include "tween/Ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "core/Math.h"

namespace Engine {

namespace {
// Sets how far the Back curves overshoot: with this value OutBack peaks at about 1.1, near t =
// 0.58.
constexpr float kBack = 1.70158f;
// InOutBack halves its output, so it needs a larger constant to keep an overshoot of about 0.1.
constexpr float kBackInOut = kBack * 1.525f;
// The sine argument is a multiple of 10t, so one wave lasts 0.3 of the tween; kElasticInOut with
// 20t gives 0.225.
constexpr float kElastic = 2.f * Mathf::PI / 3.f;
constexpr float kElasticInOut = 2.f * Mathf::PI / 4.5f;

// Four parabola pieces that meet at 1; the dips between them reach 0.75, 0.9375 and 0.984375, each
// a quarter as deep as the one before. For t = 0.5 the second branch shifts t to about -0.045 and
// returns about 0.766.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The order must match the enum. The assert below compares counts, so two swapped names would
// still compile and select the wrong curves.
constexpr const char* kNames[] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
static_assert(kCount == static_cast<int>(Ease::InOutBounce) + 1, "every ease needs a name");
}  // namespace

float Evaluate(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    // The ends are exact for every curve, so a finished tween lands on its end value.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    using std::pow;
    using std::sin;
    using std::cos;
    using std::sqrt;
    const float PI = Mathf::PI;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - cos(t * PI / 2.f);
        case Ease::OutSine: return sin(t * PI / 2.f);
        case Ease::InOutSine: return -(cos(PI * t) - 1.f) / 2.f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
        // The second half is the first turned about the midpoint: 0.25 gives 0.125 and 0.75 gives
        // 0.875. The other InOut power curves follow the same pattern.
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.f - pow(1.f - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - pow(-2.f * t + 2.f, 3.f) / 2.f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.f - pow(1.f - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8.f * pow(t, 4.f) : 1.f - pow(-2.f * t + 2.f, 4.f) / 2.f;
        case Ease::InQuint: return pow(t, 5.f);
        case Ease::OutQuint: return 1.f - pow(1.f - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16.f * pow(t, 5.f) : 1.f - pow(-2.f * t + 2.f, 5.f) / 2.f;
        // At t = 0 this formula gives 2^-10, about 0.001, so the exact 0 comes from the early
        // return above.
        case Ease::InExpo: return pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo: return 1.f - pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc: return 1.f - sqrt(1.f - t * t);
        case Ease::OutCirc: return sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - sqrt(1.f - 4.f * t * t)) / 2.f
                            : (sqrt(1.f - pow(-2.f * t + 2.f, 2.f)) + 1.f) / 2.f;
        case Ease::InBack: return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.f;
            return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f ? (pow(2.f * t, 2.f) * ((kBackInOut + 1.f) * 2.f * t - kBackInOut)) / 2.f
                            : (pow(2.f * t - 2.f, 2.f) * ((kBackInOut + 1.f) * (t * 2.f - 2.f) + kBackInOut) + 2.f) / 2.f;
        case Ease::InElastic: return -pow(2.f, 10.f * t - 10.f) * sin((t * 10.f - 10.75f) * kElastic);
        // The 0.75 shift is a quarter wave: at t = 0 the sine is -1, which cancels the + 1 and
        // starts the curve at 0.
        case Ease::OutElastic: return pow(2.f, -10.f * t) * sin((t * 10.f - 0.75f) * kElastic) + 1.f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(pow(2.f, 20.f * t - 10.f) * sin((20.f * t - 11.125f) * kElasticInOut)) / 2.f
                            : (pow(2.f, -20.f * t + 10.f) * sin((20.f * t - 11.125f) * kElasticInOut)) / 2.f + 1.f;
        case Ease::InBounce: return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached when the enum holds a number outside the listed values; such an ease plays as
    // linear.
    return t;
}

Ease EaseFromName(const std::string& name) {
    auto lower = [](std::string s) {
        // std::tolower is undefined for negative values other than EOF, hence the unsigned char
        // parameter.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(name);
    for (int i = 0; i < kCount; ++i)
        if (lower(kNames[i]) == wanted) return static_cast<Ease>(i);
    throw std::invalid_argument("unknown ease \"" + name + "\"");
}

// Unlike EaseFromName this does not throw: a value outside the table gives "?", which EaseFromName
// would reject.
const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kCount ? kNames[i] : "?";
}

}  // namespace Engine
