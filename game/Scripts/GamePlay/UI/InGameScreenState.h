#pragma once
#include <string>
#include <vector>

#include "core/Event.h"

namespace GamePlay {
class SceneLoader;
}
namespace Gameplay::Controllers {
class InputController;
}

namespace Gameplay::UI {

// What the in-game screens share about the level: which of them hold the game paused, and
// whether the level has had its outcome. One per level, owned by the gameplay mediator.
//
// The global time scale is 0 while any screen holds a pause and 1 otherwise, so a screen that
// closes never leaves the game paused behind no screen, nor runs it behind a screen that paused.
// Touch input is held off the same way: on again only when the last screen that holds it closes.
class InGameScreenState {
public:
    void HoldPause(const void* screen);
    void ReleasePause(const void* screen);
    bool IsPaused() const { return !_pausedBy.empty(); }

    // A null input (a screen not yet injected) is left alone; the holders are still counted.
    void HoldInputOff(const void* screen, Controllers::InputController* input);
    void ReleaseInput(const void* screen, Controllers::InputController* input);

    // The first outcome of the level takes it; a later win or loss is ignored.
    bool TryEndLevel();
    bool LevelOver() const { return _levelOver; }
    // Raised once, when the outcome is taken: what belongs to play leaves the screen.
    Engine::Event<> levelEnded;

    // Leaving the level: every pause let go (the overlay's waits count game time), then the main
    // menu loads behind the overlay. A failed load is logged by the loader.
    void LeaveLevel(GamePlay::SceneLoader* sceneLoader);

    static constexpr const char* MainMenuScene = "MainMenu";

private:
    void ApplyTimeScale() const;

    std::vector<const void*> _pausedBy;
    std::vector<const void*> _inputOffBy;
    bool _levelOver = false;
};

}  // namespace Gameplay::UI
