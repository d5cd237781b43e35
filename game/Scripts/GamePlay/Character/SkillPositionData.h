#pragma once
#include <vector>

#include "core/GameObject.h"
#include "core/Object.h"

namespace Gameplay::Character {

// The player's skill anchors: the hand that holds and releases thrown objects, and the two ends
// (entries 0 and 1) of the line along which pig minions are placed.
struct SkillPositionData {
    Engine::Handle<Engine::GameObject> leftHandPoint;
    std::vector<Engine::Handle<Engine::GameObject>> pingLine;

    template <class V>
    void VisitFields(V& v) {
        v("leftHandPoint", leftHandPoint);
        v("pingLine", pingLine);
    }
};

}  // namespace Gameplay::Character
