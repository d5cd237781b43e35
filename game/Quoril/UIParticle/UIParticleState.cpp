/*
 * Configure registers the manager found in the scope's hierarchy; Start then queries the document
 * once, so an element added after that is not injected here.
 */
#include "Quoril/UIParticle/UIParticleState.h"

#include "Quoril/UIParticle/UIParticleManager.h"
#include "Quoril/UIParticle/UIParticleVisualElement.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"

void UIParticleState::Configure(Engine::ContainerBuilder& builder) {
    builder.RegisterComponentInHierarchy<Quoril::UIParticle::UIParticleManager>();
    builder.RegisterBuildCallback([](Engine::IObjectResolver& resolver) {
        // Resolved as soon as the container is built, so the object is kept even if no element
        // asks for it.
        auto& manager = resolver.Resolve<Quoril::UIParticle::UIParticleManager>();
        Engine::GameObject::DontDestroyOnLoad(&manager.gameObject());
    });
}

void UIParticleState::Start() {
    Engine::UI::UIDocument* document = uiDocument.Get();
    if (!document) return;
    Engine::IObjectResolver& resolver = Resolver();
    for (auto* element : document->RootVisualElement()->QueryAllOfType<Quoril::UIParticle::UIParticleVisualElement>())
        resolver.Inject(*element);
}
