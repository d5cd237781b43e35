/*
 * Ties a layout box to an off-screen effect: geometry changes become Activate and DeActivate
 * calls, and the texture that comes back becomes the background. The _requested flag records that
 * the manager still has to be told to let go, and _shown is the texture a particleReturned event
 * has to match. Nothing is requested until InjectDependency has supplied a manager.
 */
#include "Quoril/UIParticle/UIParticleVisualElement.h"

#include <cstdio>

#include "Quoril/UIParticle/UIParticleManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/RenderTexture.h"

namespace Quoril::UIParticle {

namespace {
// A random version-4 GUID, lower-case with hyphens, from the run's id stream: a seeded run names
// its effects the same way each time, and the game's own draws are left alone.
std::string NewGuid() {
    const uint64_t hi = Engine::Random::IdBits(), lo = Engine::Random::IdBits();
    char text[37];
    // The literal 4 is the version digit, and 0x8000 with the 14-bit mask keeps the fourth group
    // between 8000 and bfff, the variant marking. 32 digits and 4 hyphens make 36 characters, so
    // text is exactly full with its terminator.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0x0FFF),
                  static_cast<unsigned>(0x8000 | ((lo >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}
}  // namespace

UIParticleVisualElement::UIParticleVisualElement() : _id(NewGuid()) {
    VisualElement::SetTypeName("UIParticleVisualElement");
    RegisterCallback<Engine::UI::GeometryChangedEvent>([this](Engine::UI::GeometryChangedEvent&) {
        const Engine::RectF bounds = WorldBound();
        ParticleActivate(bounds.w > 0.f && bounds.h > 0.f);
    }).Forget();
    // A document that goes (its scene unloads) must not keep a shared effect running.
    RegisterCallback<Engine::UI::DetachFromPanelEvent>([this](Engine::UI::DetachFromPanelEvent&) { ReleaseParticle(); }).Forget();
}

UIParticleVisualElement::~UIParticleVisualElement() {
    if (UIParticleManager* manager = _particleManager.Get()) {
        // The listener goes first, so that a texture given back during DeActivate cannot call into
        // an element being destroyed.
        _returnListener.Dispose();
        if (_requested) manager->DeActivate(false, _type, {_isSingleUsage, _id});
    }
}

void UIParticleVisualElement::SetType(ParticleType type) {
    _type = type;
    _validType = true;
}

void UIParticleVisualElement::SetParticleTypeText(const std::string& text) {
    if (auto type = ParseParticleType(text)) {
        SetType(*type);
        return;
    }
    // _type keeps its former value; this flag is what makes ParticleActivate do nothing.
    _validType = false;
    Engine::Log::Error("UIParticleVisualElement: unknown particle type '" + text + "'; it shows nothing");
}

void UIParticleVisualElement::Inject(Engine::IObjectResolver& resolver) {
    InjectDependency(resolver.Resolve<UIParticleManager>());
}

void UIParticleVisualElement::InjectDependency(UIParticleManager& particleManager) {
    if (_particleManager.Get() == &particleManager) return;
    if (_particleManager.Get()) {
        // Must run while _particleManager still points to the old manager, which is the one
        // holding the request.
        ReleaseParticle();
        _returnListener.Dispose();
    }
    _particleManager = &particleManager;
    _returnListener = particleManager.particleReturned.Add([this](Engine::RenderTexture* texture) {
        // The event carries textures of other elements too, hence the comparison.
        if (texture && texture == _shown.Get()) ShowTexture(nullptr);
    });
}

void UIParticleVisualElement::ParticleActivate(bool visible) {
    UIParticleManager* manager = _particleManager.Get();
    if (!manager || !_validType) return;
    const ParticleAdditionData data{_isSingleUsage, _id};
    if (visible) {
        Engine::RenderTexture* texture = manager->Activate(_type, data);
        // Set even when the texture is null, so a later release still reaches the manager.
        _requested = true;
        ShowTexture(texture);
    } else {
        manager->DeActivate(false, _type, data);
        _requested = false;
        ShowTexture(nullptr);
    }
}

void UIParticleVisualElement::ReleaseParticle() {
    // Keeps a detach followed by destruction from ending the same use twice.
    if (!_requested) return;
    if (UIParticleManager* manager = _particleManager.Get()) manager->DeActivate(false, _type, {_isSingleUsage, _id});
    _requested = false;
    ShowTexture(nullptr);
}

void UIParticleVisualElement::ShowTexture(Engine::RenderTexture* texture) {
    _shown = texture;
    Style().SetBackgroundTexture(texture);
}

}  // namespace Quoril::UIParticle
