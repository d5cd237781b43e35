#pragma once
#include <string>

#include "animation/AnimationEventRelay.h"
#include "core/Math.h"
#include "core/Object.h"
#include "render/TextRenderer.h"

// The pooled number that floats up over a character. Its clip ends with the "SetDisable" event,
// which hands the object back to the pool.
class FloatingTextBehaviour : public Engine::AnimationEventRelay {
public:
    Engine::Handle<Engine::TextRenderer> tmp;

    // Before the Animator beside it, so the clip library is ready when the rise starts.
    int ExecutionOrder() const override { return -10; }
    void Awake() override;
    void SetText(const std::string& value, Engine::Vector3 position);
    void SetDisable();
    const std::string& Text() const;

    bool OnAnimationEvent(const Engine::AnimationEvent& event) override;

    template <class V>
    void VisitFields(V& v) {
        v("tmp", tmp);
    }
};
