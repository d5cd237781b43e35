#pragma once
#include <string>

#include "core/Math.h"
#include "serialization/TemplateRef.h"
#include "tween/Ease.h"

namespace Gameplay::Controllers {

// The reward tokens' templates and tuning, and the two HUD points they fly to. The HUD writes
// the points once it has laid itself out; until then the authored points stand.
struct VfxHelperData {
    Engine::TemplateRef coinPrefab;
    Engine::TemplateRef xpPrefab;
    Engine::TemplateRef enemyDeathSmokeParticle;
    float minRadius = 0.3f;
    float maxRadius = 0.8f;
    float jumpPower = 0.6f;
    float jumpTimer = 0.4f;
    // Ease names as the tweens know them ("OutQuad", "inBack", ...).
    std::string jumpEase = "OutQuad";
    float collectionTime = 0.6f;
    std::string collectionEase = "InQuad";
    Engine::Vector3 targetPosition;
    Engine::Vector3 xpTargetPosition;

    // Throws std::invalid_argument naming a bad ease or radius range.
    void Validate() const;
    Engine::Ease JumpEase() const { return Engine::EaseFromName(jumpEase); }
    Engine::Ease CollectionEase() const { return Engine::EaseFromName(collectionEase); }

    template <class V>
    void VisitFields(V& v) {
        v("coinPrefab", coinPrefab);
        v("xpPrefab", xpPrefab);
        v("enemyDeathSmokeParticle", enemyDeathSmokeParticle);
        v("minRadius", minRadius);
        v("maxRadius", maxRadius);
        v("jumpPower", jumpPower);
        v("jumpTimer", jumpTimer);
        v("jumpEase", jumpEase);
        v("collectionTime", collectionTime);
        v("collectionEase", collectionEase);
        v("targetPosition", targetPosition);
        v("xpTargetPosition", xpTargetPosition);
    }
};

}  // namespace Gameplay::Controllers
