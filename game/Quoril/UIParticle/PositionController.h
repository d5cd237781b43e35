#pragma once
#include <vector>

#include "Quoril/UIParticle/PositionData.h"

namespace Engine {
class GameObject;
}

namespace Quoril::UIParticle {

class UIParticleManager;

// The world slots effects play at, 20 units apart along x; a slot is made only when every slot
// made so far is in use.
class PositionController {
public:
    PositionController(Engine::GameObject& parent, UIParticleManager& manager);

    // The first free slot (a new one when none is free), marked in use.
    PositionData GetPosition();
    // Frees the slot with the same object; an unknown slot changes nothing.
    void EmtyPosition(const PositionData& slot);

    const std::vector<PositionData>& Slots() const { return _positionDatas; }

private:
    std::vector<PositionData> _positionDatas;
    Engine::GameObject* _parent;
    float _offset = 20.f;
    int _posCount = 0;
    UIParticleManager* _manager;
};

}  // namespace Quoril::UIParticle
