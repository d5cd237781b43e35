#pragma once
#include <memory>
#include <vector>

#include "di/Resolver.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

namespace Engine::UI {
class VisualElement;
}
namespace Quoril::DataSave {
class GameData;
class TutorialData;
}  // namespace Quoril::DataSave

namespace Gameplay {

enum class TutorialType { None = 0, StartBtn = 1, UpgradeBarBtn = 2, UpgradeDamageBtn = 3 };

// Tracks the tutorial's steps; one instance for the whole run. A step is offered on its target
// (the highlight is centred on it and pulses) and completed by the target's own action; a
// completion saves. Only IsCompleted carries across runs: a run that ended half-way starts over.
class TutorialController : public Engine::IInjectable {
public:
    void Inject(Engine::IObjectResolver& resolver) override;

    // The scene's highlight; its child "Hand" pulses with it.
    Engine::UI::VisualElement* ClickableBackground() const { return _bg; }
    void SetClickableBackground(Engine::UI::VisualElement* background);

    // Offers type when it is the current step; returns at once.
    void TutorialStart(TutorialType type, Engine::UI::VisualElement* target);
    // Completes type when it is the current step; done when the save has finished.
    Engine::Task<void> TutorialTypeCompleted(TutorialType type);

    int CurrentIndex() const { return _crrTutorialIndex; }
    bool IsPulsing() const { return _source != nullptr; }

private:
    bool IsCurrent(TutorialType type) const;
    Engine::Task<void> Placement(Engine::UI::VisualElement* target);
    Engine::Task<void> Pulse();
    void SetScales(float scale);
    void AnimateScales(float scale, int durationMs);

    Quoril::DataSave::TutorialData* _tutorialData = nullptr;
    Quoril::DataSave::GameData* _gameData = nullptr;
    Engine::UI::VisualElement* _hand = nullptr;
    Engine::UI::VisualElement* _bg = nullptr;
    std::shared_ptr<Engine::CancellationTokenSource> _source;
    int _crrTutorialIndex = 0;
    std::vector<TutorialType> _tutorialPattern{TutorialType::StartBtn, TutorialType::UpgradeBarBtn};
};

}  // namespace Gameplay
