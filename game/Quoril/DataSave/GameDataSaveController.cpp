/*
 * Binds the game data to its one save file: both directions go through SaveManager with the same
 * folder and file name, so they cannot drift apart.
 */
#include "Quoril/DataSave/GameDataSaveController.h"

#include "Quoril/DataSave/GameData.h"
#include "Quoril/DataSave/SaveManager.h"
#include "content/DataFolder.h"
#include "serialization/TraceLog.h"

namespace Quoril::DataSave {

namespace {
// SaveFolder appends "/GameDatas/", so "/data//" is cut to "/data" first; a lone "/" is kept.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

Engine::Task<void> GameDataSaveController::SaveGameData(GameData& gameData) {
    ENGINE_TRACE("save", {{"file", FileName}});
    return SaveManager::SaveDataAsync(gameData, SaveFolder(), FileName);
}

Engine::Task<void> GameDataSaveController::LoadGameData(GameData& gameData) {
    return SaveManager::LoadDataAsync(gameData, SaveFolder(), FileName);
}

std::string GameDataSaveController::PersistentDataPath() {
    return WithoutTrailingSlash(Engine::Application::Current().GetService<Engine::DataFolder>().Get().string());
}

}  // namespace Quoril::DataSave
