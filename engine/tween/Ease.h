#pragma once
#include <string>

namespace Engine {

// The standard easing curves. Every curve maps 0 to 0 and 1 to 1; Back and Elastic overshoot
// in between.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// What a tween uses when its code sets no ease. Kept here so there is exactly one place to change it.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (t is clamped).
float Evaluate(Ease ease, float t);

// "OutQuad", "inOutBack", "linear": case-insensitive names as authored in records;
// throws std::invalid_argument naming the bad value.
Ease EaseFromName(const std::string& name);
const char* EaseName(Ease ease);

}  // namespace Engine
