#pragma once
#include <string>
#include <vector>

#include "core/Component.h"

namespace Engine {

// Two layers whose colliders pass through each other.
struct LayerPair2D {
    int a = 0;
    int b = 0;
    template <class V>
    void VisitFields(V& v) {
        v("a", a);
        v("b", b);
    }
};

// A scene's entries of the world's layer collision matrix: the pairs it ignores and the layers
// that collide with nothing, applied when it wakes and undone when it goes.
class LayerCollisionMatrix2D : public Component {
public:
    std::vector<LayerPair2D> ignore;
    std::vector<int> isolate;

    int ExecutionOrder() const override { return -500; }
    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void VisitFields(V& v) {
        v("ignore", ignore);
        v("isolate", isolate);
    }

private:
    void Apply(bool collide);
};

}  // namespace Engine
