#pragma once
#include "serialization/TemplateRef.h"

namespace Game::Reusable {

// One category of the object pool: instances of one template.
struct ParticleObjectPoolItem {
    Engine::TemplateRef objectToPool;  // its asset id is the category's key
    int amountToPool = 0;              // made when the level is created (0 or less: none)
    bool shouldExpand = true;          // may grow when no instance is free

    template <class V>
    void VisitFields(V& v) {
        v("objectToPool", objectToPool);
        v("amountToPool", amountToPool);
        v("shouldExpand", shouldExpand);
    }
};

}  // namespace Game::Reusable
