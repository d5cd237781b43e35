/*
 * Pages through the levels and starts the chosen one. Pages run from 0 to _mapCount, where the
 * last is an extra page with no level behind it. Injection picks the first page, OnNext and OnBack
 * move _crrLvl, and SetupPage redraws everything from it. OnPlay stores the page as the current
 * level, then LoadLevel saves and loads the scene, with _isLoading blocking another start.
 */
#include "Scripts/GamePlay/UI/MainMenuView/HomeView.h"

#include <algorithm>
#include <exception>
#include <string>

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/PlayerProgressData.h"
#include "Scripts/GamePlay/Controllers/HapticControlller.h"
#include "Scripts/GamePlay/Controllers/MapVisualController.h"
#include "Scripts/GamePlay/Controllers/TutorialController.h"
#include "Scripts/GamePlay/SO/LevelVisualData.h"
#include "Scripts/GamePlay/SceneLoad/SceneLoader.h"
#include "Scripts/Utils/VistelExtentions.h"
#include "core/Log.h"
#include "tasks/TaskScheduler.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InlineStyle.h"
#include "ui/Label.h"

namespace Gameplay::UI::MainMenuViews {

using Engine::UI::Display;
using Engine::UI::PickingMode;
using Engine::UI::Visibility;

void HomeView::SetVisualElements() {
    _playBtn = &Require<Engine::UI::Button>("PlayBtn");
    _map = &Require("MapImage");
    _backBtn = &Require<Engine::UI::Button>("BackBtn");
    _nextBtn = &Require<Engine::UI::Button>("NextBtn");
    _levelLabel = &Require<Engine::UI::Label>("LevelLabel");
    _levelNameLabel = &Require<Engine::UI::Label>("MapName");
    _lockIcon = &Require("LockIcon");
}

void HomeView::RegisterButtonCallbacks() {
    _playBtn->clicked.Add([this] { OnPlay(); }).Forget();
    _backBtn->clicked.Add([this] { OnBack(); }).Forget();
    _nextBtn->clicked.Add([this] { OnNext(); }).Forget();
}

void HomeView::Inject(Engine::IObjectResolver& resolver) {
    _sceneLoader = &resolver.Resolve<GamePlay::SceneLoader>();
    _hapticControlller = &resolver.Resolve<::Controllers::HapticControlller>();
    _tutorialController = &resolver.Resolve<Gameplay::TutorialController>();
    _gameData = &resolver.Resolve<Quoril::DataSave::GameData>();
    // The tutorial controller must be set before this call, because InjectDependency uses it to
    // start the step on the play button.
    InjectDependency(&resolver.Resolve<Controllers::MapVisualController>(),
                     resolver.Resolve<Quoril::DataSave::PlayerProgressData>(), resolver.Resolve<SO::LevelVisualData>());
}

void HomeView::InjectDependency(Controllers::MapVisualController* mapVisualController,
                                Quoril::DataSave::PlayerProgressData& progressData,
                                const SO::LevelVisualData& levelVisualData) {
    _mapVisualController = mapVisualController;
    _levelVisualData = &levelVisualData;
    _playerProgressData = &progressData;
    _mapCount = levelVisualData.LevelCount();
    _crrLvl = 0;
    // Searches from the top, so gaps do not matter: with levels 0 and 2 open out of three, the
    // menu starts on page 2. If none is open it stays on page 0.
    for (int level = _mapCount - 1; level >= 0; --level)
        if (progressData.GetInfo(level).IsOpen) {
            _crrLvl = level;
            break;
        }
    if (_mapVisualController) _mapVisualController->SetStatus(false);
    if (_tutorialController) _tutorialController->TutorialStart(TutorialType::StartBtn, _playBtn);
}

bool HomeView::IsOpen(int page) const {
    // The range check comes before GetInfo, so the extra page at _mapCount counts as closed. It is
    // also false before the progress data is injected.
    if (!_playerProgressData || page < 0 || page >= _mapCount) return false;
    return _playerProgressData->GetInfo(page).IsOpen;
}

void HomeView::Show() {
    // The page is rebuilt on every show, so a return to this tab picks up changed progress and
    // keeps the page the player was on.
    SetupPage();
    if (_mapVisualController) {
        _mapVisualController->SetStatus(true);
        // The controller makes its picture when its scene starts, after this view was injected.
        if (auto* picture = _map->Q<Engine::UI::Image>("MapModel")) picture->SetTexture(_mapVisualController->Texture());
    }
    UIView::Show();
}

void HomeView::SetupPage() {
    const bool open = IsOpen(_crrLvl);
    // While a level loads the button stays off whatever page the player turns to.
    const bool playable = open && !_isLoading;
    _playBtn->SetEnabled(playable);
    _playBtn->SetPickingMode(playable ? PickingMode::Position : PickingMode::Ignore);
    _lockIcon->Style().SetDisplay(open ? Display::None : Display::Flex);

    // Next remains visible on the last real level because one more page follows. With three levels
    // it is hidden only on page 3, and Back only on page 0.
    _nextBtn->Style().SetVisibility(_crrLvl < _mapCount ? Visibility::Visible : Visibility::Hidden);
    _backBtn->Style().SetVisibility(_crrLvl > 0 ? Visibility::Visible : Visibility::Hidden);

    _map->RemoveClass(NotMapClass);
    // All page classes are removed, not just the previous one, since SetupPage does not know which
    // page was shown before.
    for (int page = 0; page < _mapCount; ++page) _map->RemoveClass("map--" + std::to_string(page));
    _map->AddClass(_crrLvl < _mapCount ? "map--" + std::to_string(_crrLvl) : std::string(NotMapClass));

    // On the extra page this call and the name lookup below receive _mapCount, one past the last
    // level index.
    if (_mapVisualController) _mapVisualController->OpenLevelModel(_crrLvl);
    _levelLabel->SetText(std::to_string(_crrLvl + 1));
    // A level without a name falls back to "New" as well. The number above counts from one, so
    // page 0 reads "1".
    const auto name = _levelVisualData ? _levelVisualData->GetLevelVisualInfo(_crrLvl).LevelName : std::nullopt;
    _levelNameLabel->SetText(name ? *name : "New");

    Utils::VistelExtentions::ScaleUpDownAnimation(_map, true, 1.1f, 50);
}

void HomeView::OnNext() {
    // Stops at _mapCount and does not wrap: with three levels, page 2 goes to 3 and page 3 stays.
    _crrLvl = std::min(std::max(_crrLvl + 1, 0), _mapCount);
    SetupPage();
}

void HomeView::OnBack() {
    // The outer max covers an empty level list: with _mapCount 0 the upper limit is -1, and the
    // page must still be 0.
    _crrLvl = std::max(std::min(std::max(_crrLvl - 1, 0), _mapCount - 1), 0);
    SetupPage();
}

void HomeView::OnPlay() {
    // Clicks during a load and closed pages end here. IsOpen is also false without progress data,
    // so the pointer can be used below.
    if (_isLoading || !IsOpen(_crrLvl)) return;
    _isLoading = true;
    // Written before LoadLevel starts, so the save it makes includes the chosen level.
    _playerProgressData->Level = _crrLvl;
    if (_tutorialController) _tutorialController->TutorialTypeCompleted(TutorialType::StartBtn).Forget();
    Engine::RunUnderApplication([this] { return LoadLevel(); }).Forget();
    if (_hapticControlller) _hapticControlller->PlayHaptic(Engine::HapticPreset::HeavyImpact);
    _playBtn->SetEnabled(false);
    _playBtn->SetPickingMode(PickingMode::Ignore);
}

Engine::Task<void> HomeView::LoadLevel() {
    // The view may be gone by the time the save ends; the loader and the data outlive it.
    GamePlay::SceneLoader* loader = _sceneLoader;
    try {
        co_await _gameData->Save();
    } catch (const std::exception& e) {
        // The play button stays off: the player leaves the menu and comes back to try again.
        Engine::Log::Error(std::string("HomeView: the save failed, the level is not loaded: ") + e.what());
        co_return;
    }
    try {
        // After the first wait only the local loader pointer and a static constant are used.
        // Reading a member here could touch a destroyed view.
        co_await loader->LoadRemotableSceneAsyncWithSplash(GameplayScene);
    } catch (const std::exception&) {
        // The loader has logged it.
    }
}

}  // namespace Gameplay::UI::MainMenuViews
