#pragma once
#include <vector>

#include "core/Application.h"
#include "core/Object.h"

namespace Engine {

class Animator;

// Ticks every live Animator in the Animation phase by the frame's scaled delta, in the order
// the animators woke.
class AnimationService : public Service {
public:
    explicit AnimationService(Application& app);
    ~AnimationService() override;

    void Register(Animator& animator);
    void Unregister(Animator& animator);
    void Tick(float dt);

private:
    Application& _app;
    std::vector<Handle<Animator>> _animators;
    Subscription _hook;
};

}  // namespace Engine
