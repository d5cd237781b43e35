#pragma once
#include <optional>
#include <vector>

#include "Scripts/GamePlay/Controllers/BackgroundInfo.h"
#include "Scripts/GamePlay/Messages/MovementMessage.h"
#include "bus/MessageInterfaces.h"
#include "core/AnimationCurve.h"
#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"
#include "di/Resolver.h"
#include "render/Light2D.h"
#include "render/ParticleSystem.h"
#include "tasks/Task.h"
#include "tween/Tween.h"

namespace Quoril::DataSave {
class PlayerProgressData;
}

namespace Gameplay::Controllers {

// Shows the current level's background and, after each must-clear wave, scrolls its tiled
// sprite on to the next section: movement starts, the light dims, the wind blows, the sprite
// grows along the authored curve, then the light comes back, the wind stops and movement ends.
class BackgroundController : public Engine::Component, public Engine::IInjectable {
public:
    Engine::Handle<Engine::Light2D> globalLight;
    Engine::AnimationCurve easeCurve = Engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    std::vector<BackgroundInfo> backgrounds;
    float duration = 3.f;
    Engine::Vector2 scrollSpeed{0.5f, 0.f};
    Engine::Handle<Engine::ParticleSystem> wind;

    void Inject(Engine::IObjectResolver& resolver) override;
    void InjectDependencies(Quoril::DataSave::PlayerProgressData* progressData,
                            Engine::IPublisher<Messages::MovementMessage>* movementPublisher);

    void Start() override;
    void Update() override;

    // One scroll; completes once the end of movement has been published.
    Engine::Task<> MoveTiledSprite();
    // Tweens the light from where it stands; a running light tween is killed first.
    void ChangeLightIntensity(float newIntensity, float animTime);

    int CurrentLevel() const { return _crrLvl; }
    // The entry shown, or null before the start or without entries.
    BackgroundInfo* CurrentBackground();
    bool IsMoving() const { return _scrolls > 0; }
    const Engine::Tween& LightTween() const { return _lightTween; }

    template <class V>
    void VisitFields(V& v) {
        v("globalLight", globalLight);
        v("easeCurve", easeCurve);
        v("backgrounds", backgrounds);
        v("duration", duration);
        v("scrollSpeed", scrollSpeed);
        v("wind", wind);
    }

private:
    void Publish(bool isMoving);

    Quoril::DataSave::PlayerProgressData* _progressData = nullptr;
    Engine::IPublisher<Messages::MovementMessage>* _movementPublisher = nullptr;
    int _crrLvl = 0;
    std::optional<size_t> _crrBgInfo;
    Engine::Tween _lightTween;
    int _scrolls = 0;
};

}  // namespace Gameplay::Controllers
