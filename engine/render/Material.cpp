/*
 * Keeps colours and numbers in two lists searched by name. Setters change existing entries only;
 * the Add methods try the setter first and append when it returns false, so each list holds a name
 * once. Reading an unknown name gives Clear or 0.
 */
#include "render/Material.h"

namespace Engine {

// BaseColor and Emission read slots 0 and 1 without a search, so these two must be added first and
// in this order.
Material::Material() {
    _colors.push_back({ColorProperty, Color::White()});
    _colors.push_back({EmissionProperty, Color(0.f, 0.f, 0.f, 1.f)});
}

bool Material::HasProperty(const std::string& name) const {
    for (auto& c : _colors)
        if (c.name == name) return true;
    for (auto& f : _floats)
        if (f.name == name) return true;
    return false;
}

bool Material::SetColor(const std::string& name, Color value) {
    for (auto& c : _colors)
        if (c.name == name) {
            c.value = value;
            return true;
        }
    return false;
}

Color Material::GetColor(const std::string& name) const {
    for (auto& c : _colors)
        if (c.name == name) return c.value;
    return Color::Clear();
}

bool Material::SetFloat(const std::string& name, float value) {
    for (auto& f : _floats)
        if (f.name == name) {
            f.value = value;
            return true;
        }
    return false;
}

float Material::GetFloat(const std::string& name) const {
    for (auto& f : _floats)
        if (f.name == name) return f.value;
    return 0.f;
}

void Material::AddColorProperty(const std::string& name, Color initial) {
    // Adding an existing name overwrites its value in place, so the slot order holds.
    if (!SetColor(name, initial)) _colors.push_back({name, initial});
}

void Material::AddFloatProperty(const std::string& name, float initial) {
    if (!SetFloat(name, initial)) _floats.push_back({name, initial});
}

}  // namespace Engine
