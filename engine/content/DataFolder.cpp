/*
 * Picks the folder for player data by precedence: a folder that was set, then the environment,
 * then the one SDL derives from the two names, then a path under HOME. The mutex guards the stored
 * folder and names and is held only while they are copied, not across the environment or SDL
 * calls.
 */
#include "content/DataFolder.h"

#include <SDL.h>

#include <cstdlib>

namespace Engine {

DataFolder::DataFolder(Application&) {}

void DataFolder::Set(std::filesystem::path folder) {
    std::lock_guard lock(_mutex);
    _folder = std::move(folder);
}

void DataFolder::SetAppName(std::string organisation, std::string application) {
    std::lock_guard lock(_mutex);
    _organisation = std::move(organisation);
    _application = std::move(application);
}

std::filesystem::path DataFolder::Get() const {
    {
        // The lock has to end before Resolve, which takes the same non-recursive mutex and would
        // deadlock.
        std::lock_guard lock(_mutex);
        if (!_folder.empty()) return _folder;
    }
    return Resolve("");
}

std::filesystem::path DataFolder::Resolve(const std::string& explicitFolder) const {
    if (!explicitFolder.empty()) return explicitFolder;
    if (const char* env = std::getenv("CLAWDROP_DATA_DIR"); env && *env) return env;
    std::string organisation, application;
    {
        std::lock_guard lock(_mutex);
        organisation = _organisation;
        application = _application;
    }
    if (char* pref = SDL_GetPrefPath(organisation.c_str(), application.c_str())) {
        std::filesystem::path folder = pref;
        SDL_free(pref);
        return folder;
    }
    // No per-user folder from SDL: the nearest equivalent.
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / application;
}

}  // namespace Engine
