#pragma once
#include "core/Component.h"
#include "core/Math.h"

namespace Gameplay::Behaviours {

// Keeps an item's level badge readable: whatever the item's rotation, the badge stays upright at
// the corner it was authored at, as the player sees it (top right for every item).
class UprightBadge : public Engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    Engine::Vector3 _offset{};
};

}  // namespace Gameplay::Behaviours
