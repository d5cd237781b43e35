/*
 * Lends cameras and takes them back, making a new one from the template only when none is free. A
 * returned camera is switched off and waits in the list, and the oldest one returned is lent
 * first.
 */
#include "Quoril/UIParticle/CamerePoolController.h"

#include <stdexcept>

#include "Quoril/UIParticle/UIParticleManager.h"
#include "content/ContentService.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "render/Camera.h"

namespace Quoril::UIParticle {

CamerePoolController::CamerePoolController(Engine::TemplateRef cameraTemplate, Engine::GameObject& parent,
                                           UIParticleManager& manager)
    : _cameraTemplate(std::move(cameraTemplate)), _parent(&parent), _manager(&manager) {}

Engine::Camera* CamerePoolController::GetCamera(float cameraSize) {
    Engine::Camera* camera = nullptr;
    if (!_cameraPool.empty()) {
        camera = _cameraPool.front();
        _cameraPool.erase(_cameraPool.begin());
    } else {
        auto& content = Engine::Application::Current().GetService<Engine::ContentService>();
        Engine::GameObject* object = content.Instantiate(_cameraTemplate, _parent);
        camera = object->GetComponentInChildren<Engine::Camera>(true);
        if (!camera) {
            // The useless instance is destroyed before the throw, so failed requests do not pile
            // up objects under the parent.
            Engine::GameObject::Destroy(object);
            throw std::runtime_error("UIParticleManager: the camera template '" + _cameraTemplate.AssetId() +
                                     "' has no Camera");
        }
        UIParticleManager::MoveToEffectLayer(*object);
        ++_created;
    }
    // These are set on reused cameras too, because the previous user may have had another size.
    camera->orthographic = true;
    camera->orthographicSize = cameraSize;
    camera->cullingMask = UIParticleManager::EffectLayerMask();
    camera->gameObject().SetActive(true);
    return camera;
}

void CamerePoolController::BackToPool(Engine::Camera* camera) {
    if (!camera) return;
    // A camera must come back only once per loan; listed twice, it would be lent to two effects at
    // the same time.
    _cameraPool.push_back(camera);
    camera->gameObject().SetActive(false);
}

}  // namespace Quoril::UIParticle
