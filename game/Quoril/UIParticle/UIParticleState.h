#pragma once
#include "core/Object.h"
#include "di/LifetimeScope.h"
#include "ui/UIDocument.h"

// The scope of a scene that brings its own particle manager and UI document: it registers that
// manager (kept across scene loads) and injects every particle element of the document.
class UIParticleState : public Engine::LifetimeScope {
public:
    Engine::Handle<Engine::UI::UIDocument> uiDocument;

    template <class V>
    void VisitFields(V& v) {
        v("uiDocument", uiDocument);
    }

    void Start() override;

protected:
    void Configure(Engine::ContainerBuilder& builder) override;
};
