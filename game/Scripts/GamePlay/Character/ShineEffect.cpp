/*
 * Flashes a set of sprites by writing their emission colour each frame while the model's scale
 * shakes. Initialize gathers the renderers and Setup notes the colour to return to, so both belong
 * before the first Shine. Each Shine cancels the flash before it, and Flash runs as a detached
 * task that leaves the colours alone once it is cancelled.
 */
#include "Scripts/GamePlay/Character/ShineEffect.h"

#include <utility>

#include "core/Application.h"
#include "core/GameObject.h"
#include "render/Material.h"
#include "render/ShapeRenderer.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Character {

// A flash waiting for its next frame still refers to this object, so it is cancelled before the
// members go.
ShineEffect::~ShineEffect() { Dispose(); }

void ShineEffect::Initialize(Engine::GameObject* model) {
    _mainModel = model;
    _spriteRenderers.clear();
    if (model) {
        _initialScale = model->transform().LocalScale();
        for (Engine::ShapeRenderer* r : model->GetComponentsInChildren<Engine::ShapeRenderer>(false))
            if (r->Enabled()) _spriteRenderers.emplace_back(r);
    }
    Setup();
}

void ShineEffect::Initialize(const std::vector<Engine::ShapeRenderer*>& spriteRenderers) {
    _spriteRenderers.clear();
    for (Engine::ShapeRenderer* r : spriteRenderers)
        if (r) _spriteRenderers.emplace_back(r);
    Setup();
}

void ShineEffect::Setup() {
    _materials.clear();
    for (size_t i = 0; i < _spriteRenderers.size(); ++i) {
        Engine::ShapeRenderer* renderer = _spriteRenderers[i].Get();
        if (!renderer) continue;
        _materials.push_back(_spriteRenderers[i]);
        const Engine::Material& material = renderer->material();
        // Only entry 0 sets the base colour, and all the sprites fade back to it. If that entry is
        // gone or has no emission property, the earlier value stays.
        if (i == 0 && material.HasProperty(Engine::Material::EmissionProperty))
            _baseEmissionColor = material.GetColor(Engine::Material::EmissionProperty);
    }
}

void ShineEffect::SetEmission(Engine::Color color) {
    for (auto& handle : _materials)
        if (Engine::ShapeRenderer* renderer = handle.Get())
            renderer->material().SetColor(Engine::Material::EmissionProperty, color);
}

void ShineEffect::Shine() {
    Dispose();
    _source.emplace();
    if (_scaleTween.IsActive()) _scaleTween.Kill();
    Flash(_source->Token()).Forget();
}

Engine::Task<> ShineEffect::Flash(Engine::CancellationToken token) {
    _running = true;
    Engine::GameObject* model = _mainModel.Get();
    // The shake killed in Shine may have left the model off its size; without this the next shake
    // would start from there.
    if (model) model->transform().SetLocalScale(_initialScale);
    float elapsed = 0.f;
    const float duration = _shineDuration;
    if (model)
        _scaleTween = Engine::Tween::ShakeScale(model->transform(), duration, Engine::Vector3{0.1f, 0.1f, 0.1f}, 10,
                                                90.f, true);
    SetEmission(_shineColor);
    try {
        while (elapsed < duration) {
            const float t = Engine::Mathf::Clamp01(elapsed / duration);
            // Smoothstep, slow at both ends: at t = 0.25, s is 0.1875 - 0.03125 = 0.156, so the
            // colour is still mostly shine.
            const float s = 3.f * t * t - 2.f * t * t * t;
            SetEmission(_shineColor + (_baseEmissionColor + _shineColor * -1.f) * s);
            elapsed += Engine::Application::Current().Time().deltaTime;
            co_await Engine::NextFrame(token);
        }
    } catch (const Engine::OperationCanceled&) {
        // A newer hit took over the colours.
        co_return;
    }
    // The loop's last write had t below 1, so the exact base colour is set here.
    SetEmission(_baseEmissionColor);
    _running = false;
}

void ShineEffect::Dispose() {
    if (!_source) return;
    Engine::CancellationTokenSource old = std::move(*_source);
    _source.reset();
    // A cancelled Flash returns without clearing this flag, which by then may belong to a newer
    // flash.
    _running = false;
    if (!old.IsCancellationRequested()) old.Cancel();
    old.Dispose();
}

void ShineEffect::Restore() {
    Dispose();
    if (_scaleTween.IsActive()) _scaleTween.Kill();
    if (Engine::GameObject* model = _mainModel.Get()) model->transform().SetLocalScale(_initialScale);
    SetEmission(_baseEmissionColor);
}

}  // namespace Gameplay::Character
