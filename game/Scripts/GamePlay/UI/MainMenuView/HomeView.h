#pragma once
#include "Scripts/GamePlay/UI/UIView.h"
#include "di/Resolver.h"
#include "tasks/Task.h"

namespace Engine::UI {
class Button;
class Label;
}  // namespace Engine::UI
namespace Controllers {
class HapticControlller;
}
namespace GamePlay {
class SceneLoader;
}
namespace Gameplay {
class TutorialController;
}
namespace Gameplay::Controllers {
class MapVisualController;
}
namespace Gameplay::SO {
struct LevelVisualData;
}
namespace Quoril::DataSave {
class GameData;
class PlayerProgressData;
}  // namespace Quoril::DataSave

namespace Gameplay::UI::MainMenuViews {

// The level select ("HomeScreen"): a page per level with its number, name, map and lock, paged
// with Back and Next; one more page after the last level, "New", is always locked. Play makes
// the page's level the current one, saves and loads the level behind the loader overlay.
class HomeView : public UIView, public Engine::IInjectable {
public:
    static constexpr const char* GameplayScene = "Gameplay";
    static constexpr const char* NotMapClass = "map--not";

    explicit HomeView(Engine::UI::VisualElement* root) : UIView(root, true) {}

    void Inject(Engine::IObjectResolver& resolver) override;
    // Opens on the highest open level; the map's models (when the scene has them) stay off until
    // the first Show.
    void InjectDependency(Controllers::MapVisualController* mapVisualController,
                          Quoril::DataSave::PlayerProgressData& progressData, const SO::LevelVisualData& levelVisualData);

    void Show() override;

    void OnPlay();
    void OnBack();
    void OnNext();

    int CurrentPage() const { return _crrLvl; }
    int MapCount() const { return _mapCount; }
    // From the first Play until the scene changes: no second save or load starts.
    bool IsLoading() const { return _isLoading; }

    Engine::UI::Button* PlayButton() const { return _playBtn; }
    Engine::UI::Button* BackButton() const { return _backBtn; }
    Engine::UI::Button* NextButton() const { return _nextBtn; }
    Engine::UI::Label* LevelLabel() const { return _levelLabel; }
    Engine::UI::Label* LevelNameLabel() const { return _levelNameLabel; }
    Engine::UI::VisualElement* Map() const { return _map; }
    Engine::UI::VisualElement* LockIcon() const { return _lockIcon; }

protected:
    void SetVisualElements() override;
    void RegisterButtonCallbacks() override;

private:
    void SetupPage();
    // Whether a page is open, read without adding an entry for a level that does not exist.
    bool IsOpen(int page) const;
    Engine::Task<void> LoadLevel();

    int _mapCount = 2;
    Engine::Handle<Controllers::MapVisualController> _mapVisualController;
    Quoril::DataSave::PlayerProgressData* _playerProgressData = nullptr;
    const SO::LevelVisualData* _levelVisualData = nullptr;
    Engine::UI::Button* _playBtn = nullptr;
    int _crrLvl = 0;
    GamePlay::SceneLoader* _sceneLoader = nullptr;
    ::Controllers::HapticControlller* _hapticControlller = nullptr;
    Gameplay::TutorialController* _tutorialController = nullptr;
    Quoril::DataSave::GameData* _gameData = nullptr;
    Engine::UI::VisualElement* _map = nullptr;
    Engine::UI::Button* _backBtn = nullptr;
    Engine::UI::Button* _nextBtn = nullptr;
    Engine::UI::Label* _levelLabel = nullptr;
    Engine::UI::Label* _levelNameLabel = nullptr;
    Engine::UI::VisualElement* _lockIcon = nullptr;
    bool _isLoading = false;
};

}  // namespace Gameplay::UI::MainMenuViews
