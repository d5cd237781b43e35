#pragma once
#include <memory>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "render/Camera.h"
#include "render/ParticleSystem.h"
#include "render/RenderTexture.h"

namespace Gameplay::Controllers {

// The level select's map: one model per level, shown by a camera of its own that renders into a
// picture the level select shows on its map. A page past the last model shows the last one.
class MapVisualController : public Engine::Component {
public:
    Engine::Handle<Engine::GameObject> model;
    std::vector<Engine::Handle<Engine::GameObject>> levelVisuals;
    Engine::Handle<Engine::Camera> camera;
    Engine::Handle<Engine::ParticleSystem> openParticle;
    // The picture's size in pixels.
    int textureSize = 320;

    // The map camera and the map model on or off together.
    void SetStatus(bool status);
    // Only the model of lvl (clamped to the last one) is active, and the open effect plays.
    void OpenLevelModel(int lvl);

    // What the map camera renders into, made on first use (a view may ask before this starts).
    Engine::RenderTexture* Texture();
    // The model shown, or -1 before the first page.
    int OpenModel() const { return _openModel; }

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void VisitFields(V& v) {
        v("model", model);
        v("levelVisuals", levelVisuals);
        v("camera", camera);
        v("openParticle", openParticle);
        v("textureSize", textureSize);
    }

private:
    std::unique_ptr<Engine::RenderTexture> _texture;
    int _openModel = -1;
};

}  // namespace Gameplay::Controllers
