/*
 * Shows one level model at a time and has a dedicated camera render it into a texture for the
 * level select. The texture is made on the first request and handed to the camera, so Awake and an
 * earlier caller of Texture() share the same one. The scene handles may be empty, and each use
 * checks them.
 */
#include "Scripts/GamePlay/Controllers/MapVisualController.h"

#include <algorithm>

#include "content/ComponentRegistry.h"
#include "core/Log.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(MapVisualController, "MapVisualController");

Engine::RenderTexture* MapVisualController::Texture() {
    if (!_texture) {
        const int size = std::clamp(textureSize, 16, 2048);
        _texture = std::make_unique<Engine::RenderTexture>(size, size);
        _texture->SetName("MapVisual");
        _texture->Create();
        if (Engine::Camera* c = camera.Get()) c->SetTargetTexture(_texture.get());
    }
    return _texture.get();
}

void MapVisualController::Awake() {
    Texture();
    if (!camera.Get()) Engine::Log::Warning("MapVisualController: no map camera; the level select shows its map without models");
    if (levelVisuals.empty()) Engine::Log::Warning("MapVisualController: no level models");
}

void MapVisualController::OnDestroy() {
    // The camera lets go of the texture first, so it does not keep a target that has been
    // released.
    if (Engine::Camera* c = camera.Get()) c->SetTargetTexture(nullptr);
    if (_texture) _texture->Release();
}

void MapVisualController::SetStatus(bool status) {
    if (Engine::Camera* c = camera.Get()) c->SetEnabled(status);
    if (Engine::GameObject* m = model.Get()) m->SetActive(status);
}

void MapVisualController::OpenLevelModel(int lvl) {
    if (lvl < 0 || levelVisuals.empty()) return;
    for (auto& visual : levelVisuals)
        if (Engine::GameObject* v = visual.Get()) v->SetActive(false);
    // With three models, lvl 1 opens index 1, while lvl 7 opens min(7, 2) = 2.
    _openModel = std::min(lvl, static_cast<int>(levelVisuals.size()) - 1);
    if (Engine::GameObject* v = levelVisuals[static_cast<size_t>(_openModel)].Get()) v->SetActive(true);
    if (Engine::ParticleSystem* p = openParticle.Get()) p->Play();
}

}  // namespace Gameplay::Controllers
