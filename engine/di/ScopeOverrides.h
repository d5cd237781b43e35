#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Application.h"
#include "di/Container.h"

namespace Engine {

// Registrations that take the place of single registrations of a named scope when it builds
// (after its own Configure), so a test can run the shipped scopes and scene files with one
// service of its own. Held by the application, so nothing carries over to the next run.
class ScopeOverrides : public Service {
public:
    explicit ScopeOverrides(Application&) {}

    // configure registers the replacements for the scope named scopeName (a scope component's
    // object name); each must replace a registration of that scope.
    void Add(std::string scopeName, std::function<void(ContainerBuilder&)> configure) {
        _entries.emplace_back(std::move(scopeName), std::move(configure));
    }
    void Clear() { _entries.clear(); }

    void Apply(ContainerBuilder& builder) const {
        bool any = false;
        for (const auto& [name, configure] : _entries) {
            if (name != builder.ScopeName()) continue;
            if (!any) builder.BeginReplacing();
            any = true;
            configure(builder);
        }
    }

private:
    std::vector<std::pair<std::string, std::function<void(ContainerBuilder&)>>> _entries;
};

}  // namespace Engine
