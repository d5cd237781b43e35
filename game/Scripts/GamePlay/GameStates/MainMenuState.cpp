#include "Scripts/GamePlay/GameStates/MainMenuState.h"

namespace GamePlay {

// The main menu's mediator and its character and map visuals register here, from the scene,
// in that order.
void MainMenuState::Configure(Engine::ContainerBuilder& builder) { (void)builder; }

}  // namespace GamePlay
