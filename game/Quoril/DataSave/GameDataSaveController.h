#pragma once
#include <string>

#include "tasks/Task.h"

namespace Quoril::DataSave {

class GameData;

// The save file: persistent data folder + "/GameDatas/" + "GameData.json".
class GameDataSaveController {
public:
    static Engine::Task<void> SaveGameData(GameData& gameData);
    static Engine::Task<void> LoadGameData(GameData& gameData);

    // The running application's data folder (its DataFolder service).
    static std::string PersistentDataPath();
    static std::string SaveFolder() { return PersistentDataPath() + "/GameDatas/"; }
    static std::string SaveFilePath() { return SaveFolder() + FileName; }

    static constexpr const char* FileName = "GameData.json";
};

}  // namespace Quoril::DataSave
