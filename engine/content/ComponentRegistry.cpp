/*
 * Keeps two tables, from name to entry and from type to name, so a look-up by type goes through
 * the name to the same entry. Registration writes to the raw tables, while look-ups first make
 * sure the engine's own components are in.
 */
#include "content/ComponentRegistry.h"

#include <unordered_map>

#include "core/Log.h"

namespace Engine {

namespace {
struct Tables {
    std::unordered_map<std::string, ComponentRegistry::Entry> byName;
    std::unordered_map<std::type_index, std::string> nameOfType;
};
// A type registry: what the programs register at start, the same for every run.
Tables& RawTables() {
    static Tables tables;
    return tables;
}
// Look-ups see the engine's own components without each program registering them.
Tables& GetTables() {
    // Runs once, on the first look-up. The registrations end in Add, which must use RawTables:
    // calling GetTables there would re-enter this initialisation.
    [[maybe_unused]] static const bool engineRegistered = (RegisterEngineComponents(), true);
    return RawTables();
}
}  // namespace

bool ComponentRegistry::Add(Entry entry) {
    Tables& tables = RawTables();
    auto existing = tables.byName.find(entry.name);
    if (existing != tables.byName.end()) {
        if (existing->second.type != entry.type)
            Log::Error("component type \"" + entry.name + "\" is registered for two different classes");
        return existing->second.type == entry.type;
    }
    // A type registered under a second name keeps its first one here, so finding it by type gives
    // the first entry.
    tables.nameOfType.emplace(entry.type, entry.name);
    std::string name = entry.name;
    tables.byName.emplace(std::move(name), std::move(entry));
    return true;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
    Tables& tables = GetTables();
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
    Tables& tables = GetTables();
    auto it = tables.nameOfType.find(type);
    return it == tables.nameOfType.end() ? nullptr : Find(it->second);
}

}  // namespace Engine
