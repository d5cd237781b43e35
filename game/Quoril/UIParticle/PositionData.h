#pragma once

namespace Engine {
class GameObject;
}

namespace Quoril::UIParticle {

// One reserved place in the world where an effect plays out of sight.
struct PositionData {
    Engine::GameObject* positionTransform = nullptr;
    bool isFull = false;
};

}  // namespace Quoril::UIParticle
