#pragma once
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;
    float outTangent = 0.f;
};

// An authored curve: keyframes with in and out tangents, evaluated as cubic Hermite segments.
// Outside its keys it holds the first or last value.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    void AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return _keys; }
    std::vector<Keyframe>& MutableKeys() { return _keys; }
    bool Empty() const { return _keys.empty(); }
    float Duration() const { return _keys.empty() ? 0.f : _keys.back().time - _keys.front().time; }

private:
    std::vector<Keyframe> _keys;
};

}  // namespace Engine
