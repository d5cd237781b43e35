#pragma once
#include <string>

#include "core/Component.h"
#include "physics/Collision2D.h"

namespace Gameplay::Controllers {

// An impulse pad: whatever body enters its trigger is stopped and kicked along the pad's up.
class BallForcer : public Engine::Component, public Engine::ITriggerHandler2D {
public:
    float force = 0.f;

    void OnTriggerEnter2D(Engine::Collider2D& other) override;


    template <class V>
    void VisitFields(V& v) {
        v("force", force);
    }
};

}  // namespace Gameplay::Controllers
