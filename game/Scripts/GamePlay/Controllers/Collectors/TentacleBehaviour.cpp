/*
 * Passes the tool's commands for its hinges, physics, colliders and load on to the bones through
 * Each, so the tentacle can treat its arms as one part.
 */
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBehaviour.h"

#include "content/ComponentRegistry.h"

namespace Gameplay::Controllers::Collectors {

ENGINE_REGISTER_COMPONENT(TentacleBehaviour, "TentacleBehaviour");

void TentacleBehaviour::SetLimit(float angle) {
    Each([angle](TentacleBone& bone) { bone.SetLimit(angle); });
}

void TentacleBehaviour::SetPysics(bool status) {
    Each([status](TentacleBone& bone) { bone.SetPysics(status); });
}

void TentacleBehaviour::SetCollider(bool status) {
    Each([status](TentacleBone& bone) { bone.SetCollider(status); });
}

void TentacleBehaviour::CollectItems() {
    Each([](TentacleBone& bone) { bone.CollectItem(); });
}

void TentacleBehaviour::DropItems() {
    Each([](TentacleBone& bone) { bone.DropItems(); });
}

// Adds up the lengths of the bones' own lists, so an item listed by two bones counts twice.
int TentacleBehaviour::HeldCount() const {
    int count = 0;
    Each([&count](TentacleBone& bone) { count += static_cast<int>(bone.CollectedItems().size()); });
    return count;
}

}  // namespace Gameplay::Controllers::Collectors
