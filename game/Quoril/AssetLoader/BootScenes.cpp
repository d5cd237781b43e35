/*
 * Starts a built-in scene load and returns without waiting; the completion callback handles
 * failure.
 */
#include "Quoril/AssetLoader/BootScenes.h"

#include "Scripts/ApplicationLifecycle/GameBootSettings.h"
#include "core/Application.h"
#include "core/Log.h"

namespace Quoril::AssetLoader {

void LoadBootScene(const std::string& name) {
    Engine::Application& app = Engine::Application::Current();
    auto load = app.Scenes().LoadScene(name, Engine::SceneSource::BuiltIn);
    load->OnCompleted([&app, op = load.get()] {
        if (op->Succeeded()) return;
        Engine::Log::Error("Failed to load " + op->Key() + ": " + op->Error());
        // Only the first failure is stored, so a later one is logged but does not replace it.
        // Without the settings service, logging is all that happens.
        if (auto* settings = app.FindService<ApplicationLifecycle::GameBootSettings>())
            if (settings->firstSceneFailure.empty()) settings->firstSceneFailure = op->Key() + ": " + op->Error();
    });
}

}  // namespace Quoril::AssetLoader
