#pragma once
#include "Quoril/UIParticle/ParticleType.h"
#include "core/Math.h"
#include "serialization/TemplateRef.h"

namespace Quoril::UIParticle {

// A pixel size.
struct Vector2Int {
    int x = 0;
    int y = 0;

    template <class V>
    void VisitFields(V& v) {
        v("x", x);
        v("y", y);
    }
};

// How one effect type is made and framed: its template, where it sits on its slot, the texture
// it is rendered into and the camera that frames it.
struct ParticleData {
    ParticleType particleType = ParticleType::PerkSelectionParticle;
    // Carries an EffectGraph, or a ParticleSystem when usesLegacySystem.
    Engine::TemplateRef particleTemplate;
    Engine::Vector3 particleOffset{};
    Vector2Int RenderTextureSize{};
    // Half the view height in world units.
    float CameraSize = 0.f;
    // Seconds of scaled game time a single-use burst keeps its resources.
    float ParticleDuration = 1.f;
    bool usesLegacySystem = false;

    template <class V>
    void VisitFields(V& v) {
        v("particleType", particleType);
        v("particleTemplate", particleTemplate);
        v("particleOffset", particleOffset);
        v("RenderTextureSize", RenderTextureSize);
        v("CameraSize", CameraSize);
        v("ParticleDuration", ParticleDuration);
        v("usesLegacySystem", usesLegacySystem);
    }
};

}  // namespace Quoril::UIParticle
