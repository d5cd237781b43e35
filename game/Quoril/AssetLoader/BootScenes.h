#pragma once
#include <string>

namespace Quoril::AssetLoader {

// Replaces the current scene with a built-in scene of the boot. A scene that cannot open is
// logged and kept as the boot's failure, so a run does not sit on a dead screen.
void LoadBootScene(const std::string& name);

}  // namespace Quoril::AssetLoader
