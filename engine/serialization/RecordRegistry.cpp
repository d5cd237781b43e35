/*
 * Keeps one table from name to kind and one from C++ type to name, so data can create objects by
 * type name and messages can show that name. A lookup by type finds the name first and then the
 * kind. Entries are never removed, and unordered_map keeps its elements in place when it grows, so
 * a pointer from Find stays valid across later registrations.
 */
#include "serialization/RecordRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

#include "core/Log.h"

namespace Engine {

namespace {
struct Tables {
    std::unordered_map<std::string, RecordRegistry::Kind> byName;
    std::unordered_map<std::type_index, std::string> nameOfType;
};
// Built on first use: registrations run during static initialisation in any order. A type
// registry, the same for every run.
Tables& GetTables() {
    static Tables tables;
    return tables;
}

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. On failure the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
}  // namespace

std::string DemangledTypeName(const std::type_info& type) { return Demangle(type.name()); }

bool RecordRegistry::Add(Kind kind) {
    Tables& tables = GetTables();
    auto existing = tables.byName.find(kind.name);
    // Repeating a name with the same type succeeds and keeps the first entry, as happens when the
    // macro sits in a header that several sources include. A different type is logged and refused.
    if (existing != tables.byName.end()) {
        if (existing->second.type != kind.type)
            Log::Error("record kind \"" + kind.name + "\" is registered for both " +
                       Demangle(existing->second.type.name()) + " and " + Demangle(kind.type.name()));
        return existing->second.type == kind.type;
    }
    // A type registered under two names keeps the first here, so DisplayName reports that one,
    // though both names can be found.
    tables.nameOfType.emplace(kind.type, kind.name);
    std::string name = kind.name;
    tables.byName.emplace(std::move(name), std::move(kind));
    return true;
}

const RecordRegistry::Kind* RecordRegistry::Find(const std::string& name) {
    Tables& tables = GetTables();
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : &it->second;
}

const RecordRegistry::Kind* RecordRegistry::Find(std::type_index type) {
    Tables& tables = GetTables();
    auto it = tables.nameOfType.find(type);
    return it == tables.nameOfType.end() ? nullptr : Find(it->second);
}

std::string RecordRegistry::DisplayName(std::type_index type) {
    Tables& tables = GetTables();
    auto it = tables.nameOfType.find(type);
    if (it != tables.nameOfType.end()) return it->second;
    return Demangle(type.name());
}

}  // namespace Engine
