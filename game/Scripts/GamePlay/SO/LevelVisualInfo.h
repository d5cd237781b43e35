#pragma once
#include <optional>
#include <string>

namespace Gameplay::SO {

// A level's name; none past the authored levels (the level select then shows "New").
struct LevelVisualInfo {
    std::optional<std::string> LevelName;

    template <class V>
    void VisitFields(V& v) {
        v("LevelName", LevelName);
    }
};

}  // namespace Gameplay::SO
