/*
 * Waits splashTime in a coroutine begun by Start, then asks LoadBootScene for the "AssetLoader"
 * scene.
 */
#include "Quoril/AssetLoader/SplashController.h"

#include "Quoril/AssetLoader/BootScenes.h"
#include "content/ComponentRegistry.h"
#include "tasks/Awaitables.h"

ENGINE_REGISTER_COMPONENT(SplashController, "SplashController");

void SplashController::Start() { Run().Forget(); }

Engine::Task<void> SplashController::Run() {
    co_await Engine::Delay(splashTime);
    Quoril::AssetLoader::LoadBootScene("AssetLoader");
}
