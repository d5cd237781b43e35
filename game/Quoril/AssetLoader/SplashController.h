#pragma once
#include "core/Component.h"
#include "tasks/Task.h"

// The first scene's timer: after the splash time it replaces the scene with the content
// download screen.
class SplashController : public Engine::Component {
public:
    float splashTime = 2.f;  // seconds of scaled game time

    template <class V>
    void VisitFields(V& v) {
        v("splashTime", splashTime);
    }

    void Start() override;

private:
    Engine::Task<void> Run();
};
