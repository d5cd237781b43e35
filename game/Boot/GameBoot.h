#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class Application;
class SceneLoadOperation;
}

// What the app passes to the game at start.
struct GameBootOptions {
    std::string dataDir;                  // --data-dir (empty: CLAWDROP_DATA_DIR, else SDL's folder)
    std::filesystem::path contentRoot;    // the installed content (empty: the source tree's content/)
    std::string contentUrl;               // --content (empty: file:// of contentRoot)
    std::optional<int> startLevel;        // --level: straight into that level instead of the main menu
    bool loadFirstScene = true;           // ask for the first scene at once
    // Open on the splash, then the content download screen, then "Startup"; else (a level asked
    // for by number, most tests) on "Startup" with the content as it is.
    bool throughSplash = false;
};

// The first scene the boot opens: "Splash" or "Startup".
const char* FirstScene(const GameBootOptions& options);

// Registers the game's record kinds and components with the engine (idempotent).
void RegisterGameTypes();
// Every ENGINE_REGISTER_COMPONENT of the game's sources (a list the build writes); part of the above.
void RegisterGameComponents();

// Sets up the save folder and the content service, registers the built-in scenes "Splash" and
// "AssetLoader" (the splash and the content download screen) and "Startup" (built from
// content/scenes/Startup.json after the content checks pass) and, unless told not to, asks for
// the first scene: the boot then runs by itself as the app steps frames. Returns that load (null
// when not asked); its failure, a content fault for one, is also logged as an error.
std::shared_ptr<Engine::SceneLoadOperation> RegisterGame(Engine::Application& app, const GameBootOptions& options);
// Why the boot cannot go on (a scene of the boot, or the first scene after "Startup", failed to
// open); empty while it can.
const std::string& BootFailure(Engine::Application& app);
