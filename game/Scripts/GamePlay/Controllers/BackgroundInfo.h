#pragma once
#include "core/GameObject.h"
#include "core/Object.h"
#include "render/ShapeRenderer.h"

namespace Gameplay::Controllers {

// One level's background: its model and the tiled sprite whose drawn size a scroll grows.
struct BackgroundInfo {
    Engine::Handle<Engine::GameObject> model;
    Engine::Handle<Engine::ShapeRenderer> tiledSprite;

    void Open() {
        if (Engine::GameObject* m = model.Get()) m->SetActive(true);
    }
    void Close() {
        if (Engine::GameObject* m = model.Get()) m->SetActive(false);
    }

    template <class V>
    void VisitFields(V& v) {
        v("model", model);
        v("tiledSprite", tiledSprite);
    }
};

}  // namespace Gameplay::Controllers
