/*
 * Runs a timed attack loop: each tick turns the object toward the closest enemy in turn range, if
 * there is one, damages what overlaps its collider, then waits one time rate. Initialize must run
 * before Execute, because the rate starts at 0 and Execute throws on it. Turning and hitting are
 * independent: with no enemy in turn range the hits still happen, and without a collider the
 * turning goes on with nothing hit.
 */
#include "Scripts/GamePlay/Behaviours/Allies/LobsterWeapon.h"

#include <cmath>
#include <stdexcept>

#include "Scripts/GamePlay/Behaviours/Weapons/HitTarget.h"
#include "Scripts/GamePlay/Character/Enemy.h"
#include "Scripts/GamePlay/Controllers/WaveController.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/PhysicsWorld.h"
#include "tasks/Awaitables.h"
#include "tween/Tween.h"

namespace Gameplay::Behaviours {

ENGINE_REGISTER_COMPONENT(LobsterWeapon, "LobsterWeapon");

namespace {
constexpr float kTurnRange = 3.5f;
constexpr float kTurnTime = 0.2f;
}  // namespace

void LobsterWeapon::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(&resolver.Resolve<Controllers::WaveController>());
}

void LobsterWeapon::InjectDependency(Controllers::WaveController* waveController) { _waveController = waveController; }

void LobsterWeapon::Awake() { _collider = gameObject().GetComponent<Engine::Collider2D>(); }

// A turn still in progress must not go on rotating the object after it is switched off.
void LobsterWeapon::OnDisable() { Engine::Tween::KillAll(transform()); }

void LobsterWeapon::Initialize(float lifetime, float damage, float timeRate) {
    _lifetime = lifetime;
    _damage = damage;
    _timeRate = timeRate;
}

Engine::Task<> LobsterWeapon::Execute(Engine::CancellationToken token) {
    // A rate of zero would tick forever within one frame's worth of lifetime.
    if (!(_timeRate > 0.f)) throw std::invalid_argument("a lobster needs a time rate above 0");
    // Counts whole ticks instead of measured time, and the first tick comes at once. With a
    // lifetime of 1 and a rate of 0.4, ticks run at 0, 0.4 and 0.8; the count then reaches 1.2 and
    // the loop ends.
    float elapsed = 0.f;
    while (elapsed < _lifetime && !token.IsCancellationRequested()) {
        if (_waveController) {
            if (Character::Enemy* enemy = _waveController->GetClosestTarget(transform().Position(), kTurnRange)) {
                const Engine::Vector3 d = enemy->transform().Position() - transform().Position();
                const float angle = std::atan2(d.y, d.x) * Engine::Mathf::Rad2Deg;
                Engine::Tween::Rotate(transform(), angle, kTurnTime).OwnedBy(*this);
            }
        }
        for (Character::IDamageable* target : GetDamageables())
            SkillHit(gameObject(), *target, _damage, damageFloatingText);
        co_await Engine::Delay(_timeRate, token);
        elapsed += _timeRate;
    }
}

std::vector<Character::IDamageable*> LobsterWeapon::GetDamageables() {
    std::vector<Character::IDamageable*> found;
    Engine::Collider2D* own = _collider.Get();
    if (!own) return found;
    const Engine::Bounds2D box = own->Bounds();
    for (Engine::Collider2D* c :
         Engine::PhysicsWorld::Current().OverlapBoxAll(box.center, box.Size(), 0.f, targetLayer))
        if (Character::IDamageable* d = FindDamageable(*c, Character::CharacterType::Enemy)) found.push_back(d);
    return found;
}

}  // namespace Gameplay::Behaviours
