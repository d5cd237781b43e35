/*
 * Writes one set of physics settings onto a list of bones in a single pass, once from Awake and
 * again whenever Apply is called. List order matters: mass and radius shrink from one entry to the
 * next, and bones new to the chain are appended in that order.
 */
#include "Scripts/GamePlay/Controllers/Collectors/BoneRigidbodyAssigner.h"

#include <algorithm>

#include "Scripts/GamePlay/Controllers/Collectors/TentacleBehaviour.h"
#include "Scripts/GamePlay/Controllers/Collectors/TentacleBone.h"
#include "content/ComponentRegistry.h"
#include "physics/CircleCollider2D.h"
#include "physics/HingeJoint2D.h"
#include "physics/Rigidbody2D.h"

ENGINE_REGISTER_COMPONENT(BoneRigidbodyAssigner, "BoneRigidbodyAssigner");

void BoneRigidbodyAssigner::Awake() { Apply(); }

void BoneRigidbodyAssigner::Apply() {
    using Gameplay::Controllers::Collectors::TentacleBone;
    // The taper works on local copies, so a second Apply starts from the same values instead of
    // shrinking the bones further.
    float boneMass = mass;
    float radius = colliderRadius;
    auto* chain = TentacleBehaviour.Get();
    for (auto& handle : bones) {
        Engine::GameObject* bone = handle.Get();
        if (!bone) continue;
        if (auto* body = bone->GetComponent<Engine::Rigidbody2D>()) {
            body->SetMass(boneMass);
            body->SetGravityScale(gravityScale);
            body->SetDrag(linerDamping);
            body->SetAngularDrag(angularDamping);
        }
        if (auto* circle = bone->GetComponent<Engine::CircleCollider2D>()) circle->SetRadius(radius);
        if (auto* hinge = bone->GetComponent<Engine::HingeJoint2D>()) {
            hinge->SetUseLimits(useLimits);
            hinge->SetLimits({minLimit, maxLimit});
            hinge->SetEnableCollision(canColliderEachOther);
        }
        if (auto* part = bone->GetComponent<TentacleBone>(); part && chain) {
            auto& list = chain->TentacleBones;
            const bool listed =
                std::any_of(list.begin(), list.end(), [part](const auto& h) { return h.Get() == part; });
            if (!listed) list.emplace_back(part);
        }
        // Compounds down the list: mass 1 with a decrease of 0.05 gives 1, 0.95, 0.9025. An empty
        // handle skips this, so a gap costs no taper step.
        boneMass *= 1.f - massDecreasePercentage;
        radius *= 1.f - radiusDecreasePercentage;
    }
}
