#pragma once
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"

namespace Gameplay::Controllers::Collectors {
class TentacleBehaviour;
}

// The physics settings of one bone chain, applied to its bones when the chain is set up (the scene
// loads): each bone down the chain is a little lighter and thinner than the one above it. The
// bones are listed in the chain's TentacleBehaviour if they are not yet.
class BoneRigidbodyAssigner : public Engine::Component {
public:
    std::vector<Engine::Handle<Engine::GameObject>> bones;
    float gravityScale = 1.f;
    float mass = 1.f;
    float linerDamping = 0.01f;
    float angularDamping = 0.01f;
    float colliderRadius = 0.1f;
    float massDecreasePercentage = 0.05f;
    float radiusDecreasePercentage = 0.05f;
    bool useLimits = true;
    float minLimit = -90.f;
    float maxLimit = 90.f;
    bool canColliderEachOther = false;
    Engine::Handle<Gameplay::Controllers::Collectors::TentacleBehaviour> TentacleBehaviour;

    void Awake() override;
    // Writes the settings into the bones.
    void Apply();

    template <class V>
    void VisitFields(V& v) {
        v("bones", bones);
        v("gravityScale", gravityScale);
        v("mass", mass);
        v("linerDamping", linerDamping);
        v("angularDamping", angularDamping);
        v("colliderRadius", colliderRadius);
        v("massDecreasePercentage", massDecreasePercentage);
        v("radiusDecreasePercentage", radiusDecreasePercentage);
        v("useLimits", useLimits);
        v("minLimit", minLimit);
        v("maxLimit", maxLimit);
        v("canColliderEachOther", canColliderEachOther);
        v("TentacleBehaviour", TentacleBehaviour);
    }
};
