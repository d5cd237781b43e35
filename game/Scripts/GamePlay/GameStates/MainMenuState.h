#pragma once
#include "di/LifetimeScope.h"

namespace GamePlay {

// The scope of the "MainMenu" scene, a child of the root scope.
class MainMenuState : public Engine::LifetimeScope {
protected:
    void Configure(Engine::ContainerBuilder& builder) override;
};

}  // namespace GamePlay
