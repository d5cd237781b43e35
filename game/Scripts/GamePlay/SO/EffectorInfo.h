#pragma once
#include "serialization/TemplateRef.h"

namespace Gameplay::SO {

// Declared beside the item records; nothing holds or reads it.
struct EffectorInfo {
    Engine::TemplateRef prefab;

    template <class V>
    void VisitFields(V& v) {
        v("prefab", prefab);
    }
};

}  // namespace Gameplay::SO
