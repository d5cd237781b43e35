#pragma once
#include <filesystem>
#include <string>

namespace Engine {

// The player's data folder: the save file and the content cache live here. The app sets it
// from --data-dir; otherwise CLAWDROP_DATA_DIR, otherwise the folder SDL gives the app.
class DataFolder {
public:
    static void Set(std::filesystem::path folder);
    // The names SDL_GetPrefPath builds the default folder from.
    static void SetAppName(std::string organisation, std::string application);
    static std::filesystem::path Get();
    // explicitFolder if given, else the environment, else SDL's folder for the app.
    static std::filesystem::path Resolve(const std::string& explicitFolder);
};

}  // namespace Engine
