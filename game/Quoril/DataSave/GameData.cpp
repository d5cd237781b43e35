/*
 * Hands saving to GameDataSaveController and repairs parsed save data before it is read into the
 * sections. The repair edits the JSON in place and leaves missing members and wrong types alone.
 */
#include "Quoril/DataSave/GameData.h"

#include <cfloat>
#include <cmath>

#include "Quoril/DataSave/GameDataSaveController.h"
#include "serialization/Json.h"

namespace Quoril::DataSave {

namespace {

// Returns null for a non-object or an absent key, which NotNegative accepts, so lookups can be
// chained without further checks.
Engine::Json* Member(Engine::Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Only a well-typed negative whole number is repaired; anything of the wrong type is left for
// the reader to reject.
void NotNegative(Engine::Json* value) {
    if (value && value->is_number_integer() && value->get<int64_t>() < 0) *value = 0;
    // A whole number may also be stored as a float: -2.0 becomes 0, while -2.5 is left as it is.
    if (value && value->is_number_float() && value->get<double>() < 0.0 &&
        std::trunc(value->get<double>()) == value->get<double>())
        *value = 0;
}

}  // namespace

Engine::Task<void> GameData::Save() { return GameDataSaveController::SaveGameData(*this); }

void PrepareLoadedJson(Engine::Json& json, const GameData& held) {
    (void)held;
    if (Engine::Json* progress = Member(json, "<PlayerProgressData>k__BackingField")) NotNegative(Member(*progress, "Level"));
    if (Engine::Json* upgrades = Member(json, "<PlayerUpgradeData>k__BackingField")) {
        if (Engine::Json* list = Member(*upgrades, "upgrades"); list && list->is_array())
            for (auto& entry : *list) NotNegative(Member(entry, "UpgradeLevel"));
    }
    if (Engine::Json* resources = Member(json, "<PlayerResourceData>k__BackingField"); resources && resources->is_object()) {
        auto it = resources->find("CoinCount");
        if (it != resources->end() && it->is_number()) {
            double coins = it->get<double>();
            // 1e39 is a valid double but exceeds FLT_MAX. Erasing the key leaves the reader
            // nothing to apply; -5 becomes 0 instead.
            if (!std::isfinite(coins) || std::fabs(coins) > static_cast<double>(FLT_MAX))
                resources->erase(it);
            else if (coins < 0.0)
                *it = 0;
        }
    }
}

}  // namespace Quoril::DataSave
