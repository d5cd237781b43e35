#include "Scripts/GamePlay/Behaviours/UprightBadge.h"

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(UprightBadge, "UprightBadge");

void UprightBadge::Awake() {
    _offset = transform().LocalPosition();
    // A badge has nothing to do while its item rests, which is most of a pile most of the time.
    RunLateUpdateOnlyAfterMoves();
}

void UprightBadge::LateUpdate() {
    Engine::Transform& t = transform();
    Engine::Transform* item = t.Parent();
    if (!item || item->ChangeStamp() == _placedFor) return;
    _placedFor = item->ChangeStamp();
    const Engine::Vector3 scale = item->LossyScale();
    const Engine::Vector3 at = item->Position();
    t.SetPosition({at.x + _offset.x * scale.x, at.y + _offset.y * scale.y, at.z + _offset.z});
    t.SetRotation(0.f);
}

}  // namespace Gameplay::Behaviours
