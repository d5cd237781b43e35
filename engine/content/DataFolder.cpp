#include "content/DataFolder.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

namespace Engine {

namespace {
std::mutex g_mutex;
std::filesystem::path g_folder;
std::string g_organisation;  // none: the folder is named after the app alone
std::string g_application = "clawdrop";
}  // namespace

void DataFolder::Set(std::filesystem::path folder) {
    std::lock_guard lock(g_mutex);
    g_folder = std::move(folder);
}

void DataFolder::SetAppName(std::string organisation, std::string application) {
    std::lock_guard lock(g_mutex);
    g_organisation = std::move(organisation);
    g_application = std::move(application);
}

std::filesystem::path DataFolder::Get() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_folder.empty()) return g_folder;
    }
    return Resolve("");
}

std::filesystem::path DataFolder::Resolve(const std::string& explicitFolder) {
    if (!explicitFolder.empty()) return explicitFolder;
    if (const char* env = std::getenv("CLAWDROP_DATA_DIR"); env && *env) return env;
    std::string organisation, application;
    {
        std::lock_guard lock(g_mutex);
        organisation = g_organisation;
        application = g_application;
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
