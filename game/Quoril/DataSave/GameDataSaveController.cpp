#include "Quoril/DataSave/GameDataSaveController.h"

#include <SDL.h>

#include <cstdlib>

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/SaveManager.h"

namespace Quoril::DataSave {

namespace {
std::string& OverridePath() {
    static std::string path;
    return path;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

Engine::Task<void> GameDataSaveController::SaveGameData(GameData& gameData) {
    return SaveManager::SaveDataAsync(gameData, SaveFolder(), FileName);
}

Engine::Task<void> GameDataSaveController::LoadGameData(GameData& gameData) {
    return SaveManager::LoadDataAsync(gameData, SaveFolder(), FileName);
}

void GameDataSaveController::SetPersistentDataPath(std::string path) { OverridePath() = WithoutTrailingSlash(std::move(path)); }

std::string GameDataSaveController::PersistentDataPath() {
    if (!OverridePath().empty()) return OverridePath();
    if (const char* env = std::getenv("CLAWDROP_DATA_DIR"); env && *env) return WithoutTrailingSlash(env);
    static const std::string prefPath = [] {
        std::string path;
        if (char* pref = SDL_GetPrefPath("", "clawdrop")) {
            path = WithoutTrailingSlash(pref);
            SDL_free(pref);
        }
        return path.empty() ? std::string("./clawdrop-data") : path;
    }();
    return prefPath;
}

}  // namespace Quoril::DataSave
