#pragma once
#include <vector>

#include "serialization/TemplateRef.h"

namespace Engine {
class Camera;
class GameObject;
}

namespace Quoril::UIParticle {

class UIParticleManager;

// The off-screen cameras, made from the manager's camera template as its children. A camera
// handed out sees the effect layer only, whatever its template says.
class CamerePoolController {
public:
    CamerePoolController(Engine::TemplateRef cameraTemplate, Engine::GameObject& parent, UIParticleManager& manager);

    // An active camera of the given orthographic size; throws when the template cannot be made
    // or carries no camera.
    Engine::Camera* GetCamera(float cameraSize);
    void BackToPool(Engine::Camera* camera);

    size_t FreeCount() const { return _cameraPool.size(); }
    size_t CreatedCount() const { return _created; }

private:
    Engine::TemplateRef _cameraTemplate;
    std::vector<Engine::Camera*> _cameraPool;
    Engine::GameObject* _parent;
    UIParticleManager* _manager;
    size_t _created = 0;
};

}  // namespace Quoril::UIParticle
