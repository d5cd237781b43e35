#include "Scripts/GamePlay/GameStates/MainMenuState.h"

#include "Scripts/GamePlay/Controllers/CharacterVisualController.h"
#include "Scripts/GamePlay/Controllers/MapVisualController.h"
#include "Scripts/GamePlay/UI/MainMenuUIMediator.h"

namespace GamePlay {

// The main menu's mediator and its character and map visuals register here, from the scene,
// in that order.
void MainMenuState::Configure(Engine::ContainerBuilder& builder) {
    Gameplay::UI::MainMenuUIMediator::Register(builder);
    builder.RegisterComponentInHierarchy<Gameplay::Controllers::CharacterVisualController>();
    builder.RegisterComponentInHierarchy<Gameplay::Controllers::MapVisualController>();
}

}  // namespace GamePlay
