/*
 * Keeps a list of handles to registered animators and, from a frame hook, ticks those that are
 * alive, active and enabled, dropping the emptied handles at the start of each pass.
 */
#include "animation/AnimationService.h"

#include <algorithm>

#include "animation/Animator.h"

namespace Engine {

AnimationService::AnimationService(Application& app) : _app(app) {
    _hook = app.AddHook(FramePhase::Animation, [this] { Tick(_app.Time().deltaTime); });
}

AnimationService::~AnimationService() { _hook.Dispose(); }

void AnimationService::Register(Animator& animator) { _animators.emplace_back(&animator); }

void AnimationService::Unregister(Animator& animator) {
    // Empties the handle instead of erasing it, so the indices of a Tick in progress stay right.
    for (auto& h : _animators)
        if (h.Get() == &animator) h.Reset();
}

void AnimationService::Tick(float dt) {
    _animators.erase(std::remove_if(_animators.begin(), _animators.end(), [](auto& h) { return !h; }),
                     _animators.end());
    // An event callback may wake new animators; they tick from the next frame.
    const size_t count = _animators.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied out because a callback may register an animator and move the vector's storage.
        Handle<Animator> h = _animators[i];
        Animator* a = h.Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        Application::OwnerScope owner(_app, a->GetScene());
        a->Tick(dt);
    }
}

}  // namespace Engine
