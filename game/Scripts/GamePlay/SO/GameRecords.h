#pragma once

namespace Engine {
class RecordDatabase;
}

namespace Gameplay::SO {

// The game's record kinds and the checks its content must pass when it loads.
class GameRecords {
public:
    // Registers every record kind by its type name (idempotent).
    static void RegisterKinds();
    // Throws Engine::LoadError naming the first faulty record and field: each record's own
    // rules, and that the waves and loot tables name only enemies and items the catalogue has.
    static void CheckContent(const Engine::RecordDatabase& records);
};

}  // namespace Gameplay::SO
