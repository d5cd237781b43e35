#pragma once
#include <cstdint>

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
    // The item's pose the badge was last placed for: a resting item's badge needs no work.
    uint64_t _placedFor = 0;
};

}  // namespace Gameplay::Behaviours
