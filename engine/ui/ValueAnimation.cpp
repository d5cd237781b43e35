/*
 * Advances value animations and lets a handle adjust or stop one. Handle setters write straight
 * into the shared animation, so the next tick uses them. Tick interpolates, writes through the
 * element and retires what has finished; completions run last, once the running list is settled.
 */
#include "ui/ValueAnimation.h"

#include <algorithm>

#include "core/Log.h"
#include "core/ScratchVector.h"
#include "ui/VisualElement.h"

namespace Engine::UI {

AnimationHandle& AnimationHandle::Ease(Engine::Ease ease) {
    if (_a) _a->_ease = ease;
    return *this;
}

AnimationHandle& AnimationHandle::OnCompleted(std::function<void()> callback) {
    if (_a) _a->_onCompleted = std::move(callback);
    return *this;
}

// Fills the first two components, so one number serves opacity as well as a uniform scale.
AnimationHandle& AnimationHandle::From(float value) {
    if (_a) _a->_from.v[0] = _a->_from.v[1] = value;
    return *this;
}

AnimationHandle& AnimationHandle::From(Vector2 value) {
    if (_a) _a->_from.v[0] = value.x, _a->_from.v[1] = value.y;
    return *this;
}

AnimationHandle& AnimationHandle::From(Engine::Color c) {
    if (_a) _a->_from.v[0] = c.r, _a->_from.v[1] = c.g, _a->_from.v[2] = c.b, _a->_from.v[3] = c.a;
    return *this;
}

// The runner drops the stopped entry at its next tick; here only the element's slot is freed.
void AnimationHandle::Stop() {
    if (!_a || !_a->_running) return;
    _a->_running = false;
    if (auto e = _a->_element.lock()) e->AnimationEnded(_a.get());
}

void AnimationRunner::Tick(float deltaMs) {
    // Animations started by completions below wait for the next tick.
    const size_t count = _running.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<ValueAnimation> a = _running[i];
        if (!a->_running) continue;
        std::shared_ptr<VisualElement> e = a->_element.lock();
        if (!e) {
            a->_running = false;
            continue;
        }
        a->_elapsedMs += deltaMs;
        // A zero or negative duration finishes on its first tick without dividing; 50 ms of 200
        // gives 0.25, and overshoot is capped at 1.
        const float t = a->_durationMs <= 0.f ? 1.f
                                              : static_cast<float>(std::min(1.0, a->_elapsedMs / a->_durationMs));
        e->WriteAnimation(a->_property, Interpolate(a->_from, a->_to, Evaluate(a->_ease, t)));
        if (t >= 1.f) {
            a->_running = false;
            e->AnimationEnded(a.get());
            _completed.push_back(a);
        }
    }
    std::erase_if(_running, [](const std::shared_ptr<ValueAnimation>& a) { return !a->_running; });
    if (_completed.empty()) return;
    ScratchVector<std::shared_ptr<ValueAnimation>> done;
    // Emptying the member first keeps these completions from running again in a later tick.
    done->swap(_completed);
    for (auto& a : *done) {
        if (!a->_onCompleted) continue;
        auto callback = std::move(a->_onCompleted);
        try {
            callback();
        } catch (const std::exception& ex) {
            Log::Error(std::string("UI animation completion failed: ") + ex.what());
        }
    }
}

}  // namespace Engine::UI
