/*
 * Keeps the level state shared by the screens: lists of who holds the pause and who holds input
 * off, and a flag for the outcome. Each hold or release edits a list and then applies the result
 * to the global time scale or the input controller. Leaving the level drops the pauses before it
 * starts the menu load.
 */
#include "Scripts/GamePlay/UI/InGameScreenState.h"

#include <algorithm>
#include <exception>

#include "Scripts/GamePlay/Controllers/InputController.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "core/Application.h"
#include "core/Log.h"
#include "tasks/TaskScheduler.h"

namespace Gameplay::UI {

namespace {

// Swallows the failure because the loader has already logged it and nobody awaits this task.
Engine::Task<void> LoadUnobserved(Engine::Task<Engine::Scene*> load) {
    try {
        co_await load;
    } catch (const std::exception&) {
    }
}

}  // namespace

// A screen is listed once however often it holds, so two holds by the same screen need one
// release.
void InGameScreenState::HoldPause(const void* screen) {
    if (std::find(_pausedBy.begin(), _pausedBy.end(), screen) == _pausedBy.end()) _pausedBy.push_back(screen);
    ApplyTimeScale();
}

void InGameScreenState::ReleasePause(const void* screen) {
    std::erase(_pausedBy, screen);
    ApplyTimeScale();
}

void InGameScreenState::HoldInputOff(const void* screen, Controllers::InputController* input) {
    if (std::find(_inputOffBy.begin(), _inputOffBy.end(), screen) == _inputOffBy.end()) _inputOffBy.push_back(screen);
    if (input) input->SetIsActive(false);
}

void InGameScreenState::ReleaseInput(const void* screen, Controllers::InputController* input) {
    std::erase(_inputOffBy, screen);
    // With holders A and B, releasing A leaves input off and releasing B turns it on.
    if (input) input->SetIsActive(_inputOffBy.empty());
}

void InGameScreenState::ApplyTimeScale() const { Engine::Time::SetTimeScale(_pausedBy.empty() ? 1.f : 0.f); }

bool InGameScreenState::TryEndLevel() {
    if (_levelOver) return false;
    // Set before the event is raised, so a handler that calls back into this method gets false.
    _levelOver = true;
    levelEnded.Invoke();
    return true;
}

void InGameScreenState::LeaveLevel(GamePlay::SceneLoader* sceneLoader) {
    _pausedBy.clear();
    ApplyTimeScale();
    if (!sceneLoader) {
        Engine::Log::Error("InGameScreenState: no scene loader to leave the level with");
        return;
    }
    Engine::RunUnderApplication([&] { return LoadUnobserved(sceneLoader->LoadRemotableSceneAsyncWithSplash(MainMenuScene)); })
        .Forget();
}

}  // namespace Gameplay::UI
