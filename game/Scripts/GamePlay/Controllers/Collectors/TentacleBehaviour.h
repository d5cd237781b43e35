#pragma once
#include <vector>

#include "Scripts/GamePlay/Controllers/Collectors/TentacleBone.h"
#include "core/Component.h"
#include "core/Object.h"

namespace Gameplay::Controllers::Collectors {

// The bones of every arm of the tentacle; each operation is applied to every bone in list order.
class TentacleBehaviour : public Engine::Component {
public:
    std::vector<Engine::Handle<TentacleBone>> TentacleBones;

    void SetLimit(float angle);
    void SetPysics(bool status);
    void SetCollider(bool status);
    void CollectItems();
    void DropItems();
    // What the bones hold now.
    int HeldCount() const;

    template <class V>
    void VisitFields(V& v) {
        v("TentacleBones", TentacleBones);
    }

private:
    template <class F>
    void Each(F f) const {
        for (const auto& handle : TentacleBones)
            if (TentacleBone* bone = handle.Get()) f(*bone);
    }
};

}  // namespace Gameplay::Controllers::Collectors
