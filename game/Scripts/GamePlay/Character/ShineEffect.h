#pragma once
#include <optional>
#include <vector>

#include "core/Math.h"
#include "core/Object.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"
#include "tween/Tween.h"

namespace Engine {
class GameObject;
class ShapeRenderer;
class Material;
}  // namespace Engine

namespace Gameplay::Character {

// The hit flash: the model's sprites glow grey through their emission colour and fade back while
// the model shakes a little. Each hit restarts it from the full shine colour and the model's
// initial scale.
class ShineEffect {
public:
    ShineEffect() = default;
    ShineEffect(Engine::Color shineColor, float shineDuration) : _shineColor(shineColor), _shineDuration(shineDuration) {}
    ~ShineEffect();
    ShineEffect(const ShineEffect&) = delete;
    ShineEffect& operator=(const ShineEffect&) = delete;

    // Takes the model's active sprites (the model and its children, in hierarchy order).
    void Initialize(Engine::GameObject* model);
    void Initialize(const std::vector<Engine::ShapeRenderer*>& spriteRenderers);
    void Setup();
    void SetShineColor(Engine::Color color) { _shineColor = color; }
    void SetShineDuration(float seconds) { _shineDuration = seconds; }

    void Shine();
    // Stops a running flash where it stands.
    void Dispose();
    // Stops a running flash and shake and puts the colours and the scale back (a pooled
    // character going back to the pool must not keep half a flash for its next life).
    void Restore();

    bool IsShining() const { return _source.has_value() && !_source->IsCancellationRequested() && _running; }
    Engine::Color BaseEmissionColor() const { return _baseEmissionColor; }
    Engine::Color ShineColor() const { return _shineColor; }
    float ShineDuration() const { return _shineDuration; }

private:
    Engine::Task<> Flash(Engine::CancellationToken token);
    void SetEmission(Engine::Color color);

    std::vector<Engine::Handle<Engine::ShapeRenderer>> _spriteRenderers;
    Engine::Color _baseEmissionColor{0.f, 0.f, 0.f, 0.f};
    Engine::Color _shineColor{0.5f, 0.5f, 0.5f, 1.f};
    // The renderers' own material instances, reached through their renderers so a destroyed
    // sprite is simply skipped.
    std::vector<Engine::Handle<Engine::ShapeRenderer>> _materials;
    float _shineDuration = 0.15f;
    std::optional<Engine::CancellationTokenSource> _source;
    Engine::Tween _scaleTween;
    Engine::Handle<Engine::GameObject> _mainModel;
    Engine::Vector3 _initialScale{1.f, 1.f, 1.f};
    bool _running = false;
};

}  // namespace Gameplay::Character
