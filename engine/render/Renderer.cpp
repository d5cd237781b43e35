#include "render/Renderer.h"

#include <map>

#include "core/Application.h"
#include "core/GameObject.h"
#include "render/RenderService.h"

namespace Engine {

namespace {
std::map<std::string, int>& LayerTable() {
    static std::map<std::string, int> table{{"Default", 0}};
    return table;
}
}  // namespace

void SortingLayers::Define(const std::string& name, int value) { LayerTable()[name] = value; }

int SortingLayers::Value(const std::string& name) {
    auto& t = LayerTable();
    auto it = t.find(name);
    return it == t.end() ? 0 : it->second;
}

std::string SortingLayers::Name(int value) {
    for (auto& [name, v] : LayerTable())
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
    Color e = material.Emission();
    return {Mathf::Clamp01(c.r + e.r), Mathf::Clamp01(c.g + e.g), Mathf::Clamp01(c.b + e.b), Mathf::Clamp01(c.a)};
}

float Renderer::SortDepth() const { return transform().Position().z; }

void Renderer::OnEnable() { Application::Current().GetService<RenderService>().AddRenderer(this); }

void Renderer::OnDisable() {
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->RemoveRenderer(this);
}

}  // namespace Engine
