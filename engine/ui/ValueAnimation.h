#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "tween/Ease.h"
#include "ui/StyleTypes.h"

namespace Engine::UI {

class VisualElement;

// What a value animation drives; each writes the element's inline style.
enum class AnimatedProperty : uint8_t {
    Opacity,          // opacity
    Scale,            // scale (x, y)
    Translate,        // translate in pixels
    Position,         // left, top in pixels
    Size,             // width, height in pixels
    Color,            // text colour
    BackgroundColor,  // background-color
    Count
};

// One running animation of an element's property, on the unscaled UI clock. It never completes
// inside the call that starts it; a newer animation of the same property on the same element
// replaces it, and a replaced or stopped one never calls its completion.
class ValueAnimation {
public:
    AnimatedProperty Property() const { return _property; }
    bool IsRunning() const { return _running; }
    float DurationMs() const { return _durationMs; }
    float ElapsedMs() const { return static_cast<float>(_elapsedMs); }

private:
    friend class AnimationHandle;
    friend class AnimationRunner;
    friend class VisualElement;
    std::weak_ptr<VisualElement> _element;
    AnimatedProperty _property = AnimatedProperty::Opacity;
    AnimValue _from, _to;
    float _durationMs = 0.f;
    Engine::Ease _ease = DefaultEase;
    std::function<void()> _onCompleted;
    double _elapsedMs = 0.0;
    bool _running = true;
};

// What Animate* returns: set the curve, the start value and the completion callback on it.
class AnimationHandle {
public:
    AnimationHandle() = default;
    explicit AnimationHandle(std::shared_ptr<ValueAnimation> a) : _a(std::move(a)) {}
    AnimationHandle& Ease(Engine::Ease ease);
    AnimationHandle& OnCompleted(std::function<void()> callback);
    AnimationHandle& From(float value);
    AnimationHandle& From(Vector2 value);
    AnimationHandle& From(Engine::Color value);
    bool IsRunning() const { return _a && _a->IsRunning(); }
    // Ends the animation where it is, without its completion.
    void Stop();
    const std::shared_ptr<ValueAnimation>& Get() const { return _a; }

private:
    std::shared_ptr<ValueAnimation> _a;
};

// Advances every running value animation; the UI service owns one and ticks it each frame.
class AnimationRunner {
public:
    void Add(std::shared_ptr<ValueAnimation> a) { _running.push_back(std::move(a)); }
    void Tick(float deltaMs);
    size_t RunningCount() const { return _running.size(); }

private:
    std::vector<std::shared_ptr<ValueAnimation>> _running;
    std::vector<std::shared_ptr<ValueAnimation>> _completed;
};

}  // namespace Engine::UI
