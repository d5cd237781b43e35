/*
 * Picks the background from the saved level and drives its scroll as a task spread over many
 * frames. Injection has to come before Start, which reads the level once; without progress data it
 * counts as level 0. Movement messages bracket each scroll, and both light changes of a scroll
 * share one tween.
 */
#include "Scripts/GamePlay/Controllers/BackgroundController.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "Quoril/DataSave/PlayerProgressData.h"
#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "tasks/Awaitables.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(BackgroundController, "BackgroundController");

void BackgroundController::Inject(Engine::IObjectResolver& resolver) {
    InjectDependencies(&resolver.Resolve<Quoril::DataSave::PlayerProgressData>(),
                       &resolver.Resolve<Engine::IPublisher<Messages::MovementMessage>>());
}

void BackgroundController::InjectDependencies(Quoril::DataSave::PlayerProgressData* progressData,
                                              Engine::IPublisher<Messages::MovementMessage>* movementPublisher) {
    _progressData = progressData;
    _movementPublisher = movementPublisher;
}

void BackgroundController::Start() {
    _crrLvl = _progressData ? _progressData->Level : 0;
    // All are closed first, so a background left active in the scene does not show beside the
    // chosen one.
    for (BackgroundInfo& info : backgrounds) info.Close();
    _crrBgInfo.reset();
    if (backgrounds.empty()) return;
    // A level past the authored backgrounds shows the last one, as its waves do.
    const int last = static_cast<int>(backgrounds.size()) - 1;
    // With three backgrounds, level 5 gives entry 2 and a negative level gives entry 0.
    _crrBgInfo = static_cast<size_t>(std::clamp(_crrLvl, 0, last));
    backgrounds[*_crrBgInfo].Open();
}

BackgroundInfo* BackgroundController::CurrentBackground() {
    return _crrBgInfo ? &backgrounds[*_crrBgInfo] : nullptr;
}

void BackgroundController::Update() {
    Engine::Keyboard& keyboard = Engine::Application::Current().GetKeyboard();
    // Reacts on the frame the key goes down, so holding T does not start a scroll every frame.
    if (keyboard.Present() && keyboard.WasPressedThisFrame(SDL_SCANCODE_T)) MoveTiledSprite().Forget();
}

void BackgroundController::Publish(bool isMoving) {
    if (_movementPublisher) _movementPublisher->Publish(Messages::MovementMessage(isMoving));
}

void BackgroundController::ChangeLightIntensity(float newIntensity, float animTime) {
    _lightTween.Kill();
    Engine::Light2D* light = globalLight.Get();
    if (!light) return;
    // The tween outlives this call, so its callbacks keep a handle: a light destroyed midway reads
    // as 0 and is not written.
    Engine::Handle<Engine::Light2D> handle(light);
    _lightTween = Engine::Tween::Float(
                      [handle] {
                          Engine::Light2D* l = handle.Get();
                          return l ? l->Intensity() : 0.f;
                      },
                      [handle](float value) {
                          if (Engine::Light2D* l = handle.Get()) l->SetIntensity(value);
                      },
                      newIntensity, animTime)
                      .SetTarget(*light);
}

Engine::Task<> BackgroundController::MoveTiledSprite() {
    ++_scrolls;
    Publish(true);
    Engine::ShapeRenderer* sprite = nullptr;
    if (BackgroundInfo* info = CurrentBackground()) sprite = info->tiledSprite.Get();
    Engine::Handle<Engine::ShapeRenderer> spriteHandle(sprite);
    const Engine::Vector2 start = sprite ? sprite->Size() : Engine::Vector2{};
    // With speed 0.5 and duration 3 the width grows by 1.5, so a sprite 10 wide ends at 11.5.
    const Engine::Vector2 end{start.x + scrollSpeed.x * duration, start.y + scrollSpeed.y * duration};
    // The copy keeps the loop and the light times in step even if the field changes during the
    // scroll.
    const float length = duration;
    const float lightTime = length / 3.f;

    ChangeLightIntensity(0.4f, lightTime);
    if (Engine::ParticleSystem* w = wind.Get()) w->Play();

    float timer = 0.f;
    while (timer < length) {
        const float k = easeCurve.Evaluate(timer / length);
        if (Engine::ShapeRenderer* s = spriteHandle.Get())
            s->SetSize({start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k});
        timer += Engine::Time::DeltaTime();
        co_await Engine::NextFrame();
    }

    // Brightening starts only now, so with a duration of 3 it runs on for 1 second after movement
    // has ended.
    ChangeLightIntensity(1.f, lightTime);
    // The loop last drew a moment before the end; this sets the exact final size.
    if (Engine::ShapeRenderer* s = spriteHandle.Get()) s->SetSize(end);
    if (Engine::ParticleSystem* w = wind.Get()) w->Stop();
    // Counted down before the message goes out, so a subscriber that asks IsMoving no longer finds
    // this scroll.
    --_scrolls;
    Publish(false);
}

}  // namespace Gameplay::Controllers
