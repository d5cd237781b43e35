#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "serialization/JsonFwd.h"

#include "core/AnimationCurve.h"

namespace Engine {

// Loop repeats the clip; Once plays it and then holds its last pose.
enum class WrapMode { Once, Loop };

// The properties a clip can drive on a bound object: its local transform, or the colour of its
// IColorTarget.
enum class AnimatedProperty : uint8_t {
    LocalPositionX, LocalPositionY, Rotation, ScaleX, ScaleY, ColorR, ColorG, ColorB, ColorA,
};
const char* AnimatedPropertyName(AnimatedProperty property);

struct CurveBinding {
    std::string path;  // "" is the animated object itself, "Body/Arm" a descendant
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0.f;
    std::string name;
    std::string stringParameter;
    float floatParameter = 0.f;
};

// An authored clip: curves over [0, Length] and named events. Shared between characters; a
// clip is immutable once players use it except for its wrap mode.
class AnimationClip {
public:
    AnimationClip(std::string name, float length, WrapMode wrap = WrapMode::Once);

    // JSON form:
    // {"name": "attack", "length": 1.0, "wrapMode": "once" | "loop",
    //  "curves": [{"path": "Arm", "property": "rotation", "keys": [[0, 0], [0.5, 40]],
    //              "interpolation": "linear" | "smooth"},
    //             {"path": "Body", "property": "color", "keys": [{"time": 0, "color": "#FFFFFF"}]},
    //             {"property": "localPosition.y", "keys": [{"time": 0, "value": 0, "in": 0, "out": 2}]}],
    //  "events": [{"time": 0.4, "name": "OnAttack"}]}
    // Properties: localPosition.x/.y, rotation, scale.x/.y, color.r/.g/.b/.a and "color" (keys
    // with hex colours, expanded to the four channels). A bad field throws LoadError naming
    // `source` and the field (under fieldPrefix, for a clip inside a larger document).
    static std::shared_ptr<AnimationClip> FromJson(const Json& json, const std::string& source,
                                                   const std::string& defaultName = "",
                                                   const std::string& fieldPrefix = "");

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    WrapMode Wrap() const { return _wrap; }
    void SetWrapMode(WrapMode wrap) { _wrap = wrap; }
    bool IsLooping() const { return _wrap == WrapMode::Loop; }

    void AddCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
    // Events are kept sorted by time.
    void AddEvent(AnimationEvent event);
    const std::vector<CurveBinding>& Curves() const { return _curves; }
    const std::vector<AnimationEvent>& Events() const { return _events; }

    // Unique for the process, so caches can tell clips apart even after one is freed.
    uint64_t Serial() const { return _serial; }

private:
    std::string _name;
    float _length;
    WrapMode _wrap;
    std::vector<CurveBinding> _curves;
    std::vector<AnimationEvent> _events;
    uint64_t _serial;
};

}  // namespace Engine
