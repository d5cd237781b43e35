/*
 * Keeps sorting layer names per application, works out the final colour of what is drawn, and
 * registers renderers with the render service while they are enabled. Layer lookups read the
 * current application's table, or a fixed one holding just "Default" when there is none.
 */
#include "render/Renderer.h"

#include <map>

#include "core/Application.h"
#include "core/GameObject.h"
#include "render/RenderService.h"

namespace Engine {

namespace {
// The layers a run defines are its own: the next application starts from "Default" alone.
struct SortingLayerTable : Service {
    explicit SortingLayerTable(Application&) {}
    std::map<std::string, int> layers{{"Default", 0}};
};

const std::map<std::string, int>& Layers() {
    static const std::map<std::string, int> defaults{{"Default", 0}};
    Application* app = Application::CurrentOrNull();
    const SortingLayerTable* table = app ? app->FindService<SortingLayerTable>() : nullptr;
    return table ? table->layers : defaults;
}
}  // namespace

void SortingLayers::Define(const std::string& name, int value) {
    Application::Current().GetService<SortingLayerTable>().layers[name] = value;
}

int SortingLayers::Value(const std::string& name) {
    const auto& layers = Layers();
    auto it = layers.find(name);
    return it == layers.end() ? 0 : it->second;
}

std::string SortingLayers::Name(int value) {
    // Names sharing a value resolve to the first in map order: after Define("Actors", 0), value 0
    // gives "Actors", not "Default".
    for (const auto& [name, v] : Layers())
        if (v == value) return name;
    return {};
}

Color RenderContext::Shade(Color base, const Material& material, bool lit) const {
    Color c = base * material.BaseColor();
    if (lit) {
        c.r *= light.r;
        c.g *= light.g;
        c.b *= light.b;
    }
    // Added after the light, so emission shows even in darkness: red 0.8 under light 0.5 with
    // emission 0.3 gives 0.7.
    Color e = material.Emission();
    return {Mathf::Clamp01(c.r + e.r), Mathf::Clamp01(c.g + e.g), Mathf::Clamp01(c.b + e.b), Mathf::Clamp01(c.a)};
}

float Renderer::SortDepth() const { return transform().Position().z; }

void Renderer::OnEnable() { Application::Current().GetService<RenderService>().AddRenderer(this); }

void Renderer::OnDisable() {
    // Neither the application nor the service has to exist any more when a renderer is disabled.
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->RemoveRenderer(this);
}

}  // namespace Engine
