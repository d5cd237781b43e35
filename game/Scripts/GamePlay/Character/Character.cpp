/*
 * Supplies what characters share: the injected pool, the flash effect, and the feedback for a hit.
 * GetDamage starts that feedback and returns; it flashes at once, then waits for a pooled text and
 * places it along a fan so that numbers close in time do not overlap. Health is not changed here.
 */
#include "Scripts/GamePlay/Character/Character.h"

#include <exception>

#include "Scripts/GamePlay/Character/CombatClips.h"
#include "Scripts/GamePlay/FloatingTextBehaviour.h"
#include "Scripts/GamePlay/ObjectPool.h"
#include "Scripts/Utils/CultureInfo.h"
#include "Scripts/Utils/NumberFormat.h"
#include "core/Application.h"
#include "core/Scene.h"
#include "core/Transform.h"

namespace Gameplay::Character {

void Character::Inject(Engine::IObjectResolver& resolver) {
    InjectDependencies(resolver.Resolve<Game::Reusable::ObjectPool>());
}

void Character::InjectDependencies(Game::Reusable::ObjectPool& objectPool) { _objectPool = &objectPool; }

Game::Reusable::ObjectPool* Character::GetObjectPool() const { return _objectPool.Get(); }

// Dereferencing the handle, rather than calling Get, is what makes a vanished pool throw instead
// of giving null.
Game::Reusable::ObjectPool* Character::Pool() { return &*_objectPool; }

void Character::Awake() {
    CombatClips::EnsureLoaded();
    _shineEffect = std::make_unique<ShineEffect>(Engine::Color(0.5f, 0.5f, 0.5f, 1.f), 0.15f);
    _shineEffect->Initialize(model.Get());
}

void Character::OnDisable() {
    // A pooled character goes back with its colours and scale as authored.
    if (_shineEffect) _shineEffect->Restore();
}

void Character::OnEnable() {
    // Refills the bar on each enabling, so a reused character does not show its previous health.
    if (HealthBarController* bar = healthBarController.Get()) bar->SetFill(1.f);
}

Engine::Vector3 Character::DamagePointPosition() const {
    Engine::GameObject* point = damagePoint.Get();
    return point ? point->transform().Position() : transform().Position();
}

float Character::FanOffset(int index) {
    static constexpr float kSteps[] = {0.f, 0.38f, -0.38f, 0.76f, -0.76f};
    constexpr int n = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));
    // The double modulo keeps negative indexes in range: 5 wraps to 0, and -1 becomes 4, which
    // gives -0.76.
    return kSteps[((index % n) + n) % n];
}

Engine::Vector3 Character::NextNumberPosition() {
    const double now = Engine::Application::Current().Time().time;
    // The very early initial time makes the first number start at the centre too.
    if (now - _lastNumberTime > kFanResetSeconds) _fanIndex = 0;
    _lastNumberTime = now;
    return DamagePointPosition() + Engine::Vector3{FanOffset(_fanIndex++), 0.f, 0.f};
}

void Character::GetDamage(float damage, const Engine::TemplateRef& floatingText) {
    DamageFeedback(damage, floatingText).Forget();
}

Engine::Task<> Character::DamageFeedback(float damage, Engine::TemplateRef floatingText) {
    // Pointed at rather than copied: the record outlives the hit, and the pool reads the id at once.
    const Engine::TemplateRef* chosen = &floatingText;
    // A text given with the hit wins; the holder's default only fills in when none is set.
    if (!floatingText.IsSet() && floatingTextHolder) chosen = &floatingTextHolder->defaultDamageTxt;
    if (_shineEffect) _shineEffect->Shine();
    // A hit of 0 still flashes but shows no number.
    if (damage == 0.f) co_return;
    Game::Reusable::ObjectPool* pool = Pool();
    if (!pool || !chosen->IsSet()) co_return;

    Engine::GameObject* text = nullptr;
    try {
        text = co_await pool->GetPooledObjectAsync(*chosen);
    } catch (const std::exception&) {
        // The pool has logged it; the hit simply shows no number.
        co_return;
    }
    if (!text) co_return;
    text->SetActive(true);
    // The position is taken only now, after the wait, so a text that never arrived uses up no
    // place in the fan.
    if (auto* behaviour = text->GetComponent<FloatingTextBehaviour>())
        behaviour->SetText("-" + Utils::NumberFormat::ToString(damage, Utils::CultureInfo::Invariant()),
                           NextNumberPosition());
}

}  // namespace Gameplay::Character
