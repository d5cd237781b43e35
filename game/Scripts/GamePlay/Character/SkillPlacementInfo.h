#pragma once
#include "core/GameObject.h"
#include "core/Object.h"

namespace Gameplay::Character {

// A place where a summoned tank may stand; the elephant action marks it full, the tank frees it.
struct SkillPlacementInfo {
    Engine::Handle<Engine::GameObject> position;
    bool isFull = false;

    template <class V>
    void VisitFields(V& v) {
        v("position", position);
        v("isFull", isFull);
    }
};

}  // namespace Gameplay::Character
