/*
 * Shows a pooled text at a given position and switches its object off when an animation event
 * named "SetDisable" arrives. Without a text renderer, writes are skipped and reads give an empty
 * string.
 */
#include "Scripts/GamePlay/FloatingTextBehaviour.h"

#include "Scripts/GamePlay/Character/CombatClips.h"
#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"

ENGINE_REGISTER_COMPONENT(FloatingTextBehaviour, "FloatingTextBehaviour");

void FloatingTextBehaviour::Awake() {
    Gameplay::Character::CombatClips::EnsureLoaded();
    if (Engine::TextRenderer* text = tmp.Get()) text->SetText("");
}

void FloatingTextBehaviour::SetText(const std::string& value, Engine::Vector3 position) {
    if (Engine::TextRenderer* text = tmp.Get()) text->SetText(value);
    transform().SetPosition(position);
}

void FloatingTextBehaviour::SetDisable() { gameObject().SetActive(false); }

const std::string& FloatingTextBehaviour::Text() const {
    // Static, so the returned reference stays valid after the call when there is no renderer.
    static const std::string empty;
    Engine::TextRenderer* text = tmp.Get();
    return text ? text->Text() : empty;
}

bool FloatingTextBehaviour::OnAnimationEvent(const Engine::AnimationEvent& event) {
    // The relay's own handling runs first; "SetDisable" then counts as handled whatever it
    // returned.
    bool handled = AnimationEventRelay::OnAnimationEvent(event);
    if (event.name == "SetDisable") {
        SetDisable();
        handled = true;
    }
    return handled;
}
