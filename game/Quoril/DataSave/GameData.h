#pragma once
#include "Quoril/DataSave/PlayerProgressData.h"
#include "Quoril/DataSave/PlayerResourceData.h"
#include "Quoril/DataSave/PlayerUpgradeData.h"
#include "Quoril/DataSave/SettingsData.h"
#include "Quoril/DataSave/TutorialData.h"
#include "serialization/JsonFwd.h"
#include "serialization/Record.h"
#include "tasks/Task.h"

namespace Quoril::DataSave {

// The player's saved state. The authored record's values are the first-run defaults; the
// start-up load writes the save file into these very section objects, and nothing replaces
// them, so every holder of a section sees the loaded values.
class GameData : public Engine::Record {
public:
    Quoril::DataSave::PlayerProgressData& PlayerProgressData() { return _playerProgressData; }
    Quoril::DataSave::PlayerUpgradeData& PlayerUpgradeData() { return _playerUpgradeData; }
    Quoril::DataSave::PlayerResourceData& PlayerResourceData() { return _playerResourceData; }
    Quoril::DataSave::SettingsData& SettingsData() { return _settingsData; }
    Quoril::DataSave::TutorialData& TutorialData() { return _tutorialData; }

    // Writes the whole record to the save file; fails when the file cannot be written.
    Engine::Task<void> Save();

    // The save file's keys are the backing-field names of the five properties.
    template <class V>
    void VisitFields(V& v) {
        v("<PlayerProgressData>k__BackingField", _playerProgressData);
        v("<PlayerUpgradeData>k__BackingField", _playerUpgradeData);
        v("<PlayerResourceData>k__BackingField", _playerResourceData);
        v("<SettingsData>k__BackingField", _settingsData);
        v("<TutorialData>k__BackingField", _tutorialData);
    }

private:
    Quoril::DataSave::PlayerProgressData _playerProgressData;
    Quoril::DataSave::PlayerUpgradeData _playerUpgradeData;
    Quoril::DataSave::PlayerResourceData _playerResourceData;
    Quoril::DataSave::SettingsData _settingsData;
    Quoril::DataSave::TutorialData _tutorialData;
};

// Loaded values are checked as a whole before any is applied: a negative Level, UpgradeLevel
// or CoinCount reads as 0, and a CoinCount that no float holds keeps the coins held.
void PrepareLoadedJson(Engine::Json& json, const GameData& held);

}  // namespace Quoril::DataSave
