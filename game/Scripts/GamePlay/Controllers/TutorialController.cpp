/*
 * Steps through a fixed pattern of tutorial targets, with _crrTutorialIndex marking the current
 * one. TutorialStart shows the highlight and starts two independent tasks, one that centres it on
 * the target and one that pulses it. TutorialTypeCompleted advances the index, hides the
 * highlight, cancels the pulse and saves. Both ignore a type that is not the current step, and the
 * scene's highlight must be set before a step can be shown.
 */
#include "Scripts/GamePlay/Controllers/TutorialController.h"

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/TutorialData.h"
#include "tasks/Awaitables.h"
#include "ui/InlineStyle.h"
#include "ui/VisualElement.h"

namespace Gameplay {

using Engine::UI::VisualElement;

void TutorialController::Inject(Engine::IObjectResolver& resolver) {
    _tutorialData = &resolver.Resolve<Quoril::DataSave::TutorialData>();
    _gameData = &resolver.Resolve<Quoril::DataSave::GameData>();
}

void TutorialController::SetClickableBackground(VisualElement* background) {
    _bg = background;
    // Looked up again with each background, so clearing the background also drops the old hand.
    _hand = background ? background->Q("Hand") : nullptr;
}

bool TutorialController::IsCurrent(TutorialType type) const {
    if (!_tutorialData || _tutorialData->IsCompleted) return false;
    // The bounds test covers the state after the last step: with two steps the index ends at 2 and
    // no type matches. Types that are not in the pattern are never current.
    return _crrTutorialIndex < static_cast<int>(_tutorialPattern.size()) &&
           _tutorialPattern[static_cast<size_t>(_crrTutorialIndex)] == type;
}

void TutorialController::TutorialStart(TutorialType type, VisualElement* target) {
    if (!IsCurrent(type) || !_bg) return;
    _bg->Style().SetDisplay(Engine::UI::Display::Flex);
    Pulse().Forget();
    if (target) Placement(target).Forget();
}

Engine::Task<void> TutorialController::Placement(VisualElement* target) {
    if (_tutorialData->IsCompleted) co_return;
    VisualElement* bg = _bg;
    // The highlight has only just been switched to Flex, so layout needs time to size it before
    // its bounds are read.
    co_await Engine::Frames(2);
    // The scene may have ended in between, taking the target with it.
    if (bg != _bg || !bg || _tutorialData->IsCompleted || !target->GetPanel()) co_return;
    const Engine::RectF t = target->WorldBound();
    const Engine::RectF b = bg->WorldBound();
    Engine::Vector2 topLeft{t.x, t.y};
    // Left and top are relative to the parent, so the target's world corner is converted first.
    if (VisualElement* parent = bg->Parent()) topLeft = parent->WorldToLocal(topLeft);
    bg->Style().SetPosition(Engine::UI::Position::Absolute);
    // Lines up the two centres. A target at 100 with width 80 and a highlight of width 120 give
    // 100 + 40 - 60 = 80, which puts both centres at 140.
    bg->Style().SetLeft(Engine::UI::Length::Px(topLeft.x + t.w / 2.f - b.w / 2.f));
    bg->Style().SetTop(Engine::UI::Length::Px(topLeft.y + t.h / 2.f - b.h / 2.f));
}

void TutorialController::SetScales(float scale) {
    if (_bg) _bg->Style().SetScale(scale);
    if (_hand) _hand->Style().SetScale(scale);
}

void TutorialController::AnimateScales(float scale, int durationMs) {
    if (_bg) _bg->AnimateScale(scale, static_cast<float>(durationMs));
    if (_hand) _hand->AnimateScale(scale, static_cast<float>(durationMs));
}

Engine::Task<void> TutorialController::Pulse() {
    if (_tutorialData->IsCompleted) co_return;
    co_await Engine::Delay(0.2);
    // Completed during the first wait: nothing is left to point at.
    if (_tutorialData->IsCompleted || !_bg || _bg->Style().GetDisplay() == Engine::UI::Display::None) co_return;
    // Ends the pulse of an earlier offer, so that two loops do not animate the same elements.
    if (_source) {
        _source->Cancel();
        _source.reset();
    }
    // The local reference keeps the source alive for this loop even after _source has been reset
    // or replaced.
    auto source = std::make_shared<Engine::CancellationTokenSource>();
    _source = source;
    const Engine::CancellationToken token = source->Token();
    constexpr int duration = 500;
    constexpr float low = 1.f, high = 1.05f;
    SetScales(1.f);
    try {
        // One beat lasts a second: 500 ms up to 1.05 and 500 ms back to 1.
        while (!token.IsCancellationRequested()) {
            AnimateScales(high, duration);
            co_await Engine::DelayMs(duration, token);
            if (token.IsCancellationRequested()) break;
            AnimateScales(low, duration);
            co_await Engine::DelayMs(duration, token);
        }
    } catch (const Engine::OperationCanceled&) {
        SetScales(1.f);
    }
    // Clears the member only if it still holds this loop's source; a newer pulse may have put its
    // own there.
    if (_source == source) _source.reset();
}

Engine::Task<void> TutorialController::TutorialTypeCompleted(TutorialType type) {
    if (!IsCurrent(type)) co_return;
    // The step is advanced before the save is awaited, so a second call for the same type during
    // the save finds another step current and does nothing.
    ++_crrTutorialIndex;
    _tutorialData->Section = _crrTutorialIndex;
    if (_crrTutorialIndex >= static_cast<int>(_tutorialPattern.size())) _tutorialData->IsCompleted = true;
    if (_bg) _bg->Style().SetDisplay(Engine::UI::Display::None);
    if (_source) {
        _source->Cancel();
        _source.reset();
    }
    co_await _gameData->Save();
}

}  // namespace Gameplay
