/*
 * Hands out places along x for effects, reusing a freed one before making another. Slots are not
 * removed, so their objects stay for later effects.
 */
#include "Quoril/UIParticle/PositionController.h"

#include <string>

#include "core/GameObject.h"

namespace Quoril::UIParticle {

PositionController::PositionController(Engine::GameObject& parent, UIParticleManager& manager)
    : _parent(&parent), _manager(&manager) {}

PositionData PositionController::GetPosition() {
    for (PositionData& slot : _positionDatas)
        if (!slot.isFull) {
            slot.isFull = true;
            return slot;
        }
    Engine::GameObject* object =
        Engine::GameObject::Create("new position " + std::to_string(_positionDatas.size()), _parent);
    // The first slot lies at x = 0, the second at 20 and the fourth at 60.
    object->transform().SetPosition({_offset * static_cast<float>(_posCount), 0.f, 0.f});
    ++_posCount;
    _positionDatas.push_back({object, true});
    return _positionDatas.back();
}

void PositionController::EmtyPosition(const PositionData& slot) {
    // Matched by object, because GetPosition hands out copies of the slot.
    for (PositionData& known : _positionDatas)
        if (known.positionTransform == slot.positionTransform) {
            known.isFull = false;
            return;
        }
}

}  // namespace Quoril::UIParticle
