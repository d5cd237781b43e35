#pragma once
#include <filesystem>
#include <mutex>
#include <string>

#include "core/Application.h"

namespace Engine {

// The player's data folder of one application: the save file and the content cache live here.
// The app sets it from --data-dir; otherwise CLAWDROP_DATA_DIR, otherwise the folder SDL gives
// the app. Readable from any thread (the content downloads read it off the frame thread).
class DataFolder : public Service {
public:
    explicit DataFolder(Application& app);

    void Set(std::filesystem::path folder);
    // The names SDL_GetPrefPath builds the default folder from.
    void SetAppName(std::string organisation, std::string application);
    std::filesystem::path Get() const;
    // explicitFolder if given, else the environment, else SDL's folder for the app.
    std::filesystem::path Resolve(const std::string& explicitFolder) const;

private:
    mutable std::mutex _mutex;
    std::filesystem::path _folder;
    std::string _organisation;  // none: the folder is named after the app alone
    std::string _application = "clawdrop";
};

}  // namespace Engine
